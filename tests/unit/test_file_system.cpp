#include <gtest/gtest.h>

#include "Afx.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

TEST(FileSystem, SplitPathTakesEitherSeparator)
{
    struct Case {
        const char16_t* path;
        const char16_t* dir;
        const char16_t* name;
        const char16_t* ext;
    };
    const Case cases[] = {
        {u"x.js", u"", u"x", u".js"},
        {u"C:\\a\\b.c\\file.tar.GZ", u"\\a\\b.c\\", u"file.tar", u".GZ"},
        {u"/home/u/doc.pdf", u"/home/u/", u"doc", u".pdf"},
        {u"/home/u.v/noext", u"/home/u.v/", u"noext", u""},
        {u"file:///tmp/a b.txt", u"file:///tmp/", u"a b", u".txt"},
        {u"", u"", u"", u""},
    };
    for (const auto& c : cases) {
        WCHAR dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
        _wsplitpath(c.path, nullptr, dir, name, ext);
        EXPECT_EQ(CString(dir), c.dir) << CString(c.path).ToUtf8();
        EXPECT_EQ(CString(name), c.name) << CString(c.path).ToUtf8();
        EXPECT_EQ(CString(ext), c.ext) << CString(c.path).ToUtf8();
    }
}

TEST(FileSystem, FoldersAndFileCopies)
{
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("td-fs-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const CString base = CString::FromUtf8(root.string());

    EXPECT_TRUE(CreateDirectoryW(base + u"\\sub", nullptr)); // either separator
    EXPECT_TRUE(fs::is_directory(root / "sub"));
    EXPECT_FALSE(CreateDirectoryW(base + u"/sub", nullptr));

    std::ofstream(root / "a.txt") << "hello";
    EXPECT_TRUE(CopyFileW(base + u"/a.txt", base + u"/sub/b.txt", FALSE));
    EXPECT_EQ(fs::file_size(root / "sub" / "b.txt"), 5u);
    EXPECT_FALSE(CopyFileW(base + u"/a.txt", base + u"/sub/b.txt", TRUE));
    EXPECT_FALSE(CopyFileW(base + u"/missing.txt", base + u"/sub/c.txt", FALSE));
    EXPECT_FALSE(fs::exists(root / "sub" / "c.txt"));
    // A file copied onto itself keeps its content.
    EXPECT_TRUE(CopyFileW(base + u"/a.txt", base + u"/./a.txt", FALSE));
    EXPECT_EQ(fs::file_size(root / "a.txt"), 5u);
    fs::remove_all(root);
}

namespace {

namespace fs = std::filesystem;

// A scratch folder, removed with everything in it.
struct Scratch {
    fs::path root;
    explicit Scratch(const char* name) : root(fs::temp_directory_path() / (name + std::to_string(::getpid())))
    {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~Scratch() { fs::remove_all(root); }
    std::string operator/(const char* name) const { return (root / name).string(); }
    // Every name in the folder, sorted: temporary files left behind show up here.
    std::string Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(root))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        std::string out;
        for (const auto& n : names)
            out += n + " ";
        return out;
    }
};

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

TEST(FileSystem, OnlyRegularFilesAreReadWithinTheLimit)
{
    Scratch dir("td-read-");
    std::ofstream(dir / "five") << "12345";
    std::ofstream(dir / "empty");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        ULONGLONG limit;
        const char* why; // nullptr: read
    };
    const Case cases[] = {
        {dir / "five", 5, nullptr},
        {dir / "empty", 0, nullptr},
        {dir / "five", 4, "is too large to read (5 bytes; the limit is 4 bytes)"},
        {dir / "", TD_MAX_READ_BYTES, "is not a regular file (it is a folder)"},
        {dir / "fifo", TD_MAX_READ_BYTES, "is not a regular file (it is a FIFO)"}, // and nothing waits
        {"/dev/zero", TD_MAX_READ_BYTES, "is not a regular file (it is a character device)"},
        {dir / "missing", TD_MAX_READ_BYTES, "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " limit " + std::to_string(c.limit));
        std::string bytes = "before", why;
        EXPECT_EQ(TdReadRegularFile(c.path, c.limit, bytes, &why), c.why == nullptr);
        if (c.why) {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
            EXPECT_NE(why.find(c.path), std::string::npos) << why;
            EXPECT_EQ(bytes, "before");
        } else {
            EXPECT_EQ(bytes, Slurp(c.path));
        }
        // The check alone agrees, except that a missing file passes: such a reader starts empty.
        const bool missing = c.path == dir / "missing";
        EXPECT_EQ(TdCheckRegularFile(c.path, c.limit, nullptr), c.why == nullptr || missing);
    }
    EXPECT_EQ(TD_MAX_READ_BYTES, 64u * 1024 * 1024);
}

TEST(FileSystem, ReplacingFileTakesThePlaceOfItsTargetOnlyWhenComplete)
{
    Scratch dir("td-replace-");
    std::ofstream(dir / "victim") << "victim";
    fs::create_symlink(dir / "victim", dir / "link");
    std::ofstream(dir / "old") << "old";
    ::chmod((dir / "old").c_str(), 0640);

    {
        CReplacingFile f; // a link at the target is replaced, not written through
        ASSERT_TRUE(f.Create(dir / "link"));
        EXPECT_EQ(dir.Names().find(".link."), 0u); // the temporary file sits beside its target
        ASSERT_TRUE(f.Write("new", 3));
        ASSERT_TRUE(f.Commit(CReplacingFile::durable));
    }
    EXPECT_FALSE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(Slurp(dir / "link"), "new");
    EXPECT_EQ(Slurp(dir / "victim"), "victim");

    {
        CReplacingFile f; // given up, or never committed: the old file stays
        ASSERT_TRUE(f.Create(dir / "old"));
        ASSERT_TRUE(f.Write("cut sho", 7));
    }
    EXPECT_EQ(Slurp(dir / "old"), "old");

    CReplacingFile keep; // a target that exists is kept when asked
    ASSERT_TRUE(keep.Create(dir / "old"));
    EXPECT_FALSE(keep.Commit(CReplacingFile::noReplace));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(keep.IsReplaced());
    EXPECT_EQ(Slurp(dir / "old"), "old");

    CReplacingFile folder; // a folder is never replaced
    EXPECT_FALSE(folder.Create(dir.root.string()));

    CReplacingFile perms; // the replacement keeps the old file's permissions
    ASSERT_TRUE(perms.Create(dir / "old"));
    ASSERT_TRUE(perms.Write("newer", 5) && perms.Commit());
    struct stat st{};
    ASSERT_EQ(::stat((dir / "old").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Slurp(dir / "old"), "newer");
    EXPECT_EQ(dir.Names(), "link old victim ");
}

namespace {
int g_linkatFails = 0; // the errno the next calls of linkat fail with; 0: they do not
} // namespace

// This program's linkat comes before the C library's, for the platform library too: a system
// that will not name an unnamed file is played here.
extern "C" int linkat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, int flags)
{
    if (g_linkatFails) {
        errno = g_linkatFails;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_linkat, olddirfd, oldpath, newdirfd, newpath, flags));
}

// A file made for a place known to be free has no name in the folder until it is complete; a
// file that came to the place meanwhile is replaced, or kept when asked.
TEST(FileSystem, ReplacingFileForAFreePlaceIsNamedOnlyWhenComplete)
{
    Scratch dir("td-unnamed-");
    {
        CReplacingFile f;
        ASSERT_TRUE(f.Create(dir / "page.html", CReplacingFile::absent));
        ASSERT_TRUE(f.Write("page", 4));
        EXPECT_EQ(dir.Names(), "");
        ASSERT_TRUE(f.Commit());
    }
    EXPECT_EQ(Slurp(dir / "page.html"), "page");
    {
        CReplacingFile f; // given up: nothing is left
        ASSERT_TRUE(f.Create(dir / "gone.html", CReplacingFile::absent));
        ASSERT_TRUE(f.Write("cut", 3));
    }
    EXPECT_EQ(dir.Names(), "page.html ");

    for (const bool bKeep : {false, true}) {
        CReplacingFile f;
        ASSERT_TRUE(f.Create(dir / "late", CReplacingFile::absent));
        ASSERT_TRUE(f.Write("ours", 4));
        std::ofstream(dir / "late") << "theirs";
        EXPECT_EQ(f.Commit(bKeep ? CReplacingFile::noReplace : 0u), !bKeep);
        EXPECT_EQ(Slurp(dir / "late"), bKeep ? "theirs" : "ours");
        EXPECT_EQ(dir.Names(), "late page.html ") << bKeep;
        fs::remove(dir / "late");
    }

    // Where the system will not give it a name, its bytes are put in place all the same.
    const std::string big(200000, 'b');
    for (const unsigned flags : {0u, CReplacingFile::durable}) {
        CReplacingFile f;
        ASSERT_TRUE(f.Create(dir / "copied", CReplacingFile::absent));
        ASSERT_TRUE(f.Write(big.data(), big.size()));
        g_linkatFails = EPERM;
        const bool ok = f.Commit(flags);
        g_linkatFails = 0;
        ASSERT_TRUE(ok) << flags;
        EXPECT_EQ(Slurp(dir / "copied"), big);
        EXPECT_EQ(dir.Names(), "copied page.html ");
        fs::remove(dir / "copied");
    }
}

TEST(FileSystem, FilesCreatedAndCopiedReplaceWhatStoodThere)
{
    Scratch dir("td-cfile-");
    std::ofstream(dir / "victim") << "victim";
    std::ofstream(dir / "old") << "old";
    fs::create_symlink(dir / "victim", dir / "script.js");
    fs::create_symlink(dir / "victim", dir / "copy.txt");
    const CString base = CString::FromUtf8(dir.root.string());
    const UINT create = CFile::modeCreate | CFile::modeWrite | CFile::typeBinary;

    {
        CFile f(base + u"/script.js", create);
        f.Write("script", 6);
        f.Close();
    }
    try {
        CFile f(base + u"/old", create);
        f.Write("cut", 3);
        throw std::runtime_error("a failure half way");
    } catch (const std::runtime_error&) {
    }
    {
        CFile f(base + u"/scoped.js", create);
        f.Write("scoped", 6); // the class library closes at the end of the scope
    }
    EXPECT_TRUE(CopyFileW(base + u"/old", base + u"/copy.txt", FALSE));
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(CopyFileW(base + u"/fifo", base + u"/from-fifo", FALSE)); // at once, copying nothing

    EXPECT_EQ(Slurp(dir / "victim"), "victim");
    EXPECT_EQ(Slurp(dir / "script.js"), "script");
    EXPECT_EQ(Slurp(dir / "old"), "old");
    EXPECT_EQ(Slurp(dir / "scoped.js"), "scoped");
    EXPECT_EQ(Slurp(dir / "copy.txt"), "old");
    EXPECT_FALSE(fs::is_symlink(dir / "copy.txt"));
    EXPECT_EQ(dir.Names(), "copy.txt fifo old scoped.js script.js victim ");
}

// The record tells what this process put in place, even where the second file of a target gets
// the inode number the first one's rename freed.
TEST(FileSystem, WriteRecordHoldsWhatThisProcessPutInPlace)
{
    Scratch dir("td-record-");
    const std::string target = (dir / "page.html");
    std::ofstream(dir / "src.txt") << "source";
    const CString base = CString::FromUtf8(dir.root.string());
    auto put = [&](const char* bytes, const char* source) {
        CReplacingFile f;
        ASSERT_TRUE(f.Create(target) && f.Write(bytes, std::strlen(bytes)));
        f.SetSource(source);
        ASSERT_TRUE(f.Commit());
    };

    put("before", "a");
    EXPECT_FALSE(TdRecordHolds(target)); // no record open: nothing is kept
    TdOpenWriteRecord();
    put("one", "a");
    put("two", "b");
    std::string source;
    EXPECT_TRUE(TdRecordHolds(target, &source));
    EXPECT_EQ(source, "b");
    EXPECT_TRUE(TdRecordHolds(dir.root.string() + "/./page.html")); // another spelling of the place

    // A copy is noted with its source's version, and the same version is not copied again.
    ASSERT_TRUE(CopyFileW(base + u"/src.txt", base + u"/copy.txt", FALSE));
    EXPECT_TRUE(TdRecordHolds((dir / "copy.txt"), &source));
    EXPECT_EQ(source, TdFileSourceKey((dir / "src.txt")));
    struct stat before{}, after{};
    ASSERT_EQ(::stat((dir / "copy.txt").c_str(), &before), 0);
    ASSERT_TRUE(CopyFileW(base + u"/src.txt", base + u"/copy.txt", FALSE));
    ASSERT_EQ(::stat((dir / "copy.txt").c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);

    // A file put there by someone else is not this process's.
    std::ofstream(dir / "other") << "other";
    fs::rename(dir / "other", target);
    EXPECT_FALSE(TdRecordHolds(target));
    TdCloseWriteRecord();
    EXPECT_FALSE(TdRecordHolds((dir / "copy.txt")));
}

#include <gtest/gtest.h>

#include "Resources.h"
#include "OutputText.h"
#include "SitewrightExtension.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdlib.h>
#include <sys/stat.h>

// Linking an export brings in the module's start-up, which registers its resources.
extern "C" int GetToolbarText(WCHAR*, unsigned int);

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Spit(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string Bytes(const BYTE* p, DWORD n)
{
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Every file and folder below root, as relative paths.
std::set<std::string> Tree(const fs::path& root)
{
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        out.insert(fs::relative(e.path(), root).string() + (e.is_directory() ? "/" : ""));
    return out;
}

CString W(const std::string& s)
{
    return CString::FromUtf8(s);
}

class Publish : public ::testing::Test {
protected:
    void SetUp() override
    {
        WCHAR buf[16];
        ASSERT_EQ(GetToolbarText(buf, 16), 8);
        std::string tmpl = (fs::temp_directory_path() / "td-publish-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        out = root / "Site Out"; // the host's folder keeps its letters and blanks
        fs::create_directory(out);
    }
    void TearDown() override
    {
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root);
    }

    CString OutFolder() const { return W(out.string() + "/"); }

    void SetFolders(CSitewrightExtension& o, std::initializer_list<const char16_t*> entries)
    {
        CStringArray list;
        for (const char16_t* e : entries)
            list.Add(e);
        o.SetPublishFolders(list);
    }

    // An object whose menu holds only the given items, each with its address.
    static void SetMenu(CSitewrightExtension& o, const std::vector<std::string>& urls)
    {
        o.m_arrMenuItems.RemoveAll();
        for (const auto& u : urls) {
            CMenuItem m;
            m.m_strText = u"Item";
            m.m_strUrl = W(u);
            o.m_arrMenuItems.Add(m);
        }
    }

    fs::path root, out;
};

} // namespace

TEST(PublishPaths, FileNameFromPath)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"C:\\docs\\a.txt", u"a.txt"}, {u"/home/u/b.pdf", u"b.pdf"}, {u"mixed/x\\c.doc", u"c.doc"},
        {u"mixed\\x/d.doc", u"d.doc"},  {u"plain.txt", u"plain.txt"}, {u"folder/", u""},
        {u"", u""},
    };
    for (auto [path, name] : cases)
        EXPECT_EQ(GetFileNameFromPath(path), name) << CString(path).ToUtf8();
}

TEST_F(Publish, CreateFolderPathMakesEveryLevel)
{
    CreateFolderPath(W((root / "a").string() + "\\b/c"));
    EXPECT_TRUE(fs::is_directory(root / "a" / "b" / "c"));
    CreateFolderPath(W((root / "a").string() + "/b/c/")); // existing levels are skipped
    EXPECT_TRUE(fs::is_directory(root / "a" / "b" / "c"));
    Spit(root / "file", "x");
    CreateFolderPath(W((root / "file" / "below").string())); // impossible: skipped without notice
    EXPECT_FALSE(fs::exists(root / "file" / "below"));
}

TEST_F(Publish, ScriptFilesGoIntoThePublishFolder)
{
    CSitewrightExtension o;
    EXPECT_EQ(o.CopyFiles(OutFolder(), u"ignored"), 1);
    EXPECT_EQ(Tree(out), (std::set<std::string>{"jquery.dlmenu.js", "modernizr.custom.js"}));
    EXPECT_EQ(Slurp(out / "jquery.dlmenu.js"), Bytes(g_resDlmenu, g_resDlmenuSize));
    EXPECT_EQ(Slurp(out / "modernizr.custom.js"), Bytes(g_resModernizr, g_resModernizrSize));

    // Publishing again replaces what is there.
    Spit(out / "jquery.dlmenu.js", "stale");
    EXPECT_EQ(o.CopyFiles(OutFolder(), u""), 1);
    EXPECT_EQ(Slurp(out / "jquery.dlmenu.js"), Bytes(g_resDlmenu, g_resDlmenuSize));
}

// While the host keeps its record of one publish, the first object writes the script files and
// the others leave them; the next publish writes them again.
TEST_F(Publish, ScriptFilesAreWrittenOncePerWriteRecord)
{
    struct Record {
        Record() { TdOpenWriteRecord(); }
        ~Record() { TdCloseWriteRecord(); }
    };
    const auto inode = [&] {
        struct stat st{};
        return ::stat((out / "jquery.dlmenu.js").c_str(), &st) == 0 ? st.st_ino : 0;
    };
    CSitewrightExtension a, b;
    {
        const Record record;
        EXPECT_EQ(a.CopyFiles(OutFolder(), u""), 1);
        const auto first = inode();
        ASSERT_NE(first, 0u);
        EXPECT_EQ(b.CopyFiles(OutFolder(), u""), 1);
        EXPECT_EQ(inode(), first);
    }
    Spit(out / "jquery.dlmenu.js", "stale");
    {
        const Record record;
        EXPECT_EQ(b.CopyFiles(OutFolder(), u""), 1);
        EXPECT_EQ(Slurp(out / "jquery.dlmenu.js"), Bytes(g_resDlmenu, g_resDlmenuSize));
    }
}

TEST_F(Publish, LaterFolderEntryWinsInLowerCase)
{
    CSitewrightExtension o;
    SetFolders(o, {u"js|first", u"css|styles", u"JS|Lib\\Scripts"});
    EXPECT_EQ(o.PrepareImagesFolder(OutFolder(), u"x.js"), u"lib\\scripts/");
    EXPECT_EQ(o.CopyFiles(OutFolder(), u""), 1);
    EXPECT_EQ(Tree(out), (std::set<std::string>{"lib/", "lib/scripts/", "lib/scripts/jquery.dlmenu.js",
                                                "lib/scripts/modernizr.custom.js"}));
    EXPECT_EQ(o.PrepareImagesFolder(OutFolder(), u"noextension"), u"");
}

TEST_F(Publish, ResourceFileGetsALowerCaseName)
{
    WriteResourceToFile(u"MODERNIZR.Custom.JS", u"js", W(out.string() + "//"));
    EXPECT_EQ(Tree(out), (std::set<std::string>{"modernizr.custom.js"}));
    WriteResourceToFile(u"missing.js", u"JS", OutFolder()); // no such resource: nothing written
    WriteResourceToFile(u"jquery.dlmenu.js", u"CSS", OutFolder());
    EXPECT_EQ(Tree(out).size(), 1u);
}

TEST_F(Publish, FailuresAreSkippedAndLaterFilesStillWritten)
{
    fs::create_directory(out / "modernizr.custom.js"); // a folder in the way of the first file
    Spit(root / "src" / "notes.txt", "notes");
    CSitewrightExtension o;
    SetMenu(o, {"file://" + (root / "src" / "gone.txt").string(), "file://" + (root / "src" / "notes.txt").string()});
    EXPECT_EQ(o.CopyFiles(OutFolder(), u""), 1);
    EXPECT_TRUE(fs::is_directory(out / "modernizr.custom.js"));
    EXPECT_EQ(Tree(out), (std::set<std::string>{"modernizr.custom.js/", "jquery.dlmenu.js", "notes.txt"}));

    // A publish folder that cannot be made: nothing is written, and still 1.
    Spit(root / "blocker", "x");
    CSitewrightExtension p;
    EXPECT_EQ(p.CopyFiles(W((root / "blocker" / "site").string() + "/"), u""), 1);
    EXPECT_TRUE(fs::is_regular_file(root / "blocker"));
}

TEST_F(Publish, LinkedFilesOfTheWholeTreeAreCopied)
{
    Spit(root / "a" / "Report.PDF", "from a");
    Spit(root / "b" / "Report.PDF", "from b");
    Spit(root / "deep" / "notes.txt", "deep notes");
    Spit(root / "page.html", "<p>page</p>");

    CSitewrightExtension o;
    SetFolders(o, {u"pdf|Docs", u"txt|text"});
    // Home links one report, and a third-level item of Blog the report of the same name from b;
    // the About item links a web address that is no file.
    o.SetURL(0, W("file://" + (root / "a" / "Report.PDF").string()));
    o.SetURL(3, W("file://" + (root / "b" / "Report.PDF").string())); // Blog > Design > Sub Menu 1
    o.SetURL(29, W("file://" + (root / "deep" / "notes.txt").string())); // Work > Applications > Sub Menu 2
    o.SetURL(31, u"https://example.org/file.pdf");
    o.SetURL(30, W("prefix file://" + (root / "page.html").string())); // found anywhere in the address
    EXPECT_EQ(o.CopyFiles(OutFolder(), u""), 1);

    EXPECT_EQ(Slurp(out / "docs" / "Report.PDF"), "from b"); // later in depth-first order wins
    EXPECT_EQ(Slurp(out / "text" / "notes.txt"), "deep notes");
    EXPECT_EQ(Slurp(out / "page.html"), "<p>page</p>");
    EXPECT_EQ(Tree(out), (std::set<std::string>{"docs/", "docs/Report.PDF", "text/", "text/notes.txt", "page.html",
                                                "jquery.dlmenu.js", "modernizr.custom.js"}));

    // Republishing overwrites the copies.
    Spit(out / "text" / "notes.txt", "edited in the site");
    o.CopyFiles(OutFolder(), u"");
    EXPECT_EQ(Slurp(out / "text" / "notes.txt"), "deep notes");
    // With the later report gone, the earlier one is there, as copying each item in turn leaves.
    fs::remove(root / "b" / "Report.PDF");
    o.CopyFiles(OutFolder(), u"");
    EXPECT_EQ(Slurp(out / "docs" / "Report.PDF"), "from a");

    // The markup points where the file went.
    EXPECT_NE(o.GetHtml(u"").Find(u"href=\"./text/notes.txt\""), -1);
}

TEST_F(Publish, LinkedFileNeverLandsOutsideTheFolder)
{
    fs::create_directory(root / "src");
    Spit(root / "src" / "x.txt", "x");
    CSitewrightExtension o;
    SetMenu(o, {"file://" + (root / "src").string() + "/", "file://" + (root / "src").string() + "/..",
                "file://" + (root / "src").string() + "/.", "file://", "file://.."});
    const auto before = Tree(root);
    EXPECT_EQ(o.CopyFiles(OutFolder(), u""), 1);
    auto after = Tree(root);
    after.erase("Site Out/jquery.dlmenu.js");
    after.erase("Site Out/modernizr.custom.js");
    EXPECT_EQ(after, before);
    EXPECT_TRUE(fs::is_directory(out));
}

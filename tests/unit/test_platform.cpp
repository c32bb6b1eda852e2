/*
 * Pins down the Windows and MFC calls that Afx.h provides, using small inputs whose results are
 * fixed by hand. String, path and arithmetic calls are checked by value, and folder and copy calls
 * against a scratch directory. The module tests register made-up handles or a carried module, look
 * them up by name, and then unregister or free them. Registration and load counts outlive a single
 * call, so the order of steps inside those tests matters.
 */
#include <gtest/gtest.h>

#include "Afx.h"

#include <filesystem>
#include <fstream>

TEST(Platform, ExtractSubString)
{
    CString s;
    EXPECT_TRUE(AfxExtractSubString(s, u"js|scripts|x", 1, u'|'));
    EXPECT_EQ(s, u"scripts");
    EXPECT_TRUE(AfxExtractSubString(s, u"js", 0, u'|'));
    EXPECT_EQ(s, u"js");
    // The text after the last separator counts as a field even when empty, so index 1 of "js|"
    // succeeds, while index 1 of "js" fails and empties the target.
    EXPECT_TRUE(AfxExtractSubString(s, u"js|", 1, u'|'));
    EXPECT_EQ(s, u"");
    EXPECT_FALSE(AfxExtractSubString(s, u"js", 1, u'|'));
    EXPECT_EQ(s, u"");
}

TEST(Platform, CopyNAlwaysTerminates)
{
    WCHAR buf[4] = {u'x', u'x', u'x', u'x'};
    // The count includes the terminator: 4 leaves room for three letters, and 1 for the terminator
    // alone.
    lstrcpynW(buf, u"Tierdrop", 4);
    EXPECT_EQ(CString(buf), u"Tie");
    lstrcpynW(buf, u"Tierdrop", 1);
    EXPECT_EQ(buf[0], 0);
    buf[0] = u'q';
    lstrcpynW(buf, u"Tierdrop", 0); // nothing written
    EXPECT_EQ(buf[0], u'q');
}

TEST(Platform, SplitPathTakesEitherSeparator)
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
        // A null pointer skips the drive, so "C:" appears in no result. The extension starts at
        // the last dot of the file name: "file.tar.GZ" gives ".GZ", and the dot in the folder
        // "u.v" is not taken for one.
        _wsplitpath(c.path, nullptr, dir, name, ext);
        EXPECT_EQ(CString(dir), c.dir) << CString(c.path).ToUtf8();
        EXPECT_EQ(CString(name), c.name) << CString(c.path).ToUtf8();
        EXPECT_EQ(CString(ext), c.ext) << CString(c.path).ToUtf8();
    }
}

TEST(Platform, MulDivRoundsHalfAwayFromZero)
{
    // 10 * 96 / 72 is 13.33, which rounds down to 13.
    EXPECT_EQ(MulDiv(10, 96, 72), 13);
    EXPECT_EQ(MulDiv(7, 96, 72), 9);   // 9.33
    EXPECT_EQ(MulDiv(1, 3, 2), 2);     // 1.5
    EXPECT_EQ(MulDiv(-1, 3, 2), -2);
    // A zero divisor is reported as -1, the same value as an overflow, so a caller can't tell
    // either from a true result of -1.
    EXPECT_EQ(MulDiv(5, 1, 0), -1);
    EXPECT_EQ(MulDiv(0x40000000, 4, 1), -1); // overflow
}

TEST(Platform, FoldersAndFileCopies)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folder;
    // clearing it first removes what an aborted run with the same id may have left.
    fs::path root = fs::temp_directory_path() / ("td-fs-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const CString base = CString::FromUtf8(root.string());

    EXPECT_TRUE(CreateDirectoryW(base + u"\\sub", nullptr)); // either separator
    EXPECT_TRUE(fs::is_directory(root / "sub"));
    EXPECT_FALSE(CreateDirectoryW(base + u"/sub", nullptr));
    // Read straight after the failed call, before another call can replace the error code.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

    std::ofstream(root / "a.txt") << "hello";
    EXPECT_TRUE(CopyFileW(base + u"/a.txt", base + u"/sub/b.txt", FALSE));
    EXPECT_EQ(fs::file_size(root / "sub" / "b.txt"), 5u);
    // TRUE as the last argument refuses to overwrite, so the copy that succeeded above with FALSE
    // now fails.
    EXPECT_FALSE(CopyFileW(base + u"/a.txt", base + u"/sub/b.txt", TRUE));
    EXPECT_FALSE(CopyFileW(base + u"/missing.txt", base + u"/sub/c.txt", FALSE));
    EXPECT_FALSE(fs::exists(root / "sub" / "c.txt"));
    // A file copied onto itself keeps its content.
    EXPECT_TRUE(CopyFileW(base + u"/a.txt", base + u"/./a.txt", FALSE));
    EXPECT_EQ(fs::file_size(root / "a.txt"), 5u);
    fs::remove_all(root);
}

namespace {
const BYTE kData[] = {1, 2, 3};
// One entry is found by type and name strings, the other by the numbers 2 and 7 with null strings.
// The second gives its length as 2, though the array holds 3 bytes.
const TdResourceEntry kTable[] = {
    {0, u"JS", 0, u"SOME.JS", kData, 3},
    {2, nullptr, 7, nullptr, kData, 2},
};
} // namespace

TEST(Platform, ResourceChainFindsModuleResources)
{
    HMODULE h = TdRegisterModuleHandle(reinterpret_cast<HMODULE>(0x7D00), "/opt/fake/Some.uswx", kTable, 2);
    ASSERT_NE(h, nullptr);
    AFX_EXTENSION_MODULE state;
    ASSERT_TRUE(AfxInitExtensionModule(state, h));
    // Constructing the object is what enters the module in the library chain that the next lookup
    // searches.
    auto* lib = new CDynLinkLibrary(state);
    (void)lib;
    EXPECT_EQ(AfxFindResourceHandle(u"some.js", u"js"), h); // names compare without case
    HRSRC r = FindResourceW(h, u"Some.Js", u"JS");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SizeofResource(h, r), 3u);
    EXPECT_EQ(static_cast<const BYTE*>(LockResource(LoadResource(h, r)))[2], 3);
    // The resource handle is the address of the table entry itself, so the table has to outlive
    // every handle taken from it.
    EXPECT_EQ(FindResourceW(h, MAKEINTRESOURCEW(7), RT_BITMAP), &kTable[1]);
    EXPECT_EQ(FindResourceW(h, MAKEINTRESOURCEW(8), RT_BITMAP), nullptr);
    WCHAR path[512];
    // The returned length leaves out the terminator. With room for 5, the result is 5 although
    // just four characters and the terminator fit.
    EXPECT_EQ(GetModuleFileNameW(h, path, 512), 19u);
    EXPECT_EQ(CString(path), u"/opt/fake/Some.uswx");
    EXPECT_EQ(GetModuleFileNameW(h, path, 5), 5u); // cut, terminated
    EXPECT_EQ(CString(path), u"/opt");
    AfxTermExtensionModule(state);
    // Once the extension module is terminated, no chain entry may still carry the handle; this is
    // checked before the handle is unregistered.
    for (const CDynLinkLibrary* l : AfxGetLibraryChain())
        EXPECT_NE(l->m_hModule, h);
    TdUnregisterModule(h);
}

namespace {
int Answer() { return 42; }
// Switched by the test to make the carried module seem present or absent at load time.
bool g_bPresent = true;
bool Present() { return g_bPresent; }
const TdExport kExports[] = {{"Answer", reinterpret_cast<FARPROC>(&Answer)}};
} // namespace

TEST(Platform, CarriedModulesCountTheirReferences)
{
    HMODULE h = TdRegisterBuiltinModule(u"Carried.dll", kExports, 1, &Present);
    // Registering makes the module known but leaves its count at zero: lookups find nothing and
    // there is no reference to free.
    EXPECT_EQ(GetModuleHandleW(u"Carried.dll"), nullptr); // not loaded yet
    EXPECT_EQ(GetProcAddress(h, "Answer"), nullptr);
    EXPECT_FALSE(FreeLibrary(h));

    // Case, a missing extension and a path do not matter.
    ASSERT_EQ(LoadLibraryW(u"carried"), h);
    // Takes a second reference to the same handle. GetModuleHandleW below adds none, so exactly
    // two FreeLibrary calls bring the count back to zero.
    EXPECT_EQ(LoadLibraryW(u"C:\\Windows\\System32\\CARRIED.DLL"), h);
    EXPECT_EQ(GetModuleHandleW(u"Carried.DLL"), h);
    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(h, "Answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(GetProcAddress(h, "answer"), nullptr); // entry names keep their case
    EXPECT_EQ(GetProcAddress(h, "Missing"), nullptr);

    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(GetModuleHandleW(u"Carried.dll"), h); // one reference left
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(GetModuleHandleW(u"Carried.dll"), nullptr);
    EXPECT_EQ(GetProcAddress(h, "Answer"), nullptr);
    EXPECT_FALSE(FreeLibrary(h));

    // A module that is not there cannot be loaded; one already loaded stays.
    g_bPresent = false;
    EXPECT_EQ(LoadLibraryW(u"Carried.dll"), nullptr);
    g_bPresent = true;
    ASSERT_EQ(LoadLibraryW(u"Carried.dll"), h);
    g_bPresent = false;
    // With a reference already held, the load succeeds although Present now returns false, and it
    // still counts, hence the two frees that follow.
    EXPECT_EQ(LoadLibraryW(u"Carried.dll"), h);
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_TRUE(FreeLibrary(h));
    g_bPresent = true;

    EXPECT_EQ(LoadLibraryW(u"Nowhere.dll"), nullptr);
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleW(nullptr), nullptr);
}

TEST(Platform, RegisteredModulesAreFoundByFileName)
{
    HMODULE h = TdRegisterModuleHandle(reinterpret_cast<HMODULE>(0x7E00), "/opt/fake/Other.uswx", nullptr, 0);
    EXPECT_EQ(GetModuleHandleW(u"other.USWX"), h);
    // Only the file name is compared, so a different folder still leads to the registered handle.
    EXPECT_EQ(LoadLibraryW(u"/somewhere/else/Other.uswx"), h);
    EXPECT_TRUE(FreeLibrary(h)); // registered modules stay registered
    EXPECT_EQ(GetModuleHandleW(u"Other.uswx"), h);
    EXPECT_EQ(GetModuleHandleW(u"Other"), nullptr); // that would be "Other.dll"
    TdUnregisterModule(h);
    EXPECT_EQ(GetModuleHandleW(u"Other.uswx"), nullptr);
}

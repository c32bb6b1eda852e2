/*
 * Checks the module functions: finding resources through the library chain, counting references to
 * carried modules, and looking up registered ones by file name. Registration and the chain are
 * shared by the whole process, so each test uses names of its own, and the handles made by
 * TdRegisterModuleHandle are unregistered at the end. A carried module must be loaded before its
 * entries can be found, while a registered one is there at once.
 */
#include <gtest/gtest.h>

#include "Afx.h"

namespace {
const BYTE kData[] = {1, 2, 3};
// One entry is named by strings, the other by numbers: type 2 is RT_BITMAP, id 7. Both share the
// same bytes but differ in size.
const TdResourceEntry kTable[] = {
    {0, u"JS", 0, u"SOME.JS", kData, 3},
    {2, nullptr, 7, nullptr, kData, 2},
};
} // namespace

TEST(Module, ResourceChainFindsModuleResources)
{
    HMODULE h = TdRegisterModuleHandle(reinterpret_cast<HMODULE>(0x7D00), "/opt/fake/Some.uswx", kTable, 2);
    ASSERT_NE(h, nullptr);
    AFX_EXTENSION_MODULE state;
    ASSERT_TRUE(AfxInitExtensionModule(state, h));
    // Constructing the library puts it in the chain that AfxFindResourceHandle searches, so the
    // state must have been initialized with the handle first.
    auto* lib = new CDynLinkLibrary(state);
    (void)lib;
    EXPECT_EQ(AfxFindResourceHandle(u"some.js", u"js"), h); // names compare without case
    HRSRC r = FindResourceW(h, u"Some.Js", u"JS");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SizeofResource(h, r), 3u);
    EXPECT_EQ(static_cast<const BYTE*>(LockResource(LoadResource(h, r)))[2], 3);
    EXPECT_EQ(FindResourceW(h, MAKEINTRESOURCEW(7), RT_BITMAP), &kTable[1]);
    EXPECT_EQ(FindResourceW(h, MAKEINTRESOURCEW(8), RT_BITMAP), nullptr);
    WCHAR path[512];
    // The length leaves out the closing null.
    EXPECT_EQ(GetModuleFileNameW(h, path, 512), 19u);
    EXPECT_EQ(CString(path), u"/opt/fake/Some.uswx");
    // A cut path returns the buffer size, 5, although only the four characters of "/opt" fit
    // before the null.
    EXPECT_EQ(GetModuleFileNameW(h, path, 5), 5u); // cut, terminated
    EXPECT_EQ(CString(path), u"/opt");
    AfxTermExtensionModule(state);
    // Ending the module must take its library out of the chain, or later searches would still
    // reach this handle.
    for (const CDynLinkLibrary* l : AfxGetLibraryChain())
        EXPECT_NE(l->m_hModule, h);
    TdUnregisterModule(h);
}

namespace {
int Answer() { return 42; }
bool g_bPresent = true;
bool Present() { return g_bPresent; }
const TdExport kExports[] = {{"Answer", reinterpret_cast<FARPROC>(&Answer)}};
} // namespace

TEST(Module, CarriedModulesCountTheirReferences)
{
    HMODULE h = TdRegisterBuiltinModule(u"Carried.dll", kExports, 1, &Present);
    EXPECT_EQ(GetModuleHandleW(u"Carried.dll"), nullptr); // not loaded yet
    EXPECT_EQ(GetProcAddress(h, "Answer"), nullptr);
    EXPECT_FALSE(FreeLibrary(h));

    // Case, a missing extension and a path do not matter.
    ASSERT_EQ(LoadLibraryW(u"carried"), h);
    // This second load returns the same handle and raises the count to two, which is why two
    // FreeLibrary calls are needed below.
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
    // This load adds a reference although Present now says no, so two releases follow.
    EXPECT_EQ(LoadLibraryW(u"Carried.dll"), h);
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_TRUE(FreeLibrary(h));
    // The flag is global; put back, it leaves the module loadable for whatever runs next.
    g_bPresent = true;

    EXPECT_EQ(LoadLibraryW(u"Nowhere.dll"), nullptr);
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleW(nullptr), nullptr);
}

TEST(Module, RegisteredModulesAreFoundByFileName)
{
    HMODULE h = TdRegisterModuleHandle(reinterpret_cast<HMODULE>(0x7E00), "/opt/fake/Other.uswx", nullptr, 0);
    EXPECT_EQ(GetModuleHandleW(u"other.USWX"), h);
    EXPECT_EQ(LoadLibraryW(u"/somewhere/else/Other.uswx"), h);
    EXPECT_TRUE(FreeLibrary(h)); // registered modules stay registered
    EXPECT_EQ(GetModuleHandleW(u"Other.uswx"), h);
    EXPECT_EQ(GetModuleHandleW(u"Other"), nullptr); // that would be "Other.dll"
    TdUnregisterModule(h);
    EXPECT_EQ(GetModuleHandleW(u"Other.uswx"), nullptr);
}

/*
 * Tests the extension object from outside: its defaults, the exported C functions, the toolbar
 * picture, links by index and the archive format. The menu is a tree whose items are numbered
 * depth first, a parent before its sub-items, and links are read and set by that number.
 * GetMenuItem walks from the root and serves as the reference that the cursor behind GetURL is
 * compared with. The archive tests share one hand-written byte image of a default object, which is
 * compared with what Serialize stores and is also loaded after being cut short or altered. The
 * nesting tests build on CArchive::kMaxDepth, so they follow the limit if it changes.
 */
#include <gtest/gtest.h>

#include "ArchiveBytes.h"
#include "Gdi.h"
#include "SitewrightExtension.h"

#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

// C linkage leaves the parameter types out of the symbol, so a changed signature in the module
// would still link here. These declarations have to be kept in step by hand.
extern "C" int GetToolbarText(WCHAR*, unsigned int);
extern "C" int GetDescription(WCHAR*, unsigned int);
extern "C" HBITMAP GetToolbarBitmap();
extern "C" CExtensionObject* CreateExtensionObject();
extern "C" void DeleteExtensionObject(CExtensionObject*);

namespace {

// The default menu, written out by hand in the item form.
void PutItem(Bytes& b, std::u16string_view text, const std::vector<std::u16string_view>& children = {},
             int depthOfChildren = 0)
{
    // An item starts with five strings, of which only the text is filled in here; the other four
    // are stored even when empty.
    for (auto s : {text, std::u16string_view(), std::u16string_view(), std::u16string_view(), std::u16string_view()})
        PutString(b, s);
    PutInt(b, 1);
    // The count is written for a leaf too, as zero, and the sub-items follow it in the same form.
    // This is what makes the format recursive.
    PutCount(b, children.size());
    for (auto c : children) {
        // A depth of 1 gives each child three leaves of its own, so "Blog" with four children
        // writes 1 + 4 + 12 = 17 items. With 0 the children are leaves.
        if (depthOfChildren == 1)
            PutItem(b, c, {u"Sub Menu 1", u"Sub Menu 2", u"Sub Menu 3"}, 0);
        else
            PutItem(b, c);
    }
}

// The expected bytes are spelled out instead of taken from Serialize, so a change to the order,
// the width or a default of a stored field shows up as a difference.
Bytes DefaultObjectBytes()
{
    Bytes b;
    PutInt(b, 101); // format version
    PutInt(b, 0);   // id
    PutCount(b, 4);
    PutItem(b, u"Home");
    PutItem(b, u"Blog", {u"Design", u"HTML", u"CSS", u"JavaScript"}, 1);
    PutItem(b, u"Work", {u"Web Design", u"Typography", u"Applications"}, 1);
    PutItem(b, u"About");
    PutString(b, u"Arial");
    for (long long v : {10LL, 0LL, 0xFFFFFFLL, 0x000000LL, 0x424242LL, 0xA9A9A9LL, 0LL, 2LL, 20LL, 15LL, 20LL, 15LL})
        PutInt(b, v); // size, reserved 1, text, text hover, background, background hover, style, reserved 3, paddings
    PutString(b, u"Menu");
    for (long long v : {38LL, 32LL, 0LL, 24LL, 0LL, 0LL, 0xFFFFFFLL, 0x424242LL, 0x424242LL, 0LL})
        PutInt(b, v); // reserved 2, preview icon, effect, icon, radius, border width, icon/border/trigger colours, reserved 4
    // The map comes last: a count, then key and value for each entry. VersionHundredKeepsTheMap
    // cuts exactly these bytes off the end, so a change here needs the same change in its sum.
    PutCount(b, 1);
    PutString(b, u"-1");
    PutString(b, u"10");
    return b;
}

// Stores through the object's own Serialize, so two objects can be compared by their bytes,
// without listing members.
Bytes StoreObject(CSitewrightExtension& o)
{
    return Store([&](CArchive& ar) { o.Serialize(ar); });
}

} // namespace

TEST(Extension, DefaultsOfANewObject)
{
    CSitewrightExtension o;
    EXPECT_EQ(o.m_arrMenuItems.GetSize(), 4);
    // Four top-level items, 4 + 3 branches below "Blog" and "Work", and three leaves under each of
    // those seven: 4 + 7 + 21 = 32 links, numbered 0 to 31.
    EXPECT_EQ(o.GetURLCount(), 32);
    EXPECT_EQ(o.m_strFontName, u"Arial");
    EXPECT_EQ(o.m_strTriggerText, u"Menu");
    EXPECT_EQ(o.m_nBreakpoint, -1);
    ASSERT_EQ(o.m_mapBreakpointData.GetCount(), 1);
    CString v;
    EXPECT_TRUE(o.m_mapBreakpointData.Lookup(u"-1", v));
    EXPECT_EQ(v, u"10");
    // No branch inherits the sub-items of the branch before it.
    EXPECT_EQ(o.m_arrMenuItems[1].m_arrChildren.GetSize(), 4);
    EXPECT_EQ(o.m_arrMenuItems[2].m_arrChildren.GetSize(), 3);
    EXPECT_EQ(o.m_arrMenuItems[3].m_arrChildren.GetSize(), 0);
    EXPECT_EQ(o.m_arrMenuItems[2].m_arrChildren[2].m_arrChildren.GetSize(), 3);
}

TEST(Extension, TrivialOperations)
{
    CSitewrightExtension o;
    // The calls go through the base class, as they would for a holder of a CExtensionObject
    // pointer, while the results are read from the members of the same object.
    CExtensionObject& t = o;
    for (const CString& s : {t.GetBkColor(), t.GetBkImage(), t.GetUniqueName(), t.GetStartofPageHTML(),
                             t.GetBeginOfBodyHTML(), t.GetEndOfBodyHTML(), t.GetTheme(), t.GetAssetFileName(-5),
                             t.GetAssetFileName(3)})
        EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(t.GetAssetCount(), 0);
    EXPECT_EQ(t.GetDisplayMode(), 0);
    EXPECT_EQ(t.IncludePngFix(), 0);
    EXPECT_EQ(t.UseDIV(), 1);
    EXPECT_EQ(t.GetVersion(), 10);
    t.SetID(77);
    EXPECT_EQ(o.m_nID, 77);
    RECT r{1, 2, 3, 4};
    t.Move(&r);
    EXPECT_EQ(o.m_rcPosition.bottom, 4);
}

TEST(Extension, ExportsKeepTheBufferContract)
{
    WCHAR buf[100];
    // With room for 4 characters the buffer gets three and the terminator, yet the result is 4.
    // With enough room the result is the text length without the terminator, 8 for "Tierdrop".
    EXPECT_EQ(GetToolbarText(buf, 4), 4);
    EXPECT_EQ(CString(buf), u"Tie");
    EXPECT_EQ(GetToolbarText(buf, 100), 8);
    EXPECT_EQ(CString(buf), u"Tierdrop");
    EXPECT_EQ(GetDescription(buf, 100), 48);
    EXPECT_EQ(CString(buf), u"Space-saving drop-down menu with subtle effects.");
    // Null has to be accepted here and do nothing.
    DeleteExtensionObject(nullptr);
    CExtensionObject* p = CreateExtensionObject();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetURLCount(), 32);
    DeleteExtensionObject(p);
}

TEST(Extension, ToolbarBitmapIsThePicture)
{
    HBITMAP h = GetToolbarBitmap();
    ASSERT_NE(h, nullptr);
    std::vector<BYTE> dib;
    ASSERT_TRUE(TdGetBitmapBits(h, dib));
    EXPECT_TRUE(DeleteObject(h));
    // A 40-byte header and 16 rows of 16 pixels at 3 bytes each: 40 + 768 = 808. A row is 48
    // bytes, already a multiple of four, so there is no padding to account for.
    ASSERT_EQ(dib.size(), 808u);
    auto le = [&](size_t at) { return dib[at] | dib[at + 1] << 8 | dib[at + 2] << 16 | dib[at + 3] << 24; };
    EXPECT_EQ(le(0), 40);
    EXPECT_EQ(le(4), 16);
    EXPECT_EQ(le(8), 16);
    EXPECT_EQ(dib[14], 24);
    // The height is positive, so the rows are stored bottom up and picture row 0 is the last one
    // in memory. Only the first byte of a pixel is compared.
    auto dark = [&](int row, int col) { return dib[40 + ((15 - row) * 16 + col) * 3] == 0x4C; };
    int darkCount = 0;
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col) {
            bool bar = (row == 2 || row == 4 || row == 6) && col >= 1 && col <= 13;
            bool notch = (row == 10 && col >= 5 && col <= 9) || (row == 11 && col >= 6 && col <= 8) ||
                         (row == 12 && col == 7);
            bool block = row >= 8 && row <= 13 && col >= 2 && col <= 12 && !notch;
            EXPECT_EQ(dark(row, col), bar || block) << row << "," << col;
            darkCount += dark(row, col);
        }
    // Three bars of 13 pixels and a block of 6 rows by 11, less the notch of 5 + 3 + 1: 39 + 66 -
    // 9 = 96.
    EXPECT_EQ(darkCount, 3 * 13 + 6 * 11 - 9);
}

TEST(Extension, PublishSubFolderLookup)
{
    CSitewrightExtension o;
    EXPECT_EQ(o.GetPublishSubFolder(u"x.js"), u"");
    CStringArray first;
    first.Add(u"css|styles");
    o.SetPublishFolders(first);
    CStringArray list;
    list.Add(u"js|scripts");
    list.Add(u"JS|Later|ignored");
    list.Add(u"pdf");
    o.SetPublishFolders(list);
    EXPECT_EQ(o.m_arrPublishFolders.GetSize(), 3); // the second list replaces the first
    // Both entries match "js" whatever their case; the later one wins, its folder comes back in
    // lower case and the third field is dropped.
    EXPECT_EQ(o.GetPublishSubFolder(u"x.js"), u"later");
    EXPECT_EQ(o.GetPublishSubFolder(u"C:\\dir.v\\FILE.JS"), u"later");
    EXPECT_EQ(o.GetPublishSubFolder(u"doc.pdf"), u"");
    // The "css" entry was only in the first list, so finding it here would mean that the lists had
    // been merged.
    EXPECT_EQ(o.GetPublishSubFolder(u"styles.css"), u"");
    // The dot belongs to a folder name, so this path has no extension to look up.
    EXPECT_EQ(o.GetPublishSubFolder(u"/a.js/noext"), u"");
}

TEST(Extension, LinksByIndex)
{
    CSitewrightExtension o;
    EXPECT_EQ(o.GetURL(31), u"");
    o.SetURL(31, u"./about.html");
    // Indexes just outside 0 to 31 are ignored; the loop below shows that no other link was
    // touched.
    o.SetURL(-1, u"x");
    o.SetURL(32, u"x");
    o.SetURL(2, u"design.html");
    EXPECT_EQ(o.m_arrMenuItems[3].m_strUrl, u"./about.html");
    EXPECT_EQ(o.m_arrMenuItems[1].m_arrChildren[0].m_strUrl, u"design.html");
    for (int i = 0; i < 32; ++i) {
        if (i != 31 && i != 2) {
            EXPECT_EQ(o.GetURL(i), u"") << i;
        }
    }
    // The walk counts from -1, so "Home" is 0, "Blog" 1, "Design" 2 and its third leaf 5. The
    // counter is passed by reference, and each walk needs a fresh one.
    int counter = -1;
    EXPECT_EQ(o.GetMenuItem(5, counter, nullptr)->m_strText, u"Sub Menu 3");
    o.m_arrMenuItems.RemoveAll();
    EXPECT_EQ(o.GetURLCount(), 0);
    EXPECT_EQ(o.GetURL(0), u"");
}

// The link cursor must find exactly what the walk from the root finds, whatever the order
// of the indexes and whatever changed in the tree between two calls.
namespace {

// Gives every item its own address, so that a wrong item is seen.
void NumberLinks(CSitewrightExtension& o)
{
    // The links are written through the walk and not through SetURL, so the numbers do not rest on
    // the cursor under test.
    for (int i = 0, n = o.GetURLCount(); i < n; ++i) {
        int counter = -1;
        o.GetMenuItem(i, counter, nullptr)->m_strUrl.Format(u"u%d", i);
    }
}

// Gives an empty string where the walk finds no item, which is also what GetURL returns for an
// index out of range.
CString ByWalk(CSitewrightExtension& o, int index)
{
    int counter = -1;
    CMenuItem* p = o.GetMenuItem(index, counter, nullptr);
    return p ? p->m_strUrl : CString();
}

// ASSERT_EQ leaves only this helper, so after a mismatch the caller still goes on to its next
// order.
void ExpectSameAsWalk(CSitewrightExtension& o, const std::vector<int>& order, const char* what)
{
    for (int i : order)
        ASSERT_EQ(o.GetURL(i), ByWalk(o, i)) << what << ", index " << i;
}

// Shapes: the default tree, a chain, a flat list, and chains that end at several depths.
void Shape(CSitewrightExtension& o, int kind)
{
    if (kind == 0)
        return;
    o.m_arrMenuItems.RemoveAll();
    if (kind == 1) {
        CMenuItemArray* list = &o.m_arrMenuItems;
        for (int d = 0; d < 300; ++d)
            list = &list->AddNew().m_arrChildren;
    } else if (kind == 2) {
        for (int i = 0; i < 50; ++i)
            o.m_arrMenuItems.AddNew();
    } else {
        // Six chains of 1, 4, 7, 10, 13 and 16 items, 51 in all. Going on from the end of one
        // chain means climbing back to the top level from a different depth each time.
        for (int t = 0; t < 6; ++t) {
            CMenuItemArray* list = &o.m_arrMenuItems;
            for (int d = 0; d <= t * 3; ++d) {
                list->AddNew();
                list = &list->ElementAt(list->GetSize() - 1).m_arrChildren;
            }
        }
    }
}

} // namespace

TEST(LinkCursor, AnyOrderFindsWhatTheWalkFinds)
{
    for (int kind = 0; kind < 4; ++kind) {
        CSitewrightExtension o;
        Shape(o, kind);
        NumberLinks(o);
        const int n = o.GetURLCount();
        std::vector<int> forward, backward, jumps;
        for (int i = 0; i < n; ++i)
            forward.push_back(i);
        backward.assign(forward.rbegin(), forward.rend());
        // 7919 is prime and shares no factor with n + 3 for these shapes, so the 3 * n steps reach
        // every value from -1 to n + 1. With n = 32 the order begins -1, 8, 17, 26, 0.
        for (int i = 0; i < 3 * n; ++i)
            jumps.push_back((i * 7919) % (n + 3) - 1); // includes -1, n and n + 1
        ExpectSameAsWalk(o, forward, "in order");
        ExpectSameAsWalk(o, backward, "in reverse");
        ExpectSameAsWalk(o, jumps, "jumping");
        // Valid indexes stand between the invalid ones, so a failed lookup must not spoil the next
        // good one. INT_MAX and INT_MIN catch arithmetic on the index that would overflow.
        ExpectSameAsWalk(o, {n - 1, n, n + 100, INT_MAX, n - 1, 0, -1, INT_MIN, 1}, "out of range");
    }
}

TEST(LinkCursor, ChangesBetweenCallsAreSeen)
{
    // Each change is made while the cursor stands inside the second top-level branch.
    const std::vector<std::pair<const char*, std::function<void(CSitewrightExtension&)>>> changes = {
        {"a link set", [](CSitewrightExtension& o) { o.SetURL(7, u"./seven.html"); }},
        {"a sub-item added before the cursor",
         [](CSitewrightExtension& o) { o.m_arrMenuItems[1].m_arrChildren[0].m_arrChildren.AddNew(); }},
        {"an item removed",
         [](CSitewrightExtension& o) {
             // Drops "HTML", the branch that holds index 9. After the swap the old items live in
             // kept and are destroyed on return, so nothing may still point at them.
             CMenuItemArray& list = o.m_arrMenuItems[1].m_arrChildren;
             CMenuItemArray kept;
             for (int i = 0; i < list.GetSize(); ++i)
                 if (i != 1)
                     kept.Add(list[i]);
             list.Swap(kept);
         }},
        {"a pasted menu of the same top-level count",
         [](CSitewrightExtension& o) {
             CSitewrightExtension pasted;
             Shape(pasted, 3);
             // Cut to the same four top-level items, so a check of the top-level count alone would
             // not notice the change; the total falls from 32 to 1 + 4 + 7 + 10 = 22.
             pasted.m_arrMenuItems.SetSize(o.m_arrMenuItems.GetSize());
             NumberLinks(pasted);
             for (int i = 0; i < pasted.m_arrMenuItems.GetSize(); ++i)
                 o.m_arrMenuItems[i] = pasted.m_arrMenuItems[i];
         }},
        {"two sub-lists swapped",
         [](CSitewrightExtension& o) {
             // The total stays 32 and the top-level items stay in place, yet index 9 now leads to
             // the item numbered u26.
             o.m_arrMenuItems[1].m_arrChildren.Swap(o.m_arrMenuItems[2].m_arrChildren);
         }},
        {"a load",
         [](CSitewrightExtension& o) {
             CSitewrightExtension other;
             Shape(other, 3);
             NumberLinks(other);
             for (int i = 0; i < other.GetURLCount(); ++i)
                 other.SetURL(i, CString(u"loaded ") + other.GetURL(i));
             Load(StoreObject(other), [&](CArchive& ar) { o.Serialize(ar); });
         }},
    };
    for (const auto& [what, change] : changes) {
        CSitewrightExtension o;
        NumberLinks(o);
        // Puts the cursor on the last leaf of "HTML" before the change; without this call there
        // would be no old position to go stale.
        EXPECT_EQ(o.GetURL(9), u"u9");
        change(o);
        const int n = o.GetURLCount();
        std::vector<int> all{9, 10, 8}; // on from the cursor first
        for (int i = 0; i < n; ++i)
            all.push_back(i);
        ExpectSameAsWalk(o, all, what);
        // A jump to the last item, back into the second branch, and then one past the end.
        ExpectSameAsWalk(o, {n - 1, 3, n}, what);
    }
}

TEST(LinkCursor, RelinkingEveryItemInOrder)
{
    CSitewrightExtension o;
    Shape(o, 3);
    const int n = o.GetURLCount();
    auto url = [](int i) {
        CString s;
        s.Format(u"./p%d.html", i);
        return s;
    };
    for (int i = 0; i < n; ++i)
        o.SetURL(i, url(i));
    // Set going forward and read going backward, so each link is found from the other side; the
    // walk and the cursor must both see it.
    for (int i = n; i-- > 0;) {
        const CString expected = url(i);
        ASSERT_EQ(ByWalk(o, i), expected);
        ASSERT_EQ(o.GetURL(i), expected);
    }
}

TEST(Extension, DeepCopySharesNothing)
{
    CSitewrightExtension o;
    CMenuItem copy = o.m_arrMenuItems[1];
    copy.m_arrChildren[0].m_arrChildren[0].m_strText = u"changed";
    EXPECT_EQ(o.m_arrMenuItems[1].m_arrChildren[0].m_arrChildren[0].m_strText, u"Sub Menu 1");
    CMenuItem& self = copy;
    // Assignment through the alias is a self-assignment; a copy that cleared its own list first
    // would lose the four sub-items.
    copy = self;
    EXPECT_EQ(copy.m_arrChildren.GetSize(), 4);
    copy = o.m_arrMenuItems[0]; // surplus sub-items go
    EXPECT_EQ(copy.m_arrChildren.GetSize(), 0);
}

TEST(ExtensionArchive, DefaultObjectHasTheHandWrittenBytes)
{
    CSitewrightExtension o;
    EXPECT_EQ(StoreObject(o), DefaultObjectBytes());
}

TEST(ExtensionArchive, LoadRestoresEveryStoredMember)
{
    CSitewrightExtension a;
    a.m_arrMenuItems[1].m_bExpanded = 0;
    a.m_arrMenuItems[1].m_arrChildren[0].m_strReserved = u"r\u00E9";
    a.m_arrMenuItems[3].m_strTextCopy = u"copy";
    a.m_arrMenuItems[3].m_strTarget = u"_blank";
    a.m_nID = -4;
    a.m_nReserved4 = 9;
    a.m_clrTextHover = 0x123456;
    a.m_nAnimation = 3;
    a.m_mapBreakpointData.SetAt(u"2", u"14|x");
    Bytes stored = StoreObject(a);

    CSitewrightExtension b;
    // Emptied first, so the tree can only come from the archive.
    b.m_arrMenuItems.RemoveAll();
    Load(stored, [&](CArchive& ar) { b.Serialize(ar); });
    EXPECT_EQ(StoreObject(b), stored);
    EXPECT_EQ(b.m_arrMenuItems[1].m_bExpanded, 0);
    EXPECT_EQ(b.GetHtml(u""), a.GetHtml(u""));
}

TEST(ExtensionArchive, VersionHundredKeepsTheMap)
{
    Bytes b = DefaultObjectBytes();
    // The map takes 2 bytes for its count and 8 for each of its two strings, and format version
    // 100 ends before it.
    b.resize(b.size() - (2 + 8 + 8)); // no map
    b[0] = 100;
    CSitewrightExtension o;
    o.m_mapBreakpointData.SetAt(u"5", u"20");
    o.m_nFontSize = 33;
    Load(b, [&](CArchive& ar) { o.Serialize(ar); });
    // The size goes from 33 back to the stored 10, which proves that the load ran; the two map
    // entries, the default one and "5", were left alone.
    EXPECT_EQ(o.m_nFontSize, 10);
    EXPECT_EQ(o.m_mapBreakpointData.GetCount(), 2);
}

TEST(ExtensionArchive, DamagedDataLeavesTheObjectAsItWas)
{
    const Bytes good = DefaultObjectBytes();
    CSitewrightExtension o;
    // Values that differ from the defaults and from the loaded bytes, so a partial load or a reset
    // would both change the stored form.
    o.m_strFontName = u"Verdana";
    o.SetURL(0, u"keep.html");
    const Bytes before = StoreObject(o);
    // Every cut-off point raises the archive error and changes nothing.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        Bytes part(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_THROW(Load(part, [&](CArchive& ar) { o.Serialize(ar); }), CArchiveException) << cut;
    }
    EXPECT_EQ(StoreObject(o), before);
}

TEST(ExtensionArchive, HugeCountsAndDeepNestingAreRefused)
{
    // An item list that claims 0xFFFFFFF0 items but holds one.
    Bytes huge;
    PutInt(huge, 101);
    PutInt(huge, 0);
    PutCount(huge, 0xFFFFFFF0);
    PutItem(huge, u"only");
    CSitewrightExtension o;
    EXPECT_THROW(Load(huge, [&](CArchive& ar) { o.Serialize(ar); }), CArchiveException);
    EXPECT_EQ(o.GetURLCount(), 32);

    // Items nested one inside the other, deeper than the limit.
    Bytes deep;
    PutInt(deep, 101);
    PutInt(deep, 0);
    // Each round opens one more level, since the count it writes is the sub-item count of the item
    // before. The five levels to spare let the depth limit be met before the data runs out, which
    // would be another cause.
    for (int i = 0; i < CArchive::kMaxDepth + 5; ++i) {
        PutCount(deep, 1);
        for (int k = 0; k < 5; ++k)
            PutString(deep, u"");
        PutInt(deep, 1);
    }
    try {
        Load(deep, [&](CArchive& ar) { o.Serialize(ar); });
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::tooDeep);
    }
    EXPECT_EQ(o.GetURLCount(), 32);
}

TEST(ExtensionArchive, DeepestAcceptedMenuWorksEverywhere)
{
    // A branch as deep as the archive accepts goes through every recursive walk.
    CSitewrightExtension o;
    o.m_arrMenuItems.RemoveAll();
    CMenuItem* p = &o.m_arrMenuItems.AddNew();
    // Starts at 1 because the top-level item is the first level. The link is set before going
    // down, so the deepest item, where p ends, has none.
    for (int depth = 1; depth < CArchive::kMaxDepth; ++depth) {
        p->m_strUrl = u"file:///tmp/td-missing/x.txt";
        p = &p->m_arrChildren.AddNew();
    }
    EXPECT_EQ(o.GetURLCount(), CArchive::kMaxDepth);
    EXPECT_EQ(o.GetURL(CArchive::kMaxDepth - 1), u"");
    EXPECT_GT(o.GetHtml(u"").GetLength(), 0);
    // The process id keeps test runs at the same time out of each other's folder.
    const std::string folder = "/tmp/td-deep-" + std::to_string(::getpid()) + "/";
    EXPECT_EQ(o.CopyFiles(CString::FromUtf8(folder), u""), 1);
    std::filesystem::remove_all(folder);
    const Bytes stored = StoreObject(o);
    CSitewrightExtension b;
    Load(stored, [&](CArchive& ar) { b.Serialize(ar); });
    EXPECT_EQ(b.GetHtml(u""), o.GetHtml(u""));
    CMenuItem copy = b.m_arrMenuItems[0];
    EXPECT_EQ(copy.m_arrChildren.GetSize(), 1);

    // One level more cannot be stored, and nothing is half written into the project.
    p->m_arrChildren.AddNew();
    // p still points at the deepest item, so the sub-item just added lies one level past the
    // limit, and storing must throw.
    EXPECT_THROW(StoreObject(o), CArchiveException);
}

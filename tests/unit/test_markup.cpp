/*
 * Checks the HTML made from menu items against markup written out here or put together item by
 * item. Item builds a menu entry and Leaf renders one through BuildMenu at a chosen depth, while
 * GetHtml wraps the top-level items in the div, button and list. BuildMenu appends to the string
 * it is given, so the large-menu test can call it for one item after another and compare the sum
 * with a single GetHtml call. A new CSitewrightExtension holds a sample menu, so tests that count
 * on their own items empty m_arrMenuItems first.
 */
#include <gtest/gtest.h>

#include "OutputText.h"
#include "SitewrightExtension.h"

namespace {
CMenuItem Item(const char16_t* text, const char16_t* url = u"", const char16_t* target = u"")
{
    CMenuItem m;
    m.m_strText = text;
    m.m_strUrl = url;
    m.m_strTarget = target;
    return m;
}

// The item is taken by value because BuildMenu wants a pointer to a non-const item; callers can
// then pass temporaries and const table entries.
CString Leaf(CSitewrightExtension& o, CMenuItem item, int depth = 0)
{
    CString out;
    o.BuildMenu(&item, out, depth);
    return out;
}
} // namespace

TEST(Markup, DefaultMenuBeginsAndEndsAsDocumented)
{
    CSitewrightExtension o;
    // The argument must leave no trace in the markup: the id stays the placeholder $ID$.
    const std::u16string html = o.GetHtml(u"ignored").str();
    const std::u16string begin =
        u"<div id=\"$ID$\" class=\"dl-menuwrapper\">\r\n"
        u"<button class=\"dl-trigger\">Menu</button>\r\n"
        u"<ul class=\"dl-menu\">\r\n"
        u"<li><a href=\"#\">Home</a></li>\r\n"
        u"<li>\r\n"
        u"<a href=\"#\">Blog</a>\r\n"
        u"<ul class=\"dl-submenu\">\r\n"
        u"   <li>\r\n"
        u"   <a href=\"#\">Design</a>\r\n"
        u"   <ul class=\"dl-submenu\">\r\n"
        u"      <li><a href=\"#\">Sub&nbsp;Menu&nbsp;1</a></li>\r\n"
        u"      <li><a href=\"#\">Sub&nbsp;Menu&nbsp;2</a></li>\r\n"
        u"      <li><a href=\"#\">Sub&nbsp;Menu&nbsp;3</a></li>\r\n"
        u"   </ul>\r\n"
        u"   </li>\r\n";
    EXPECT_EQ(html.substr(0, begin.size()), begin);
    const std::u16string end = u"</ul>\r\n</li>\r\n<li><a href=\"#\">About</a></li>\r\n</ul>\r\n</div>\r\n";
    // The sizes are unsigned, so a shorter text would make the subtraction below wrap and substr
    // throw; the assertion stops the test before that.
    ASSERT_GE(html.size(), end.size());
    EXPECT_EQ(html.substr(html.size() - end.size()), end);

    // With no items the wrapper is still written in full, around an empty list.
    o.m_arrMenuItems.RemoveAll();
    EXPECT_EQ(o.GetHtml(u""), u"<div id=\"$ID$\" class=\"dl-menuwrapper\">\r\n<button class=\"dl-trigger\">Menu</button>"
                              u"\r\n<ul class=\"dl-menu\">\r\n</ul>\r\n</div>\r\n");
}

TEST(Markup, EncodeText)
{
    struct Case {
        const char16_t* in;
        BOOL quotes;
        const char16_t* out;
    };
    const Case cases[] = {
        {u"a&b<c>d", FALSE, u"a&amp;b&lt;c&gt;d"},
        {u"&amp;", FALSE, u"&amp;amp;"},
        {u"\"q\" 'a'", FALSE, u"\"q\" 'a'"},
        {u"\"q\" 'a'", TRUE, u"&quot;q&quot; &apos;a&apos;"},
        {u"caf\u00E9\t\x7F", FALSE, u"caf&#233;\t\x7F"},
        {u"\uFFFF\u0080", FALSE, u"&#65535;&#128;"},
        // A pair is one character; half a pair is none.
        {u"\U0001F600", FALSE, u"&#128512;"},
        {u"a\U00010000\U0010FFFFb", FALSE, u"a&#65536;&#1114111;b"},
        {u"\xD83D", FALSE, u"&#65533;"},
        {u"\xDE00x", FALSE, u"&#65533;x"},
        {u"\xDE00\xD83D", FALSE, u"&#65533;&#65533;"},
        {u"\xD83D\xD83D\xDE00", FALSE, u"&#65533;&#128512;"},
        {u"\xD83D&", FALSE, u"&#65533;&amp;"},
        {u"", FALSE, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeText(c.in, c.quotes), c.out) << CString(c.in).ToUtf8();
    // One level is three spaces, so 2 gives six; a negative depth counts as none.
    EXPECT_EQ(MakeIndent(2), u"      ");
    EXPECT_EQ(MakeIndent(-3), u"");
}

TEST(Markup, LinksOfLeafItems)
{
    CSitewrightExtension o;
    struct Case {
        CMenuItem item;
        const char16_t* line;
    };
    const Case cases[] = {
        {Item(u"A b", u"HTTP://"), u"<li><a href=\"#\">A&nbsp;b</a></li>\r\n"},
        {Item(u"x", u"https://e.org/?a=1&b=\"2\"", u"_blank"),
         u"<li><a href=\"https://e.org/?a=1&b=&quot;2&quot;\" target=\"_blank\">x</a></li>\r\n"},
        // Quotes and angle brackets cannot end the attribute; nothing else of an address changes.
        {Item(u"x", u"\"><img src=x onerror=alert(1)>"),
         u"<li><a href=\"&quot;&gt;&lt;img src=x onerror=alert(1)&gt;\">x</a></li>\r\n"},
        {Item(u"x", u"a.html?q='1'&amp;r=%22 #&x", u"f\"<b>'"),
         u"<li><a href=\"a.html?q='1'&amp;r=%22 #&x\" target=\"f&quot;&lt;b&gt;'\">x</a></li>\r\n"},
        {Item(u"x", u"javascript:alert(\"1\")"), u"<li><a href=\"javascript:alert(&quot;1&quot;)\">x</a></li>\r\n"},
        {Item(u"<q>", u"mailto:a@b.c"), u"<li><a href=\"mailto:a@b.c\">&lt;q&gt;</a></li>\r\n"},
        {Item(u"f", u"file://C:\\docs\\My File.pdf"), u"<li><a href=\"./My File.pdf\">f</a></li>\r\n"},
        {Item(u"f", u"file:///home/u/docs/a.pdf"), u"<li><a href=\"./a.pdf\">f</a></li>\r\n"},
        {Item(u"f", u"see C:\\x\\file://a.pdf"), u"<li><a href=\"see C:\\x\\./a.pdf\">f</a></li>\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Leaf(o, c.item), c.line);
    // Depth 2 indents the single line of a leaf by six spaces.
    EXPECT_EQ(Leaf(o, Item(u"x"), 2), u"      <li><a href=\"#\">x</a></li>\r\n");

    CStringArray folders;
    // The extension is matched without case, so "pdf" covers a.PDF. The folder is written in lower
    // case but the file name keeps its own, since it must still match the published file on
    // servers that tell case apart.
    folders.Add(u"pdf|Docs");
    o.SetPublishFolders(folders);
    EXPECT_EQ(Leaf(o, Item(u"f", u"file:///home/u/docs/a.PDF")), u"<li><a href=\"./docs/a.PDF\">f</a></li>\r\n");
}

TEST(Markup, BranchWithoutAddressKeepsItsSubList)
{
    CSitewrightExtension o;
    CMenuItem parent = Item(u"P");
    CMenuItem child = Item(u"c", u"c.html", u"frame");
    // The child makes the parent a branch: it is then written on five lines, with the sub-list
    // between its link and the closing tag, instead of on one.
    parent.m_arrChildren.Add(child);
    EXPECT_EQ(Leaf(o, parent, 1), u"   <li>\r\n   <a href=\"#\">P</a>\r\n   <ul class=\"dl-submenu\">\r\n"
                                  u"      <li><a href=\"c.html\" target=\"frame\">c</a></li>\r\n   </ul>\r\n   </li>\r\n");
    // A branch two levels deeper than where it starts: each level three spaces more.
    CMenuItem top = Item(u"T");
    top.m_arrChildren.Add(parent);
    EXPECT_EQ(Leaf(o, top), u"<li>\r\n<a href=\"#\">T</a>\r\n<ul class=\"dl-submenu\">\r\n"
                            u"   <li>\r\n   <a href=\"#\">P</a>\r\n   <ul class=\"dl-submenu\">\r\n"
                            u"      <li><a href=\"c.html\" target=\"frame\">c</a></li>\r\n   </ul>\r\n   </li>\r\n"
                            u"</ul>\r\n</li>\r\n");
}

TEST(Markup, TriggerTextIsWrittenUnchanged)
{
    CSitewrightExtension o;
    o.m_strTriggerText = u"<b>&</b>";
    // Unlike item texts, the trigger text may hold markup of its own and so is not encoded.
    EXPECT_NE(o.GetHtml(u"").Find(u"<button class=\"dl-trigger\"><b>&</b></button>"), -1);
}

// A large menu is written in parts on several threads: the same markup, item for item, as each
// top-level item written alone, whatever the texts and addresses make of its length.
TEST(Markup, LargeMenuIsWrittenAsItsItemsAreOneByOne)
{
    CSitewrightExtension o;
    CStringArray folders;
    folders.Add(u"pdf|docs");
    o.SetPublishFolders(folders);
    o.m_arrMenuItems.RemoveAll();
    const char16_t* const texts[] = {u"Plain", u"A & B <c>", u"caf\u00E9 \U0001F600 \xD83D", u"", u"\"q\" 'a'"};
    const char16_t* const urls[] = {u"", u"p.html", u"file:///home/u/a.pdf", u"http://", u"x\"<y>", u"file://b.txt"};
    // Texts repeat every 5 items, addresses every 6, targets every 7 and nesting every 4, so the
    // pattern starts over only after 420 items. Parts of the menu therefore differ in length, and
    // a wrong offset between them would show.
    for (int i = 0; i < 60000; ++i) {
        CMenuItem& item = o.m_arrMenuItems.AddNew();
        item.m_strText = texts[i % 5];
        item.m_strUrl = urls[i % 6];
        item.m_strTarget = i % 7 ? u"" : u"_blank";
        CMenuItemArray* list = &item.m_arrChildren;
        for (int depth = 0; depth < i % 4; ++depth) {
            CMenuItem& child = list->AddNew();
            child.m_strText = texts[(i + depth) % 5];
            child.m_strUrl = urls[(i + depth) % 6];
            // Each child goes into the list of the one before, so an item with i % 4 == 3 carries
            // a chain of three.
            list = &child.m_arrChildren;
        }
    }
    CString expected = u"<div id=\"$ID$\" class=\"dl-menuwrapper\">\r\n<button class=\"dl-trigger\">Menu</button>\r\n"
                       u"<ul class=\"dl-menu\">\r\n";
    for (CMenuItem& item : o.m_arrMenuItems)
        o.BuildMenu(&item, expected, 0);
    expected += u"</ul>\r\n</div>\r\n";
    // The limit is 8,388,608 characters; a menu below it might not take the threaded path, and the
    // test would then prove nothing about it.
    ASSERT_GT(expected.GetLength(), 2 * (4 << 20)); // large enough for threads
    const CString html = o.GetHtml(u"");
    ASSERT_EQ(html.GetLength(), expected.GetLength());
    // EXPECT_TRUE keeps a mismatch from printing megabytes of markup.
    EXPECT_TRUE(html == expected);
}

// Markup past what a text can hold is refused in words before it is made: chains 1,000 deep
// indent their lines by up to 3,000 spaces, so 300 of them need more than 2^31 characters.
TEST(Markup, TooLargeMenuIsRefusedInWords)
{
    CSitewrightExtension o;
    o.m_arrMenuItems.RemoveAll();
    // In one chain the 999 parents write five lines each and the leaf one, which is 15 * (0 + 1 +
    // ... + 998) + 2,997 = 7,480,512 spaces. Three hundred chains need 2,244,153,600 for indents
    // alone, hence the "at least 2,2" looked for below.
    for (int chain = 0; chain < 300; ++chain) {
        CMenuItemArray* list = &o.m_arrMenuItems;
        for (int depth = 0; depth < 1000; ++depth)
            list = &list->AddNew().m_arrChildren;
    }
    try {
        o.GetHtml(u"");
        ADD_FAILURE() << "no error";
    } catch (const std::length_error& e) {
        const std::string what = e.what();
        for (const char* part : {"too large", "at least 2,2", "2,147,483,632", "300,000 items", "1,000 levels deep",
                                 "three more spaces"})
            EXPECT_NE(what.find(part), std::string::npos) << part << " in: " << what;
    }
    // Deep but within bounds, the same chains are made in full: every line there.
    o.m_arrMenuItems.SetSize(3);
    const CString html = o.GetHtml(u"");
    // Each line ends in one \n, so counting these counts the lines. Three chains give 5 + 3 *
    // 4,996 = 14,993.
    int lines = 0;
    for (int i = html.Find(u'\n'); i >= 0; i = html.Find(u'\n', i + 1))
        ++lines;
    EXPECT_EQ(lines, 5 + 3 * (5 * 999 + 1)); // five of the wrapper, five a parent, one a leaf
}

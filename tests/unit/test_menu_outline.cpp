// The menu as an outline and from an HTML page: levels and fields read and written, faults named
// by line, and the lists that pages made the usual ways hold.
#include "host/MenuOutline.h"
#include "SitewrightExtension.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// An outline as lines "depth|text|url|target", to compare whole menus at a glance.
std::vector<std::string> Flat(const Outline& menu)
{
    std::vector<std::string> out;
    for (const OutlineEntry& e : menu)
        out.push_back(std::to_string(e.depth) + "|" + e.text + "|" + e.url + "|" + e.target);
    return out;
}

// Returns the message of a HostError, or "(no error)", which matches none of the expected texts,
// so a missing error fails the comparison. Exceptions of other types pass through and fail the
// test.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const HostError& e) {
        return e.message;
    }
    return "(no error)";
}

TEST(MenuOutline, ReadsLevelsAndFields)
{
    // The byte order mark is skipped, and lines may end in \r\n or \n. Blank lines and lines of
    // tabs alone make no entry and do not count as a level: "Hats" is placed by its single tab, as
    // a sibling of "Shoes". Two tabs after "Red" leave its address empty and fill the target.
    const Outline m = ReadOutline("\xEF\xBB\xBFHome\t./index.html\r\n"
                                  "Shop\thttps://x.org/\t_blank\n"
                                  "\tShoes\n"
                                  "\t\tRed\t\t_self\n"
                                  "\n\t\t\n"
                                  "\tHats\n"
                                  "About"); // no newline at the end
    EXPECT_THAT(Flat(m), testing::ElementsAre("0|Home|./index.html|", "0|Shop|https://x.org/|_blank", "1|Shoes||",
                                              "2|Red||_self", "1|Hats||", "0|About||"));
    // Levels count from one, depths from zero: the deepest entry, at depth 2, makes three levels.
    EXPECT_EQ(OutlineLevels(m), 3);
}

TEST(MenuOutline, RefusesWhatNoEntryCanBe)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"A\n\t\tB\n", "line 2: an entry can be at most one level below the one before"},
        {"A\n\n\tB\n\t\t\tC\n", "line 4: an entry can be at most one level below"},
        {"\tA\n", "line 1: the first entry must be at the top level"},
        {"A\tb\tc\td\n", "line 1: more than three fields"},
        {"", "the outline holds no entry"},
        {"\n\t\n", "the outline holds no entry"},
    };
    for (const auto& c : cases)
        EXPECT_THAT(ErrorOf([&] { ReadOutline(c.text); }), testing::StartsWith(c.error)) << c.text;

    // Depths run from 0 to kMaxOutlineDepth + 1, each on its own line, so only the last line,
    // number kMaxOutlineDepth + 2, is too deep.
    std::string deep;
    for (int d = 0; d <= kMaxOutlineDepth + 1; ++d)
        deep += std::string(static_cast<size_t>(d), '\t') + "x\n";
    EXPECT_THAT(ErrorOf([&] { ReadOutline(deep); }),
                testing::StartsWith("line " + std::to_string(kMaxOutlineDepth + 2) + ": a menu can be at most"));
    // Drops the last line. The search starts before the final newline and so finds the one that
    // ends the line above: "x\n\tx\n" has 5 characters, the search from 3 finds 1, and 2
    // characters stay. What is left reaches exactly the deepest level allowed.
    deep.resize(deep.rfind('\n', deep.size() - 2) + 1);
    EXPECT_EQ(OutlineLevels(ReadOutline(deep)), kMaxOutlineDepth + 1);
}

TEST(MenuOutline, WritesWhatItReads)
{
    // The text is already in the form the writer uses: \n endings, no byte order mark and no tabs
    // after the last field in use. An address missing before a target still needs its tab.
    const std::string text = "Home\t./index.html\nNo link\n\tTarget only\t\t_top\n\tBoth\thttp://a/\tf\n";
    EXPECT_EQ(WriteOutline(ReadOutline(text)), text);
    // Inside a field, a tab would read back as the start of the next field and a line break as a
    // new entry, so the writer refuses both, as it does an empty text.
    for (const char* bad : {"a\tb", "a\nb", "a\rb", ""})
        EXPECT_THAT(ErrorOf([&] { WriteOutline({OutlineEntry{0, "ok", "", ""}, OutlineEntry{1, bad, "", ""}}); }),
                    testing::StartsWith("item 1")) << bad;
    EXPECT_THAT(ErrorOf([&] { WriteOutline({OutlineEntry{0, "a", "x\ty", ""}}); }), testing::HasSubstr("address"));
}

TEST(MenuOutline, ReadsTheMenuOfAPage)
{
    // Tag and attribute names match in any case, attribute values may lack quotes, and a new li
    // ends the open one. Character references are decoded, while &nbsp; and br both come out as a
    // plain space. Text inside an svg, such as its title, is no part of the link's text. A list
    // inside a nav is taken even when one outside it has more items.
    const struct {
        const char* name;
        const char* html;
        std::vector<std::string> menu;
    } cases[] = {
        {"nav > ul > li > a with a nested list, after a bigger list outside the nav",
         R"(<!DOCTYPE html><ul><li><a href=1>1</a><li><a href=2>2</a><li><a href=3>3</a><li><a href=4>4</a></ul>
            <NAV><UL class=menu><LI><A HREF="/">Home</A></LI>
            <li><a href="/work">Work</a><ul class="sub"><li><a href="/work/a" target="_blank">A &amp; B</a></li>
            <li><a href=/work/b>B</a></li></ul></li></ul></nav>)",
         {"0|Home|/|", "0|Work|/work|", "1|A & B|/work/a|_blank", "1|B|/work/b|"}},
        {"links holding spans and icons, items without closing tags, a heading without link",
         R"(<nav><ul><li><a href="/s"><svg><title>icon</title><path d=""/></svg><i class="fa fa-home"></i>
            <span class="label">Start&nbsp;page</span>
            </a><li><span>Group</span><ol><li><a href="/g1">One<br>line</a></ol></ul></nav>)",
         {"0|Start page|/s|", "0|Group||", "1|One line|/g1|"}},
        {"no nav: the largest of two lists; scripts, comments and templates are not the page",
         R"(<body><script>document.write("<ul><li><a href=x>x</a><li><a href=y>y</a><li><a href=z>z</a></ul>")</script>
            <!-- <ul><li><a href=c>c</a><li><a href=d>d</a><li><a href=e>e</a></ul> -->
            <ul><li><a href="/small">Small</a></li></ul>
            <div><ul><li><a href="/a">A</a></li><li><a href="/b">B</a><ul><li><a href="/b/1">B1</a></li></ul></li></ul></div>)",
         {"0|A|/a|", "0|B|/b|", "1|B1|/b/1|"}},
        {"a link with no text takes its label, then its address",
         R"(<ul><li><a href="/x" aria-label="Search"><i class="i"></i></a><li><a href="/y"></a></ul>)",
         {"0|Search|/x|", "0|/y|/y|"}},
    };
    for (const auto& c : cases)
        EXPECT_THAT(Flat(ReadHtmlMenu(c.html)), testing::ElementsAreArray(c.menu)) << c.name;

    // A list counts only if it holds links, so plain items give the same error as a page without
    // lists.
    for (const char* none : {"<p>no list</p>", "<ul><li>only text</li></ul>", ""})
        EXPECT_THAT(ErrorOf([&] { ReadHtmlMenu(none); }), testing::HasSubstr("no list of links")) << none;
    // White space before the first tag is skipped, but a tag further on does not turn an outline
    // into HTML.
    EXPECT_TRUE(LooksLikeHtml(" \n<!DOCTYPE html>"));
    EXPECT_FALSE(LooksLikeHtml("Home\t<b>"));
}

TEST(MenuOutline, DeepPagesAreReadWithoutRecursion)
{
    // Far deeper than a menu can be: refused by its depth, not by the stack.
    std::string html;
    // Nothing is closed, so each list opens inside the item before it and the nesting reaches
    // 200,000.
    for (int i = 0; i < 200000; ++i)
        html += "<ul><li><a href=x>x</a>";
    EXPECT_THAT(ErrorOf([&] { ReadHtmlMenu(html); }), testing::HasSubstr("levels deep"));
}

TEST(MenuOutline, SettingsAreFoundAfterTextsOfEveryLengthForm)
{
    // The settings follow the menu; it is passed over by the lengths of its texts, whose
    // stored form changes at 255, 0xFFFE and 0xFFFF units.
    CSitewrightExtension bare;
    bare.m_arrMenuItems.RemoveAll();
    const std::vector<BYTE> settings = StoredSettings(bare);
    // Two empty results would compare equal below, so the reference must hold something.
    ASSERT_FALSE(settings.empty());
    // The lengths lie on both sides of each change of form, and 70000 is well past 16 bits.
    for (int n : {0, 1, 254, 255, 0xFFFD, 0xFFFE, 0xFFFF, 70000}) {
        CSitewrightExtension o;
        o.m_arrMenuItems.RemoveAll();
        CMenuItem& item = o.m_arrMenuItems.AddNew();
        item.m_strText = CString(u'x', n);
        // This length differs from that of the text and is never zero: 1 for n = 0, 35,001 for n =
        // 70000. Mixing up the two lengths would thus lose the place of the settings.
        item.m_strUrl = CString(u'y', n / 2 + 1);
        item.m_arrChildren.AddNew().m_strTarget = CString(u'z', n);
        EXPECT_EQ(StoredSettings(o), settings) << n;
        // Both the item and its child must come back, even when their texts are empty.
        ASSERT_EQ(ReadObjectMenu(o).size(), 2u) << n;
        // The same from the bytes the object would be read from, as a publish reads them.
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        o.Serialize(ar);
        // Closing writes out what the archive still buffers; the file's data is complete only
        // after that.
        ar.Close();
        const std::vector<BYTE>& bytes = file.Data();
        EXPECT_EQ(StoredSettings(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())), settings)
            << n;
    }
}

} // namespace

// The site reader: each rule of the reading as a table of small texts and the trees they
// give, then the texts a hostile or very large site could hand it.
#include "XmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string U8(const CString& s)
{
    return s.ToUtf8();
}

// name[attr=value;...]"content"(child child ...), attributes sorted by name.
std::string Dump(CXmlNode& node)
{
    std::string out = U8(node.m_strName);
    std::vector<std::pair<std::string, std::string>> attrs;
    CString k, v;
    for (POSITION pos = node.m_attributes.GetStartPosition(); pos;) {
        node.m_attributes.GetNextAssoc(pos, k, v);
        attrs.emplace_back(U8(k), U8(v));
    }
    std::sort(attrs.begin(), attrs.end());
    if (!attrs.empty()) {
        out += '[';
        for (size_t i = 0; i < attrs.size(); ++i) {
            if (i)
                out += ';';
            out.append(attrs[i].first).append("=").append(attrs[i].second);
        }
        out += ']';
    }
    if (!node.m_strContent.IsEmpty())
        out.append("\"").append(U8(node.m_strContent)).append("\"");
    if (CXmlNode* child = node.GetFirstChild()) {
        out += '(';
        for (bool first = true; child; child = node.GetNextChild(), first = false) {
            if (!first)
                out += ' ';
            out += Dump(*child);
        }
        out += ')';
    }
    return out;
}

std::string ParseAndDump(const std::string& utf8)
{
    CXmlDocument doc;
    EXPECT_EQ(doc.Parse(CString::FromUtf8(utf8)), TRUE);
    return Dump(doc.m_root);
}

struct Case {
    const char* text;
    const char* tree;
};

void CheckCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(ParseAndDump(c.text), c.tree) << "text: " << c.text;
}

// Depth of the tree and number of elements, walked without recursion.
std::pair<size_t, size_t> DepthAndCount(const CXmlNode& root)
{
    std::vector<std::pair<const CXmlNode*, size_t>> stack{{&root, 0}};
    size_t depth = 0, count = 0;
    while (!stack.empty()) {
        auto [node, d] = stack.back();
        stack.pop_back();
        ++count;
        depth = std::max(depth, d);
        for (POSITION pos = node->m_children.GetHeadPosition(); pos;)
            stack.emplace_back(static_cast<const CXmlNode*>(node->m_children.GetNext(pos)), d + 1);
    }
    return {depth, count};
}

} // namespace

TEST(SiteReader, TagKindsAndStructure)
{
    CheckCases({
        {"", ""},
        {"  \r\n ", ""},
        {"no tags at all", ""},
        {"<site></site>", "site"},
        {"<site/>", "site"},
        {"<site><folder name=\"f\"><page name=\"a\"/></folder><page name=\"b\"/></site>",
         "site(folder[name=f](page[name=a]) page[name=b])"},
        // Two empty-element pages are siblings.
        {"<site><page name=\"a\"/><page name=\"b\"/></site>", "site(page[name=a] page[name=b])"},
        // A declaration and a line break before the document element change nothing.
        {"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<site><page name=\"a\"/></site>", "site(page[name=a])"},
        {"<!DOCTYPE site><site><page name=\"a\"/><!-- between --><page name=\"b\"/></site>",
         "site(page[name=a] page[name=b])"},
        {"<site><?pi x?><page/></site>", "site(page)"},
        // End-tag names are not compared: </folder> closes the page.
        {"<site><folder name=\"f\"><page name=\"a\"></folder><page name=\"b\"/></site>",
         "site(folder[name=f](page[name=a] page[name=b]))"},
        {"<site><a></b><c/></site>", "site(a c)"},
        // A second top-level element becomes a child of the document element.
        {"<site></site><page name=\"x\"/>", "site(page[name=x])"},
        // Surplus end tags at the top are ignored; open elements are simply complete.
        {"</x></site><site></site></site></x><page/>", "site(page)"},
        {"<site><folder><page>", "site(folder(page))"},
        // A tag cut off by the end of the text is dropped.
        {"<site><page name=\"a\"", "site"},
        {"<site><page name=\"a\"/><page", "site(page[name=a])"},
        // Letter case of names is kept.
        {"<Site><PAGE name=\"a\"/></Site>", "Site(PAGE[name=a])"},
        // Only a space ends the name: a tab or line break stays in it.
        {"<site><page\tname=\"a\"/></site>", "site(page\tname=\"a\")"},
        {"<site><page\nname=\"a\" url=\"b\"/></site>", "site(page\nname=\"a\"[url=b])"},
        // The document element keeps its attributes.
        {"<site version=\"2\"><page/></site>", "site[version=2](page)"},
    });
}

TEST(SiteReader, TagTextAndKind)
{
    struct TagCase {
        const char16_t* tag;
        CXmlDocument::TagKind kind;
        const char16_t* text;
    };
    const TagCase cases[] = {
        {u"<page name=\"a\">", CXmlDocument::tagStart, u"page name=\"a\""},
        {u"</folder>", CXmlDocument::tagEnd, u"folder"},
        {u"<page name=\"a\"/>", CXmlDocument::tagEmpty, u"page name=\"a\""},
        {u"<page / >", CXmlDocument::tagStart, u"page / "},
        {u"<?xml version=\"1.0\"?>", CXmlDocument::tagSkip, nullptr},
        {u"<!-- x -->", CXmlDocument::tagSkip, nullptr},
        {u"<>", CXmlDocument::tagStart, u""},
        {u"</>", CXmlDocument::tagEmpty, u""},
        {u"</a/>", CXmlDocument::tagEmpty, u"a"},
        // Every "<" in the buffer counts, also a later one.
        {u"<a<!b>", CXmlDocument::tagSkip, nullptr},
        {u"<a <b c=\"1\">", CXmlDocument::tagStart, u"a b c=\"1\""},
        {u"<a<b/c>", CXmlDocument::tagStart, u"ab/c"},
        // The "/" before ">" is removed only when it was copied.
        {u"<a/</>", CXmlDocument::tagEmpty, u"a/"},
    };
    for (const TagCase& c : cases) {
        CString text;
        const std::u16string tag = c.tag;
        EXPECT_EQ(CXmlDocument::ReadTag(tag.c_str(), tag.size(), text), c.kind) << CString(c.tag).ToUtf8();
        if (c.text) {
            EXPECT_EQ(text.str(), std::u16string(c.text)) << CString(c.tag).ToUtf8();
        }
    }
}

TEST(SiteReader, Attributes)
{
    CheckCases({
        // Blanks around "=", a value holding "=", an entity reference left as it is.
        {"<s><page name = \"a\"  url =\t\"x.html?a=1&amp;b=2\"/></s>", "s(page[name=a;url=x.html?a=1&amp;b=2])"},
        // Upper-case names are other keys; the later of two equal names wins.
        {"<s><page NAME=\"a\"/></s>", "s(page[NAME=a])"},
        {"<s><page name=\"a\" name=\"b\"/></s>", "s(page[name=b])"},
        {"<s><page name=\"a\"url=\"b\"/></s>", "s(page[name=a;url=b])"},
        {"<s><page name=\"\"/></s>", "s(page[name=])"},
        // Text before "=" that is no pair of its own becomes part of the next name.
        {"<s><page junk name=\"a\"/></s>", "s(page[junk name=a])"},
        {"<s><page name/></s>", "s(page)"},
        {"<s><page =\"x\"/></s>", "s(page[=x])"},
        // Single quotes work as double quotes; unquoted values end at white space.
        {"<s><page name='a b' url='it\"s'/></s>", "s(page[name=a b;url=it\"s])"},
        {"<s><page name=a url=b.html current_page=true/></s>", "s(page[current_page=true;name=a;url=b.html])"},
        {"<s><page name= a/></s>", "s(page[name=a])"},
        // A value without its closing quote runs to the end of the attribute text.
        {"<s><page url=\"x.html name=\"b/></s>", "s(page[url=x.html name=])"},
        {"<s><page name=\"Home/></s>", "s(page[name=Home])"},
        {"<s><page name='Home  /></s>", "s(page[name=Home])"},
        {"<s><page name=/></s>", "s(page[name=])"},
        // Quotes do not hide ">": the tag ends there and the rest is text.
        {"<s><page name=\"a>b\"/></s>", "s(page[name=a]\"b\"/>\")"},
    });

    CXmlDocument doc;
    doc.Parse(u"<s><page  name=\"a\"  url=\"\"  />\r\n</s>");
    CXmlNode* page = doc.m_root.GetFirstChild();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_strName.str(), u"page");
    EXPECT_EQ(page->m_strAttributes.str(), u"name=\"a\"  url=\"\"");
    EXPECT_EQ(page->GetAttribute(u"name").str(), u"a");
    // Present but empty and absent read the same.
    EXPECT_TRUE(page->GetAttribute(u"url").IsEmpty());
    EXPECT_TRUE(page->GetAttribute(u"Name").IsEmpty());
    EXPECT_EQ(doc.m_root.m_strAttributes.str(), u"");
}

TEST(SiteReader, Content)
{
    CheckCases({
        {"<s><page name=\"a\">Home</page></s>", "s(page[name=a]\"Home\")"},
        // Only the last run before the last tag read while the element was current stays.
        {"<s>one<page/>two<page/>  three \r\n</s>", "s\"three\"(page page)"},
        {"<s>one<page/></s>", "s(page)"},
        {"<s>x</s>tail after the last tag", "s\"x\""},
        {"lead<s/>", "s\"lead\""},
        {"<s>  \t\r\n </s>", "s"},
        {"<s><page>&lt;b&gt; &amp; &#65;</page></s>", "s(page\"&lt;b&gt; &amp; &#65;\")"},
        // A comment ends at its first ">"; the rest of it is text.
        {"<s><!-- a > b --><page/>", "s\"b -->\"(page)"},
        // A "<" inside a tag empties the content of the current element.
        {"<s>keep<a <b>", "s(a)"},
    });
}

TEST(SiteReader, StrayBracketsAndEmptyTags)
{
    CheckCases({
        // A ">" outside any tag is text.
        {"<s><page>a > b</page></s>", "s(page\"a > b\")"},
        {">><s>x>y</s>", "s\"x>y\""},
        // "<>" and "</>" are passed over, also before the document element.
        {"<s><><page/></></s>", "s(page)"},
        {"<></><s><page/></s>", "s(page)"},
        // A tag with a space first has an empty name: the element is kept, nameless.
        {"<s>< x=\"1\"></><page/></s>", "s([x=1](page))"},
        // Before the document element it leaves the root nameless, so the next tag names it.
        {"< x=\"1\"><site><page/></site>", "site(page)"},
        {"<<<<", ""},
        // Every "<" counts: one tag runs from the first to the ">", and here names nothing.
        {"<s>< < <page/>", "s()"},
    });
}

TEST(SiteReader, ChildCursorAndReparse)
{
    CXmlDocument doc;
    doc.Parse(u"<site a=\"1\"><folder name=\"f\"><page name=\"p1\"/><page name=\"p2\"/></folder>"
              u"<page name=\"p3\"><bookmark name=\"b\"/></page></site>");
    // Nested iteration: each node has its own cursor.
    std::vector<std::u16string> seen;
    for (CXmlNode* top = doc.m_root.GetFirstChild(); top; top = doc.m_root.GetNextChild()) {
        seen.push_back(top->GetAttribute(u"name").str());
        for (CXmlNode* c = top->GetFirstChild(); c; c = top->GetNextChild())
            seen.push_back(c->GetAttribute(u"name").str());
        EXPECT_EQ(top->GetNextChild(), nullptr);
        EXPECT_EQ(top->m_pParent, &doc.m_root);
    }
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"f", u"p1", u"p2", u"p3", u"b"}));
    EXPECT_EQ(doc.m_root.m_pParent, nullptr);
    EXPECT_EQ(doc.m_root.GetNextChild(), nullptr);

    // A second site leaves nothing of the first, the document element's attributes included.
    doc.Parse(u"<web><page name=\"q\"/></web>");
    EXPECT_EQ(Dump(doc.m_root), "web(page[name=q])");
    EXPECT_EQ(doc.m_pCurrent, &doc.m_root);
    doc.Parse(u"");
    EXPECT_EQ(Dump(doc.m_root), "");
    EXPECT_EQ(doc.m_root.m_children.GetCount(), 0);
    EXPECT_EQ(doc.Parse(nullptr), TRUE);
    EXPECT_EQ(Dump(doc.m_root), "");

    // The text kept in the document can be read again.
    doc.Parse(u"<site><page name=\"x\"/></site>");
    doc.Parse(doc.m_strSource);
    EXPECT_EQ(doc.m_strSource.str(), u"<site><page name=\"x\"/></site>");
    EXPECT_EQ(Dump(doc.m_root), "site(page[name=x])");
}

// The elements of a reading live in the document's arena, but they are ordinary elements to
// other code: changed, deleted on their own, or given elements made elsewhere, they still go
// with the next reading without a leak or a second destruction (the sanitizers watch).
TEST(SiteReader, ElementsOfAReadingCanBeChangedDeletedAndAdded)
{
    CXmlDocument doc;
    for (int round = 0; round < 2; ++round) {
        doc.Parse(u"<site><folder name=\"f\"><page name=\"p1\" url=\"a.html\"/><page name=\"p2\"/></folder>"
                  u"<page name=\"p3\">text</page></site>");
        CXmlNode* folder = doc.m_root.GetFirstChild();
        CXmlNode* p1 = folder->GetFirstChild();
        CXmlNode* p2 = folder->GetNextChild();
        CXmlNode* p3 = doc.m_root.GetNextChild();
        // Changed: texts, attributes old and new, grown beyond their room.
        p1->m_strName += u" and more than before";
        p1->m_attributes[u"url"] += u"?q=1";
        for (int i = 0; i < 40; ++i)
            p1->m_attributes.SetAt(CString(u"extra") + CString(static_cast<WCHAR>(u'A' + i)), u"a value that is long enough");
        p3->m_strContent.SetAt(0, u'T');
        EXPECT_EQ(p1->GetAttribute(u"url"), u"a.html?q=1");
        EXPECT_EQ(p1->GetAttribute(u"name"), u"p1");
        EXPECT_EQ(p3->m_strContent, u"Text");
        // Deleted on its own, out of its list, with a text of its own.
        p2->m_strName = u"a name longer than any room it had";
        folder->m_children.RemoveAt(folder->m_children.Find(p2));
        delete p2;
        // Given a branch made elsewhere.
        CXmlNode* made = new CXmlNode;
        made->m_strName = u"page";
        made->m_pParent = folder;
        CXmlNode* below = new CXmlNode;
        below->m_pParent = made;
        made->m_children.AddTail(below);
        folder->m_children.AddTail(made);
        EXPECT_EQ(folder->m_children.GetCount(), 2);
        if (round == 1)
            doc.Clear(); // the other way to let go of it all
    }
    // Moved within the tree while no element made elsewhere exists: the list node that
    // holds it now is the heap's, not the arena's.
    doc.Parse(u"<site><folder/><page name=\"p\"/></site>");
    CXmlNode* folder = doc.m_root.GetFirstChild();
    CXmlNode* page = doc.m_root.GetNextChild();
    doc.m_root.m_children.RemoveAt(doc.m_root.m_children.Find(page));
    folder->m_children.AddTail(page);
    page->m_pParent = folder;
    EXPECT_EQ(Dump(doc.m_root), "site(folder(page[name=p]))");
    doc.Parse(u"<site/>");
    EXPECT_EQ(Dump(doc.m_root), "site");
}

TEST(SiteReader, DeepNestingBuildsAndFreesWithoutRecursion)
{
    constexpr size_t kDepth = 300000;
    std::u16string text = u"<site>";
    for (size_t i = 0; i < kDepth; ++i)
        text += u"<folder name=\"f\">";
    for (size_t i = 0; i < kDepth; ++i)
        text += u"</folder>";
    text += u"<page name=\"last\"/></site>";
    {
        CXmlDocument doc;
        doc.Parse(text.c_str());
        EXPECT_EQ(DepthAndCount(doc.m_root), std::make_pair(kDepth, kDepth + 2));
        CXmlNode* last = static_cast<CXmlNode*>(doc.m_root.m_children.GetTail());
        EXPECT_EQ(last->GetAttribute(u"name").str(), u"last");
        // Parsing again empties the deep tree first; leaving the scope frees the next one.
        std::u16string open;
        for (size_t i = 0; i < kDepth; ++i)
            open += u"<p>";
        doc.Parse(open.c_str());
        EXPECT_EQ(DepthAndCount(doc.m_root).first, kDepth - 1);
    }
    // A node deleted on its own frees a deep branch the same way.
    CXmlNode* top = new CXmlNode;
    CXmlNode* node = top;
    for (size_t i = 0; i < kDepth; ++i) {
        CXmlNode* child = new CXmlNode;
        child->m_pParent = node;
        node->m_children.AddTail(child);
        node = child;
    }
    delete top;
}

TEST(SiteReader, LargeAndHostileTextsComplete)
{
    // About 20 MB of site: folders four deep, many pages, bookmarks in each page.
    std::u16string site = u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<site>\r\n";
    size_t pages = 0;
    for (int f = 0; site.size() < 10'000'000; ++f) {
        for (int d = 0; d < 4; ++d)
            site += u"<folder name=\"Folder " + CString::FromUtf8(std::to_string(f * 4 + d)).str() + u"\">\r\n";
        for (int p = 0; p < 20; ++p, ++pages) {
            const std::u16string n = CString::FromUtf8(std::to_string(pages)).str();
            site += u"<page name=\"Page " + n + u"\" url=\"./folder/page" + n + u".html\" current_page=\"" +
                    (pages == 7 ? u"true" : u"false") + u"\">\r\n";
            for (int b = 0; b < 3; ++b)
                site += u"<bookmark name=\"section" + CString::FromUtf8(std::to_string(b)).str() + u"\"/>\r\n";
            site += u"</page>\r\n";
        }
        for (int d = 0; d < 4; ++d)
            site += u"</folder>\r\n";
    }
    site += u"</site>\r\n";
    CXmlDocument doc;
    doc.Parse(site.c_str());
    const auto [depth, count] = DepthAndCount(doc.m_root);
    EXPECT_EQ(depth, 6u);
    EXPECT_EQ(count % 84, 1u); // per folder group: 4 folders, 20 pages, 60 bookmarks
    EXPECT_EQ(count / 84 * 20, pages);

    // One element with 200,000 distinct attributes stays linear.
    std::u16string wide = u"<site><page";
    for (int i = 0; i < 200000; ++i)
        wide += u" a" + CString::FromUtf8(std::to_string(i)).str() + u"=\"" + CString::FromUtf8(std::to_string(i)).str() +
                u"\"";
    wide += u"/></site>";
    doc.Parse(wide.c_str());
    CXmlNode* page = doc.m_root.GetFirstChild();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_attributes.GetCount(), 200000);
    EXPECT_EQ(page->GetAttribute(u"a199999").str(), u"199999");

    // Texts of one repeated piece, 20 MB each; a piece that opens an element gets fewer
    // repeats, since every element costs some hundred bytes.
    const std::pair<const char16_t*, size_t> pieces[] = {
        {u"<", 10'000'000}, {u">", 10'000'000}, {u"</a>", 10'000'000}, {u"<!", 10'000'000},
        {u"=\"", 10'000'000}, {u"<a b=c ", 10'000'000}, {u"<a>", 1'500'000}, {u"<a x=\"1\"/>", 3'000'000}};
    for (const auto& [piece, length] : pieces) {
        std::u16string text;
        const std::u16string p = piece;
        while (text.size() < length)
            text += p;
        CXmlDocument hostile;
        EXPECT_EQ(hostile.Parse(text.c_str()), TRUE) << CString(piece).ToUtf8();
    }
}

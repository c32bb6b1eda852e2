/*
 * Reads menus from outline text, from HTML pages and from an object's stored data, and writes them
 * back as outline text or into an object. All of these meet in the Outline, a flat list in
 * depth-first order where an entry belongs to the nearest earlier one that is a level higher. For
 * HTML, HtmlTree first builds a node list, and MenuFinder then picks a list from it and reads its
 * items. Objects are reached through Serialize alone, by way of one store buffer per thread.
 */
#include "MenuOutline.h"
#include "Archive.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

std::string LineError(size_t line, const std::string& what)
{
    return "line " + std::to_string(line) + ": " + what;
}

// A fixed set of characters, independent of the locale, so bytes of UTF-8 sequences are never
// taken for blanks.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

// Each line is its level in tabs, then up to three fields parted by tabs. After a top-level entry,
// "\tHome\tindex.html" gives depth 1, text "Home", address "index.html" and an empty target. The
// result is never empty: an outline without entries throws.
Outline ReadOutline(std::string_view text)
{
    // A byte order mark would otherwise become part of the first entry's text.
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0)
        text.remove_prefix(3);
    Outline menu;
    size_t lineNo = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // For a last line without a line end this goes one past the text, which ends the loop.
        start = end + 1;
        // Blank lines count too, so that the number in an error is the one an editor shows.
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Only tabs count as blank here. A line of spaces is an entry whose text is those spaces.
        const size_t depth = line.find_first_not_of('\t');
        if (depth == std::string_view::npos)
            continue; // blank
        // After an entry at depth 1 the next may be at 0, 1 or 2. ReplaceObjectMenu depends on
        // this to find each entry's parent.
        const size_t deepest = menu.empty() ? 0 : static_cast<size_t>(menu.back().depth) + 1;
        if (depth > deepest)
            throw HostError{LineError(lineNo, menu.empty() ? "the first entry must be at the top level (no tab before it)"
                                                          : "an entry can be at most one level below the one before")};
        // Depth counts from 0 and levels from 1, hence the added one in the message.
        if (depth > static_cast<size_t>(kMaxOutlineDepth))
            throw HostError{LineError(lineNo, "a menu can be at most " + std::to_string(kMaxOutlineDepth + 1) +
                                                  " levels deep")};
        OutlineEntry e;
        e.depth = static_cast<int>(depth);
        std::string_view rest = line.substr(depth);
        std::string* fields[] = {&e.text, &e.url, &e.target};
        // The loop ends at the field with no tab after it. A tab after the third field throws, so
        // f never goes past the array.
        for (size_t f = 0;; ++f) {
            const size_t tab = rest.find('\t');
            if (f == 2 && tab != std::string_view::npos)
                throw HostError{LineError(lineNo, "more than three fields (text, address, target); a text cannot "
                                                  "hold a tab")};
            fields[f]->assign(rest.substr(0, tab));
            if (tab == std::string_view::npos)
                break;
            rest.remove_prefix(tab + 1);
        }
        menu.push_back(std::move(e));
    }
    if (menu.empty())
        throw HostError{"the outline holds no entry"};
    return menu;
}

// Refuses whatever ReadOutline would read back differently, instead of changing it silently. An
// empty menu gives an empty string.
std::string WriteOutline(const Outline& menu)
{
    std::string out;
    for (size_t i = 0; i < menu.size(); ++i) {
        const OutlineEntry& e = menu[i];
        auto check = [&](const std::string& field, const char* what) {
            if (field.find_first_of("\t\r\n") != std::string::npos)
                throw HostError{"item " + std::to_string(i) + ": its " + what +
                                " holds a tab or a line end, which an outline line cannot carry"};
        };
        // With an empty text the tab before the address would count as a level: an entry at depth
        // 0 with the address "index.html" would come back at depth 1 with that address as its
        // text.
        if (e.text.empty())
            throw HostError{"item " + std::to_string(i) + " has no text; an outline line starts with its text"};
        check(e.text, "text");
        check(e.url, "address");
        check(e.target, "target");
        out.append(static_cast<size_t>(e.depth), '\t');
        out += e.text;
        // A target without an address still needs the address's tab to stay the third field:
        // "Home\t\t_blank".
        if (!e.url.empty() || !e.target.empty())
            out += '\t' + e.url;
        if (!e.target.empty())
            out += '\t' + e.target;
        out += '\n';
    }
    return out;
}

// Starting at -1 makes an empty menu 0 levels; depths 0, 1, 1 give 2.
int OutlineLevels(const Outline& menu)
{
    int deepest = -1;
    for (const OutlineEntry& e : menu)
        deepest = std::max(deepest, e.depth);
    return deepest + 1;
}

// Only the first character after a byte order mark and white space is looked at, so an outline
// whose first text starts with '<' counts as HTML too. Empty text does not.
bool LooksLikeHtml(std::string_view text)
{
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0)
        text.remove_prefix(3);
    auto it = std::find_if_not(text.begin(), text.end(), IsSpace);
    return it != text.end() && *it == '<';
}

// ---- the HTML page ----

namespace {

// Parent and children are indices into the node list and not pointers, because the list moves its
// nodes as it grows.
struct Node {
    std::string tag;  // lower case; empty for text
    std::string text; // text of a text node, entities decoded
    std::string href, target, label; // of an <a>; label: aria-label or title
    int parent = -1;
    std::vector<int> children;
};

// These elements have no closing tag. If they were left open, everything after them would become
// their content.
bool IsVoid(const std::string& tag)
{
    static const char* const kVoid[] = {"area", "base", "br",    "col",   "embed", "hr",  "img",
                                        "input", "link", "meta", "param", "source", "track", "wbr"};
    return std::any_of(std::begin(kVoid), std::end(kVoid), [&](const char* v) { return tag == v; });
}

bool IsList(const std::string& tag)
{
    return tag == "ul" || tag == "ol";
}

void AppendUtf8(std::string& out, uint32_t c)
{
    // Zero, surrogate halves and values beyond Unicode have no valid UTF-8 form and become the
    // replacement character.
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // The lead byte carries the high bits and each byte after it six more: U+00E9 gives 0xC3
        // 0xA9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Character references as browsers read them where they are sure; any other '&' stays itself.
// A no-break space becomes a plain one: the menu's markup spaces its texts itself.
std::string Decode(std::string_view s)
{
    // Names match exactly, in this case and only with their semicolon; any other name stays as it
    // was written.
    static const std::pair<const char*, uint32_t> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '},
        {"copy", 0xA9}, {"reg", 0xAE}, {"hellip", 0x2026}, {"ndash", 0x2013}, {"mdash", 0x2014},
        {"laquo", 0xAB}, {"raquo", 0xBB}, {"rsquo", 0x2019}, {"lsquo", 0x2018}, {"rdquo", 0x201D},
        {"ldquo", 0x201C}};
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const size_t semi = s.find(';', i + 1);
        // A semicolon more than 12 characters on is not taken as the end of this reference, so a
        // bare '&' in running text stays itself.
        if (semi == std::string_view::npos || semi - i > 12) {
            out += '&';
            continue;
        }
        std::string_view name = s.substr(i + 1, semi - i - 1);
        bool done = false;
        if (name.size() >= 2 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            std::string_view digits = name.substr(hex ? 2 : 1);
            uint32_t c = 0;
            // "&#;" and "&#x;" have no digits and stay text.
            bool ok = !digits.empty();
            for (char d : digits) {
                int v = d >= '0' && d <= '9' ? d - '0'
                        : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                        : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                      : -1;
                // The limit is tested before each multiplication, so c cannot overflow 32 bits
                // however many digits follow. A value that passes it with the last digit is left
                // to AppendUtf8, which replaces it.
                if (v < 0 || c > 0x10FFFF) {
                    ok = false;
                    break;
                }
                c = c * (hex ? 16 : 10) + static_cast<uint32_t>(v);
            }
            if (ok) {
                AppendUtf8(out, c == 0xA0 ? ' ' : c);
                done = true;
            }
        } else {
            for (const auto& [n, c] : kNamed)
                if (name == n) {
                    AppendUtf8(out, c);
                    done = true;
                    break;
                }
        }
        // On success the loop goes on after the semicolon. Otherwise only the '&' is written, and
        // the characters after it are read again as ordinary text.
        if (done)
            i = semi;
        else
            out += '&';
    }
    return out;
}

// Runs of white space become one space; none at either end.
std::string Collapse(const std::string& s)
{
    // A blank is held back until a visible character follows and something is already written,
    // which keeps both ends clean: " a \n b " gives "a b".
    std::string out;
    bool space = false;
    for (char c : s) {
        if (IsSpace(c)) {
            space = true;
            continue;
        }
        if (space && !out.empty())
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// Changes ASCII letters only, so UTF-8 bytes pass through whatever the locale.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Reads the page in one pass, in the constructor, and forgives broken markup: unclosed elements
// and stray closing tags do not stop it. m_open holds the indices of the elements now open,
// innermost last, and each new node becomes a child of the last one. The document node at index 0
// stays at the bottom, so there is always a parent. Nodes copy their strings and do not depend on
// the page text afterwards.
class HtmlTree {
public:
    explicit HtmlTree(std::string_view html) : m_html(html)
    {
        m_nodes.push_back(Node{"#document", {}, {}, {}, {}, -1, {}});
        m_open.push_back(0);
        Parse();
    }
    const std::vector<Node>& Nodes() const { return m_nodes; }

private:
    int Add(Node n)
    {
        n.parent = m_open.back();
        m_nodes.push_back(std::move(n));
        const int id = static_cast<int>(m_nodes.size()) - 1;
        // The node has been moved into the list, but its parent is a plain int, which a move
        // leaves as it was.
        m_nodes[static_cast<size_t>(n.parent)].children.push_back(id);
        return id;
    }
    // Closes the open elements down to and including the innermost `tag`, if one is open (and
    // not behind a `stop` element).
    bool Close(const std::string& tag, const char* stop1 = nullptr, const char* stop2 = nullptr)
    {
        // Stops above index 0, so the document node is never closed. With document, ul, li and b
        // open, closing "li" leaves document and ul. A closing tag that matches nothing changes
        // nothing.
        for (size_t k = m_open.size(); k-- > 1;) {
            const std::string& t = m_nodes[static_cast<size_t>(m_open[k])].tag;
            if (t == tag) {
                m_open.resize(k);
                return true;
            }
            // The stop elements keep a search within its own list: a new li in an inner ul must
            // not close the li that holds that ul.
            if ((stop1 && t == stop1) || (stop2 && t == stop2))
                return false;
        }
        return false;
    }
    void Text(std::string_view raw)
    {
        if (raw.empty())
            return;
        Node n;
        // White space alone is kept as a node too, as it may part two words; TextOf reduces it
        // later.
        n.text = Decode(raw);
        Add(std::move(n));
    }
    void Parse()
    {
        const std::string_view h = m_html;
        size_t i = 0;
        while (i < h.size()) {
            const size_t lt = h.find('<', i);
            if (lt == std::string_view::npos) {
                Text(h.substr(i));
                break;
            }
            Text(h.substr(i, lt - i));
            i = lt;
            if (h.compare(i, 4, "<!--") == 0) {
                const size_t e = h.find("-->", i + 4);
                // An unclosed comment takes the rest of the page.
                i = e == std::string_view::npos ? h.size() : e + 3;
                continue;
            }
            if (i + 1 < h.size() && (h[i + 1] == '!' || h[i + 1] == '?')) {
                const size_t e = h.find('>', i);
                i = e == std::string_view::npos ? h.size() : e + 1;
                continue;
            }
            const bool end = i + 1 < h.size() && h[i + 1] == '/';
            size_t p = i + (end ? 2 : 1);
            size_t nameEnd = p;
            while (nameEnd < h.size() && (std::isalnum(static_cast<unsigned char>(h[nameEnd])) || h[nameEnd] == '-'))
                ++nameEnd;
            // In "a < b" a space follows the '<', so it stays text. Only one character is taken,
            // so whatever follows it is looked at afresh.
            if (nameEnd == p || !std::isalpha(static_cast<unsigned char>(h[p]))) {
                Text(h.substr(i, 1)); // a '<' that starts no tag is text
                ++i;
                continue;
            }
            const std::string tag = Lower(h.substr(p, nameEnd - p));
            Node n;
            n.tag = tag;
            // Closing tags go through this as well, to find where they end; any attributes on them
            // are discarded with n.
            p = ReadAttributes(nameEnd, n);
            i = p;
            if (end) {
                Close(tag);
                continue;
            }
            // The content of these elements is passed over and they get no node, so a "<li>" or
            // "<a>" inside a script's string cannot become a menu item.
            if (tag == "script" || tag == "style" || tag == "textarea" || tag == "title" || tag == "template") {
                const std::string closing = "</" + tag;
                size_t e = i;
                for (;;) { // the closing tag in any case
                    e = h.find("</", e);
                    if (e == std::string_view::npos || Lower(h.substr(e, closing.size())) == closing)
                        break;
                    e += 2;
                }
                // Without a closing tag the rest of the page belongs to the element.
                if (e == std::string_view::npos) {
                    i = h.size();
                } else {
                    const size_t gt = h.find('>', e);
                    i = gt == std::string_view::npos ? h.size() : gt + 1;
                }
                continue;
            }
            // An item ends where the next of its list starts; a link where another starts.
            if (tag == "li")
                Close("li", "ul", "ol");
            else if (tag == "a")
                Close("a", "li");
            const bool selfClosed = m_selfClosed;
            const int id = Add(std::move(n));
            // Void and self-closed elements get a node but are not opened, so what follows becomes
            // their sibling and not their child.
            if (!IsVoid(tag) && !selfClosed)
                m_open.push_back(id);
        }
    }
    // Reads the attributes from `p` to the tag's '>', keeping those of a link; returns the
    // position after the tag.
    size_t ReadAttributes(size_t p, Node& n)
    {
        const std::string_view h = m_html;
        m_selfClosed = false;
        while (p < h.size()) {
            while (p < h.size() && IsSpace(h[p]))
                ++p;
            if (p >= h.size())
                break;
            if (h[p] == '>')
                return p + 1;
            if (h[p] == '/') {
                // A slash closes the tag only directly before the '>'; elsewhere between
                // attributes it is skipped.
                m_selfClosed = p + 1 < h.size() && h[p + 1] == '>';
                ++p;
                continue;
            }
            size_t nameEnd = p;
            while (nameEnd < h.size() && !IsSpace(h[nameEnd]) && h[nameEnd] != '=' && h[nameEnd] != '>' &&
                   h[nameEnd] != '/')
                ++nameEnd;
            if (nameEnd == p)
                nameEnd = p + 1; // a stray '=' or quote
            const std::string name = Lower(h.substr(p, nameEnd - p));
            p = nameEnd;
            while (p < h.size() && IsSpace(h[p]))
                ++p;
            std::string value;
            if (p < h.size() && h[p] == '=') {
                ++p;
                while (p < h.size() && IsSpace(h[p]))
                    ++p;
                // A quoted value may hold '>' and blanks. When its closing quote is missing, it
                // runs to the end of the page.
                if (p < h.size() && (h[p] == '"' || h[p] == '\'')) {
                    const size_t close = h.find(h[p], p + 1);
                    const size_t stop = close == std::string_view::npos ? h.size() : close;
                    value = Decode(h.substr(p + 1, stop - p - 1));
                    p = close == std::string_view::npos ? h.size() : close + 1;
                } else {
                    size_t e = p;
                    // A slash does not end an unquoted value, so href=/a/b is read whole.
                    while (e < h.size() && !IsSpace(h[e]) && h[e] != '>')
                        ++e;
                    value = Decode(h.substr(p, e - p));
                    p = e;
                }
            }
            // An aria-label wins over a title in either order: it replaces a title read before it,
            // while a title is taken only when no label is there yet. For href and target the last
            // one counts.
            if (name == "href")
                n.href = Collapse(value);
            else if (name == "target")
                n.target = Collapse(value);
            else if ((name == "aria-label" || (name == "title" && n.label.empty())))
                n.label = Collapse(value);
        }
        // A tag that is never closed ends the page, and Parse stops there.
        return h.size();
    }

    std::string_view m_html;
    std::vector<Node> m_nodes;
    std::vector<int> m_open;
    bool m_selfClosed = false;
};

// Walks a node's descendants in document order, without recursion. `visit` returns false to skip
// a node's own descendants.
template <class Visit>
void Descendants(const std::vector<Node>& nodes, int root, Visit visit)
{
    // Each stack entry is a node and the position of its next child, so deep nesting uses the heap
    // and not the call stack. The root itself is not passed to visit.
    std::vector<std::pair<int, size_t>> stack{{root, 0}};
    while (!stack.empty()) {
        auto& [id, next] = stack.back();
        const Node& n = nodes[static_cast<size_t>(id)];
        if (next == n.children.size()) {
            stack.pop_back();
            continue;
        }
        // The position moves on before the push below, since emplace_back may move the stack and
        // leave id and next dangling.
        const int child = n.children[next++];
        if (visit(child))
            stack.emplace_back(child, 0);
    }
}

// Answers questions about the finished tree by walking it. It keeps only a reference, so the node
// list must outlive it.
class MenuFinder {
public:
    explicit MenuFinder(const std::vector<Node>& nodes) : m_nodes(nodes) {}

    // The items of a list, each with its link and the lists inside it, not those of lists
    // further in.
    std::vector<int> Items(int list) const
    {
        // Wrappers such as a div between the list and its items are walked through. The walk stops
        // at each li and at any list, so items further down are left to SubLists and a later call.
        std::vector<int> items;
        Descendants(m_nodes, list, [&](int id) {
            const std::string& t = Tag(id);
            if (t == "li") {
                items.push_back(id);
                return false;
            }
            return !IsList(t);
        });
        return items;
    }
    // The item's first link outside its own sub-lists, or -1.
    int Link(int item) const
    {
        int link = -1;
        Descendants(m_nodes, item, [&](int id) {
            // Once a link is found, each node still visited is turned away without going into it.
            if (link >= 0 || IsList(Tag(id)))
                return false;
            if (Tag(id) == "a") {
                link = id;
                return false;
            }
            return true;
        });
        return link;
    }
    std::vector<int> SubLists(int item) const
    {
        // An item may hold several lists side by side; ReadHtmlMenu makes the items of all of them
        // its children, in page order.
        std::vector<int> lists;
        Descendants(m_nodes, item, [&](int id) {
            if (IsList(Tag(id))) {
                lists.push_back(id);
                return false;
            }
            return true;
        });
        return lists;
    }
    std::string TextOf(int root) const
    {
        // Sub-lists are left out because their items get entries of their own. Texts join without
        // a space unless the page has one or a br: "Our<br>work" gives "Our work", and "<b>A</b>B"
        // gives "AB".
        std::string s;
        Descendants(m_nodes, root, [&](int id) {
            if (IsList(Tag(id)) || Tag(id) == "svg")
                return false;
            s += m_nodes[static_cast<size_t>(id)].text;
            if (Tag(id) == "br")
                s += ' ';
            return true;
        });
        return Collapse(s);
    }
    // Items that carry a link, in the list and every list inside it.
    size_t Weight(int list) const
    {
        // Counts the links themselves, so an item with two links adds two. A link inside a link is
        // not counted again.
        size_t n = 0;
        Descendants(m_nodes, list, [&](int id) {
            if (Tag(id) == "a")
                ++n;
            return Tag(id) != "a";
        });
        return n;
    }
    // The list of `root` that is not inside another list and holds most links; -1 for none.
    int LargestList(int root) const
    {
        int best = -1;
        size_t bestWeight = 0;
        Descendants(m_nodes, root, [&](int id) {
            if (!IsList(Tag(id)))
                return true;
            const size_t w = Weight(id);
            // The comparison is strict: of equal lists the first in the page wins, and a list
            // without links is never chosen.
            if (w > bestWeight && !Items(id).empty()) {
                best = id;
                bestWeight = w;
            }
            return false;
        });
        return best;
    }
    const std::string& Tag(int id) const { return m_nodes[static_cast<size_t>(id)].tag; }
    const Node& At(int id) const { return m_nodes[static_cast<size_t>(id)]; }

private:
    const std::vector<Node>& m_nodes;
};

} // namespace

// Prefers the largest list of the first nav element that has one with links, and looks through the
// whole page only when no nav offers any. The items then come out depth first, as the Outline
// needs.
Outline ReadHtmlMenu(std::string_view html)
{
    HtmlTree tree(html);
    MenuFinder find(tree.Nodes());
    int list = -1;
    Descendants(tree.Nodes(), 0, [&](int id) {
        if (list >= 0)
            return false;
        if (find.Tag(id) == "nav") {
            list = find.LargestList(id);
            return false;
        }
        return true;
    });
    if (list < 0)
        list = find.LargestList(0);
    if (list < 0)
        throw HostError{"the page holds no list of links (<ul> or <ol> of <li> with <a>)"};

    Outline menu;
    // Items still to write, last first, with their level.
    std::vector<std::pair<int, int>> pending;
    // Items go on in reverse so that the first is popped first. With A and B at the top, A is
    // taken and its sub-items are put above B, which gives A, A1, B.
    auto push = [&](int listId, int depth) {
        std::vector<int> items = find.Items(listId);
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            pending.emplace_back(*it, depth);
    };
    push(list, 0);
    while (!pending.empty()) {
        auto [item, depth] = pending.back();
        pending.pop_back();
        OutlineEntry e;
        e.depth = depth;
        const int link = find.Link(item);
        // The text is the first of these that is not empty: the link's visible text, its label,
        // its address. An item without a link gives its own text, without that of its sub-lists.
        if (link >= 0) {
            const Node& a = find.At(link);
            e.text = find.TextOf(link);
            if (e.text.empty())
                e.text = a.label;
            e.url = a.href;
            e.target = a.target;
            if (e.text.empty())
                e.text = a.href;
        } else {
            e.text = find.TextOf(item);
        }
        // An entry must have a text, as WriteOutline refuses an empty one.
        if (e.text.empty())
            e.text = "-";
        menu.push_back(std::move(e));
        if (depth >= kMaxOutlineDepth)
            throw HostError{"the page's list is more than " + std::to_string(kMaxOutlineDepth + 1) +
                            " levels deep, deeper than a menu can be"};
        // Reversed for the same reason as the items: the first list's items must end up on top.
        std::vector<int> subs = find.SubLists(item);
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
            push(*it, depth + 1);
    }
    return menu;
}

// ---- the menu in an object's stored data ----
// The host sees the object only through the contract, so it reads and replaces the menu in the
// object's stored data, whose layout is fixed: the format version, the object's id, the item list,
// then the style settings, which are carried over untouched.

namespace {

// The stored data of objects, one after the other, through one archive kept for the thread: an
// archive's store buffer is large, and making and clearing it for every object of a big site
// cost more than the storing. Each object's data is flushed out of the archive whole.
class CStoreBuffer {
public:
    const std::vector<BYTE>& Store(CExtensionObject& o)
    {
        // The bytes of the object stored before are still here and must go first. The result
        // refers to this same vector, so a caller must copy what it keeps beyond the next call.
        m_sink.bytes.clear();
        if (m_sink.bytes.capacity() > kKept)
            m_sink.bytes.shrink_to_fit(); // a huge menu's data is not kept for the next one
        o.Serialize(m_ar);
        // Moves what is still in the archive's own buffer into the sink; without it the data would
        // be cut short.
        m_ar.Flush();
        return m_sink.bytes;
    }

private:
    static constexpr size_t kKept = 1 << 20;
    // A file that only grows: each write appends, so position and length are the same. Flush and
    // Close have nothing to do, since the bytes are in memory.
    struct CSink : public CFile {
        std::vector<BYTE> bytes;
        void Write(const void* lpBuf, UINT nCount) override
        {
            const auto* p = static_cast<const BYTE*>(lpBuf);
            bytes.insert(bytes.end(), p, p + nCount);
        }
        ULONGLONG GetLength() const override { return bytes.size(); }
        ULONGLONG GetPosition() const override { return bytes.size(); }
        void Flush() override {}
        void Close() override {}
    };
    // Declared before the archive so that it is built first and destroyed last; the archive holds
    // a pointer to it.
    CSink m_sink;
    CArchive m_ar{&m_sink, CArchive::store};
};

// The object's stored data, valid until the next call on this thread.
const std::vector<BYTE>& Store(CExtensionObject& o)
{
    thread_local std::unique_ptr<CStoreBuffer> buffer;
    if (!buffer)
        buffer = std::make_unique<CStoreBuffer>();
    try {
        return buffer->Store(o);
    } catch (...) {
        buffer.reset(); // what the archive holds of a failed store goes with it
        throw;
    }
}

struct StoredMenu {
    int version = 0, id = 0;
    Outline menu;
    std::vector<BYTE> rest; // everything after the item list
};

// With bMenu false the items are passed over, not kept: only the settings after them are wanted.
StoredMenu ReadStored(std::basic_string_view<BYTE> bytes, bool bMenu)
{
    CBorrowedFile file(bytes.data(), bytes.size());
    // A small buffer: one is made for every object of a site, and the bytes are in memory.
    CArchive ar(&file, CArchive::load, 1024);
    StoredMenu s;
    ar >> s.version >> s.id;
    // The items are stored depth first, each followed by the count of its sub-items: what is
    // left to read of each open list.
    std::vector<DWORD> left{ar.ReadCount()};
    CString skipped; // the texts passed over, read into one buffer
    while (!left.empty()) {
        if (left.back() == 0) {
            left.pop_back();
            continue;
        }
        --left.back();
        int expanded;
        if (bMenu) {
            CString text, url, target, reserved, textCopy;
            ar >> text >> url >> target >> reserved >> textCopy >> expanded;
            s.menu.push_back(
                OutlineEntry{static_cast<int>(left.size()) - 1, text.ToUtf8(), url.ToUtf8(), target.ToUtf8()});
        } else {
            // Five strings and a number, as in the branch above. Both branches must read the same
            // fields, or everything after the item would be misread.
            for (int k = 0; k < 5; ++k)
                ar >> skipped;
            ar >> expanded;
        }
        left.push_back(ar.ReadCount());
    }
    const size_t offset = static_cast<size_t>(ar.GetOffset());
    // Copied as raw bytes, so the settings survive without being understood here, and the result
    // does not depend on the caller's buffer.
    s.rest.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end());
    return s;
}

StoredMenu ReadStored(CExtensionObject& o, bool bMenu = true)
{
    // The reference is good only until the next Store on this thread; ReadStored copies what it
    // returns, so nothing points into it afterwards.
    const std::vector<BYTE>& bytes = Store(o);
    return ReadStored({bytes.data(), bytes.size()}, bMenu);
}

} // namespace

Outline ReadObjectMenu(CExtensionObject& o)
{
    return ReadStored(o).menu;
}

std::vector<BYTE> StoredSettings(CExtensionObject& o)
{
    return ReadStored(o, false).rest;
}

std::vector<BYTE> StoredSettings(std::string_view stored)
{
    return ReadStored({reinterpret_cast<const BYTE*>(stored.data()), stored.size()}, false).rest;
}

// Writes a complete new record from the object's own version and id, the new items and the old
// settings, then has the object load it as if from a project. No entry may be more than one level
// below the one before, as ReadOutline ensures.
void ReplaceObjectMenu(CExtensionObject& o, const Outline& menu)
{
    const StoredMenu old = ReadStored(o);
    // The format puts the number of sub-items before them, so the direct children of every entry
    // are counted first. Depths 0, 1, 1, 0 give a top count of 2 and child counts 2, 0, 0, 0.
    std::vector<DWORD> children(menu.size(), 0);
    DWORD top = 0;
    std::vector<size_t> parents; // the open entries, innermost last
    for (size_t i = 0; i < menu.size(); ++i) {
        // Cutting the open entries to this depth leaves just the ancestors, the parent last. A
        // skipped level would make resize add zeros and count the entry under the first one.
        parents.resize(static_cast<size_t>(menu[i].depth));
        (parents.empty() ? top : children[parents.back()]) += 1;
        parents.push_back(i);
    }
    CMemFile file(64 * 1024);
    CArchive ar(&file, CArchive::store);
    ar << old.version << old.id;
    ar.WriteCount(top);
    for (size_t i = 0; i < menu.size(); ++i) {
        const CString text = CString::FromUtf8(menu[i].text);
        // The same field order as ReadStored reads: text, address, target, an empty string, the
        // text again and the expanded number. The 1 is an int, which the reader expects.
        ar << text << CString::FromUtf8(menu[i].url) << CString::FromUtf8(menu[i].target) << CString() << text << 1;
        ar.WriteCount(children[i]);
    }
    ar.Write(old.rest.data(), static_cast<UINT>(old.rest.size()));
    // Closing flushes the archive into the file, so it must come before the bytes are taken.
    ar.Close();
    const std::vector<BYTE>& bytes = file.Data();
    CMemFile in(bytes.data(), bytes.size());
    CArchive load(&in, CArchive::load);
    o.Serialize(load);
}


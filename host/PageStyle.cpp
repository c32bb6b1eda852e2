#include "PageStyle.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>

namespace {

constexpr const char* kEol = "\r\n";
constexpr size_t npos = std::string::npos;
constexpr int kMaxGroupDepth = 8;

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == npos)
        return std::string();
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r' || c == '\f';
}

// Index just past the string or comment that starts at i, or i when none starts there. As in
// CSS, a line end that is not escaped ends a string too (and is not part of it).
size_t SkipQuoted(const std::string& s, size_t i)
{
    if (s[i] == '"' || s[i] == '\'') {
        const char q = s[i];
        for (++i; i < s.size(); ++i) {
            if (s[i] == q)
                return i + 1;
            if (IsLineEnd(s[i]))
                return i;
            if (s[i] == '\\' && i + 1 < s.size())
                i += s.compare(i + 1, 2, "\r\n") == 0 ? 2 : 1;
        }
        return s.size();
    }
    if (s.compare(i, 2, "/*") == 0) {
        const size_t e = s.find("*/", i + 2);
        return e == npos ? s.size() : e + 2;
    }
    return i;
}

char Closer(char open)
{
    return open == '{' ? '}' : open == '(' ? ')' : ']';
}

// The first of `stops` at i or after, outside strings, comments and nested blocks. As in CSS, a
// block ends only at its own closing bracket: "}" does not end a "(" block.
size_t FindTopLevel(const std::string& s, size_t i, const char* stops)
{
    std::string open;
    while (i < s.size()) {
        if (size_t j = SkipQuoted(s, i); j != i) {
            i = j;
            continue;
        }
        const char c = s[i];
        if (open.empty() && c != '\0' && std::strchr(stops, c))
            return i;
        if (c == '\\' && i + 1 < s.size() && !IsLineEnd(s[i + 1]))
            ++i; // an escaped character is no bracket
        else if (c == '{' || c == '(' || c == '[')
            open += c;
        else if (!open.empty() && c == Closer(open.back()))
            open.pop_back();
        ++i;
    }
    return npos;
}

// The text with whatever it leaves open closed at its end (a comment, a string, brackets), so
// that nothing written after it can be swallowed by it. A closing bracket that closes nothing
// makes the statement one a browser drops: the result is then empty.
std::string Contained(std::string text)
{
    std::string open;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '/' && text.compare(i, 2, "/*") == 0) {
            const size_t e = text.find("*/", i + 2);
            if (e == npos) {
                text += "*/";
                break;
            }
            i = e + 1;
        } else if (c == '"' || c == '\'') {
            size_t j = i + 1;
            for (; j < text.size() && text[j] != c && !IsLineEnd(text[j]); ++j)
                if (text[j] == '\\') {
                    if (j + 1 == text.size()) {
                        text.pop_back(); // it would escape the closing quote
                        break;
                    }
                    j += text.compare(j + 1, 2, "\r\n") == 0 ? 2 : 1;
                }
            if (j >= text.size()) {
                text += c;
                break;
            }
            i = text[j] == c ? j : j - 1; // a line end has ended the string
        } else if (c == '\\') {
            if (i + 1 == text.size()) {
                text.pop_back();
                break;
            }
            if (!IsLineEnd(text[i + 1]))
                ++i; // an escaped character is no bracket
        } else if (c == '{' || c == '(' || c == '[') {
            open += c;
        } else if (c == '}' || c == ')' || c == ']') {
            if (open.empty())
                return std::string();
            if (c == Closer(open.back()))
                open.pop_back();
        }
    }
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        text += Closer(*it);
    return text;
}

struct Statement {
    std::string prelude; // trimmed: a selector list or an at-rule's head
    std::string body;    // everything between the braces, as written
    bool block = true;   // without a block, the ";" that ended it is not kept
};

std::vector<Statement> SplitStatements(const std::string& css)
{
    std::vector<Statement> out;
    size_t i = 0;
    while (i < css.size()) {
        const size_t stop = FindTopLevel(css, i, "{;");
        if (stop == npos) {
            if (!Trim(css.substr(i)).empty())
                out.push_back({Trim(css.substr(i)), std::string(), false});
            break;
        }
        Statement st{Trim(css.substr(i, stop - i)), std::string(), css[stop] == '{'};
        if (!st.block) {
            i = stop + 1;
        } else {
            size_t end = FindTopLevel(css, stop + 1, "}");
            if (end == npos)
                end = css.size();
            st.body = css.substr(stop + 1, end - stop - 1);
            i = end + 1;
        }
        out.push_back(std::move(st));
    }
    return out;
}

bool IsKeyframes(const std::string& prelude)
{
    if (prelude.empty() || prelude[0] != '@')
        return false;
    size_t end = 1;
    while (end < prelude.size() && IsNameChar(prelude[end]))
        ++end;
    const std::string keyword = prelude.substr(0, end);
    return keyword.size() >= 10 && keyword.compare(keyword.size() - 9, 9, "keyframes") == 0;
}

// Calls change on every name token outside strings and comments; it may rewrite the token.
std::string EachName(const std::string& s, const std::function<void(std::string&)>& change)
{
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        if (size_t j = SkipQuoted(s, i); j != i) {
            out.append(s, i, j - i);
            i = j;
        } else if (IsNameChar(s[i])) {
            size_t j = i;
            while (j < s.size() && IsNameChar(s[j]))
                ++j;
            std::string name = s.substr(i, j - i);
            change(name);
            out += name;
            i = j;
        } else {
            out += s[i++];
        }
    }
    return out;
}

// Calls change(property, value) on every declaration of a block, keyframe steps included,
// keeping the text around them as it is.
std::string EachDeclaration(const std::string& body, const std::function<void(std::string&, std::string&)>& change)
{
    std::string out;
    size_t start = 0;
    auto segment = [&](size_t end) {
        const std::string seg = body.substr(start, end - start);
        const size_t colon = FindTopLevel(seg, 0, ":");
        const std::string name = colon == npos ? std::string() : Trim(seg.substr(0, colon));
        bool isDeclaration = !name.empty();
        for (char c : name)
            isDeclaration = isDeclaration && IsNameChar(c);
        if (!isDeclaration) {
            out += seg;
            return;
        }
        const size_t nameStart = seg.find(name);
        const size_t valueStart = seg.find_first_not_of(" \t\r\n", colon + 1);
        if (valueStart == npos) {
            out += seg;
            return;
        }
        const size_t valueEnd = seg.find_last_not_of(" \t\r\n") + 1;
        std::string value = seg.substr(valueStart, valueEnd - valueStart);
        std::string property = name;
        change(property, value);
        out += seg.substr(0, nameStart) + property + seg.substr(nameStart + name.size(), valueStart - nameStart - name.size()) +
               value + seg.substr(valueEnd);
    };
    for (size_t i = 0; i < body.size();) {
        if (size_t j = SkipQuoted(body, i); j != i) {
            i = j;
            continue;
        }
        if (body[i] == '{' || body[i] == '}' || body[i] == ';') {
            segment(i);
            out += body[i];
            start = i + 1;
        }
        ++i;
    }
    segment(body.size());
    return out;
}

// The parts of a value separated at the top level by `separator` (a blank or a comma).
std::vector<std::string> SplitValue(const std::string& value, char separator)
{
    std::vector<std::string> parts;
    const char stops[] = {separator, separator == ' ' ? '\t' : separator, '\0'};
    size_t i = 0;
    while (i <= value.size()) {
        size_t e = FindTopLevel(value, i, stops);
        if (e == npos)
            e = value.size();
        std::string part = Trim(value.substr(i, e - i));
        if (!part.empty() || separator != ' ')
            parts.push_back(part);
        i = e + 1;
    }
    return parts;
}

std::string Join(const std::vector<std::string>& parts, const char* separator)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? separator : "") + parts[i];
    return out;
}

std::string Negated(const std::string& v)
{
    const std::string t = Trim(v);
    if (t.empty())
        return v;
    if (t[0] == '-')
        return t.substr(1);
    if (t[0] == '+')
        return "-" + t.substr(1);
    // Zero stays zero, whatever its unit.
    const size_t digits = t.find_first_not_of("0.");
    if (digits != 0 && (digits == npos || !(t[digits] >= '1' && t[digits] <= '9')))
        return t;
    return "-" + t;
}

// translateX(a) becomes translateX(-a), and so on for everything that moves or turns sideways.
std::string MirroredTransform(const std::string& value)
{
    static const std::set<std::string> kFirstArgument = {"translatex", "translate", "translate3d", "rotate",
                                                         "rotatey",    "rotatez",   "skew",        "skewx",
                                                         "skewy"};
    std::string out;
    size_t i = 0;
    while (i < value.size()) {
        size_t open = value.find('(', i);
        if (open == npos) {
            out += value.substr(i);
            break;
        }
        size_t nameStart = open;
        while (nameStart > i && IsNameChar(value[nameStart - 1]))
            --nameStart;
        std::string name = value.substr(nameStart, open - nameStart);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        size_t close = FindTopLevel(value, open + 1, ")");
        if (close == npos)
            close = value.size();
        std::string args = value.substr(open + 1, close - open - 1);
        if (kFirstArgument.count(name)) {
            std::vector<std::string> parts = SplitValue(args, ',');
            parts[0] = Negated(parts[0]);
            args = Join(parts, ", ");
        }
        out += value.substr(i, open + 1 - i) + args + (close < value.size() ? ")" : "");
        i = close + 1;
    }
    return out;
}

void MirrorDeclaration(std::string& property, std::string& value)
{
    std::string lower = property;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto endsWith = [&](const char* tail) {
        const size_t n = std::strlen(tail);
        return lower.size() >= n && lower.compare(lower.size() - n, n, tail) == 0;
    };
    static const std::set<std::string> kFourSides = {"margin", "padding", "inset", "border-width", "border-style",
                                                     "border-color"};

    if (kFourSides.count(lower)) {
        std::vector<std::string> parts = SplitValue(value, ' ');
        if (parts.size() == 4) {
            std::swap(parts[1], parts[3]);
            value = Join(parts, " ");
        }
    } else if (endsWith("transform")) {
        value = MirroredTransform(value);
    } else if (endsWith("box-shadow") || lower == "text-shadow") {
        std::vector<std::string> shadows = SplitValue(value, ',');
        for (std::string& shadow : shadows) {
            std::vector<std::string> parts = SplitValue(shadow, ' ');
            for (std::string& p : parts)
                if (p != "inset" && !p.empty() && (std::isdigit(static_cast<unsigned char>(p[0])) || p[0] == '-' ||
                                                   p[0] == '+' || p[0] == '.')) {
                    p = Negated(p);
                    break;
                }
            shadow = Join(parts, " ");
        }
        value = Join(shadows, ", ");
    } else if (endsWith("-origin")) {
        std::vector<std::string> parts = SplitValue(value, ' ');
        if (!parts.empty() && parts[0].size() > 1 && parts[0].back() == '%') {
            const double x = std::atof(parts[0].c_str());
            std::string text = std::to_string(100 - x);
            text.erase(text.find_last_not_of('0') + 1);
            if (text.back() == '.')
                text.pop_back();
            parts[0] = text + "%";
            value = Join(parts, " ");
        }
    }
    auto swapSides = [](std::string& name) {
        if (name == "left")
            name = "right";
        else if (name == "right")
            name = "left";
    };
    // Sides in the property's name: border-left-color, padding-right, left.
    std::vector<std::string> words;
    for (size_t i = 0, dash; i <= property.size(); i = dash + 1) {
        dash = property.find('-', i);
        if (dash == npos)
            dash = property.size();
        words.push_back(property.substr(i, dash - i));
    }
    for (std::string& w : words)
        swapSides(w);
    property = Join(words, "-");
    value = EachName(value, swapSides);
}

} // namespace

std::string MirroredDeclarations(const std::string& body)
{
    return EachDeclaration(body, MirrorDeclaration);
}

std::string ScopedStylesheet(const std::string& css, const std::string& id, bool rtl)
{
    const std::vector<Statement> statements = SplitStatements(css);
    std::set<std::string> frameNames;
    for (const Statement& st : statements)
        if (st.block && IsKeyframes(st.prelude)) {
            size_t b = st.prelude.find_first_of(" \t\r\n");
            if (b != npos)
                frameNames.insert(Trim(st.prelude.substr(b)));
        }
    auto renamed = [&](const std::string& text) {
        if (frameNames.empty())
            return text;
        return EachName(text, [&](std::string& name) {
            if (frameNames.count(name))
                name = id + "-" + name;
        });
    };
    auto declarations = [&](const std::string& body) { return rtl ? MirroredDeclarations(renamed(body)) : renamed(body); };

    std::string rules, outside;
    // Each piece is written contained: whatever a statement leaves open is closed after it, and
    // one a browser would drop is left out.
    auto put = [](std::string& into, const std::string& piece) {
        if (!piece.empty())
            into += piece + kEol;
    };
    std::function<void(const std::vector<Statement>&, std::string&, int)> place =
        [&](const std::vector<Statement>& list, std::string& into, int depth) {
        for (const Statement& st : list) {
            if (!st.block) {
                // Only an at-rule ends at its ";": anything else would take the rule after it into
                // its selector, so it goes.
                if (st.prelude[0] == '@') {
                    const std::string piece = Contained(st.prelude);
                    put(outside, piece.empty() ? piece : piece + ";");
                }
            } else if (IsKeyframes(st.prelude)) {
                put(outside, Contained(renamed(st.prelude) + kEol + "{" + declarations(st.body) + "}"));
            } else if (st.prelude[0] == '@') {
                // A group rule (@media, @supports) nests as it is, its own rules scoped in turn. No
                // stylesheet nests them deeply; past a few levels they are left out.
                const std::string head = Contained(st.prelude);
                if (depth >= kMaxGroupDepth || head.empty())
                    continue;
                into += head + kEol + "{" + kEol;
                place(SplitStatements(st.body), into, depth + 1);
                into += std::string("}") + kEol;
            } else {
                // The wrapper carries the id: a selector naming its class names it through "&";
                // any other selector is read inside it.
                const std::string& from = st.prelude;
                const std::string wrapper = ".dl-menuwrapper";
                std::string selector;
                for (size_t p = 0;;) {
                    const size_t q = from.find(wrapper, p);
                    if (q == npos) {
                        selector.append(from, p, npos);
                        break;
                    }
                    selector.append(from, p, q - p);
                    p = q + wrapper.size();
                    if (p >= from.size() || !IsNameChar(from[p]))
                        selector += '&';
                    selector += wrapper;
                }
                put(into, Contained(selector + kEol + "{" + declarations(st.body) + "}"));
            }
        }
    };
    place(statements, rules, 0);
    return "#" + id + kEol + "{" + kEol + rules + "}" + kEol + outside;
}

std::string HostMenuStylesheet(const std::vector<std::string>& ids)
{
    if (ids.empty())
        return std::string();
    std::string menus;
    for (const std::string& id : ids)
        menus += (menus.empty() ? "#" : ", #") + id;
    if (ids.size() > 1)
        menus = ":is(" + menus + ")";
    // Each selector outweighs the menu's own rule for the same element.
    static const char* const kRules[] = {
        // A ring of white on black shows on any background, at 4.5:1 at least for one of them.
        "& .dl-trigger:focus-visible,",
        "&.dl-menuwrapper li a:focus-visible",
        "{",
        "   outline: 3px solid #FFFFFF;",
        "   outline-offset: -3px;",
        "   box-shadow: inset 0 0 0 5px #000000;",
        "}",
        // Nothing of a level change, nor a long text, may widen the page. The clip is on the
        // wrapper's parent: on the wrapper, which sets the perspective, it would keep taps off
        // the open list.
        ":has(> &.dl-menuwrapper)",
        "{",
        "   overflow-x: clip;",
        "}",
        "&.dl-menuwrapper",
        "{",
        "   max-width: 100%;",
        "}",
        "&.dl-menuwrapper li a",
        "{",
        "   overflow-wrap: anywhere;",
        "}",
        // The plug-in measures the room below the trigger when it opens the menu.
        "&.dl-menuwrapper .dl-menu",
        "{",
        "   max-height: var(--dl-room, calc(100vh - 50px));",
        "   overflow-y: auto;",
        "   overscroll-behavior: contain;",
        "}",
        "&.dl-menuwrapper > .dl-submenu",
        "{",
        "   max-height: var(--dl-room, calc(100vh - 50px));",
        "   overflow: hidden;",
        "}",
        "&.dl-menuwrapper:has(> .dl-menuopen, > .dl-menu-toggle)",
        "{",
        "   z-index: 1000;",
        "}",
        // Without the script every level is a plain list of links under the trigger.
        ".no-js &.dl-menuwrapper .dl-menu",
        "{",
        "   position: static;",
        "   opacity: 1;",
        "   pointer-events: auto;",
        "   transform: none;",
        "   max-height: none;",
        "   overflow: visible;",
        "}",
        ".no-js &.dl-menuwrapper li .dl-submenu",
        "{",
        "   display: block;",
        "   padding-inline-start: 1.5em;",
        "}",
        ".no-js &.dl-menuwrapper li > a:not(:only-child):after",
        "{",
        "   content: none;",
        "}",
    };
    std::string out = menus + kEol + "{" + kEol;
    for (const char* line : kRules)
        out += std::string(line) + kEol;
    return out + "}" + kEol;
}

std::string CurrentEntryStylesheet(const std::string& id, const std::string& textHover,
                                   const std::string& backgroundHover)
{
    // Flat rules of their own, after the host's block for all menus.
    const std::string current = "#" + id + ".dl-menuwrapper li a[aria-current=\"page\"]";
    const std::string lines[] = {
        current, "{",
        "   color: " + textHover + ";",
        "   background-color: " + backgroundHover + ";",
        "}",
        // The link is positioned already; the logical sides turn with the page's direction.
        current + "::before", "{",
        "   content: \"\";",
        "   position: absolute;",
        "   inset-block: 0;",
        "   inset-inline-start: 0;",
        "   width: 4px;",
        "   background-color: currentColor;",
        "}",
    };
    std::string out;
    for (const std::string& line : lines)
        out += line + kEol;
    return out;
}

std::string ScriptString(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x7F) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
            // U+2028 and U+2029 end a line in older script engines.
            out += (text[i + 2] & 1) ? "\\u2029" : "\\u2028";
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

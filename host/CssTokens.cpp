/*
 * Scans CSS text by byte position, so that callers can cut it up without a full parser.
 * SkipQuoted, with EscapeEnd, steps over strings and comments; FindTopLevel adds bracket nesting
 * to find separators, and EachName visits the names in between. Contained makes its own pass
 * because it has to repair what is left open as well as step over it. No state is kept between
 * calls.
 */
#include "CssTokens.h"

#include <cstring>

namespace css {

namespace {

// Any character other than a brace or a round bracket is taken for a square one, so only opening
// brackets may be passed in.
char Closer(char open)
{
    return open == '{' ? '}' : open == '(' ? ')' : ']';
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

// Bytes from 0x80 up count as name characters, which keeps names with multi-byte UTF-8 letters
// whole.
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

// Returns the position after the escape whose backslash is at i; a character must follow that
// backslash. Up to six hex digits are taken with one blank or line end after them, so "\26 B" ends
// just before the B. A CR LF pair counts as one line end.
size_t EscapeEnd(const std::string& s, size_t i)
{
    size_t j = i + 1;
    while (j < s.size() && j - i <= 6 && IsHexDigit(s[j]))
        ++j;
    if (j == i + 1)
        return s.compare(j, 2, "\r\n") == 0 ? j + 2 : j + 1;
    if (j < s.size() && (s[j] == ' ' || s[j] == '\t' || IsLineEnd(s[j])))
        j += s.compare(j, 2, "\r\n") == 0 ? 2 : 1;
    return j;
}

// Returns i itself when no string or comment starts there, and callers test for exactly that.
// Position i must lie inside the text. Unclosed strings and comments otherwise run to its end.
size_t SkipQuoted(const std::string& s, size_t i)
{
    if (s[i] == '"' || s[i] == '\'') {
        const char q = s[i];
        for (++i; i < s.size(); ++i) {
            if (s[i] == q)
                return i + 1;
            // An unescaped line end breaks off the string and is left for the caller to read as
            // ordinary text.
            if (IsLineEnd(s[i]))
                return i;
            if (s[i] == '\\' && i + 1 < s.size())
                i = EscapeEnd(s, i) - 1;
        }
        return s.size();
    }
    if (s.compare(i, 2, "/*") == 0) {
        const size_t e = s.find("*/", i + 2);
        return e == npos ? s.size() : e + 2;
    }
    return i;
}

size_t FindTopLevel(const std::string& s, size_t i, const char* stops)
{
    std::string open;
    while (i < s.size()) {
        if (size_t j = SkipQuoted(s, i); j != i) {
            i = j;
            continue;
        }
        const char c = s[i];
        // Stops are tested before brackets are counted, so an opening bracket can itself be a
        // stop. In "a(b;c);d" a search for ";" passes the one in brackets and returns 6. The zero
        // check is needed because strchr also matches the terminator of stops.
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
                    j = EscapeEnd(text, j) - 1;
                }
            // Dropping a final backslash leaves j at the new end of the text, so that case gets
            // its closing quote here too.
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
            // A closer of the wrong kind is ignored and the bracket stays open, to be closed at
            // the end.
            if (c == Closer(open.back()))
                open.pop_back();
        }
    }
    // The innermost bracket is closed first: "a{b(" gets ")" and then "}".
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        text += Closer(*it);
    return text;
}

// A name is the longest run of name characters, so "10px" is passed to change as well, and callers
// must compare whole names. The replacement may have any length, since i moves along the source
// only.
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

} // namespace css

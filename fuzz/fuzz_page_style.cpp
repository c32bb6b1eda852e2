// Feeds arbitrary text to the host's stylesheet reader as a menu's stylesheet, both ways round,
// and reads what it writes with a tokenizer of its own, the way a browser reads a stylesheet:
// whatever the input, the output must end between two statements, so that the next menu's
// stylesheet after it is read whole. Mirrored declarations must not crash either.
#include "CssMirror.h"
#include "CssScoper.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool LineEnd(char c)
{
    return c == '\n' || c == '\r' || c == '\f';
}

bool Space(char c)
{
    return c == ' ' || c == '\t' || LineEnd(c);
}

// Where a browser stands after reading the text: true when it is between two top-level
// statements (no comment, string, block or statement left open, no escape waiting).
bool EndsBetweenStatements(const std::string& s)
{
    enum { kBetween, kAtRule, kQualified } state = kBetween;
    std::string open; // brackets not yet closed
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const size_t end = s.find("*/", i + 2);
            if (end == std::string::npos)
                return false;
            i = end + 1;
            continue;
        }
        if (open.empty() && state == kBetween) {
            if (Space(c))
                continue;
            state = c == '@' ? kAtRule : kQualified;
        }
        if (c == '"' || c == '\'') {
            size_t j = i + 1;
            for (; j < s.size() && s[j] != c && !LineEnd(s[j]); ++j)
                if (s[j] == '\\') {
                    if (++j == s.size())
                        return false;
                    size_t digits = 0;
                    while (digits < 6 && j < s.size() && std::isxdigit(static_cast<unsigned char>(s[j])))
                        ++j, ++digits;
                    // What is escaped, or the one blank a hex escape takes (a line end too).
                    if (digits == 0 || (j < s.size() && Space(s[j]))) {
                        if (s.compare(j, 2, "\r\n") == 0)
                            ++j; // a CR LF is one line end
                    } else {
                        --j; // the hex digits end the escape
                    }
                }
            if (j == s.size())
                return false;
            i = s[j] == c ? j : j - 1;
        } else if (c == '\\') {
            if (i + 1 == s.size())
                return false; // it would escape what comes next
            if (!LineEnd(s[i + 1]))
                ++i;
        } else if (c == '{' || c == '(' || c == '[') {
            open += c;
        } else if (c == '}' || c == ')' || c == ']') {
            if (open.empty())
                return false; // a stray closer at the top joins the next statement
            const char want = open.back() == '{' ? '}' : open.back() == '(' ? ')' : ']';
            if (c == want) {
                open.pop_back();
                if (open.empty() && c == '}')
                    state = kBetween;
            }
        } else if (c == ';' && open.empty() && state == kAtRule) {
            state = kBetween;
        }
    }
    return open.empty() && state == kBetween;
}

void Check(bool ok, const char* what, const std::string& in, const std::string& out)
{
    if (ok)
        return;
    std::fprintf(stderr, "%s\n--- in (%zu bytes) ---\n%s\n--- out ---\n%s\n", what, in.size(), in.c_str(), out.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string css(reinterpret_cast<const char*>(data), size);
    for (bool rtl : {false, true}) {
        const std::string out = ScopedStylesheet(css, "td-1", rtl);
        Check(out.rfind("#td-1\r\n{\r\n", 0) == 0, "the rules are not nested under the id", css, out);
        Check(EndsBetweenStatements(out), "the output leaves something open", css, out);
    }
    MirroredDeclarations(css);
    return 0;
}

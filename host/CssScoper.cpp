#include "CssScoper.h"
#include "CssMirror.h"
#include "CssTokens.h"

#include <functional>
#include <set>
#include <vector>

using namespace css;

namespace {

constexpr int kMaxGroupDepth = 8;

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

} // namespace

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

// Each menu's stylesheet kept to its own menu: rules nested under its id, keyframes renamed,
// strings and brackets read as a browser reads them, nothing left open after a statement.
#include "host/CssMirror.h"
#include "host/CssScoper.h"
#include "SitewrightExtension.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string Crlf(std::string s)
{
    std::string out;
    for (char c : s)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

TEST(CssScoper, RulesNestUnderTheMenuAndKeyframesTakeItsName)
{
    const std::string css = Crlf(".dl-menuwrapper\n{\n   float: left;\n}\n"
                                 ".no-touch .dl-menuwrapper li a:hover ,\n.dl-menuwrapper-x, .dl-menu.dl-subview li\n"
                                 "{\n   content: \"{.dl-menuwrapper}\";\n}\n"
                                 "@-webkit-keyframes MenuAnimIn\n{ \n   0% { opacity: 0; }\n}\n"
                                 ".dl-menu.dl-animate-in\n{\n   animation: MenuAnimIn 0.3s, SubMenuAnimIn 1s;\n}\n"
                                 "@keyframes MenuAnimIn\n{\n   100% { opacity: 1; }\n}\n"
                                 "@media (max-width: 10px)\n{\n.dl-menuwrapper a { color: red; }\n}\n");
    EXPECT_EQ(ScopedStylesheet(css, "m-1", false),
              Crlf("#m-1\n{\n"
                   "&.dl-menuwrapper\n{\n   float: left;\n}\n"
                   ".no-touch &.dl-menuwrapper li a:hover ,\n.dl-menuwrapper-x, .dl-menu.dl-subview li\n"
                   "{\n   content: \"{.dl-menuwrapper}\";\n}\n"
                   ".dl-menu.dl-animate-in\n{\n   animation: m-1-MenuAnimIn 0.3s, SubMenuAnimIn 1s;\n}\n"
                   "@media (max-width: 10px)\n{\n&.dl-menuwrapper a\n{ color: red; }\n}\n"
                   "}\n"
                   "@-webkit-keyframes m-1-MenuAnimIn\n{ \n   0% { opacity: 0; }\n}\n"
                   "@keyframes m-1-MenuAnimIn\n{\n   100% { opacity: 1; }\n}\n"));
    EXPECT_EQ(ScopedStylesheet("", "m-1", false), Crlf("#m-1\n{\n}\n"));
}

// A string ends at its quote or, as in CSS, at a line end that is not escaped: the rule after a
// broken string is still a rule of its own, and a quoted family with braces keeps its rule.
TEST(CssScoper, StringsEndAtTheirQuoteOrALineEnd)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"a { font-family: \"Ari\\\"al}x\"; } b { color: red; }",
         "#m|{|a|{ font-family: \"Ari\\\"al}x\"; }|b|{ color: red; }|}|"},
        {"a { content: \"open\n} b { color: red; }", "#m|{|a|{ content: \"open\n}|b|{ color: red; }|}|"},
        {"a { content: 'open\r\n} b { color: red; }", "#m|{|a|{ content: 'open\r\n}|b|{ color: red; }|}|"},
        {"a { content: \"open\f} b { color: red; }", "#m|{|a|{ content: \"open\f}|b|{ color: red; }|}|"},
        // An escaped line end goes on with the string.
        {"a { content: \"go\\\non}\"; } b { color: red; }", "#m|{|a|{ content: \"go\\\non}\"; }|b|{ color: red; }|}|"},
        {"a { content: \"go\\\r\non}\"; } b { color: red; }",
         "#m|{|a|{ content: \"go\\\r\non}\"; }|b|{ color: red; }|}|"},
        // A hex escape takes the one blank after it, a line end too, and the string goes on; after
        // six digits, or after that blank, a line end ends it.
        {"a { content: \"\\41\n} b { color: red; }", "#m|{|a|{ content: \"\\41\n} b { color: red; }}\"}|}|"},
        {"a { content: '\\41\r\n} b { color: red; }", "#m|{|a|{ content: '\\41\r\n} b { color: red; }}'}|}|"},
        {"a { content: \"\\0000411\n} b { color: red; }",
         "#m|{|a|{ content: \"\\0000411\n}|b|{ color: red; }|}|"},
        {"a { content: \"\\41 \n} b { color: red; }", "#m|{|a|{ content: \"\\41 \n}|b|{ color: red; }|}|"},
        // What a statement leaves open is closed after it, so it cannot swallow what follows.
        {"a { content: \"end\\", "#m|{|a|{ content: \"end\\}\"}|}|"},
        {"a { b: f(x; } c { color: red; }", "#m|{|a|{ b: f(x; } c { color: red; }})}|}|"},
        {"a { b: [x; } /* open", "#m|{|a|{ b: [x; } /* open}*/]}|}|"},
        {"@media (w { a { b: c } }", "#m|{|}|@media (w { a { b: c } });|"},
        // A closer that closes nothing, or a statement without a block that is no at-rule, would
        // take the next rule into its selector: the browser drops them, and so does the scoper.
        {"} a { b: c; } d { e: f; }", "#m|{|d|{ e: f; }|}|"},
        {"x: y; d { e: f; } @import \"a.css\"", "#m|{|d|{ e: f; }|}|@import \"a.css\";|"},
        {"@import \"a.css\n;", "#m|{|}|@import \"a.css\";|"},
    };
    // "|" stands for the CR LF the scoper writes itself.
    for (const Case& c : cases) {
        std::string want = c.out;
        for (size_t p; (p = want.find('|')) != std::string::npos;)
            want.replace(p, 1, "\r\n");
        EXPECT_EQ(ScopedStylesheet(c.in, "m", false), want) << c.in;
    }
}

// On the module's own stylesheets: every declaration survives the nesting, and mirroring twice
// gives back what the module wrote.
TEST(CssScoper, EveryEffectOfTheModuleNestsWholeAndMirrorsBack)
{
    for (int effect = 0; effect <= 4; ++effect) {
        CSitewrightExtension o;
        o.m_nAnimation = effect;
        const std::string css = o.GetCSS().ToUtf8();
        const std::string scoped = ScopedStylesheet(css, "td-9", false);
        size_t lines = 0, found = 0;
        for (size_t b = 0, e; b < css.size(); b = e + 2) {
            e = css.find("\r\n", b);
            std::string line = css.substr(b, e - b);
            if (line.rfind("   ", 0) != 0 || line.find("Anim") != std::string::npos)
                continue;
            ++lines;
            found += scoped.find("\r\n" + line + "\r\n") != std::string::npos;
        }
        EXPECT_EQ(found, lines) << "effect " << effect;
        EXPECT_EQ(std::count(scoped.begin(), scoped.end(), '{'), std::count(css.begin(), css.end(), '{') + 1);
        EXPECT_EQ(std::count(scoped.begin(), scoped.end(), '}'), std::count(scoped.begin(), scoped.end(), '{'));
        const size_t names = css.find("@keyframes") == std::string::npos ? 0 : 16;
        size_t renamed = 0;
        for (size_t p = 0; (p = scoped.find("td-9-", p)) != std::string::npos; ++p)
            ++renamed;
        EXPECT_EQ(renamed, names) << "effect " << effect;

        EXPECT_EQ(MirroredDeclarations(MirroredDeclarations(css)), css) << "effect " << effect;
        EXPECT_NE(ScopedStylesheet(css, "td-9", true), scoped);
    }
}

} // namespace

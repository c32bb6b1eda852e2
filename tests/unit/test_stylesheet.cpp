/*
 * Sets fields of a CSitewrightExtension and checks the stylesheet text that GetCSS builds from
 * them, along with the small text helpers behind it. The text passes through Lines, which cuts it
 * at CR LF, then Rules, which groups the lines into selector and body; RuleNamed and Holds then
 * look up one exact line. Trailing blanks survive this path, since some tests compare them. An
 * m_nAnimation of -1 yields the base block alone, so the tests use its size as the index at which
 * an effect's block begins.
 */
#include <gtest/gtest.h>

#include "OutputText.h"
#include "SitewrightExtension.h"
#include "Stylesheet.h"

#include <algorithm>
#include <climits>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// The stylesheet cut into its lines; fails the test when a line does not end with CR LF.
std::vector<std::u16string> Lines(const CString& text)
{
    // Splits at each CR LF and drops the pair. The final pair leaves no empty entry behind it:
    // "a\r\nb\r\n" gives two lines. An empty text gives no lines and no failure.
    std::vector<std::u16string> out;
    const std::u16string& s = text.str();
    size_t start = 0;
    while (start < s.size()) {
        size_t end = s.find(u"\r\n", start);
        if (end == std::u16string::npos) {
            // The unterminated rest is still added to the result, so the caller's checks go on
            // with the complete text after the failure is recorded.
            ADD_FAILURE() << "text does not end with CR LF";
            out.push_back(s.substr(start));
            break;
        }
        out.push_back(s.substr(start, end - start));
        // Steps over both characters of the line end: in "ab\r\ncd\r\n" end is 2 and the next line
        // starts at 4.
        start = end + 2;
    }
    return out;
}

// One rule of a stylesheet: its selector lines, the line that opens it ("{" or "{ ") and the
// lines between that and its "}". A keyframes block is a rule whose lines are its steps.
struct Rule {
    // Lines as written, trailing blanks included; Name() strips them, so tests about blanks must
    // read this field.
    std::vector<std::u16string> selector;
    // Kept because "{" and "{ " are both accepted as openings, and some tests tell them apart.
    std::u16string open;
    std::vector<std::u16string> body;
    // The selector as one text, each line without its trailing blanks, joined by a blank.
    std::string Name() const
    {
        // Works on copies of the lines, so the stored selector keeps its blanks. The lines "a, "
        // and "b " become "a, b", the form in which the rule names of the tests are written.
        std::u16string name;
        for (std::u16string line : selector) {
            while (!line.empty() && line.back() == u' ')
                line.pop_back();
            name += (name.empty() ? u"" : u" ") + line;
        }
        return CString(name).ToUtf8();
    }
};

// One pass with a single state, inBody. Only a line that is exactly a brace opens or closes a
// rule, so a keyframes step such as "   0% { }" is stored as a body line. Outside a body, other
// lines collect as the selector of the next rule.
std::vector<Rule> Rules(const std::vector<std::u16string>& lines)
{
    std::vector<Rule> rules;
    Rule current;
    bool inBody = false;
    for (const std::u16string& line : lines) {
        if (!inBody && (line == u"{" || line == u"{ ")) {
            current.open = line;
            inBody = true;
        } else if (inBody && line == u"}") {
            rules.push_back(std::move(current));
            // The moved-from rule has unspecified contents, so it is replaced by an empty one
            // before the next selector is collected.
            current = Rule();
            inBody = false;
        } else {
            (inBody ? current.body : current.selector).push_back(line);
        }
    }
    // An unclosed rule is reported here but is absent from the returned vector. ASSERT macros
    // can't be used in a function that returns a value, hence EXPECT.
    EXPECT_FALSE(inBody) << "the last rule is not closed";
    EXPECT_TRUE(current.selector.empty()) << "lines after the last rule";
    return rules;
}

std::vector<Rule> Rules(const CString& css)
{
    return Rules(Lines(css));
}

// The n-th rule (from 0) of that name; fails the test when there is none.
const Rule& RuleNamed(const std::vector<Rule>& rules, const std::string& name, int n = 0)
{
    // The count n drops only on a matching name, because && skips n-- otherwise. With n = 1 the
    // first match leaves n at 0 and the second is returned. The result refers into the caller's
    // vector, which must outlive it.
    for (const Rule& r : rules)
        if (r.Name() == name && n-- == 0)
            return r;
    ADD_FAILURE() << "no rule " << name;
    // Static, so the reference stays valid after the return. Its body is empty, so a following
    // Holds is false and the test carries on without a crash.
    static const Rule none;
    return none;
}

// Whether the rule holds exactly that line.
bool Holds(const Rule& rule, const std::u16string& line)
{
    // Compares complete lines, including the three blanks of indentation and the semicolon; a part
    // of a line doesn't match.
    return std::find(rule.body.begin(), rule.body.end(), line) != rule.body.end();
}

std::string U8(const std::u16string& s)
{
    return CString(s).ToUtf8();
}

} // namespace

TEST(TextFormat, PixelTableAtItsBorders)
{
    struct Case {
        int points;
        const char16_t* pixels;
    };
    // Most rows stand at the first or last size of a step: 29 and 32 both give 43, and 33 starts
    // 48. Below 7 the answer is 8, above 96 it falls back to 12, and both ends of int are tried.
    // The pixels are text because 7 points give the fraction 9.3.
    const Case cases[] = {
        {INT_MIN, u"8"}, {-1, u"8"},   {0, u"8"},    {6, u"8"},    {7, u"9.3"}, {8, u"11"},   {9, u"12"},
        {10, u"13"},     {11, u"15"},  {12, u"16"},  {13, u"17"},  {14, u"19"}, {15, u"20"},  {16, u"21"},
        {17, u"24"},     {18, u"24"},  {19, u"27"},  {20, u"27"},  {21, u"29"}, {22, u"29"},  {23, u"32"},
        {24, u"32"},     {25, u"35"},  {26, u"35"},  {27, u"37"},  {28, u"37"}, {29, u"43"},  {32, u"43"},
        {33, u"48"},     {36, u"48"},  {37, u"53"},  {40, u"53"},  {41, u"64"}, {48, u"64"},  {49, u"75"},
        {56, u"75"},     {57, u"85"},  {64, u"85"},  {65, u"96"},  {72, u"96"}, {73, u"107"}, {80, u"107"},
        {81, u"128"},    {96, u"128"}, {97, u"12"},  {INT_MAX, u"12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontSizeToPixelText(c.points), c.pixels) << c.points << " points";
}

TEST(TextFormat, ColourAndNumberText)
{
    EXPECT_EQ(ColorToHex(0x00563412), u"#123456"); // red is the low byte
    EXPECT_EQ(ColorToHex(0xFF563412), u"#123456"); // the top byte is ignored
    // Low byte 0B is red, 0A is green and the third byte 00 is blue; each keeps its leading zero
    // and upper-case letters.
    EXPECT_EQ(ColorToHex(0x00000A0B), u"#0B0A00");
    EXPECT_EQ(IntToText(-7), u"-7");
    // The magnitude of INT_MIN doesn't fit in an int, so a conversion that simply negates the
    // number would overflow here.
    EXPECT_EQ(IntToText(INT_MIN), u"-2147483648");
    EXPECT_EQ(IntToText(0), u"0");
}

namespace {
// These names must equal what Rule::Name() builds: selector lines without trailing blanks, joined
// by one blank. A group of selectors therefore appears as one comma-separated string.
const char kWrapper[] = ".dl-menuwrapper";
const char kButton[] = ".dl-menuwrapper button";
const char kHover[] = ".dl-menuwrapper button:hover, .dl-menuwrapper button.dl-active, .dl-menuwrapper ul";
const char kShadow[] = ".dl-menuwrapper button:after";
const char kList[] = ".dl-menuwrapper ul"; // the first of two rules of this name
const char kLink[] = ".dl-menuwrapper li a";
const char kLinkHover[] = ".no-touch .dl-menuwrapper li a:hover";
const char kArrow[] = ".dl-menuwrapper li.dl-back:after, .dl-menuwrapper li > a:not(:only-child):after";
const char kBackArrow[] = ".dl-menuwrapper li.dl-back:after";
const char kArrowHover[] =
    ".dl-menuwrapper li.dl-back:hover:after, .dl-menuwrapper li > a:not(:only-child):hover:after";
const char kToggle[] = ".dl-menuwrapper .dl-menu.dl-menu-toggle";
const char kLevelCopy[] = ".dl-menuwrapper > .dl-submenu";
} // namespace

TEST(Stylesheet, DefaultSettingsGiveTheDocumentedLines)
{
    // No field is set, so the expected values below also pin the defaults of the class.
    CSitewrightExtension o;
    const auto lines = Lines(o.GetCSS());
    // ASSERT stops the test at a wrong count: 168 base lines plus 66 for effect 0.
    ASSERT_EQ(lines.size(), 234u); // 168 base lines and the block of effect 0
    const auto rules = Rules(lines);

    struct Expected {
        const char* rule;
        const char16_t* line;
    };
    const Expected expected[] = {
        {kWrapper, u"   font-family: Arial;"},
        {kWrapper, u"   font-size: 13px;"},
        {kWrapper, u"   font-weight: normal;"},
        {kWrapper, u"   font-style: normal;"},
        {kButton, u"   background-color: #424242;"},
        {kHover, u"   background-color: #A9A9A9;"},
        {kShadow, u"   content: \"\";"},
        {kShadow, u"   background-color: #FFFFFF;"},
        {kShadow, u"   box-shadow: 0 10px 0 #FFFFFF, 0 20px 0 #FFFFFF;"},
        {kList, u"   background-color: #424242;"},
        {kLink, u"   padding: 15px 20px 15px 20px;"},
        {kLink, u"   color: #FFFFFF;"},
        {kLinkHover, u"   color: #000000;"},
        {kLinkHover, u"   background-color: #A9A9A9;"},
        {kArrow, u"   top: 19px;"},
        {kArrow, u"   margin-left: 6px;"},
        {kArrow, u"   border-left: 6px solid #FFFFFF;"},
        {kArrow, u"   border-top: 4px solid transparent;"},
        {kArrow, u"   border-bottom: 4px solid transparent;"},
        {kArrow, u"   content: \" \";"},
        {kBackArrow, u"   left: 6px;"},
        {kBackArrow, u"   color: #FFFFFF;"},
        {kArrowHover, u"   border-left-color: #000000;"},
        {kToggle, u"   transition: all 0.3s ease;"},
    };
    for (const Expected& e : expected)
        EXPECT_TRUE(Holds(RuleNamed(rules, e.rule), e.line)) << e.rule << " lacks " << U8(e.line);

    // The base block begins with the wrapper and ends with the level copy; the effect follows.
    CSitewrightExtension plain;
    // Switches the effect block off, which leaves the base rules to compare with the full list.
    plain.m_nAnimation = -1;
    const auto base = Rules(plain.GetCSS());
    ASSERT_EQ(base.size(), 23u);
    EXPECT_EQ(base.front().Name(), kWrapper);
    EXPECT_EQ(base.back().Name(), kLevelCopy);
    // Guards the index in the next check: with 23 base rules, rules[23] is the first rule of the
    // effect and must exist.
    ASSERT_GT(rules.size(), base.size());
    EXPECT_EQ(rules[base.size()].Name(), "@-webkit-keyframes MenuAnimIn");

    // Exactly these selector lines of the base block end with a blank.
    const std::vector<std::string> withBlank = {
        ".dl-menuwrapper:first-child",
        ".dl-menuwrapper button",
        ".dl-menuwrapper ul",
        ".dl-menuwrapper button:after",
        ".dl-menuwrapper ul",
        ".dl-menuwrapper ul",
        ".dl-menuwrapper li",
        ".dl-menuwrapper li a",
        ".no-touch .dl-menuwrapper li a:hover",
        ".dl-menuwrapper li.dl-back > a",
        ".dl-menuwrapper li > a:not(:only-child):after",
        ".dl-menuwrapper li.dl-back:after",
        ".dl-menuwrapper li > a:not(:only-child):hover:after",
        ".dl-menuwrapper li > a:after",
        ".dl-menuwrapper .dl-menu",
        ".dl-menuwrapper .dl-menu.dl-menu-toggle",
        ".dl-menuwrapper .dl-menu.dl-menuopen",
        ".dl-menuwrapper li .dl-submenu",
        ".dl-menu.dl-subview li.dl-subview > a",
        ".dl-menu.dl-subview li.dl-subviewopen > .dl-submenu > li",
        ".dl-menuwrapper > .dl-submenu",
    };
    // Collects single selector lines in document order, not rule names. That is why
    // ".dl-menuwrapper ul" is expected three times although two rules bear that name: a group can
    // end in the same line.
    std::vector<std::string> found;
    for (const Rule& r : base) {
        EXPECT_EQ(r.open, u"{") << r.Name();
        for (const std::u16string& l : r.selector)
            if (!l.empty() && l.back() == u' ')
                found.push_back(U8(l.substr(0, l.size() - 1)));
        for (const std::u16string& l : r.body)
            EXPECT_NE(l.back(), u' ') << U8(l);
    }
    EXPECT_EQ(found, withBlank);
    for (const std::u16string& l : Lines(plain.GetCSS())) {
        EXPECT_FALSE(l.empty()) << "an empty line";
        // An indented line must begin with three blanks; lines that start at the margin are not
        // concerned.
        if (l.size() > 3 && l[0] == u' ') {
            EXPECT_EQ(l.compare(0, 3, u"   "), 0) << U8(l);
        }
    }
}

TEST(Stylesheet, SettingsAreWrittenUnchanged)
{
    CSitewrightExtension o;
    o.m_strFontName = u"Times New Roman";
    // Colours hold red in the low byte, so 0x00332211 is written as #112233. The four colours
    // differ from one another, so a rule that takes the wrong one fails.
    o.m_clrBackground = 0x00332211;
    o.m_clrBackgroundHover = 0x00665544;
    o.m_clrText = 0x00998877;
    o.m_clrTextHover = 0x00CCBBAA;
    // Four different values, written in the CSS order top, right, bottom, left. In the default
    // padding top equals bottom and right equals left, which would hide a swap. Negative numbers
    // keep their sign, and 0 is still written with px.
    o.m_nPaddingTop = -3;
    o.m_nPaddingRight = 0;
    o.m_nPaddingBottom = 7;
    o.m_nPaddingLeft = 12;
    auto rules = Rules(o.GetCSS());
    EXPECT_TRUE(Holds(RuleNamed(rules, kWrapper), u"   font-family: Times New Roman;"));
    EXPECT_TRUE(Holds(RuleNamed(rules, kButton), u"   background-color: #112233;"));
    EXPECT_TRUE(Holds(RuleNamed(rules, kHover), u"   background-color: #445566;"));
    EXPECT_TRUE(Holds(RuleNamed(rules, kShadow), u"   box-shadow: 0 10px 0 #778899, 0 20px 0 #778899;"));
    EXPECT_TRUE(Holds(RuleNamed(rules, kLink), u"   padding: -3px 0px 7px 12px;"));
    EXPECT_TRUE(Holds(RuleNamed(rules, kLinkHover), u"   color: #AABBCC;"));
    EXPECT_TRUE(Holds(RuleNamed(rules, kArrowHover), u"   border-left-color: #AABBCC;"));

    // Changes the same object after a stylesheet was already made from it, so GetCSS must notice
    // the new value. An empty name leaves the line in place with nothing before the semicolon.
    o.m_strFontName = u"";
    rules = Rules(o.GetCSS());
    EXPECT_TRUE(Holds(RuleNamed(rules, kWrapper), u"   font-family: ;"));
}

// Objects of one style share the stylesheet made last: an object that differs in any stored
// setting gets a stylesheet of its own, and the next of the first style the first again.
TEST(Stylesheet, EachObjectGetsTheStylesheetOfItsOwnSettings)
{
    // Two objects with equal settings: a is asked before the changed object and b after it, so
    // both must get the default text.
    CSitewrightExtension a, b;
    const CString plain = GetMenuCSS(a);
    // The callback runs per stored setting with an accessor that yields a reference to the field,
    // so a setting added to ForEachSetting is covered here without a new test.
    ForEachSetting([&](auto, auto field) {
        CSitewrightExtension changed;
        using T = std::decay_t<decltype(field(changed))>;
        // The branch is chosen at compile time for the field's type, since a string can't take the
        // numeric change. The cast brings the sum back to the type of the field.
        if constexpr (std::is_same_v<T, CString>)
            field(changed) += u"x";
        else
            field(changed) = static_cast<T>(field(changed) + 7);
        // The order matters: each call follows one for other settings, or for an equal object. A
        // stylesheet kept from the previous call without comparing the settings would show up as a
        // wrong text.
        EXPECT_EQ(a.GetCSS(), plain);
        // Compared with GetMenuCSS rather than required to differ from plain, so a setting that
        // leaves the text unchanged passes as well.
        EXPECT_EQ(changed.GetCSS(), GetMenuCSS(changed));
        EXPECT_EQ(b.GetCSS(), plain);
    });
}

TEST(Stylesheet, FontStyleLines)
{
    // The links carry a weight of their own: bold must be said there as well to show.
    struct Case {
        int style;
        const char16_t* weight;
        const char16_t* fontStyle;
        const char16_t* linkWeight;
    };
    // 1 is italic, 2 is bold, 3 is both. The values outside that range show that the style is not
    // a pair of bits: -1 has both bits set yet must be normal, and 4 must be bold without italic.
    const Case cases[] = {
        {INT_MIN, u"normal", u"normal", u"300"}, {-1, u"normal", u"normal", u"300"},
        {0, u"normal", u"normal", u"300"},       {1, u"normal", u"italic", u"300"},
        {2, u"bold", u"normal", u"bold"},        {3, u"bold", u"italic", u"bold"},
        {4, u"bold", u"normal", u"bold"},
    };
    CSitewrightExtension normal;
    const CString normalCss = normal.GetCSS();
    for (const Case& c : cases) {
        CSitewrightExtension o;
        o.m_nFontStyle = c.style;
        const CString css = o.GetCSS();
        const auto rules = Rules(css);
        const Rule& wrapper = RuleNamed(rules, kWrapper);
        EXPECT_TRUE(Holds(wrapper, std::u16string(u"   font-weight: ") + c.weight + u";")) << c.style;
        EXPECT_TRUE(Holds(wrapper, std::u16string(u"   font-style: ") + c.fontStyle + u";")) << c.style;
        const Rule& link = RuleNamed(rules, kLink);
        EXPECT_TRUE(Holds(link, std::u16string(u"   font-weight: ") + c.linkWeight + u";")) << c.style;
        // Nothing else differs from the normal style's text.
        const auto lines = Lines(css), normalLines = Lines(normalCss);
        // Must hold before the loop, which reads both vectors with the same index.
        ASSERT_EQ(lines.size(), normalLines.size());
        int differ = 0;
        for (size_t i = 0; i < lines.size(); ++i)
            differ += lines[i] != normalLines[i];
        // Italic changes one line, the wrapper's font-style. Bold changes two, the font-weight of
        // the wrapper and of the links. So style 3 gives 1 + 2 = 3 differing lines, style 4 gives
        // 2 and style -1 gives 0.
        EXPECT_EQ(differ, (c.style == 1 || c.style == 3) + 2 * (c.style >= 2)) << c.style;
    }
}

TEST(Stylesheet, FontFamilyIsPlainWordsOrAQuotedString)
{
    struct Case {
        const char16_t* name;
        // The value as it stands in the stylesheet, with its quotes when it has them.
        const char16_t* written;
    };
    // In a quoted name, a quote or backslash gets a backslash before it, while line ends, tabs and
    // "<" become a backslash, the hexadecimal code and a blank. The blank ends the code, so text
    // that follows is not read as more digits: "<" turns into "\3C ". Digits and hyphens inside a
    // word are fine, as in "Sans-Serif X2", but a word that starts with a digit forces quotes.
    const Case cases[] = {
        // Plain words stay as they were written before.
        {u"Arial", u"Arial"},
        {u"Times New Roman", u"Times New Roman"},
        {u"Noto Sans-Serif X2", u"Noto Sans-Serif X2"},
        {u"", u""},
        {u"Caf\u00E9 \u5B8B\u4F53", u"Caf\u00E9 \u5B8B\u4F53"},
        // Anything that could end the value, the rule or the style element is quoted.
        {u"Ari\"al}x", u"\"Ari\\\"al}x\""},
        {u"a;b", u"\"a;b\""},
        {u"back\\slash", u"\"back\\\\slash\""},
        {u"two\r\nlines\f", u"\"two\\D \\A lines\\C \""},
        {u"x</style>", u"\"x\\3C /style>\""},
        {u"O'Neil", u"\"O'Neil\""},
        // Words that are not CSS names.
        {u"3M Sans", u"\"3M Sans\""},
        {u"Font -2", u"\"Font -2\""},
        {u"Font 2", u"\"Font 2\""},
        {u"A - B", u"\"A - B\""},
        {u"Tab\tName", u"\"Tab\\9 Name\""},
        // Half a surrogate pair names no character; a whole pair stays.
        {u"\xD83D\xDE00 x", u"\"\xD83D\xDE00 x\""},
        {u"a\xDE00", u"\"a\\FFFD \""},
    };
    for (const Case& c : cases) {
        CSitewrightExtension o;
        o.m_strFontName = c.name;
        EXPECT_TRUE(Holds(RuleNamed(Rules(o.GetCSS()), kWrapper), std::u16string(u"   font-family: ") + c.written + u";"))
            << U8(c.name);
    }
}

TEST(Stylesheet, ArrowMetricsFollowTheFontAndPaddings)
{
    struct Case {
        int fontSize, top, bottom;
        const char* pixels;
        int size, arrowTop;
    };
    // The arrow size is half the whole pixels: 13 gives 6, 9 gives 4. The rows agree with an
    // arrowTop of (top + bottom + size + 2) / 2: in the first, 15 + 15 + 6 + 2 is 38 and half of
    // it 19. In the last, INT_MAX + 8 wraps to -2147483641, and halving that drops the fraction.
    const Case cases[] = {
        {10, 15, 15, "13", 6, 19},
        {7, 15, 15, "9.3", 4, 18},  // "9.3" reads as 9
        {0, 15, 15, "8", 4, 18},
        {-20, 0, 0, "8", 4, 3},
        {17, 0, 0, "24", 12, 7},
        {96, 15, 15, "128", 64, 48},
        {97, 15, 15, "12", 6, 19},
        {10, -40, 0, "13", 6, -16}, // truncates toward zero
        {10, INT_MAX, 0, "13", 6, -1073741820}, // wraps as 32-bit arithmetic does
    };
    // Holds compares UTF-16 lines, while std::to_string yields narrow text, so the expected lines
    // are built narrow and converted here.
    auto w = [](const std::string& s) { return CString::FromUtf8(s).str(); };
    for (const Case& c : cases) {
        CSitewrightExtension o;
        o.m_nFontSize = c.fontSize;
        o.m_nPaddingTop = c.top;
        o.m_nPaddingBottom = c.bottom;
        // Checks the function itself; the lines below check that the stylesheet uses the same
        // number.
        EXPECT_EQ(ArrowSize(c.fontSize), c.size) << c.fontSize;
        const auto rules = Rules(o.GetCSS());
        const Rule& arrow = RuleNamed(rules, kArrow);
        const std::string h = std::to_string(c.size);
        // The upper and lower borders are 2 px thinner than the left one: a size of 6 goes with 4,
        // a size of 4 with 2.
        const std::string border = std::to_string(c.size - 2);
        EXPECT_TRUE(Holds(RuleNamed(rules, kWrapper), w(std::string("   font-size: ") + c.pixels + "px;"))) << c.fontSize;
        EXPECT_TRUE(Holds(arrow, w("   top: " + std::to_string(c.arrowTop) + "px;"))) << c.fontSize;
        EXPECT_TRUE(Holds(arrow, w("   margin-left: " + h + "px;"))) << c.fontSize;
        EXPECT_TRUE(Holds(arrow, w("   border-left: " + h + "px solid #FFFFFF;"))) << c.fontSize;
        EXPECT_TRUE(Holds(arrow, w("   border-top: " + border + "px solid transparent;"))) << c.fontSize;
        EXPECT_TRUE(Holds(arrow, w("   border-bottom: " + border + "px solid transparent;"))) << c.fontSize;
        EXPECT_TRUE(Holds(RuleNamed(rules, kBackArrow), w("   left: " + h + "px;"))) << c.fontSize;
    }
}

TEST(Effects, LineCountPerEffect)
{
    // Numbers outside 0 to 4 add nothing to the 168 base lines. Effect 0 adds 66 lines and effects
    // 1 to 4 add 60.
    const std::pair<int, size_t> cases[] = {{INT_MIN, 168}, {-1, 168}, {0, 234}, {1, 228},
                                            {2, 228},       {3, 228},  {4, 228}, {5, 168}};
    CSitewrightExtension plain;
    plain.m_nAnimation = -1;
    const CString base = plain.GetCSS();
    for (auto [animation, count] : cases) {
        CSitewrightExtension o;
        o.m_nAnimation = animation;
        const CString css = o.GetCSS();
        EXPECT_EQ(Lines(css).size(), count) << "effect " << animation;
        // The effect block only follows the base block; it changes nothing before it.
        EXPECT_EQ(css.str().compare(0, base.GetLength(), base.str()), 0) << "effect " << animation;
    }
}

TEST(Effects, MarkedLinesAreWrittenExactly)
{
    struct Case {
        int effect;
        const char* rule;
        const char16_t* text;
    };
    // Irregular spacing, such as two blanks before a closing brace or none in "1;}", belongs to
    // the expected text. A keyframes step is one line, so Holds compares it as a whole.
    const Case cases[] = {
        {0, "@-webkit-keyframes MenuAnimOut", u"   0% { }"},
        {0, "@-webkit-keyframes MenuAnimOut", u"   50% { -webkit-transform: translateZ(-250px) rotateY(30deg);  }"},
        {0, "@keyframes MenuAnimOut",
         u"   50% { -webkit-transform: translateZ(-250px) rotateY(30deg); transform: translateZ(-250px) rotateY(30deg); }"},
        {0, ".dl-menu.dl-animate-out", u"   -webkit-animation: MenuAnimOut 0.4s;"},
        {0, ".dl-menu.dl-animate-in", u"   -webkit-animation: MenuAnimIn 0.3s;"},
        {0, ".dl-menuwrapper > .dl-submenu.dl-animate-in", u"   -webkit-animation: SubMenuAnimIn 0.4s ease;"},
        {1, ".dl-menu.dl-animate-out", u"   -webkit-animation: MenuAnimOut 0.3s ease-in-out;"},
        {2, "@keyframes SubMenuAnimIn",
         u"   100% { -webkit-transform: translateZ(0px); transform: translateZ(0px); opacity: 1;}"},
        {4, "@-webkit-keyframes MenuAnimIn", u"   100% { -webkit-transform: translateY(0); opacity: 1; }"},
    };
    for (const Case& c : cases) {
        CSitewrightExtension o;
        o.m_nAnimation = c.effect;
        const auto rules = Rules(o.GetCSS());
        EXPECT_TRUE(Holds(RuleNamed(rules, c.rule), c.text))
            << "effect " << c.effect << ": " << c.rule << " lacks " << U8(c.text);
    }

    // Every effect ends with the sub-level's way out; which rules open with "{ ", and which of
    // the four rule selectors end with a blank.
    struct Shape {
        int effect;
        // Names of the effect's rules that open with "{ ", in the order of the stylesheet.
        std::vector<std::string> braceWithBlank;
        std::vector<bool> selectorBlank; // out, in, sub-level in, sub-level out
    };
    const Shape shapes[] = {
        {0, {}, {true, true, true, true}},
        {1, {"@keyframes SubMenuAnimOut"}, {false, true, true, true}},
        {2, {}, {false, true, true, true}},
        {3, {}, {false, false, false, false}},
        {4, {"@keyframes MenuAnimIn"}, {false, false, false, false}},
    };
    const std::string selectors[] = {".dl-menu.dl-animate-out", ".dl-menu.dl-animate-in",
                                     ".dl-menuwrapper > .dl-submenu.dl-animate-in",
                                     ".dl-menuwrapper > .dl-submenu.dl-animate-out"};
    CSitewrightExtension plain;
    plain.m_nAnimation = -1;
    // Counted in rules, so it is the index of the first rule of the effect's block.
    const size_t nBase = Rules(plain.GetCSS()).size();
    for (const Shape& s : shapes) {
        CSitewrightExtension o;
        o.m_nAnimation = s.effect;
        const auto rules = Rules(o.GetCSS());
        // Without a rule beyond the base block, the check of the last rule would look at a base
        // rule.
        ASSERT_GT(rules.size(), nBase);
        EXPECT_EQ(rules.back().Name(), selectors[3]) << "effect " << s.effect;
        std::vector<std::string> braces;
        std::vector<bool> blanks;
        for (size_t n = nBase; n < rules.size(); ++n) {
            const Rule& r = rules[n];
            if (r.open == u"{ ")
                braces.push_back(r.Name());
            // Name() ignores trailing blanks, so the rule is found either way and the stored line
            // then shows which form it has. The flags are added in stylesheet order, so a missing,
            // repeated or misplaced rule makes the vector differ from the four expected flags too.
            // A matching name implies that the last selector line is not empty.
            for (const auto& sel : selectors)
                if (r.Name() == sel)
                    blanks.push_back(r.selector.back().back() == u' ');
        }
        EXPECT_EQ(braces, s.braceWithBlank) << "effect " << s.effect;
        EXPECT_EQ(blanks, s.selectorBlank) << "effect " << s.effect;
    }
}

// The unprefixed keyframes repeat the prefixed steps with each transform written twice, and
// each rule gives the same animation twice: checked line by line for every effect.
TEST(Effects, UnprefixedHalfRepeatsThePrefixedHalf)
{
    struct Timing {
        int effect;
        const char* values[4]; // out, in, sub-level in, sub-level out
    };
    const Timing timings[] = {
        {0, {"MenuAnimOut 0.4s", "MenuAnimIn 0.3s", "SubMenuAnimIn 0.4s ease", "SubMenuAnimOut 0.4s ease"}},
        {1,
         {"MenuAnimOut 0.3s ease-in-out", "MenuAnimIn 0.3s ease-in-out", "SubMenuAnimIn 0.3s ease-in-out",
          "SubMenuAnimOut 0.3s ease-in-out"}},
        {2, {"MenuAnimOut 0.4s ease", "MenuAnimIn 0.4s ease", "SubMenuAnimIn 0.4s ease", "SubMenuAnimOut 0.4s ease"}},
        {3, {"MenuAnimOut 0.4s ease", "MenuAnimIn 0.4s ease", "SubMenuAnimIn 0.4s ease", "SubMenuAnimOut 0.4s ease"}},
        {4, {"MenuAnimOut 0.4s ease", "MenuAnimIn 0.4s ease", "SubMenuAnimIn 0.4s ease", "SubMenuAnimOut 0.4s ease"}},
    };
    // Applied to the lines of both halves, so a difference in these spacings alone doesn't count:
    // "opacity: 1;}" and "opacity: 1; }" become equal. The exact spacing is covered by
    // MarkedLinesAreWrittenExactly.
    auto normalise = [](std::string s) {
        // The two marked spacing slips differ between the halves; compare without them.
        for (const char* slip : {");  }", "1;}"}) {
            size_t p = s.find(slip);
            if (p != std::string::npos)
                s.replace(p, std::string(slip).size(), std::string(slip) == ");  }" ? "); }" : "1; }");
        }
        if (s == "{ ")
            s = "{";
        return s;
    };
    // The effect's block is what follows the base lines.
    CSitewrightExtension plain;
    plain.m_nAnimation = -1;
    // Counted in lines here, because the block is compared line by line.
    const size_t nBase = Lines(plain.GetCSS()).size();
    for (const Timing& t : timings) {
        CSitewrightExtension o;
        o.m_nAnimation = t.effect;
        std::vector<std::string> block;
        for (const auto& l : Lines(o.GetCSS()))
            block.push_back(U8(l));
        block.erase(block.begin(), block.begin() + static_cast<long>(nBase));
        ASSERT_EQ(block.size() % 2, 0u);
        const size_t frames = (block.size() - 20) / 2; // the four rules take 20 lines
        for (size_t i = 0; i < frames; ++i) {
            std::string prefixed = normalise(block[i]);
            std::string standard = normalise(block[frames + i]);
            // Searching backwards from position 0 can match only at the start of the line. The
            // prefix is 19 characters long, so substr(19) leaves the name of the animation.
            if (prefixed.rfind("@-webkit-keyframes ", 0) == 0) {
                EXPECT_EQ(standard, "@keyframes " + prefixed.substr(19)) << "effect " << t.effect;
                continue;
            }
            // Each "-webkit-transform: X;" of a step is followed by "transform: X;".
            std::string expected;
            // Start of the part of the prefixed line that is not yet copied to expected.
            size_t pos = 0;
            while (true) {
                size_t p = prefixed.find("-webkit-transform: ", pos);
                if (p == std::string::npos)
                    break;
                size_t end = prefixed.find(';', p);
                ASSERT_NE(end, std::string::npos);
                // The searched text is 19 characters long, and the value runs from there up to the
                // semicolon, which is excluded.
                std::string value = prefixed.substr(p + 19, end - p - 19);
                // Copies up to and including the semicolon, then adds the standard property:
                // "-webkit-transform: translateY(0);" is followed by " transform: translateY(0);".
                expected += prefixed.substr(pos, end + 1 - pos) + " transform: " + value + ";";
                // Continues behind the semicolon, so a step with several transforms is handled and
                // the search moves forward.
                pos = end + 1;
            }
            // Adds what follows the last transform. A line without one, such as a brace or "   0%
            // { }", is copied whole and must be the same in both halves.
            expected += prefixed.substr(pos);
            EXPECT_EQ(standard, expected) << "effect " << t.effect << " step " << i;
        }
        for (int r = 0; r < 4; ++r) {
            const size_t at = 2 * frames + 5 * static_cast<size_t>(r);
            // Compared without normalise, so these four rules must open with a plain brace in
            // every effect.
            EXPECT_EQ(block[at + 1], "{");
            EXPECT_EQ(block[at + 2], std::string("   -webkit-animation: ") + t.values[r] + ";") << t.effect;
            EXPECT_EQ(block[at + 3], std::string("   animation: ") + t.values[r] + ";") << t.effect;
            EXPECT_EQ(block[at + 4], "}");
        }
    }
}

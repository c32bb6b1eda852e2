#include <gtest/gtest.h>

#include "OutputText.h"
#include "SitewrightExtension.h"

#include <climits>
#include <string>
#include <vector>

namespace {

// The stylesheet cut into its lines; fails the test when a line does not end with CR LF.
std::vector<std::u16string> Lines(const CString& text)
{
    std::vector<std::u16string> out;
    const std::u16string& s = text.str();
    size_t start = 0;
    while (start < s.size()) {
        size_t end = s.find(u"\r\n", start);
        if (end == std::u16string::npos) {
            ADD_FAILURE() << "text does not end with CR LF";
            out.push_back(s.substr(start));
            break;
        }
        out.push_back(s.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

// Line n, counted from 1 as the listings count.
std::u16string LineAt(const std::vector<std::u16string>& lines, size_t n)
{
    return n >= 1 && n <= lines.size() ? lines[n - 1] : u"<missing>";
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
    EXPECT_EQ(ColorToHex(0x00000A0B), u"#0B0A00");
    EXPECT_EQ(IntToText(-7), u"-7");
    EXPECT_EQ(IntToText(INT_MIN), u"-2147483648");
    EXPECT_EQ(IntToText(0), u"0");
}

TEST(Stylesheet, DefaultSettingsGiveTheDocumentedLines)
{
    CSitewrightExtension o;
    const auto lines = Lines(o.GetCSS());
    ASSERT_EQ(lines.size(), 234u); // 168 base lines and the block of effect 0

    struct Expected {
        size_t n;
        const char16_t* text;
    };
    const Expected expected[] = {
        {1, u".dl-menuwrapper"},
        {10, u"   font-family: Arial;"},
        {11, u"   font-size: 13px;"},
        {12, u"   font-weight: normal;"},
        {13, u"   font-style: normal;"},
        {25, u"   background-color: #424242;"},
        {39, u"   background-color: #A9A9A9;"},
        {43, u"   content: \"\";"},
        {47, u"   background-color: #FFFFFF;"},
        {50, u"   box-shadow: 0 10px 0 #FFFFFF, 0 20px 0 #FFFFFF;"},
        {54, u"   background-color: #424242;"},
        {71, u"   padding: 15px 20px 15px 20px;"},
        {74, u"   color: #FFFFFF;"},
        {79, u"   color: #000000;"},
        {80, u"   background-color: #A9A9A9;"},
        {91, u"   top: 19px;"},
        {95, u"   margin-left: 6px;"},
        {97, u"   border-left: 6px solid #FFFFFF;"},
        {98, u"   border-top: 4px solid transparent;"},
        {99, u"   border-bottom: 4px solid transparent;"},
        {101, u"   content: \" \";"},
        {105, u"   left: 6px;"},
        {106, u"   color: #FFFFFF;"},
        {113, u"   border-left-color: #000000;"},
        {134, u"   transition: all 0.3s ease;"},
        {161, u".dl-menuwrapper > .dl-submenu "},
        {168, u"}"},
        {169, u"@-webkit-keyframes MenuAnimIn"},
    };
    for (const Expected& e : expected)
        EXPECT_EQ(U8(LineAt(lines, e.n)), U8(e.text)) << "line " << e.n;

    // Exactly these selector lines of the base block end with a blank.
    const std::vector<size_t> withBlank = {19, 23, 37, 41, 52, 56, 63, 67, 77, 82, 88, 103, 111,
                                           115, 120, 132, 136, 143, 149, 157, 161};
    std::vector<size_t> found;
    for (size_t n = 1; n <= 168; ++n) {
        const std::u16string& l = lines[n - 1];
        EXPECT_FALSE(l.empty()) << "line " << n << " is empty";
        if (!l.empty() && l.back() == u' ')
            found.push_back(n);
        if (l.size() > 3 && l[0] == u' ') {
            EXPECT_EQ(l.compare(0, 3, u"   "), 0) << "line " << n;
        }
    }
    EXPECT_EQ(found, withBlank);
}

TEST(Stylesheet, SettingsAreWrittenUnchanged)
{
    CSitewrightExtension o;
    o.m_strFontName = u"Times New Roman";
    o.m_clrBackground = 0x00332211;
    o.m_clrBackgroundHover = 0x00665544;
    o.m_clrText = 0x00998877;
    o.m_clrTextHover = 0x00CCBBAA;
    o.m_nPaddingTop = -3;
    o.m_nPaddingRight = 0;
    o.m_nPaddingBottom = 7;
    o.m_nPaddingLeft = 12;
    auto lines = Lines(o.GetCSS());
    EXPECT_EQ(U8(LineAt(lines, 10)), "   font-family: Times New Roman;");
    EXPECT_EQ(U8(LineAt(lines, 25)), "   background-color: #112233;");
    EXPECT_EQ(U8(LineAt(lines, 39)), "   background-color: #445566;");
    EXPECT_EQ(U8(LineAt(lines, 50)), "   box-shadow: 0 10px 0 #778899, 0 20px 0 #778899;");
    EXPECT_EQ(U8(LineAt(lines, 71)), "   padding: -3px 0px 7px 12px;");
    EXPECT_EQ(U8(LineAt(lines, 79)), "   color: #AABBCC;");
    EXPECT_EQ(U8(LineAt(lines, 113)), "   border-left-color: #AABBCC;");

    o.m_strFontName = u"";
    lines = Lines(o.GetCSS());
    EXPECT_EQ(U8(LineAt(lines, 10)), "   font-family: ;");
}

TEST(Stylesheet, FontStyleLines)
{
    struct Case {
        int style;
        const char* weight;
        const char* fontStyle;
    };
    const Case cases[] = {
        {INT_MIN, "normal", "normal"}, {-1, "normal", "normal"}, {0, "normal", "normal"}, {1, "normal", "italic"},
        {2, "bold", "normal"},         {3, "bold", "italic"},    {4, "bold", "normal"},
    };
    for (const Case& c : cases) {
        CSitewrightExtension o;
        o.m_nFontStyle = c.style;
        const auto lines = Lines(o.GetCSS());
        EXPECT_EQ(U8(LineAt(lines, 12)), std::string("   font-weight: ") + c.weight + ";") << c.style;
        EXPECT_EQ(U8(LineAt(lines, 13)), std::string("   font-style: ") + c.fontStyle + ";") << c.style;
    }
}

TEST(Stylesheet, ArrowMetricsFollowTheFontAndPaddings)
{
    struct Case {
        int fontSize, top, bottom;
        const char* pixels;
        int size, arrowTop;
    };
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
    for (const Case& c : cases) {
        CSitewrightExtension o;
        o.m_nFontSize = c.fontSize;
        o.m_nPaddingTop = c.top;
        o.m_nPaddingBottom = c.bottom;
        EXPECT_EQ(ArrowSize(c.fontSize), c.size) << c.fontSize;
        const auto lines = Lines(o.GetCSS());
        const std::string h = std::to_string(c.size);
        const std::string border = std::to_string(c.size - 2);
        EXPECT_EQ(U8(LineAt(lines, 11)), std::string("   font-size: ") + c.pixels + "px;") << c.fontSize;
        EXPECT_EQ(U8(LineAt(lines, 91)), "   top: " + std::to_string(c.arrowTop) + "px;") << c.fontSize;
        EXPECT_EQ(U8(LineAt(lines, 95)), "   margin-left: " + h + "px;");
        EXPECT_EQ(U8(LineAt(lines, 97)), "   border-left: " + h + "px solid #FFFFFF;");
        EXPECT_EQ(U8(LineAt(lines, 98)), "   border-top: " + border + "px solid transparent;");
        EXPECT_EQ(U8(LineAt(lines, 99)), "   border-bottom: " + border + "px solid transparent;");
        EXPECT_EQ(U8(LineAt(lines, 105)), "   left: " + h + "px;");
    }
}

TEST(Effects, LineCountPerEffect)
{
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
        size_t n;
        const char16_t* text;
    };
    const Case cases[] = {
        {0, 177, u"   0% { }"},
        {0, 178, u"   50% { -webkit-transform: translateZ(-250px) rotateY(30deg);  }"},
        {0, 201, u"   50% { -webkit-transform: translateZ(-250px) rotateY(30deg); transform: translateZ(-250px) rotateY(30deg); }"},
        {0, 217, u"   -webkit-animation: MenuAnimOut 0.4s;"},
        {0, 222, u"   -webkit-animation: MenuAnimIn 0.3s;"},
        {0, 227, u"   -webkit-animation: SubMenuAnimIn 0.4s ease;"},
        {0, 234, u"}"},
        {1, 205, u"{ "},
        {1, 211, u"   -webkit-animation: MenuAnimOut 0.3s ease-in-out;"},
        {2, 202, u"   100% { -webkit-transform: translateZ(0px); transform: translateZ(0px); opacity: 1;}"},
        {4, 190, u"{ "},
        {4, 172, u"   100% { -webkit-transform: translateY(0); opacity: 1; }"},
        {4, 228, u"}"},
    };
    for (const Case& c : cases) {
        CSitewrightExtension o;
        o.m_nAnimation = c.effect;
        EXPECT_EQ(U8(LineAt(Lines(o.GetCSS()), c.n)), U8(c.text)) << "effect " << c.effect << " line " << c.n;
    }

    // Where "{ " stands, and which of the four rule selectors end with a blank.
    struct Shape {
        int effect;
        std::vector<size_t> braceWithBlank;
        std::vector<bool> selectorBlank; // out, in, sub-level in, sub-level out
    };
    const Shape shapes[] = {
        {0, {}, {true, true, true, true}},     {1, {205}, {false, true, true, true}},
        {2, {}, {false, true, true, true}},    {3, {}, {false, false, false, false}},
        {4, {190}, {false, false, false, false}},
    };
    const std::u16string selectors[] = {u".dl-menu.dl-animate-out", u".dl-menu.dl-animate-in",
                                        u".dl-menuwrapper > .dl-submenu.dl-animate-in",
                                        u".dl-menuwrapper > .dl-submenu.dl-animate-out"};
    for (const Shape& s : shapes) {
        CSitewrightExtension o;
        o.m_nAnimation = s.effect;
        const auto lines = Lines(o.GetCSS());
        std::vector<size_t> braces;
        std::vector<bool> blanks;
        for (size_t n = 169; n <= lines.size(); ++n) {
            const std::u16string& l = lines[n - 1];
            if (l == u"{ ")
                braces.push_back(n);
            for (const auto& sel : selectors)
                if (l == sel || l == sel + u" ")
                    blanks.push_back(l.back() == u' ');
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
    for (const Timing& t : timings) {
        CSitewrightExtension o;
        o.m_nAnimation = t.effect;
        std::vector<std::string> block;
        for (const auto& l : Lines(o.GetCSS()))
            block.push_back(U8(l));
        block.erase(block.begin(), block.begin() + 168);
        ASSERT_EQ(block.size() % 2, 0u);
        const size_t frames = (block.size() - 20) / 2; // the four rules take 20 lines
        for (size_t i = 0; i < frames; ++i) {
            std::string prefixed = normalise(block[i]);
            std::string standard = normalise(block[frames + i]);
            if (prefixed.rfind("@-webkit-keyframes ", 0) == 0) {
                EXPECT_EQ(standard, "@keyframes " + prefixed.substr(19)) << "effect " << t.effect;
                continue;
            }
            // Each "-webkit-transform: X;" of a step is followed by "transform: X;".
            std::string expected;
            size_t pos = 0;
            while (true) {
                size_t p = prefixed.find("-webkit-transform: ", pos);
                if (p == std::string::npos)
                    break;
                size_t end = prefixed.find(';', p);
                ASSERT_NE(end, std::string::npos);
                std::string value = prefixed.substr(p + 19, end - p - 19);
                expected += prefixed.substr(pos, end + 1 - pos) + " transform: " + value + ";";
                pos = end + 1;
            }
            expected += prefixed.substr(pos);
            EXPECT_EQ(standard, expected) << "effect " << t.effect << " step " << i;
        }
        for (int r = 0; r < 4; ++r) {
            const size_t at = 2 * frames + 5 * static_cast<size_t>(r);
            EXPECT_EQ(block[at + 1], "{");
            EXPECT_EQ(block[at + 2], std::string("   -webkit-animation: ") + t.values[r] + ";") << t.effect;
            EXPECT_EQ(block[at + 3], std::string("   animation: ") + t.values[r] + ";") << t.effect;
            EXPECT_EQ(block[at + 4], "}");
        }
    }
}

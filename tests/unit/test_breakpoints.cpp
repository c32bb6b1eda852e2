/*
 * Checks how a font size is kept per breakpoint and turned into a stylesheet rule. Sizes live as
 * text in a map keyed by the breakpoint number; LoadBreakpointData makes one current,
 * StoreBreakpointData writes the current one back, and GetBreakPointCSS reads the map directly.
 * Where the map has no usable size, the stylesheet falls back to the current size, so the order of
 * loads and checks matters.
 */
#include <gtest/gtest.h>

#include "OutputText.h"
#include "SitewrightExtension.h"

#include <climits>

namespace {

CString FontSizeRule(const char16_t* pixels)
{
    return CString(u".dl-menuwrapper\r\n{\r\n   font-size: ") + pixels + u"px;\r\n}\r\n";
}

} // namespace

TEST(Breakpoints, TextToIntReadsLikeThePlatform)
{
    struct Case {
        const char16_t* text;
        int value;
    };
    // White space is skipped, then one sign is accepted, then digits are read up to the first
    // other character. No digits gives 0, and values too large for an int stop at INT_MAX or
    // INT_MIN.
    const Case cases[] = {
        {u"12", 12},           {u"  12", 12},         {u"\t\r\n 7", 7},      {u"+5", 5},
        {u"-3", -3},           {u"12abc", 12},        {u"9.3", 9},           {u"12|4", 12},
        {u"abc", 0},           {u"", 0},              {u"-", 0},             {u"- 3", 0},
        {u"+-3", 0},           {u"0012", 12},         {u"2147483647", INT_MAX}, {u"-2147483648", INT_MIN},
        {u"99999999999999999999", INT_MAX},           {u"-99999999999999999999", INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextToInt(c.text), c.value) << CString(c.text).ToUtf8();
    EXPECT_EQ(TextToInt(nullptr), 0);
}

TEST(Breakpoints, NewObjectUsesItsStoredAndCurrentSize)
{
    CSitewrightExtension o;
    EXPECT_EQ(o.GetBreakPointCSS(0, 0, -1, 0), FontSizeRule(u"13")); // the stored "-1" entry
    EXPECT_EQ(o.GetBreakPointCSS(0, 0, 3, 0), FontSizeRule(u"13"));  // nothing stored: the current size
    // The other three arguments change nothing.
    EXPECT_EQ(o.GetBreakPointCSS(INT_MIN, 77, 3, INT_MAX), FontSizeRule(u"13"));
}

TEST(Breakpoints, SizeChosenAtABreakpointIsKeptForIt)
{
    CSitewrightExtension o;
    o.LoadBreakpointData(2, 99);
    EXPECT_EQ(o.m_nBreakpoint, 2);
    EXPECT_EQ(o.m_nFontSize, 10); // nothing stored for 2: the size stays
    o.m_nFontSize = 14;           // what OK on the style page leaves behind
    // The size is written under the current breakpoint, 2, as decimal text. The "-1" entry stays
    // as it was, which the last stylesheet check here confirms.
    o.StoreBreakpointData();
    CString stored;
    ASSERT_TRUE(o.m_mapBreakpointData.Lookup(u"2", stored));
    EXPECT_EQ(stored, u"14");
    EXPECT_EQ(o.GetBreakPointCSS(0, 0, 2, 0), FontSizeRule(u"19"));
    EXPECT_EQ(o.GetBreakPointCSS(0, 0, -1, 0), FontSizeRule(u"13"));

    o.LoadBreakpointData(-1, 0);
    EXPECT_EQ(o.m_nFontSize, 10);
    o.LoadBreakpointData(5, 0); // nothing stored: inherits the size current before
    EXPECT_EQ(o.m_nBreakpoint, 5);
    EXPECT_EQ(o.m_nFontSize, 10);
    // Visiting -1 and 5 in between has not disturbed the 14 stored for 2.
    o.LoadBreakpointData(2, 0);
    EXPECT_EQ(o.m_nFontSize, 14);
}

TEST(Breakpoints, OddStoredValues)
{
    struct Case {
        const char16_t* stored;
        int loaded;              // m_nFontSize after LoadBreakpointData
        const char16_t* pixels;  // GetBreakPointCSS with the current size still 10
    };
    // Only the leading number counts, so "|14" reads as 0. A stored -3 is not 0 and is therefore
    // used, giving 8 pixels, while 200 gives 12.
    const Case cases[] = {
        {u"12|further|fields", 12, u"16"},
        {u"0", 0, u"13"}, // 0 loads as 0 but counts as nothing stored for the stylesheet
        {u"", 0, u"13"},
        {u"abc", 0, u"13"},
        {u"|14", 0, u"13"},
        {u"  14", 14, u"19"},
        {u"7.5", 7, u"9.3"},
        {u"-3", -3, u"8"},
        {u"200", 200, u"12"},
    };
    for (const Case& c : cases) {
        // A new object per case brings the current size back to 10. The stylesheet is checked
        // before the load, because the load changes the size it falls back on.
        CSitewrightExtension o;
        o.m_mapBreakpointData.SetAt(u"4", c.stored);
        EXPECT_EQ(o.GetBreakPointCSS(0, 0, 4, 0), FontSizeRule(c.pixels)) << CString(c.stored).ToUtf8();
        o.LoadBreakpointData(4, 0);
        EXPECT_EQ(o.m_nFontSize, c.loaded) << CString(c.stored).ToUtf8();
    }

    // A loaded 0 reaches the main stylesheet as the smallest size.
    CSitewrightExtension o;
    o.m_mapBreakpointData.SetAt(u"1", u"0");
    o.LoadBreakpointData(1, 0);
    // Find returns -1 when the text is absent.
    EXPECT_NE(o.GetCSS().Find(u"\r\n   font-size: 8px;\r\n"), -1);
}

TEST(Breakpoints, KeysAreExactDecimalText)
{
    CSitewrightExtension o;
    o.m_mapBreakpointData.SetAt(u"01", u"20"); // not the key of breakpoint 1
    o.m_mapBreakpointData.SetAt(u" 2", u"20");
    // The fallback size 10 gives 13 pixels; had "01" or " 2" matched by value, the stored 20 would
    // give 27, as it does for INT_MIN below.
    EXPECT_EQ(o.GetBreakPointCSS(0, 0, 1, 0), FontSizeRule(u"13"));
    EXPECT_EQ(o.GetBreakPointCSS(0, 0, 2, 0), FontSizeRule(u"13"));
    o.m_mapBreakpointData.SetAt(u"-2147483648", u"20");
    EXPECT_EQ(o.GetBreakPointCSS(0, 0, INT_MIN, 0), FontSizeRule(u"27"));
}

// Dialog templates: their text form, the stand-in font and its base units.
#include "WindowTest.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tdtest;

TEST(DialogTemplate, ParsesAndRefuses)
{
    TdDialogTemplate t;
    std::string error;
    ASSERT_TRUE(TdParseDialogTemplate(kTestDialog, sizeof kTestDialog - 1, t, &error)) << error;
    EXPECT_EQ(t.strCaption, CString(u"Test"));
    EXPECT_EQ(t.size.cx, 200);
    EXPECT_EQ(t.items.size(), 10u);
    EXPECT_EQ(t.items[1].nID, 10);
    EXPECT_EQ(t.items[1].dwStyle, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP);
    EXPECT_EQ(t.items[1].rc.right, 150);
    EXPECT_EQ(t.comboItems.size(), 2u);

    const struct {
        const char* text;
        const char* fault;
    } bad[] = {
        {"CAPTION \"x\"\n", "no DIALOG line"},
        {"DIALOG 10 10\nCONTROL 1 BUTTON \"OK\" 1 2 3\n", "line 2"},
        {"DIALOG 10 10\nCONTROL 1 BUTTON \"OK 1 2 3 4\n", "closing quote"},
        {"DIALOG 10 10\nCONTROL 1 BUTTON \"OK\" 1 2 3 4 WS_NOSUCH\n", "unknown style"},
        {"DIALOG 10 10\nFROB\n", "unknown line"},
        {"DIALOG 0 10\n", "width"},
    };
    for (const auto& c : bad) {
        error.clear();
        EXPECT_FALSE(TdParseDialogTemplate(c.text, strlen(c.text), t, &error)) << c.text;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
    // "NOT" takes a style away; a quote inside a text is doubled.
    const char hidden[] = "DIALOG 10 10\nCONTROL 3 STATIC \"say \"\"hi\"\"\" 0 0 5 5 NOT WS_VISIBLE\n";
    ASSERT_TRUE(TdParseDialogTemplate(hidden, sizeof hidden - 1, t, &error)) << error;
    EXPECT_EQ(t.items[0].dwStyle, WS_CHILD);
    EXPECT_EQ(t.items[0].strText, CString(u"say \"hi\""));
}

TEST(DialogTemplate, BaseUnitsOfTheStandInFont)
{
    EXPECT_EQ(TdDialogFontFace(u"MS Shell Dlg"), CString(u"Liberation Sans"));
    EXPECT_EQ(TdDialogFontFace(u"ms sans serif"), CString(u"Liberation Sans"));
    EXPECT_EQ(TdDialogFontFace(u"DejaVu Sans"), CString(u"DejaVu Sans"));
    SIZE units = TdDialogBaseUnits(u"MS Shell Dlg", 8);
    // Liberation Sans at 8 points, 96 dots per inch: 11-pixel em.
    EXPECT_EQ(units.cx, 6);
    EXPECT_EQ(units.cy, 12);
    RECT px = TdMapDialogRect({7, 8, 292, 229}, units);
    EXPECT_EQ(px.left, 11);
    EXPECT_EQ(px.top, 12);
    EXPECT_EQ(px.right, 438);
    EXPECT_EQ(px.bottom, 344);
}

// The average letter width is rounded to the nearest pixel: faces of the stand-in family whose
// 52 letters at 96 dots per inch fall on either side of a half (Liberation Sans at 8 points
// does not: its average is 6.4, and 12 / 2 and 13 / 2 both give 6).
TEST(DialogTemplate, BaseUnitsRoundTheAverageWidth)
{
    const struct {
        const char16_t* face;
        int points;
        LONG cx, cy;
    } cases[] = {
        {u"Liberation Serif", 9, 7, 14},       // 353 / 52 = 6.79
        {u"Liberation Serif", 10, 7, 15},      // 384 / 52 = 7.38
        {u"Liberation Sans Narrow", 9, 6, 14}, // 297 / 52 = 5.71
        {u"Liberation Sans Narrow", 8, 5, 12}, // 285 / 52 = 5.48
        {u"Liberation Mono", 8, 7, 12},        // 364 / 52 = 7
    };
    for (const auto& c : cases) {
        const SIZE units = TdDialogBaseUnits(c.face, c.points);
        EXPECT_EQ(units.cx, c.cx) << CString(c.face).ToUtf8() << " " << c.points;
        EXPECT_EQ(units.cy, c.cy) << CString(c.face).ToUtf8() << " " << c.points;
    }
}

// The design-view placeholder, checked pixel by pixel, and the minimum size.
#include <gtest/gtest.h>

#include "Gdi.h"
#include "Preview.h"
#include "SitewrightExtension.h"

#include <QImage>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class PreviewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ASSERT_TRUE(TdEnsureGuiApplication());
    }
    CSitewrightExtension ext;
};

// A bar relative to the object's top-left corner, as an ordered rectangle.
struct Bar {
    int x, y, cx, cy;
};

struct DrawCase {
    const char* name;
    int iconSize;
    COLORREF background;
    COLORREF text;
    int left, top; // where the object is on the 200 x 200 view
    std::vector<Bar> bars;
};

constexpr QRgb kPaper = qRgb(1, 2, 3); // what the host had on the view before

QRgb Rgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

const DrawCase kDrawCases[] = {
    {"defaults", 32, 0x424242, 0xFFFFFF, 70, 70, {{8, 8, 32, 6}, {8, 20, 32, 6}, {8, 32, 32, 6}}},
    {"size 30, red first", 30, RGB(200, 10, 20), RGB(5, 250, 100), 70, 70,
     {{9, 9, 30, 6}, {9, 21, 30, 6}, {9, 33, 30, 6}}},
    {"size 4: bars of height 0", 4, 0x424242, 0xFFFFFF, 70, 70, {}},
    {"size 60 paints outside the square", 60, 0x424242, 0xFFFFFF, 70, 70,
     {{-6, -6, 60, 12}, {-6, 18, 60, 12}, {-6, 42, 60, 12}}},
    // d = 29, h = -2: each bar runs backwards and the next one is 4 higher.
    {"size -10", -10, 0x424242, 0xFFFFFF, 70, 70, {{19, 27, 10, 2}, {19, 23, 10, 2}, {19, 19, 10, 2}}},
    {"size -100", -100, 0x424242, 0xFFFFFF, 70, 70,
     {{-26, 54, 100, 20}, {-26, 14, 100, 20}, {-26, -26, 100, 20}}},
    {"off the view's corner", 32, 0x424242, 0xFFFFFF, -10, -30, {{8, 8, 32, 6}, {8, 20, 32, 6}, {8, 32, 32, 6}}},
};

} // namespace

TEST_F(PreviewTest, DrawPaintsTheSquareAndThreeBars)
{
    for (const DrawCase& c : kDrawCases) {
        SCOPED_TRACE(c.name);
        ext.m_nPreviewIconSize = c.iconSize;
        ext.m_clrBackground = c.background;
        ext.m_clrText = c.text;

        QImage view(200, 200, QImage::Format_RGB32);
        view.fill(kPaper);
        HDC dc = TdCreateImageDC(&view);
        // Larger than the square: only its top-left 48 x 48 is painted.
        RECT rc{c.left, c.top, c.left + 120, c.top + 100};
        ext.Draw(dc, &rc);
        EXPECT_EQ(TdImageFromDC(dc), &view); // Draw gives the host's context back
        DeleteDC(dc);

        QImage want(200, 200, QImage::Format_RGB32);
        want.fill(kPaper);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                int dx = x - c.left, dy = y - c.top;
                if (dx >= 0 && dx < 48 && dy >= 0 && dy < 48)
                    want.setPixel(x, y, Rgb(c.background));
                for (const Bar& b : c.bars)
                    if (dx >= b.x && dx < b.x + b.cx && dy >= b.y && dy < b.y + b.cy)
                        want.setPixel(x, y, Rgb(c.text));
            }
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (view.pixel(x, y) != want.pixel(x, y) && ++wrong <= 3)
                    ADD_FAILURE() << "pixel (" << x - c.left << ", " << y - c.top << ") from the corner is "
                                  << std::hex << view.pixel(x, y) << ", not " << want.pixel(x, y);
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(PreviewTest, DrawWithoutRectangleOrContextPaintsNothing)
{
    QImage view(60, 60, QImage::Format_RGB32);
    view.fill(kPaper);
    HDC dc = TdCreateImageDC(&view);
    ext.Draw(dc, nullptr);
    RECT rc{0, 0, 48, 48};
    ext.Draw(nullptr, &rc);
    DeleteDC(dc);
    EXPECT_EQ(view.pixel(10, 10), kPaper);
}

TEST_F(PreviewTest, DrawSurvivesExtremeCoordinates)
{
    QImage view(50, 50, QImage::Format_RGB32);
    view.fill(kPaper);
    HDC dc = TdCreateImageDC(&view);
    for (int size : {INT_MIN, INT_MAX})
        for (LONG corner : {INT_MIN, INT_MAX, 0}) {
            ext.m_nPreviewIconSize = size;
            RECT rc{corner, corner, corner, corner};
            ext.Draw(dc, &rc);
        }
    DeleteDC(dc);
    // The last, an icon of INT_MAX at (0, 0): its second bar covers the whole view.
    EXPECT_EQ(view.pixel(49, 49), Rgb(ext.m_clrText));
}

TEST_F(PreviewTest, MinimumSizeIsTextHeightPlusVerticalPadding)
{
    struct Case {
        int paddingTop, paddingBottom, fontSize, height;
    };
    // Size 10 at 96 dpi is Arial at 13 px, whose cell is 15; size 0 lets the system choose (16).
    const Case cases[] = {
        {15, 15, 10, 45}, {16, 15, 10, 46}, {15, 18, 10, 48}, {0, 0, 10, 15}, {100, 7, 10, 122},
        {15, 15, 0, 46},  {15, 15, 8, 42},  {15, 15, 20, 60},
    };
    for (const Case& c : cases) {
        ext.m_nPaddingTop = c.paddingTop;
        ext.m_nPaddingBottom = c.paddingBottom;
        ext.m_nFontSize = c.fontSize;
        ext.m_nPaddingLeft = 99; // the horizontal paddings play no part
        int w = -1, h = -1;
        ext.GetMinimumSize(w, h);
        EXPECT_EQ(w, 10) << c.paddingTop << "/" << c.paddingBottom << " size " << c.fontSize;
        EXPECT_EQ(h, c.height) << c.paddingTop << "/" << c.paddingBottom << " size " << c.fontSize;
    }
}

TEST_F(PreviewTest, LongFaceNameIsCutToTheField)
{
    auto heightFor = [&](const CString& face) {
        ext.m_strFontName = face;
        int w = 0, h = 0;
        ext.GetMinimumSize(w, h);
        return h;
    };
    const CString longName = CString(u"Liberation Serif") + CString(u'x', 300);
    const int cut = heightFor(longName.Left(31));
    EXPECT_EQ(heightFor(longName), cut);
    EXPECT_EQ(ext.m_strFontName, longName); // the setting itself is left alone

    // A cut never leaves half a surrogate pair behind.
    const CString emoji = CString(u'a', 30) + CString(u"\U0001F600") + CString(u"tail");
    const int before = heightFor(CString(u'a', 30));
    EXPECT_EQ(heightFor(emoji), before);
}

TEST(Preview, ScaleTo96)
{
    struct Case {
        int value, dpi, scaled;
    };
    for (Case c : {Case{-13, 96, -13}, Case{-13, 120, -10}, Case{-17, 120, -14}, Case{40, 192, 20}, Case{5, 0, -1}})
        EXPECT_EQ(ScaleTo96(c.value, c.dpi), c.scaled) << c.value << " at " << c.dpi;
}

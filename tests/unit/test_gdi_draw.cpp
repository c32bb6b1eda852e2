// Drawing additions of the drawing layer: frames, focus rectangles, classic arrows, text,
// palettes and point fonts, checked pixel by pixel where the callers rely on pixels.
#include <gtest/gtest.h>

#include "Fonts.h"
#include "GdiObjects.h"
#include "SysParams.h"

#include <QImage>

#include <cstdlib>
#include <vector>

namespace {

// Gives each test a fresh 40 by 30 image and a context drawing on it, so nothing drawn by one test
// reaches another.
class GdiDrawTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ASSERT_TRUE(TdEnsureGuiApplication());
    }

    void SetUp() override
    {
        image = QImage(40, 30, QImage::Format_RGB32);
        // Three different channel values, so that a channel swap or a stray write stands out from
        // the background.
        image.fill(qRgb(10, 20, 30));
        ASSERT_TRUE(dc.Attach(TdCreateImageDC(&image)));
    }

    QRgb At(int x, int y) const { return image.pixel(x, y); }
    // COLORREF keeps red in its lowest byte and QRgb keeps blue there, so the channels are moved
    // one by one before comparing.
    static QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
    // Counts exact matches inside the area. QRect's right() and bottom() are the last pixels
    // within it, hence the inclusive loops; the area must lie on the image.
    int Count(QRgb colour, const QRect& area) const
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += At(x, y) == colour;
        return n;
    }

    // Declared before dc because members are destroyed in reverse: the context goes while the
    // image it draws on still exists.
    QImage image;
    CDC dc;
};

} // namespace

TEST_F(GdiDrawTest, Draw3dRectDrawsOnePixelEdges)
{
    // Right and bottom are exclusive, so the frame is 10 by 6 pixels, covering columns 2 to 11 and
    // rows 3 to 8.
    RECT rc{2, 3, 12, 9};
    dc.Draw3dRect(&rc, RGB(255, 0, 0), RGB(0, 0, 255));
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), bg = qRgb(10, 20, 30);
    EXPECT_EQ(At(2, 3), red);
    EXPECT_EQ(At(10, 3), red);
    EXPECT_EQ(At(11, 3), blue); // the top-right corner belongs to the right edge
    EXPECT_EQ(At(2, 7), red);
    EXPECT_EQ(At(2, 8), blue); // the bottom-left corner to the bottom edge
    EXPECT_EQ(At(11, 8), blue);
    EXPECT_EQ(At(5, 5), bg);
    EXPECT_EQ(At(12, 5), bg);
    EXPECT_EQ(At(5, 9), bg);
    // Top edge 9 plus left edge 5, less their shared corner, is 13. Blue has 6 + 10 - 1 = 15, and
    // together they make the 28 border pixels.
    EXPECT_EQ(Count(red, QRect(0, 0, 40, 30)), 9 + 5 - 1);
    EXPECT_EQ(Count(blue, QRect(0, 0, 40, 30)), 6 + 10 - 1);
}

TEST_F(GdiDrawTest, FocusRectInvertsEveryOtherBorderPixelAndUndoesItself)
{
    const QImage before = image;
    RECT rc{3, 4, 13, 10};
    dc.DrawFocusRect(&rc);
    // Inverting subtracts each channel from 255, so 10, 20, 30 becomes 245, 235, 225.
    const QRgb inverted = qRgb(245, 235, 225), bg = qRgb(10, 20, 30);
    EXPECT_EQ(At(3, 4), inverted);
    EXPECT_EQ(At(4, 4), bg);
    EXPECT_EQ(At(5, 4), inverted);
    EXPECT_EQ(At(3, 5), bg);
    EXPECT_EQ(At(3, 6), inverted);
    EXPECT_EQ(At(12, 4), bg); // the pattern runs on from the top-left corner
    // A border pixel is inverted when its distances from the corner add up to an even number: here
    // 9 + 5 = 14, while (12, 4) gives 9.
    EXPECT_EQ(At(12, 9), inverted);
    EXPECT_EQ(At(8, 7), bg);  // inside untouched
    // Inverting the same pixels again restores them, which lets callers remove the focus mark by
    // drawing it a second time.
    dc.DrawFocusRect(&rc);
    EXPECT_EQ(image, before);
}

TEST_F(GdiDrawTest, ClassicScrollArrowStates)
{
    RECT rc{0, 0, 17, 17};
    // Expected colours are read from the system table, so the test does not depend on particular
    // values.
    const QRgb face = Rgb(GetSysColor(COLOR_BTNFACE));
    const QRgb text = Rgb(GetSysColor(COLOR_BTNTEXT));
    const QRgb shadow = Rgb(GetSysColor(COLOR_BTNSHADOW));
    // A raised button has a light and a dark outer edge and a pushed one has shadow on both. The
    // inactive state keeps the raised edge and greys only the arrow.
    struct Case {
        UINT state;
        QRgb outerTopLeft, outerBottomRight;
        QRgb arrow;
    } cases[] = {
        {DFCS_SCROLLDOWN, Rgb(GetSysColor(COLOR_3DLIGHT)), Rgb(GetSysColor(COLOR_3DDKSHADOW)), text},
        {DFCS_SCROLLDOWN | DFCS_PUSHED, shadow, shadow, text},
        {DFCS_SCROLLDOWN | DFCS_INACTIVE, Rgb(GetSysColor(COLOR_3DLIGHT)), Rgb(GetSysColor(COLOR_3DDKSHADOW)),
         shadow},
    };
    std::vector<QImage> pictures;
    for (const Case& c : cases) {
        // Wipes the previous state's picture, so leftovers cannot satisfy the checks or spoil the
        // comparison of pictures.
        image.fill(qRgb(10, 20, 30));
        ASSERT_TRUE(dc.DrawFrameControl(&rc, DFC_SCROLL, c.state));
        SCOPED_TRACE(c.state);
        EXPECT_EQ(At(0, 0), c.outerTopLeft);
        EXPECT_EQ(At(16, 16), c.outerBottomRight);
        EXPECT_EQ(At(3, 3), face);
        // The area leaves out the two outermost pixels on each side, where edge colours could be
        // counted as arrow.
        EXPECT_GT(Count(c.arrow, QRect(2, 2, 13, 13)), 4);
        EXPECT_EQ(At(20, 5), qRgb(10, 20, 30)); // nothing outside
        pictures.push_back(image);
        // Pointing down: the widest row of the arrow is above its narrowest.
        int widest = -1, narrowest = -1, best = 0, least = 99;
        for (int y = 2; y < 15; ++y) {
            // Finds the first row with the most arrow pixels and the first with the fewest above
            // zero. Row counts of 7, 5, 3, 1 would put the widest three rows above the narrowest.
            // With no arrow both stay -1 and the comparison fails.
            int n = Count(c.arrow, QRect(2, y, 13, 1));
            if (n > best)
                best = n, widest = y;
            if (n > 0 && n < least)
                least = n, narrowest = y;
        }
        EXPECT_LT(widest, narrowest);
    }
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[0], pictures[2]);
    EXPECT_FALSE(dc.DrawFrameControl(&rc, 4 /* DFC_BUTTON is not drawn */, 0));
}

TEST_F(GdiDrawTest, TextIsPlacedMeasuredAndClipped)
{
    LOGFONTW lf{};
    lf.lfHeight = -12;
    lstrcpynW(lf.lfFaceName, u"Liberation Sans", LF_FACESIZE);
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    CFont* old = dc.SelectObject(&font);
    ASSERT_NE(old, nullptr);
    const SIZE extent = dc.GetTextExtent(u"More");

    RECT calc{5, 5, 5, 5};
    // DT_CALCRECT only resizes the rectangle and returns the text height. The result must agree
    // with GetTextExtent for the text without its mark.
    EXPECT_EQ(dc.DrawText(u"&More", &calc, DT_SINGLELINE | DT_CALCRECT), extent.cy);
    EXPECT_EQ(calc.right - calc.left, extent.cx); // the mnemonic mark is not measured
    RECT kept{0, 0, 0, 0};
    dc.DrawText(u"&More", &kept, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    // With DT_NOPREFIX the ampersand is an ordinary character and adds its width.
    EXPECT_GT(kept.right, extent.cx);
    EXPECT_EQ(image.pixel(0, 0), qRgb(10, 20, 30)); // measuring draws nothing

    // Transparent: only glyph pixels change, and only inside the rectangle.
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(255, 255, 255));
    RECT rc{4, 2, 36, 28};
    dc.DrawText(u"More", &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    // Grows into the bounding box of all changed pixels, whatever their shade, so smoothed glyph
    // edges count as well.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(10, 20, 30))
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(QRect(4, 2, 32, 26).contains(ink));
    // Half the spare room goes before the text: in the 32-pixel width, a text 28 wide would start
    // at 4 + 2 = 6.
    const int left = 4 + (32 - extent.cx) / 2, top = 2 + (26 - extent.cy) / 2;
    // One pixel of slack on either side, since glyph ink may reach slightly past the measured
    // advances.
    EXPECT_GE(ink.left(), left - 1);
    EXPECT_LE(ink.right(), left + extent.cx);
    EXPECT_GE(ink.top(), top);
    EXPECT_LE(ink.bottom(), top + extent.cy);

    // Opaque: the text's box gets the background colour; the clip keeps it in the rectangle.
    image.fill(qRgb(10, 20, 30));
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(0, 255, 0));
    RECT narrow{0, 0, 10, 30};
    dc.DrawText(u"More", &narrow, DT_SINGLELINE);
    // Column 9 is the last inside the rectangle and column 10 the first outside, so the pair pins
    // the clip to the pixel.
    EXPECT_EQ(image.pixel(9, 0), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(10, 0), qRgb(10, 20, 30));
    // The local font is destroyed before the fixture's context, so it must not stay selected.
    dc.SelectObject(old);
}

TEST_F(GdiDrawTest, PalettesAreKeptButNeverRealised)
{
    EXPECT_EQ(dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE, 0);
    // LOGPALETTE already contains one entry, so two more make room for the three.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 3;
    for (int i = 0; i < 3; ++i)
        lp->palPalEntry[i] = PALETTEENTRY{BYTE(i), BYTE(2 * i), BYTE(3 * i), 0};
    CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(lp));
    EXPECT_EQ(dc.SelectPalette(&palette, FALSE), nullptr); // none before
    EXPECT_EQ(dc.RealizePalette(), 0u);
    // Selecting none returns the palette set before and frees the context of it before the local
    // object is destroyed. The handles are compared, as they identify the palette.
    CPalette* previous = dc.SelectPalette(nullptr, FALSE);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->GetSafeHandle(), palette.GetSafeHandle());

    // A palette needs at least one entry; creation with none fails.
    lp->palNumEntries = 0;
    CPalette empty;
    EXPECT_FALSE(empty.CreatePalette(lp));

    // A palette-relative colour fills with its plain colour.
    dc.FillSolidRect(0, 0, 2, 2, PALETTERGB(254, 0, 254));
    // PALETTERGB puts a flag in the top byte of the colour; the fill has to use the three channels
    // and ignore it.
    EXPECT_EQ(image.pixel(1, 1), qRgb(254, 0, 254));
}

TEST_F(GdiDrawTest, PointFontsTakeTenthsOfAPoint)
{
    LOGFONTW lf{};
    // Tenths of a point, so this is 9 points. The divisor 720 is 72 points per inch times ten: at
    // 96 dpi, 96 * 90 / 720 = 12, stored as -12.
    lf.lfHeight = 90;
    lf.lfWidth = 0;
    lstrcpynW(lf.lfFaceName, u"Liberation Sans", LF_FACESIZE);
    CFont screen;
    ASSERT_TRUE(screen.CreatePointFontIndirect(&lf));
    LOGFONTW out{};
    ASSERT_EQ(GetObjectW(screen, sizeof(LOGFONTW), &out), static_cast<int>(sizeof(LOGFONTW)));
    EXPECT_EQ(out.lfHeight, -MulDiv(TdScreenDpiY(), 90, 720));
    EXPECT_EQ(CString(out.lfFaceName), u"Liberation Sans");

    CFont byContext;
    lf.lfHeight = 120;
    lstrcpynW(lf.lfFaceName, u"Liberation Serif", LF_FACESIZE);
    ASSERT_TRUE(byContext.CreatePointFontIndirect(&lf, &dc));
    GetObjectW(byContext, sizeof(LOGFONTW), &out);
    // Given a context, its own resolution is used. At 96 dpi, 12 points become -16.
    EXPECT_EQ(out.lfHeight, -MulDiv(dc.GetDeviceCaps(LOGPIXELSY), 120, 720));
    // An object holds one font at a time, so a second creation is refused.
    EXPECT_FALSE(byContext.CreatePointFontIndirect(&lf)); // already holds a font
}

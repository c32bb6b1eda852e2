// Device contexts and fonts: the behaviour the module's drawing and sizing rely on.
#include <gtest/gtest.h>

#include "Gdi.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdlib>
#include <cstring>

namespace {

// Creates the application once for the suite; the tests make their own contexts and fonts and give
// them back.
class GdiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0); // headless unless a platform was asked for
        ASSERT_TRUE(TdEnsureGuiApplication());
    }
};

// Builds a font request whose other fields are zero. The sign of the height matters: negative is
// the em height, positive the cell height, and 0 the default. The name is cut to fit LF_FACESIZE
// with its terminating null.
LOGFONTW Face(const char16_t* face, LONG height)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    return lf;
}

// Measures a text in a temporary font and leaves the context with the font it had. The size starts
// at -1 so that a failed call cannot pass for a real extent.
SIZE Extent(HDC dc, const LOGFONTW& lf, const char16_t* text)
{
    HFONT f = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, f);
    SIZE size{-1, -1};
    EXPECT_TRUE(GetTextExtentPoint32W(dc, text, lstrlenW(text), &size));
    // The old font goes back first, so the temporary one is no longer selected when it is deleted.
    SelectObject(dc, old);
    DeleteObject(f);
    return size;
}

} // namespace

// Qt allows one application object per process, so a repeated call has to succeed by finding the
// existing one.
TEST_F(GdiTest, ApplicationIsEnsuredOnce)
{
    QCoreApplication* app = QCoreApplication::instance();
    ASSERT_NE(qobject_cast<QGuiApplication*>(app), nullptr);
    EXPECT_TRUE(TdEnsureGuiApplication());
    EXPECT_EQ(QCoreApplication::instance(), app);
}

TEST_F(GdiTest, StockGuiFontSurvivesDeleteObject)
{
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), font);
    // The stock font is shared by its users, so deletion is refused and the handle must still
    // answer GetObjectW below.
    EXPECT_FALSE(DeleteObject(font));

    LOGFONTW lf;
    ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof(LOGFONTW)));
    // Eight points in pixels: at 96 dpi, 8 * 96 / 72 = 10.67, rounded to 11, and negative because
    // it is an em height.
    EXPECT_EQ(lf.lfHeight, -MulDiv(8, TdScreenDpiY(), 72));
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    EXPECT_GT(lstrlenW(lf.lfFaceName), 0);
    EXPECT_EQ(GetStockObject(12345), nullptr);
}

TEST_F(GdiTest, GetObjectCopiesAtMostTheBuffer)
{
    HFONT f = CreateFontIndirectW(nullptr);
    EXPECT_EQ(f, nullptr);
    LOGFONTW in = Face(u"Arial", -13);
    f = CreateFontIndirectW(&in);
    // With no buffer the call returns the size needed: 20 bytes for five LONGs, 8 for the byte
    // fields and 64 for 32 UTF-16 units, 92 in all.
    EXPECT_EQ(GetObjectW(f, 0, nullptr), 92);

    BYTE buf[100];
    // The fill pattern shows how far the copy goes: 8 bytes cover the height and the width, and
    // buf[8] must keep its 0xAB.
    std::memset(buf, 0xAB, sizeof buf);
    EXPECT_EQ(GetObjectW(f, 8, buf), 8);
    LONG h;
    std::memcpy(&h, buf, sizeof h);
    EXPECT_EQ(h, -13);
    EXPECT_EQ(buf[8], 0xAB);

    LOGFONTW out;
    // A count above the structure's size is cut to 92; copying 1000 bytes would overrun out.
    EXPECT_EQ(GetObjectW(f, 1000, &out), 92);
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
    EXPECT_TRUE(DeleteObject(f));

    // A pointer that is not one of the layer's objects has to be turned down with 0, not read as a
    // font.
    int notAFont = 0;
    EXPECT_EQ(GetObjectW(reinterpret_cast<HGDIOBJ>(&notAFont), sizeof out, &out), 0);
}

TEST_F(GdiTest, SelectObjectReturnsThePreviousFont)
{
    HDC dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    LOGFONTW lf = Face(u"Arial", -13);
    HFONT a = CreateFontIndirectW(&lf);
    // Made from the same description as a, yet a separate object, so the returned handles tell
    // which font was selected.
    HFONT b = CreateFontIndirectW(&lf);

    HGDIOBJ initial = SelectObject(dc, a);
    ASSERT_NE(initial, nullptr);
    EXPECT_EQ(SelectObject(dc, b), a);
    EXPECT_EQ(SelectObject(dc, initial), b);
    EXPECT_EQ(SelectObject(dc, nullptr), nullptr);
    EXPECT_EQ(SelectObject(nullptr, a), nullptr);

    // A font deleted while selected does not leave the context with a dangling font.
    SelectObject(dc, a);
    // The context still has this font selected. Measuring must go on working, and the next
    // selection must still report some previous font.
    DeleteObject(a);
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32W(dc, u"x", 1, &size));
    EXPECT_GT(size.cy, 0);
    EXPECT_NE(SelectObject(dc, b), nullptr);
    DeleteObject(b);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    EXPECT_FALSE(DeleteDC(dc)); // already gone
}

TEST_F(GdiTest, NegativeHeightIsTheEmHeight)
{
    HDC dc = GetDC(nullptr);
    // Arial measures as its metric twin: same widths, and its cell is ascent 12 + descent 3 at 13 px.
    SIZE arial = Extent(dc, Face(u"Arial", -13), u"XYxy");
    SIZE twin = Extent(dc, Face(u"Liberation Sans", -13), u"XYxy");
    EXPECT_EQ(arial.cy, 15);
    EXPECT_EQ(arial.cx, twin.cx);
    EXPECT_EQ(arial.cy, twin.cy);
    // The two faces must differ in width; otherwise the equalities above could hold merely because
    // every name led to one font.
    EXPECT_NE(Extent(dc, Face(u"Arial", -13), u"iiWW").cx, Extent(dc, Face(u"DejaVu Sans Mono", -13), u"iiWW").cx);

    // The same ratios at 11 pixels give about 9.96 + 2.33, rounded to 10 + 2 = 12.
    struct Case {
        LONG height;
        LONG cell;
    };
    // Ascent and descent are rounded each on its own: 14.48 + 3.39 gives 17, not 18.
    for (Case c : {Case{-11, 12}, Case{-13, 15}, Case{-16, 17}})
        EXPECT_EQ(Extent(dc, Face(u"Arial", c.height), u"XYxy").cy, c.cell) << c.height;
    ReleaseDC(nullptr, dc);
}

TEST_F(GdiTest, PositiveHeightIsTheCellHeight)
{
    HDC dc = GetDC(nullptr);
    // The em size has to be worked back from the wanted cell, and the rounded ascent and descent
    // must still add up to exactly h.
    for (LONG h : {7, 13, 15, 16, 29, 45})
        EXPECT_EQ(Extent(dc, Face(u"Arial", h), u"XYxy").cy, h) << h;
    // 0 asks for the default height, the system font's cell of 16.
    EXPECT_EQ(Extent(dc, Face(u"Arial", 0), u"XYxy").cy, 16);
    // A cell of 15 is the 13-pixel em, so the glyphs are as wide.
    EXPECT_EQ(Extent(dc, Face(u"Arial", 15), u"XYxy").cx, Extent(dc, Face(u"Arial", -13), u"XYxy").cx);
    ReleaseDC(nullptr, dc);
}

TEST_F(GdiTest, TextExtentAddsAdvances)
{
    HDC dc = GetDC(nullptr);
    LOGFONTW lf = Face(u"Arial", -13);
    HFONT f = CreateFontIndirectW(&lf);
    SelectObject(dc, f);
    // The -1 start proves that measuring an empty text writes a width of 0; its height is still
    // the font's full cell.
    SIZE all{}, x{}, y{}, empty{-1, -1};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"AVAV", 4, &all));
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"A", 1, &x));
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"V", 1, &y));
    EXPECT_EQ(all.cx, 2 * (x.cx + y.cx)); // no kerning of "AV"
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"", 0, &empty));
    EXPECT_EQ(empty.cx, 0);
    EXPECT_EQ(empty.cy, 15);
    // Only the counted units are measured.
    SIZE part{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"AVAV", 1, &part));
    EXPECT_EQ(part.cx, x.cx);
    // A negative count and a null context are failures, unlike a count of 0.
    EXPECT_FALSE(GetTextExtentPoint32W(dc, u"A", -1, &part));
    EXPECT_FALSE(GetTextExtentPoint32W(nullptr, u"A", 1, &part));
    // The font is still selected, so the context goes before the font is deleted.
    ReleaseDC(nullptr, dc);
    DeleteObject(f);
}

TEST_F(GdiTest, ScreenAndImageReportTheScreenDpi)
{
    // The offscreen screen is a 96 dpi desktop.
    EXPECT_EQ(TdScreenDpiY(), 96);
    // An image context takes its size from the image but its resolution from the screen, so fonts
    // sized in points come out alike on both.
    QImage image(40, 30, QImage::Format_RGB32);
    HDC img = TdCreateImageDC(&image);
    HDC scr = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(scr, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(img, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(img, HORZRES), 40);
    EXPECT_EQ(GetDeviceCaps(img, VERTRES), 30);
    // The context refers to the caller's own image, not a copy. A screen context has no image to
    // return.
    EXPECT_EQ(TdImageFromDC(img), &image);
    EXPECT_EQ(TdImageFromDC(scr), nullptr);
    EXPECT_EQ(TdCreateImageDC(nullptr), nullptr);
    DeleteDC(img);
    ReleaseDC(nullptr, scr);
    EXPECT_EQ(GetDeviceCaps(img, LOGPIXELSY), 0); // a deleted context is refused
}

TEST_F(GdiTest, FillSolidRectIsExactAndClippedOnlyByTheImage)
{
    // The formats differ in memory layout. A row of 10 RGB888 pixels takes 30 bytes padded to 32,
    // so a fill must step by the real line length.
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB888}) {
        QImage image(10, 8, format);
        image.fill(Qt::black);
        CDC dc;
        ASSERT_TRUE(dc.Attach(TdCreateImageDC(&image)));
        const COLORREF clr = RGB(0x12, 0x34, 0x56);
        RECT unordered{7, 6, 2, 1}; // filled as (2, 1)-(7, 6)
        dc.FillSolidRect(&unordered, clr);
        // The span from -5 with size 6 ends before 1, which leaves coordinate 0 alone in each
        // direction.
        dc.FillSolidRect(-5, -5, 6, 6, RGB(255, 0, 0)); // only (0, 0) is on the image
        dc.FillSolidRect(9, 7, 100, 100, RGB(0, 0, 255)); // only (9, 7)
        // Paints nothing, yet still sets the background colour, which is why white is expected
        // next.
        dc.FillSolidRect(3, 3, 0, 2, RGB(255, 255, 255)); // empty
        EXPECT_EQ(dc.GetBkColor(), RGB(255, 255, 255));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                // Works out the expected colour of every pixel, so stray writes show too. Right
                // and bottom edges are exclusive: column 7 and row 6 stay black.
                QRgb want = qRgb(0, 0, 0);
                if (x >= 2 && x < 7 && y >= 1 && y < 6)
                    want = qRgb(0x12, 0x34, 0x56);
                if (x == 0 && y == 0)
                    want = qRgb(255, 0, 0);
                if (x == 9 && y == 7)
                    want = qRgb(0, 0, 255);
                ASSERT_EQ(image.pixel(x, y), want) << "format " << format << " at " << x << "," << y;
            }
    } // the wrapper deletes the context it holds
}

// Follows who owns the context. A wrapper deletes what it holds when it goes out of scope, unless
// Detach has emptied it first.
TEST_F(GdiTest, DetachHandsTheContextBack)
{
    QImage image(4, 4, QImage::Format_RGB32);
    HDC h = TdCreateImageDC(&image);
    {
        CDC dc;
        dc.Attach(h);
        // The refused call leaves the first context in place, as Detach then shows.
        EXPECT_FALSE(dc.Attach(h)); // holds one already
        EXPECT_EQ(dc.Detach(), h);
    }
    // Still alive after the wrapper's end; the next block does not detach, and afterwards the same
    // query gives 0.
    EXPECT_EQ(GetDeviceCaps(h, HORZRES), 4);
    {
        CDC dc;
        dc.Attach(h);
    }
    EXPECT_EQ(GetDeviceCaps(h, HORZRES), 0);

    // The screen context measures but keeps no pixels; filling it is harmless.
    CClientDC screen(nullptr);
    ASSERT_NE(screen.GetSafeHdc(), nullptr);
    RECT rc{0, 0, 10, 10};
    screen.FillSolidRect(&rc, RGB(1, 2, 3));
    EXPECT_GT(screen.GetTextExtent(u"Menu").cx, 0);
}

TEST(Gdi, MulDivRoundsHalfAwayFromZero)
{
    // 13.33 rounds down, while the exact halves below move away from zero in both signs.
    EXPECT_EQ(MulDiv(10, 96, 72), 13);
    EXPECT_EQ(MulDiv(7, 96, 72), 9);   // 9.33
    EXPECT_EQ(MulDiv(1, 3, 2), 2);     // 1.5
    EXPECT_EQ(MulDiv(-1, 3, 2), -2);
    // Division by zero returns -1, as does a result beyond 32 bits: 0x40000000 * 4 is 2 to the
    // power 32.
    EXPECT_EQ(MulDiv(5, 1, 0), -1);
    EXPECT_EQ(MulDiv(0x40000000, 4, 1), -1); // overflow
}

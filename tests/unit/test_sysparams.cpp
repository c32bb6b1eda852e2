// System colours, metrics and the non-client metrics' fonts.
#include <gtest/gtest.h>

#include "SysParams.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QScreen>
#include <QStyle>

#include <cstdlib>

namespace {

// Checks the Win32-style system queries against Qt: colours against the palette, metrics against
// the style and screen, and the message font against the one for message boxes. Those expectations
// are read from Qt at run time, so they follow whatever style and fonts are in use. All of it
// needs the application that the suite set-up creates once, before the first test.
class SysParamsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Qt picks its platform plugin when the application is created, so the variable must be
        // set first; its overwrite flag of 0 keeps a platform already chosen in the environment.
        ASSERT_TRUE(TdEnsureGuiApplication());
    }
};

// Packs the colour with red in the low byte, unlike QRgb, so the two forms cannot be compared
// directly: pure red is 0x0000FF here.
COLORREF Ref(QPalette::ColorGroup group, QPalette::ColorRole role)
{
    QColor c = QApplication::palette().color(group, role);
    return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
}

} // namespace

TEST_F(SysParamsTest, ColoursComeFromThePalette)
{
    const struct {
        int index;
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    } cases[] = {
        {COLOR_BTNFACE, QPalette::Active, QPalette::Button},
        {COLOR_BTNSHADOW, QPalette::Active, QPalette::Dark},
        {COLOR_BTNHIGHLIGHT, QPalette::Active, QPalette::Light},
        {COLOR_BTNTEXT, QPalette::Active, QPalette::ButtonText},
        {COLOR_WINDOW, QPalette::Active, QPalette::Base},
        {COLOR_WINDOWTEXT, QPalette::Active, QPalette::Text},
        {COLOR_HIGHLIGHT, QPalette::Active, QPalette::Highlight},
        {COLOR_HIGHLIGHTTEXT, QPalette::Active, QPalette::HighlightedText},
        {COLOR_GRAYTEXT, QPalette::Disabled, QPalette::Text},
        {COLOR_3DDKSHADOW, QPalette::Active, QPalette::Shadow},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetSysColor(c.index), Ref(c.group, c.role)) << c.index;
    // An unknown index yields 0, which is also the value of black.
    EXPECT_EQ(GetSysColor(999), 0u);
    // The frames drawn in button shadow must stand out from the button face.
    EXPECT_NE(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE));
}

TEST_F(SysParamsTest, MetricsFollowTheStyleAndTheScreen)
{
    const int dpi = TdScreenDpiY();
    // Edges are two pixels at 96 dpi and scale with the screen, so 144 dpi gives 3; the border
    // below stays at one pixel.
    EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), MulDiv(2, dpi, 96));
    EXPECT_EQ(GetSystemMetrics(SM_CYEDGE), MulDiv(2, dpi, 96));
    EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
    const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int index : {SM_CXHTHUMB, SM_CYVTHUMB, SM_CXVSCROLL, SM_CYHSCROLL})
        EXPECT_EQ(GetSystemMetrics(index), extent) << index;
    // Unknown metrics return 0, so a zero extent would let the comparisons above pass without
    // proving anything.
    EXPECT_GT(extent, 0);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), screen.width());
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), screen.height());
    EXPECT_EQ(GetSystemMetrics(12345), 0);
}

TEST_F(SysParamsTest, MessageFontOfTheNonClientMetrics)
{
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof ncm;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
    EXPECT_EQ(ncm.cbSize, sizeof ncm);
    const QFont font = QApplication::font("QMessageBox");
    EXPECT_EQ(CString(ncm.lfMessageFont.lfFaceName), CString::FromUtf8(font.family().toStdString()));
    // A font set in points reports a pixel size of -1, so its height is worked out from the
    // points: 9 points at 96 dpi make 12 pixels.
    const int height = font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * TdScreenDpiY() / 72);
    // A negative height means character height; a positive one would mean cell height.
    EXPECT_EQ(ncm.lfMessageFont.lfHeight, -height);
    EXPECT_EQ(ncm.lfMessageFont.lfWeight, FW_NORMAL);
    EXPECT_EQ(ncm.lfCaptionFont.lfWeight, FW_BOLD);
    EXPECT_EQ(ncm.iScrollWidth, GetSystemMetrics(SM_CXVSCROLL));

    // The size without the last member is accepted too; any other is refused untouched.
    NONCLIENTMETRICSW old{};
    // This size ends just before iPaddedBorderWidth, so the 77 stored there must survive the call.
    old.cbSize = sizeof old - sizeof(int);
    old.iPaddedBorderWidth = 77;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, old.cbSize, &old, 0));
    EXPECT_EQ(old.iPaddedBorderWidth, 77);
    EXPECT_EQ(CString(old.lfMessageFont.lfFaceName), CString(ncm.lfMessageFont.lfFaceName));
    NONCLIENTMETRICSW bad{};
    bad.cbSize = 12;
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 12, &bad, 0));
    // The structure started zeroed, so a height of 0 shows the refused call left the font alone.
    EXPECT_EQ(bad.lfMessageFont.lfHeight, 0);
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, nullptr, 0));
    EXPECT_FALSE(SystemParametersInfoW(0x1234, 0, &ncm, 0));
}

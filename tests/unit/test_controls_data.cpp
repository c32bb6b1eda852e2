// The fixed data and rules of the dialog controls: the palette's colour table, the font
// box's choice of fonts and the theme helper's cache.
#include <gtest/gtest.h>

#include "ColorTable.h"
#include "FontFilter.h"
#include "TestFonts.h"
#include "ThemeHelper.h"
#include "Wnd.h"

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <set>
#include <vector>

namespace {

class ControlsDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ASSERT_TRUE(TdEnsureGuiApplication());
    }
    void TearDown() override { ::unsetenv("TIERDROP_CLASSIC"); }
};

int CollectListed(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM data)
{
    if (IsListedFont(lf, type))
        reinterpret_cast<std::set<CString>*>(data)->insert(CString(lf->lfFaceName));
    return 1;
}

HRESULT CloseDirectly(HTHEME theme)
{
    HMODULE h = GetModuleHandleW(u"UxTheme.dll");
    auto close = reinterpret_cast<PFN_CloseThemeData>(GetProcAddress(h, "CloseThemeData"));
    return close ? close(theme) : E_NOTIMPL;
}

} // namespace

TEST_F(ControlsDataTest, ColorTableOrderAndNames)
{
    const struct {
        int index;
        const char16_t* name;
        COLORREF color;
    } cases[] = {
        {0, u"Black", RGB(0, 0, 0)},
        {13, u"Medium Violet Red", RGB(199, 21, 133)},
        {14, u"Dark Slate Gray", RGB(47, 79, 79)},
        {40, u"Fuchsia", RGB(254, 0, 254)},
        {54, u"Magenta", RGB(255, 0, 255)},
        {63, u"Light Goldenrod Yellow", RGB(250, 250, 210)},
        {88, u"Dark Goldenrod", RGB(184, 134, 11)},
        {111, u"Yellow", RGB(255, 255, 0)},
        {123, u"Aqua", RGB(0, 254, 254)},
        {126, u"White", RGB(255, 255, 255)},
        {135, u"Medium Spring Green", RGB(0, 250, 154)},
        {137, u"Cyan", RGB(0, 255, 255)},
        {139, u"Sea Shell", RGB(255, 245, 238)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CString(g_colorTable[c.index].szName), c.name) << c.index;
        EXPECT_EQ(g_colorTable[c.index].crColor, c.color) << c.index;
    }
    // Every name and every value occurs once, so a colour finds exactly one cell.
    std::set<CString> names;
    std::set<COLORREF> colors;
    for (const ColorTableEntry& e : g_colorTable) {
        names.insert(CString(e.szName));
        colors.insert(e.crColor);
        EXPECT_EQ(e.crColor >> 24, 0u);
    }
    EXPECT_EQ(names.size(), 140u);
    EXPECT_EQ(colors.size(), 140u);
}

TEST_F(ControlsDataTest, FontBoxListsTrueTypeFacesOnly)
{
    for (auto [family, symbol] : {std::pair{"Tierdrop Test", false}, std::pair{"@Tierdrop Test", false},
                                  std::pair{"Tierdrop Symbol", true}})
        ASSERT_EQ(TdTest::AddFont(TdTest::MakeOutlineFont(QString::fromLatin1(family), symbol)).size(), 1);
    ASSERT_EQ(TdTest::AddFont(TdTest::MakeBitmapFont(QStringLiteral("Tierdrop Bitmap"))).size(), 1);

    std::set<CString> listed;
    EnumFontsW(nullptr, nullptr, &CollectListed, reinterpret_cast<LPARAM>(&listed));
    EXPECT_TRUE(listed.count(u"Tierdrop Test"));
    EXPECT_TRUE(listed.count(u"Liberation Sans"));
    EXPECT_FALSE(listed.count(u"@Tierdrop Test"));  // the vertical form
    EXPECT_FALSE(listed.count(u"Tierdrop Symbol")); // TrueType, but symbols
    EXPECT_FALSE(listed.count(u"Tierdrop Bitmap")); // raster

    LOGFONTW lf{};
    lstrcpynW(lf.lfFaceName, u"Anything", LF_FACESIZE);
    EXPECT_TRUE(IsListedFont(&lf, TRUETYPE_FONTTYPE));
    EXPECT_FALSE(IsListedFont(&lf, TRUETYPE_FONTTYPE | DEVICE_FONTTYPE)); // exactly TrueType
    EXPECT_FALSE(IsListedFont(&lf, DEVICE_FONTTYPE));
    EXPECT_FALSE(IsListedFont(nullptr, TRUETYPE_FONTTYPE));
}

TEST_F(ControlsDataTest, ThemeHelperLoadsTheLibraryAndCachesOneTheme)
{
    QWidget window;
    HWND hWnd = TdHandleFromWidget(&window);
    {
        CThemeHelper theme;
        EXPECT_TRUE(theme.m_bOwnLibrary); // nobody had it loaded
        ASSERT_NE(theme.m_hUxTheme, nullptr);
        EXPECT_TRUE(theme.IsAppThemed());

        HTHEME first = theme.OpenTheme(hWnd, u"COMBOBOX");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(CString(theme.m_szClassList), u"COMBOBOX");
        EXPECT_EQ(theme.m_hWndTheme, hWnd);
        theme.CloseTheme(TRUE); // kept
        EXPECT_EQ(theme.OpenTheme(hWnd, u"ComboBox"), first); // same list, other case: reused
        EXPECT_EQ(theme.OpenTheme(hWnd, u"COMBO"), first);    // compared over the requested length

        // Another window: the cached theme is closed and a new one opened.
        QWidget other;
        HTHEME second = theme.OpenTheme(TdHandleFromWidget(&other), u"COMBOBOX");
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(CloseDirectly(first), E_HANDLE); // already closed

        // A class the library does not know gives null and forgets the cache.
        EXPECT_EQ(theme.OpenTheme(hWnd, u"BUTTON"), nullptr);
        EXPECT_EQ(theme.m_hTheme, nullptr);
        EXPECT_EQ(theme.m_szClassList[0], 0);
        EXPECT_EQ(theme.m_hWndTheme, nullptr);
        EXPECT_EQ(CloseDirectly(second), E_HANDLE);

        // With no window (the desktop) the theme is cached and closed all the same.
        HTHEME desktop = theme.OpenTheme(nullptr, u"COMBOBOX");
        ASSERT_NE(desktop, nullptr);
        EXPECT_EQ(theme.OpenTheme(nullptr, u"COMBOBOX"), desktop);

        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::black);
        HDC dc = TdCreateImageDC(&image);
        RECT rc{0, 0, 10, 10};
        EXPECT_EQ(theme.DrawBackground(dc, CP_DROPDOWNBUTTON, CBXS_NORMAL, &rc, nullptr), S_OK);
        EXPECT_NE(image.pixel(5, 2), qRgb(0, 0, 0));
        DeleteDC(dc);
        theme.CloseTheme(FALSE);
        EXPECT_EQ(CloseDirectly(desktop), E_HANDLE);

        // A window that went away is not trusted with the cache.
        auto* gone = new QWidget;
        HWND hGone = TdHandleFromWidget(gone);
        HTHEME third = theme.OpenTheme(hGone, u"COMBOBOX");
        delete gone;
        HTHEME fourth = theme.OpenTheme(hGone, u"COMBOBOX");
        EXPECT_NE(fourth, nullptr);
        EXPECT_NE(fourth, third);
    }
    // The helper freed the library it loaded.
    EXPECT_EQ(GetModuleHandleW(u"UxTheme.dll"), nullptr);

    // A library someone else loaded stays loaded.
    HMODULE h = LoadLibraryW(u"UxTheme.dll");
    {
        CThemeHelper theme;
        EXPECT_FALSE(theme.m_bOwnLibrary);
        EXPECT_EQ(theme.m_hUxTheme, h);
    }
    EXPECT_EQ(GetModuleHandleW(u"UxTheme.dll"), h);
    FreeLibrary(h);
}

TEST_F(ControlsDataTest, ThemeHelperWithoutVisualStyles)
{
    ::setenv("TIERDROP_CLASSIC", "1", 1);
    CThemeHelper theme;
    EXPECT_EQ(theme.m_hUxTheme, nullptr);
    EXPECT_FALSE(theme.m_bOwnLibrary);
    EXPECT_FALSE(theme.IsAppThemed());
    EXPECT_EQ(theme.OpenTheme(nullptr, u"COMBOBOX"), nullptr);
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::black);
    HDC dc = TdCreateImageDC(&image);
    RECT rc{0, 0, 10, 10};
    EXPECT_EQ(theme.DrawBackground(dc, CP_DROPDOWNBUTTON, CBXS_NORMAL, &rc, nullptr), E_NOTIMPL);
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 0)); // nothing drawn
    DeleteDC(dc);
    theme.CloseTheme(FALSE);
}

// The visual-styles module the platform carries, reached as a program reaches it: by name.
#include <gtest/gtest.h>

#include "Gdi.h"
#include "UxTheme.h"

#include <QImage>

#include <cstdlib>

namespace {

// Loads the theme module by name, looks up its entry points and draws a combo box button into
// small images, whose pixels show what was painted. A second test checks that an environment
// variable hides the module. Loads are paired with FreeLibrary because the drawing test expects to
// find the module unloaded, whichever test runs first.
class UxThemeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ASSERT_TRUE(TdEnsureGuiApplication());
    }
    // Runs even after a failed assertion, so one test's mode cannot leak into the next.
    void TearDown() override { ::unsetenv("TIERDROP_CLASSIC"); }
};

// The cast is unchecked: T must match the signature of the export called name.
template <typename T>
T Entry(HMODULE h, const char* name)
{
    return reinterpret_cast<T>(GetProcAddress(h, name));
}

} // namespace

TEST_F(UxThemeTest, DrawsTheDropDownButtonWithTheStyle)
{
    ::unsetenv("TIERDROP_CLASSIC");
    EXPECT_EQ(GetModuleHandleW(u"UxTheme.dll"), nullptr); // nobody loaded it yet
    HMODULE h = LoadLibraryW(u"UxTheme.dll");
    ASSERT_NE(h, nullptr);
    auto isThemed = Entry<PFN_IsAppThemed>(h, "IsAppThemed");
    auto open = Entry<PFN_OpenThemeData>(h, "OpenThemeData");
    auto close = Entry<PFN_CloseThemeData>(h, "CloseThemeData");
    auto draw = Entry<PFN_DrawThemeBackground>(h, "DrawThemeBackground");
    ASSERT_TRUE(isThemed && open && close && draw);
    EXPECT_TRUE(isThemed());

    EXPECT_EQ(open(nullptr, u"BUTTON"), nullptr); // only the combo box is known
    // The class list is split at semicolons; the unknown Edit is passed over, and combobox matches
    // despite the space and lower case.
    HTHEME theme = open(nullptr, u"Edit; combobox");
    ASSERT_NE(theme, nullptr);

    const QRgb bg = qRgb(1, 2, 3);
    QImage normal(20, 20, QImage::Format_RGB32), pressed(20, 20, QImage::Format_RGB32);
    normal.fill(bg);
    pressed.fill(bg);
    const RECT rc{2, 2, 18, 18};
    // Each context is deleted before its image is read.
    for (auto [image, state] : {std::pair{&normal, CBXS_NORMAL}, std::pair{&pressed, CBXS_PRESSED}}) {
        HDC dc = TdCreateImageDC(image);
        EXPECT_EQ(draw(theme, dc, CP_DROPDOWNBUTTON, state, &rc, nullptr), S_OK);
        DeleteDC(dc);
    }
    // The style drew inside the rectangle, nothing outside, and pressed looks different.
    int inside = 0;
    // Right and bottom edges are exclusive, so the button covers 2 to 17 each way, 256 pixels, of
    // which over 100 must change.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            bool in = x >= 2 && x < 18 && y >= 2 && y < 18;
            if (!in) {
                ASSERT_EQ(normal.pixel(x, y), bg) << x << "," << y;
            }
            inside += in && normal.pixel(x, y) != bg;
        }
    EXPECT_GT(inside, 100);
    EXPECT_NE(normal, pressed);

    // A clip rectangle limits the drawing.
    QImage clipped(20, 20, QImage::Format_RGB32);
    clipped.fill(bg);
    HDC dc = TdCreateImageDC(&clipped);
    const RECT clip{2, 2, 10, 18};
    EXPECT_EQ(draw(theme, dc, CP_DROPDOWNBUTTON, CBXS_NORMAL, &rc, &clip), S_OK);
    // x = 14 lies inside the button but beyond the clip, which ends at 9.
    EXPECT_EQ(clipped.pixel(14, 10), bg);
    EXPECT_NE(clipped.copy(2, 2, 8, 16), QImage(8, 16, QImage::Format_RGB32));
    EXPECT_EQ(draw(theme, dc, 2, CBXS_NORMAL, &rc, nullptr), E_INVALIDARG);
    DeleteDC(dc);

    EXPECT_EQ(close(theme), S_OK);
    // A closed handle is recognised as stale and refused.
    EXPECT_EQ(close(theme), E_HANDLE);
    EXPECT_EQ(draw(theme, nullptr, CP_DROPDOWNBUTTON, 1, &rc, nullptr), E_HANDLE);
    EXPECT_TRUE(FreeLibrary(h));
    // The single FreeLibrary balances the single load, so the module is gone again.
    EXPECT_EQ(GetModuleHandleW(u"UxTheme.dll"), nullptr);
}

TEST_F(UxThemeTest, AbsentInClassicMode)
{
    ::setenv("TIERDROP_CLASSIC", "1", 1);
    EXPECT_EQ(LoadLibraryW(u"UxTheme.dll"), nullptr);
    EXPECT_EQ(GetModuleHandleW(u"UxTheme.dll"), nullptr);
    ::setenv("TIERDROP_CLASSIC", "0", 1); // only "1" switches the styles off
    // The name also works in lower case and without its extension.
    HMODULE h = LoadLibraryW(u"uxtheme");
    EXPECT_NE(h, nullptr);
    FreeLibrary(h);
}

/*
 * Checks that the settings list splits into those the Style page edits and those only stored, and
 * that CopyStyleSettings moves just the first kind. PageValues lacks the stored-only members, so a
 * copy that touched one of them would not compile.
 */
#include <gtest/gtest.h>

#include "MenuStyle.h"

namespace {

// Members of the settings' names, but only the eighteen, as the Style page has.
struct PageValues {
    CString m_strFontName;
    int m_nFontSize = 0, m_nFontStyle = 0, m_nAnimation = 0;
    int m_nPaddingLeft = 0, m_nPaddingTop = 0, m_nPaddingRight = 0, m_nPaddingBottom = 0;
    int m_nIconSize = 0, m_nBorderRadius = 0, m_nBorderWidth = 0;
    COLORREF m_clrText = 0, m_clrBackground = 0, m_clrTextHover = 0, m_clrBackgroundHover = 0;
    COLORREF m_clrIcon = 0, m_clrBorder = 0, m_clrTriggerBackground = 0;
};

} // namespace

TEST(MenuStyle, TheStylePageGetsEighteenSettingsAndNoOther)
{
    int edited = 0, storedOnly = 0;
    // The first argument carries its kind in its type, so each setting adds to one of the two
    // counters.
    ForEachSetting([&](auto use, auto) { ++(decltype(use)::value == settingStylePage ? edited : storedOnly); });
    EXPECT_EQ(edited, 18);
    EXPECT_EQ(storedOnly, 6);

    CMenuStyle style;
    style.m_strFontName = u"Verdana";
    style.m_nPaddingBottom = 3;
    style.m_clrTriggerBackground = 0x010203;
    style.m_strTriggerText = u"Go";
    style.m_nReserved2 = 7;
    PageValues page;
    CopyStyleSettings(style, page);
    EXPECT_EQ(page.m_strFontName, u"Verdana");
    // The page started at 0, so this 10 can only be the default copied from the style.
    EXPECT_EQ(page.m_nFontSize, 10);
    EXPECT_EQ(page.m_nPaddingBottom, 3);
    EXPECT_EQ(page.m_clrTriggerBackground, 0x010203u);
    EXPECT_EQ(page.m_clrBackgroundHover, 0xA9A9A9u);

    // And back: only the eighteen change.
    page.m_nAnimation = 4;
    CMenuStyle back;
    CopyStyleSettings(page, back);
    EXPECT_EQ(back.m_nAnimation, 4);
    // The texts and numbers given to style never reached the page, so back keeps its own defaults.
    EXPECT_EQ(back.m_strTriggerText, u"Menu");
    EXPECT_EQ(back.m_nReserved2, 38);
    EXPECT_EQ(back.m_nPreviewIconSize, 32);
}

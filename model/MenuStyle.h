#pragma once
// The menu's style settings with their defaults, and the one description of how they are
// stored and which of them the Style page edits.
#include "Afx.h"

#include <type_traits>

struct CMenuStyle {
    CString m_strFontName = u"Arial";
    int m_nFontSize = 10;
    int m_nReserved1 = 0;
    COLORREF m_clrText = 0xFFFFFF;
    COLORREF m_clrBackground = 0x424242;
    COLORREF m_clrTextHover = 0x000000;
    COLORREF m_clrBackgroundHover = 0xA9A9A9;
    CString m_strTriggerText = u"Menu";
    int m_nReserved2 = 38;
    int m_nReserved3 = 2;
    int m_nFontStyle = 0;
    int m_nPaddingLeft = 20;
    int m_nPaddingTop = 15;
    int m_nPaddingRight = 20;
    int m_nPaddingBottom = 15;
    int m_nAnimation = 0;
    int m_nPreviewIconSize = 32;
    int m_nIconSize = 24;
    int m_nBorderRadius = 0;
    int m_nBorderWidth = 0;
    COLORREF m_clrIcon = 0xFFFFFF;
    COLORREF m_clrBorder = 0x424242;
    COLORREF m_clrTriggerBackground = 0x424242;
    int m_nReserved4 = 0;
};

// Who besides the archive uses a setting.
enum SettingUse {
    settingStoredOnly, // the archive keeps it; no page shows it
    settingStylePage,  // one of the eighteen the Style page edits
};
template <SettingUse use>
using SettingUseTag = std::integral_constant<SettingUse, use>;

// Calls visit(use, field) for every setting, in the order the archive stores them: use is a
// SettingUseTag, field(holder) gives the setting's member of any holder that has one (a
// CMenuStyle, the extension object, the Style page's values). As the use is known when
// compiling, a visitor can skip stored-only settings for holders that do not have them.
template <class Visit>
void ForEachSetting(Visit&& visit)
{
#define TD_SETTING(use, member) visit(SettingUseTag<use>(), [](auto& holder) -> auto& { return holder.member; })
    TD_SETTING(settingStylePage, m_strFontName);
    TD_SETTING(settingStylePage, m_nFontSize);
    TD_SETTING(settingStoredOnly, m_nReserved1);
    TD_SETTING(settingStylePage, m_clrText);
    TD_SETTING(settingStylePage, m_clrTextHover);
    TD_SETTING(settingStylePage, m_clrBackground);
    TD_SETTING(settingStylePage, m_clrBackgroundHover);
    TD_SETTING(settingStylePage, m_nFontStyle);
    TD_SETTING(settingStoredOnly, m_nReserved3);
    TD_SETTING(settingStylePage, m_nPaddingLeft);
    TD_SETTING(settingStylePage, m_nPaddingTop);
    TD_SETTING(settingStylePage, m_nPaddingRight);
    TD_SETTING(settingStylePage, m_nPaddingBottom);
    TD_SETTING(settingStoredOnly, m_strTriggerText);
    TD_SETTING(settingStoredOnly, m_nReserved2);
    TD_SETTING(settingStoredOnly, m_nPreviewIconSize);
    TD_SETTING(settingStylePage, m_nAnimation);
    TD_SETTING(settingStylePage, m_nIconSize);
    TD_SETTING(settingStylePage, m_nBorderRadius);
    TD_SETTING(settingStylePage, m_nBorderWidth);
    TD_SETTING(settingStylePage, m_clrIcon);
    TD_SETTING(settingStylePage, m_clrBorder);
    TD_SETTING(settingStylePage, m_clrTriggerBackground);
    TD_SETTING(settingStoredOnly, m_nReserved4);
#undef TD_SETTING
}

// Copies the eighteen settings the Style page edits, and no other, from one holder to another.
template <class From, class To>
void CopyStyleSettings(const From& from, To& to)
{
    ForEachSetting([&](auto use, auto field) {
        if constexpr (decltype(use)::value == settingStylePage)
            field(to) = field(from);
    });
}

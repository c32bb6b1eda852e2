#include "SitewrightExtension.h"

namespace {
constexpr int kFormatVersion = 101;
}

void CSitewrightExtension::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kFormatVersion;
        ar << m_nID;
        m_arrMenuItems.Serialize(ar);
        ar << m_strFontName;
        ar << m_nFontSize;
        ar << m_nReserved1;
        ar << static_cast<DWORD>(m_clrText);
        ar << static_cast<DWORD>(m_clrTextHover);
        ar << static_cast<DWORD>(m_clrBackground);
        ar << static_cast<DWORD>(m_clrBackgroundHover);
        ar << m_nFontStyle;
        ar << m_nReserved3;
        ar << m_nPaddingLeft;
        ar << m_nPaddingTop;
        ar << m_nPaddingRight;
        ar << m_nPaddingBottom;
        ar << m_strTriggerText;
        ar << m_nReserved2;
        ar << m_nPreviewIconSize;
        ar << m_nAnimation;
        ar << m_nIconSize;
        ar << m_nBorderRadius;
        ar << m_nBorderWidth;
        ar << static_cast<DWORD>(m_clrIcon);
        ar << static_cast<DWORD>(m_clrBorder);
        ar << static_cast<DWORD>(m_clrTriggerBackground);
        ar << m_nReserved4;
        m_mapBreakpointData.Serialize(ar);
        return;
    }

    // Everything is read into fresh values and taken over only once the whole object has
    // been read, so a damaged archive leaves the object as it was.
    int nVersion = 0;
    int nID = 0;
    CMenuItemArray items;
    CString strFontName, strTriggerText;
    int nFontSize, nReserved1, nFontStyle, nReserved3, nPaddingLeft, nPaddingTop, nPaddingRight, nPaddingBottom;
    int nReserved2, nPreviewIconSize, nAnimation, nIconSize, nBorderRadius, nBorderWidth, nReserved4;
    DWORD clrText, clrTextHover, clrBackground, clrBackgroundHover, clrIcon, clrBorder, clrTriggerBackground;

    ar >> nVersion;
    ar >> nID;
    items.Serialize(ar);
    ar >> strFontName;
    ar >> nFontSize;
    ar >> nReserved1;
    ar >> clrText;
    ar >> clrTextHover;
    ar >> clrBackground;
    ar >> clrBackgroundHover;
    ar >> nFontStyle;
    ar >> nReserved3;
    ar >> nPaddingLeft;
    ar >> nPaddingTop;
    ar >> nPaddingRight;
    ar >> nPaddingBottom;
    ar >> strTriggerText;
    ar >> nReserved2;
    ar >> nPreviewIconSize;
    ar >> nAnimation;
    ar >> nIconSize;
    ar >> nBorderRadius;
    ar >> nBorderWidth;
    ar >> clrIcon;
    ar >> clrBorder;
    ar >> clrTriggerBackground;
    ar >> nReserved4;
    // Older data has no map; the map then keeps what it held.
    // Loading adds to the entries already there, as the map's own reader does.
    CMapStringToString map(m_mapBreakpointData);
    bool bHasMap = nVersion >= kFormatVersion;
    if (bHasMap) {
        map.Serialize(ar);
    }

    m_nID = nID;
    m_arrMenuItems.Swap(items);
    m_strFontName = std::move(strFontName);
    m_nFontSize = nFontSize;
    m_nReserved1 = nReserved1;
    m_clrText = clrText;
    m_clrTextHover = clrTextHover;
    m_clrBackground = clrBackground;
    m_clrBackgroundHover = clrBackgroundHover;
    m_nFontStyle = nFontStyle;
    m_nReserved3 = nReserved3;
    m_nPaddingLeft = nPaddingLeft;
    m_nPaddingTop = nPaddingTop;
    m_nPaddingRight = nPaddingRight;
    m_nPaddingBottom = nPaddingBottom;
    m_strTriggerText = std::move(strTriggerText);
    m_nReserved2 = nReserved2;
    m_nPreviewIconSize = nPreviewIconSize;
    m_nAnimation = nAnimation;
    m_nIconSize = nIconSize;
    m_nBorderRadius = nBorderRadius;
    m_nBorderWidth = nBorderWidth;
    m_clrIcon = clrIcon;
    m_clrBorder = clrBorder;
    m_clrTriggerBackground = clrTriggerBackground;
    m_nReserved4 = nReserved4;
    if (bHasMap)
        m_mapBreakpointData = std::move(map);
}

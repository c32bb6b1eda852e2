// The object's property sheet: the General and Style pages on copies of the menu and of the
// eighteen settings the Style page edits, taken back only when the sheet closes with OK.
#include "Properties.h"

#include "GeneralPage.h"
#include "PropertySheet.h"
#if __has_include("StylePage.h")
#include "StylePage.h"
#define TD_HAVE_STYLE_PAGE 1
#endif

BOOL EditProperties(HWND hParent, CMenuItemArray& items, CMenuStyle& style, CXmlDocument& siteRoot)
{
    CPropertySheet sheet(u"Tierdrop", CWnd::FromHandle(hParent));
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_HASHELP;

    CGeneralPage general;
    general.m_psp.dwFlags |= PSP_HASHELP;
    sheet.AddPage(&general);
#ifdef TD_HAVE_STYLE_PAGE
    CStylePage stylePage;
    stylePage.m_psp.dwFlags |= PSP_HASHELP;
    sheet.AddPage(&stylePage);
#endif

    general.m_arrItems.SetSize(items.GetSize());
    for (INT_PTR i = 0; i < items.GetSize(); ++i)
        general.m_arrItems[i] = items[i];
    general.m_pSiteTree = &siteRoot;
#ifdef TD_HAVE_STYLE_PAGE
    ForEachSetting([&](auto use, auto field) {
        if constexpr (decltype(use)::value == settingStylePage)
            field(stylePage) = field(style);
    });
#endif

    if (sheet.DoModal() != IDOK)
        return FALSE;

    items.SetSize(general.m_arrItems.GetSize());
    for (INT_PTR i = 0; i < general.m_arrItems.GetSize(); ++i)
        items[i] = general.m_arrItems[i];
#ifdef TD_HAVE_STYLE_PAGE
    ForEachSetting([&](auto use, auto field) {
        if constexpr (decltype(use)::value == settingStylePage)
            field(style) = field(stylePage);
    });
#endif
    return TRUE;
}

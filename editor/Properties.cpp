// The object's property sheet: the General and Style pages on copies of the menu and of the
// eighteen settings the Style page edits, taken back only when the sheet closes with OK.
#include "Properties.h"

#include "GeneralPage.h"
#include "PropertySheet.h"
#include "StylePage.h"

BOOL EditProperties(HWND hParent, CMenuItemArray& items, CMenuStyle& style, CXmlDocument& siteRoot)
{
    CPropertySheet sheet(u"Tierdrop", CWnd::FromHandle(hParent));
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_HASHELP;

    CGeneralPage general;
    general.m_psp.dwFlags |= PSP_HASHELP;
    CStylePage stylePage;
    stylePage.m_psp.dwFlags |= PSP_HASHELP;
    sheet.AddPage(&general);
    sheet.AddPage(&stylePage);

    general.m_arrItems.SetSize(items.GetSize());
    for (INT_PTR i = 0; i < items.GetSize(); ++i)
        general.m_arrItems[i] = items[i];
    general.m_pSiteTree = &siteRoot;
    CopyStyleSettings(style, stylePage);

    if (sheet.DoModal() != IDOK)
        return FALSE;

    items.SetSize(general.m_arrItems.GetSize());
    for (INT_PTR i = 0; i < general.m_arrItems.GetSize(); ++i)
        items[i] = general.m_arrItems[i];
    CopyStyleSettings(stylePage, style);
    return TRUE;
}

/*
 * Fills a combo box with font names and draws each name in its own face. AddFont gives an item a
 * LOGFONTW of its own on the heap, DrawItem builds the font from it, and OnDestroy frees it while
 * the items can still be read.
 */
#include "FontComboBox.h"

#include "GdiObjects.h"
#include "SysParams.h"

BEGIN_MESSAGE_MAP(CFontComboBox, CComboBox)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CFontComboBox::CFontComboBox() = default;

CFontComboBox::~CFontComboBox() = default;

void CFontComboBox::PreSubclassWindow()
{
    FillFontList();
    CComboBox::PreSubclassWindow();
}

void CFontComboBox::FillFontList()
{
    CClientDC dc(this);
    EnumFontsW(dc.GetSafeHdc(), nullptr, &CFontComboBox::EnumFontProc, reinterpret_cast<LPARAM>(this));
}

int CFontComboBox::EnumFontProc(const LOGFONTW* lplf, const TEXTMETRICW*, DWORD dwType, LPARAM lpData)
{
    // The callback is static, so the combo box comes back through lpData.
    if (IsListedFont(lplf, dwType))
        reinterpret_cast<CFontComboBox*>(lpData)->AddFont(lplf);
    return 1; // every font is seen
}

void CFontComboBox::AddFont(const LOGFONTW* lplf)
{
    const int nIndex = AddString(lplf->lfFaceName);
    // A failed AddString returns a negative index, and then no record is allocated.
    if (nIndex >= 0)
        SetItemDataPtr(nIndex, new LOGFONTW(*lplf));
}

void CFontComboBox::OnDestroy()
{
    const int nCount = GetCount();
    for (int i = 0; i < nCount; ++i) {
        delete static_cast<LOGFONTW*>(GetItemDataPtr(i));
        // Cleared so that a later draw takes the plain text path instead of a freed record.
        SetItemDataPtr(i, nullptr);
    }
    CComboBox::OnDestroy();
}

void CFontComboBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    lpMeasureItemStruct->itemHeight = 14;
}

void CFontComboBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC dc;
    dc.Attach(lpDrawItemStruct->hDC);
    CRect rc = lpDrawItemStruct->rcItem;
    dc.SetBkMode(TRANSPARENT);
    if (lpDrawItemStruct->itemState & ODS_SELECTED) {
        dc.FillSolidRect(&rc, GetSysColor(COLOR_HIGHLIGHT));
        dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        dc.FillSolidRect(&rc, GetSysColor(COLOR_WINDOW));
        dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    }
    // An empty combo box is drawn with item -1, which has no text or record to read.
    if (static_cast<int>(lpDrawItemStruct->itemID) == -1) {
        dc.DrawFocusRect(&rc);
        dc.Detach();
        return;
    }
    CString strText;
    GetLBText(static_cast<int>(lpDrawItemStruct->itemID), strText);
    auto* pLogFont = reinterpret_cast<LOGFONTW*>(lpDrawItemStruct->itemData);
    if (pLogFont) {
        // CreatePointFontIndirect reads the height in tenths of a point. This changes the item's
        // own record, with the same values at each draw.
        pLogFont->lfHeight = 90; // 9 points
        pLogFont->lfWidth = 0;
        CFont font;
        font.CreatePointFontIndirect(pLogFont);
        CFont* pOldFont = dc.SelectObject(&font);
        dc.DrawText(strText, &rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        // The local font must leave the device context before it is destroyed at the end of this
        // block.
        if (pOldFont)
            dc.SelectObject(pOldFont);
    } else {
        dc.DrawText(strText, &rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    }
    dc.Detach();
}

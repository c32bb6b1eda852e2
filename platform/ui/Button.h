#pragma once
#include "Wnd.h"

// Push buttons (default, owner-drawn), group boxes, check boxes. A click sends BN_CLICKED.
// With BS_OWNERDRAW (also set later with ModifyStyle) the button is painted by DrawItem: the
// parent gets WM_DRAWITEM, which it hands back to the button's DrawItem unless its own map
// takes it. DRAWITEMSTRUCT::hDC then draws into the button's picture (TdImageFromDC); itemState
// has ODS_SELECTED while pressed, ODS_FOCUS with the focus, ODS_DISABLED when disabled.
class TDAPI CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    CButton() = default;
    BOOL Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct); // owner-draw; does nothing here
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

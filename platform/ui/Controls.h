#pragma once
// The standard controls: buttons, static texts, edits, combo boxes and spin (up-down) buttons.
// Each is a CWnd over a Qt widget; a dialog's controls come from its template, and a member
// of one of these classes is bound to a control with DDX_Control (Dialog.h).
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
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
    int GetCheck() const;
    void SetCheck(int nCheck);
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct); // owner-draw; does nothing here
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// Static texts: "&" marks the mnemonic unless SS_NOPREFIX; pressing it moves the focus to the
// next enabled, visible control after the label that takes the focus. SS_CENTERIMAGE centres
// the text vertically on one line; otherwise it starts at the top and wraps between words, and
// in a dialog a label beside a single-line field starts level with the field's text. A control
// after a label carries the label's text as accessible name.
class TDAPI CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic() = default;
    BOOL Create(LPCWSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);
};

// Single-line edits. EN_CHANGE is sent for each change of the text, also by SetWindowText.
class TDAPI CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit() = default;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE); // (0, -1) selects all
    void GetSel(int& nStartChar, int& nEndChar) const;
    void ReplaceSel(LPCWSTR lpszNewText, BOOL bCanUndo = FALSE);
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    void SetLimitText(UINT nMax);
    void LimitText(int nChars = 0) { SetLimitText(static_cast<UINT>(nChars)); }
};

// Combo boxes: CBS_DROPDOWNLIST (a list only) or CBS_DROPDOWN (an edit field with a list),
// sorted with CBS_SORT (ordered without regard to case), owner-drawn with CBS_OWNERDRAWFIXED
// or CBS_OWNERDRAWVARIABLE (DrawItem and MeasureItem, reflected like a button's). Indexes count
// from 0; CB_ERR (-1) means none. CBN_SELCHANGE comes when the user picks an entry (with the
// mouse or the keys), not for SetCurSel. The searches ignore case and wrap around the end;
// nStartAfter -1 searches the whole list from the top.
class TDAPI CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    CComboBox() = default;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect); // -1 clears the selection (and an edit field); CB_ERR when out of range
    int AddString(LPCWSTR lpszString); // the index the entry got
    int InsertString(int nIndex, LPCWSTR lpszString); // -1 appends; not sorted
    int DeleteString(UINT nIndex); // the count left, or CB_ERR
    void ResetContent();
    int GetLBText(int nIndex, LPWSTR lpszText) const; // the buffer must hold GetLBTextLen + 1
    void GetLBText(int nIndex, CString& rString) const;
    int GetLBTextLen(int nIndex) const;
    int FindString(int nStartAfter, LPCWSTR lpszString) const;      // entry beginning with the text
    int FindStringExact(int nIndexStart, LPCWSTR lpszFind) const;   // the whole entry
    int SelectString(int nStartAfter, LPCWSTR lpszString);          // FindString, then SetCurSel
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
    int SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
    BOOL SetEditSel(int nStartChar, int nEndChar);
    void ShowDropDown(BOOL bShowIt = TRUE);
    BOOL GetDroppedState() const;
    // The edit field of a CBS_DROPDOWN box (where the focus goes for typing); null otherwise.
    CWnd* GetEditCtrl() const;

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// Spin (up-down) buttons. With UDS_AUTOBUDDY the buddy is the control made just before;
// UDS_ALIGNRIGHT puts the spin inside the buddy's right edge (the buddy gets narrower);
// UDS_SETBUDDYINT writes the position into the buddy as decimal text (grouped in thousands
// unless UDS_NOTHOUSANDS) and reads it back from there; UDS_ARROWKEYS lets the Up and Down keys
// of the buddy step it. The range is (lower, upper) with up moving towards upper; the default
// is (100, 0), as on the original platform. Each step sends UDN_DELTAPOS (nonzero refuses it).
class TDAPI CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    CSpinButtonCtrl() = default;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    CWnd* SetBuddy(CWnd* pWndBuddy);
    CWnd* GetBuddy() const;
    void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
    void SetRange32(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const { GetRange32(nLower, nUpper); }
    void GetRange32(int& nLower, int& nUpper) const;
    int SetPos(int nPos) { return SetPos32(nPos); }
    int GetPos() const { return GetPos32(); }
    int SetPos32(int nPos); // returns the previous position
    int GetPos32(BOOL* pbError = nullptr) const;
};

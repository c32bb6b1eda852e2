#pragma once
#include "Wnd.h"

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

    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect); // -1 clears the selection (and an edit field); CB_ERR when out of range
    int AddString(LPCWSTR lpszString); // the index the entry got
    int DeleteString(UINT nIndex); // the count left, or CB_ERR
    void ResetContent();
    void GetLBText(int nIndex, CString& rString) const;
    int FindStringExact(int nIndexStart, LPCWSTR lpszFind) const; // the whole entry
    int SelectString(int nStartAfter, LPCWSTR lpszString);        // the entry beginning with the text
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
    int SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
    // The edit field of a CBS_DROPDOWN box (where the focus goes for typing); null otherwise.
    CWnd* GetEditCtrl() const;

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    int InsertString(int nIndex, LPCWSTR lpszString); // -1 appends; not sorted
};

#pragma once
// Dialogs made from templates and run modally, and message boxes. The exchange of their
// controls' values with the dialog's members is DataExchange.h.
//
// DoModal: the template (DialogTemplate.h) is found in the resource chain, the window and its
// controls are made in template order (ids, texts, styles, rectangles in dialog units turned
// into pixels through the template font's base units; combo-box entries of the template
// filled in), WM_INITDIALOG runs OnInitDialog, the dialog is shown centred on its parent (or
// the screen) and its own event loop runs until EndDialog. Then the window is destroyed and
// DoModal returns the EndDialog value (-1 when the template is missing).
// Keys: Enter presses the focused push button, or else the default button (DM_GETDEFID, the
// BS_DEFPUSHBUTTON one, else IDOK) unless it is disabled; Escape and the close box send
// IDCANCEL. OK (IDOK) runs OnOK: UpdateData(TRUE) and, when it succeeds, EndDialog(IDOK).
// Cancel (IDCANCEL) runs OnCancel: EndDialog(IDCANCEL).
#include "DataExchange.h"
#include "DialogTemplate.h"
#include "Wnd.h"

// A message box over the active window; returns IDOK, IDCANCEL, IDYES or IDNO.
TDAPI int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// A message box with its own caption, over hWnd (none: the active window).
TDAPI int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);

class TDAPI CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    virtual INT_PTR DoModal();
    // A modeless dialog (or a page inside another window when pParentWnd is given and the
    // template has DS_CONTROL/WS_CHILD); TRUE when the window was made.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    void EndDialog(int nResult);
    virtual BOOL OnInitDialog(); // UpdateData(FALSE); TRUE lets the focus go to the first control
    virtual void OnOK();
    virtual void OnCancel();
    void GotoDlgCtrl(CWnd* pWndCtrl);
    // Dialog units to pixels with this dialog's base units.
    void MapDialogRect(LPRECT lpRect) const;

protected:
    DECLARE_MESSAGE_MAP()

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL CreateFromTemplate(CWnd* pParentWnd, bool bModal);

    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;
    TdDialogTemplate m_template;
    SIZE m_sizeBaseUnits{6, 13};
    HFONT m_hFont = nullptr;
    int m_nModalResult = -1;
    bool m_bInModal = false;
    void* m_pLoop = nullptr; // the running modal loop
};

#pragma once
// Dialogs made from templates, run modally, and data exchange between their controls and
// the dialog's members.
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
#include "DialogTemplate.h"
#include "Wnd.h"

class CComboBox;

// Thrown by CDataExchange::Fail; UpdateData catches it.
class TDAPI CUserException {
public:
    virtual ~CUserException() = default;
};

class TDAPI CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);
    // The control the next DDX_ routine works on; remembered for Fail.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Puts the focus on the last prepared control (all of an edit's text selected) and throws.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate; // TRUE: controls to members
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
};

// Binds a member to the control with that id (SubclassDlgItem) the first time it runs.
TDAPI void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// Text of any control. When loading, the text is set only when it differs.
TDAPI void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// Whole numbers as decimal text. When saving, a text that is not an integer (blanks around it
// are allowed, one sign, no overflow) shows "Please enter an integer.", puts the focus on the
// edit and stops the exchange.
TDAPI void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
TDAPI void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
// The selected index of a combo box (-1 none); loading an index out of range selects nothing.
TDAPI void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
// A combo box's text: its edit field, or the selected entry of a drop-down list. Loading
// selects the entry equal to the text (case ignored; an edit field keeps the text's own
// letters) and otherwise clears the selection and puts the text into the edit field; an empty
// text selects nothing. A text that only begins an entry does not select it.
TDAPI void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);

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
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    // Dialog units to pixels with this dialog's base units.
    void MapDialogRect(LPRECT lpRect) const;
    SIZE GetBaseUnits() const { return m_sizeBaseUnits; }
    const TdDialogTemplate& GetTemplate() const { return m_template; }

    UINT m_nIDHelp = 0;

protected:
    DECLARE_MESSAGE_MAP()

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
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

#pragma once
// Data exchange between a window's controls and its members (CWnd::UpdateData runs it).
#include "Wnd.h"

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

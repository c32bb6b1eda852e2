/*
 * Pairs a dialog template written as text with a dialog class that runs on it. Initialisation
 * leads through the base class to the data exchange, which binds two control members and moves
 * values between the fields and the controls. Later actions reach the handlers through the message
 * map, and each appends an entry to one log, so a test can check both what arrived and in which
 * order.
 */
#pragma once
// What the window library's tests share: templates of every control kind (900) and shared
// mnemonics (905), found through the resource chain like the module's own, and a dialog that
// writes down what reaches it.
#include "UiTest.h"

#include <QComboBox>

#include <string>
#include <vector>

namespace tdtest {

// The dialog of every control kind.
inline constexpr char kTestDialog[] = R"(# a dialog of every control kind
DIALOG  200 120
CAPTION "Test"
FONT    8 "MS Shell Dlg"
STYLE   DS_MODALFRAME WS_POPUP WS_CAPTION WS_SYSMENU
CONTROL 65535 STATIC   "&Name:"   7  7  40 12 SS_LEFT
CONTROL 10    EDIT     ""        50  7 100 12 WS_BORDER WS_TABSTOP
CONTROL 65535 STATIC   "&Count:"  7 24  40 12 SS_LEFT
CONTROL 11    EDIT     ""        50 24  40 12 WS_BORDER WS_TABSTOP
CONTROL 12    msctls_updown32 "" 90 24  11 14 UDS_AUTOBUDDY UDS_ALIGNRIGHT UDS_SETBUDDYINT UDS_ARROWKEYS UDS_NOTHOUSANDS
CONTROL 13    COMBOBOX ""        50 41 100 60 CBS_DROPDOWNLIST CBS_SORT WS_TABSTOP
CONTROL 14    COMBOBOX ""        50 58 100 60 CBS_DROPDOWN WS_TABSTOP
CONTROL 15    BUTTON   "&Other"  7 100  50 14 WS_TABSTOP
CONTROL 1     BUTTON   "OK"     90 100  50 14 BS_DEFPUSHBUTTON WS_TABSTOP
CONTROL 2     BUTTON   "Cancel" 145 100 50 14 WS_TABSTOP
ITEMS   13 "pear" "Apple" "banana"
ITEMS   14 "_blank" "_self"
)";

constexpr UINT WM_TEST_PING = WM_APP + 7;

// Records what reaches it, in order.
class CTestDialog : public CDialog {
public:
    explicit CTestDialog(UINT id = 900) : CDialog(id) {}
    std::vector<std::string> log;
    CString m_strName = u"Ada";
    int m_nCount = 5;
    // The box is sorted to Apple, banana, pear, so index 1 is banana although the template lists
    // pear first.
    int m_nFruit = 1;
    CString m_strTarget = u"_self";
    int m_nComboCountAtInit = -1;
    bool m_bDdxAfterCount = false;
    CComboBox m_combo;
    CSpinButtonCtrl m_spin;

    BOOL OnInitDialog() override
    {
        // Counted before the base class runs, to show whether the template's items are already
        // loaded: three for this template, -1 when the control is missing.
        m_nComboCountAtInit = CComboBox::FromHandle(::GetDlgItem(m_hWnd, 13)) ? static_cast<int>(
                                  qobject_cast<QComboBox*>(TdWidgetFromHandle(::GetDlgItem(m_hWnd, 13)))->count())
                                                                              : -1;
        log.push_back("init");
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, 13, m_combo);
        DDX_Control(pDX, 12, m_spin);
        DDX_Text(pDX, 10, m_strName);
        DDX_Text(pDX, 11, m_nCount);
        // Reached only if the count's exchange returned normally. Loading sets it too, so a test
        // of a failed save must clear it first.
        m_bDdxAfterCount = true;
        DDX_CBIndex(pDX, 13, m_nFruit);
        DDX_CBString(pDX, 14, m_strTarget);
    }
    void OnOK() override
    {
        // Logged before the base class call, which ends the dialog.
        log.push_back("ok");
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        log.push_back("cancel");
        CDialog::OnCancel();
    }
    void OnOther() { log.push_back("other"); }
    void OnNameChange() { log.push_back("name-change"); }
    void OnFruit() { log.push_back("fruit"); }
    LRESULT OnPing(WPARAM w, LPARAM l)
    {
        log.push_back("ping " + std::to_string(w) + " " + std::to_string(l));
        // A fixed result, so a sender can tell that the handler's return value came back to it.
        return 42;
    }
    DECLARE_MESSAGE_MAP()
};

bool Has(const std::vector<std::string>& log, const std::string& s);

} // namespace tdtest

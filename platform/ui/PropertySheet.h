#pragma once
// Property sheets: a modal window with a tab per page, and OK, Cancel and Help (and Apply
// unless PSH_NOAPPLYNOW).
//
// A page is a dialog made from its template inside the sheet, when it is first shown; a page
// never shown keeps the values it was given. Its template's caption is its tab's text, and the
// sheet is as large as its largest page. The pages hear from the sheet through WM_NOTIFY, as on
// the original platform:
//   PSN_SETACTIVE   the page is about to be shown (OnSetActive; after the first time it writes
//                   its controls again, UpdateData(FALSE))
//   PSN_KILLACTIVE  the page is about to be left, for another page or for OK (OnKillActive:
//                   UpdateData(TRUE)); a refusal keeps the sheet open on that page
//   PSN_APPLY       OK, to every page that was created (OnApply, which runs OnOK)
//   PSN_RESET       Cancel, Escape or the close box, to every page that was created (OnReset,
//                   which runs OnCancel)
//   PSN_HELP        Help or F1, to the page shown, if it has PSP_HASHELP (the Help button is
//                   enabled for those pages only)
// Enter in a page presses OK (unless a push button has the focus), as in any dialog; Ctrl+Tab and
// Ctrl+Page Down show the next page, Ctrl+Shift+Tab and Ctrl+Page Up the one before. A command
// handler of a page that lets a CException through has it reported in a message box.
#include "Dialog.h"

#include <vector>

constexpr DWORD PSH_DEFAULT = 0x00000000;
constexpr DWORD PSH_NOAPPLYNOW = 0x00000080;
constexpr DWORD PSH_HASHELP = 0x00000200;
constexpr DWORD PSP_DEFAULT = 0x00000000;
constexpr DWORD PSP_HASHELP = 0x00000020;

constexpr UINT PSN_FIRST = 0u - 200u;
constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
constexpr UINT PSN_APPLY = PSN_FIRST - 2;
constexpr UINT PSN_RESET = PSN_FIRST - 3;
constexpr UINT PSN_HELP = PSN_FIRST - 5;
constexpr LRESULT PSNRET_NOERROR = 0;
constexpr LRESULT PSNRET_INVALID = 1;

// The buttons, for PressButton.
constexpr int PSBTN_OK = 3;
constexpr int PSBTN_APPLYNOW = 4;
constexpr int PSBTN_CANCEL = 5;
constexpr int PSBTN_HELP = 6;
constexpr int ID_APPLY_NOW = 0x3021;
constexpr int AFX_IDC_TAB_CONTROL = 0x3020;

struct PROPSHEETHEADERW {
    DWORD dwSize = sizeof(PROPSHEETHEADERW);
    DWORD dwFlags = PSH_DEFAULT;
    HWND hwndParent = nullptr;
    LPCWSTR pszCaption = nullptr;
    UINT nStartPage = 0;
};

struct PROPSHEETPAGEW {
    DWORD dwSize = sizeof(PROPSHEETPAGEW);
    DWORD dwFlags = PSP_DEFAULT;
    UINT nIDTemplate = 0;
};

// The record of every PSN_ notification.
struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
};

class CPropertySheet;
struct TdSheetState;

class TDAPI CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    ~CPropertyPage() override;

    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    virtual BOOL OnApply(); // runs OnOK; FALSE keeps the sheet open on this page
    virtual void OnReset(); // runs OnCancel
    // A page does not end the sheet itself: OK and Cancel of a page are the sheet's.
    void OnOK() override;
    void OnCancel() override;

    PROPSHEETPAGEW m_psp;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    friend class CPropertySheet;
    CPropertySheet* m_pSheet = nullptr;
    bool m_bFirstSetActive = true;
};

class TDAPI CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    explicit CPropertySheet(LPCWSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* pPage); // the page stays the caller's
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    CPropertyPage* GetActivePage() const { return GetPage(m_nActive); }
    // Leaves the page shown (it may refuse) and shows that one; FALSE when it did not change.
    BOOL SetActivePage(int nPage);

    // Runs the sheet until OK (IDOK) or Cancel, Escape or the close box (IDCANCEL).
    virtual INT_PTR DoModal();
    // What a click on the button does; also how code and tests press one.
    void PressButton(int nButton);
    void EndDialog(int nEndID);

    PROPSHEETHEADERW m_psh;
    CString m_strCaption;

protected:
    void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    LRESULT Notify(CPropertyPage* pPage, UINT nCode);
    bool ShowPage(int nPage);
    void UpdateHelpButton();

    std::vector<CPropertyPage*> m_pages;
    CWnd* m_pParentWnd;
    int m_nActive;
    TdSheetState* m_pState = nullptr; // while the sheet runs
};

#include "PropertySheet.h"

#include "Gdi.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

// ---- the sheet's window ----

namespace {

// Escape reaches reject(): it is the sheet's Cancel.
class TdSheetWindow : public QDialog {
public:
    TdSheetWindow(QWidget* parent, CPropertySheet* sheet) : QDialog(parent), m_sheet(sheet) {}
    void reject() override { m_sheet->PressButton(PSBTN_CANCEL); }
    void accept() override { m_sheet->PressButton(PSBTN_OK); }
    void Finish(int result) { QDialog::done(result); }

private:
    CPropertySheet* m_sheet;
};


} // namespace

struct TdSheetState {
    TdSheetWindow* window = nullptr;
    QTabBar* tabs = nullptr;
    QStackedWidget* stack = nullptr;
    std::vector<QWidget*> containers;
    QPushButton* help = nullptr;
    bool switching = false; // the tab bar follows a change made here
    bool ending = false;
};

// ---- CPropertyPage ----

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT) : CDialog(nIDTemplate)
{
    m_psp.nIDTemplate = nIDTemplate;
}

CPropertyPage::~CPropertyPage() = default;

BOOL CPropertyPage::OnSetActive()
{
    if (m_bFirstSetActive)
        m_bFirstSetActive = false;
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset()
{
    OnCancel();
}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr || !m_pSheet || hdr->hwndFrom != m_pSheet->GetSafeHwnd())
        return CDialog::OnNotify(wParam, lParam, pResult);
    switch (hdr->code) {
    case PSN_SETACTIVE:
        *pResult = OnSetActive() ? 0 : -1;
        return TRUE;
    case PSN_KILLACTIVE:
        *pResult = OnKillActive() ? FALSE : TRUE;
        return TRUE;
    case PSN_APPLY:
        *pResult = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID;
        return TRUE;
    case PSN_RESET:
        OnReset();
        return TRUE;
    case PSN_HELP:
        return TRUE; // nothing of its own: a page that offers help overrides OnNotify
    default:
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
}

BOOL CPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Enter and Escape in a page come as IDOK and IDCANCEL; they belong to the sheet.
    const int nID = LOWORD(wParam);
    if (m_pSheet && (nID == IDOK || nID == IDCANCEL) && !lParam) {
        m_pSheet->PressButton(nID == IDOK ? PSBTN_OK : PSBTN_CANCEL);
        return TRUE;
    }
    // As the class library's command handling does, an error that a handler lets through is
    // reported and the sheet stays open; it does not reach the host.
    try {
        return CDialog::OnCommand(wParam, lParam);
    } catch (const CException& e) {
        std::string text = "The command could not be completed: ";
        text += e.what();
        text += '.';
        AfxMessageBox(CString::FromUtf8(text), MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    }
}

// ---- CPropertySheet ----

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

// The close box is Cancel.
void CPropertySheet::OnClose()
{
    PressButton(PSBTN_CANCEL);
}

CPropertySheet::CPropertySheet(LPCWSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_strCaption(pszCaption ? pszCaption : u""), m_pParentWnd(pParentWnd), m_nActive(static_cast<int>(iSelectPage))
{
    m_psh.hwndParent = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    m_psh.nStartPage = iSelectPage;
}

CPropertySheet::~CPropertySheet()
{
    // The window belongs to DoModal; nothing of it is left here.
    Detach();
}

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (pPage)
        m_pages.push_back(pPage);
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<size_t>(nPage)] : nullptr;
}

LRESULT CPropertySheet::Notify(CPropertyPage* pPage, UINT nCode)
{
    PSHNOTIFY n{};
    n.hdr.hwndFrom = m_hWnd;
    n.hdr.idFrom = 0;
    n.hdr.code = nCode;
    return pPage->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

bool CPropertySheet::ShowPage(int nPage)
{
    CPropertyPage* pPage = GetPage(nPage);
    if (!pPage || !m_pState)
        return false;
    QWidget* container = m_pState->containers[static_cast<size_t>(nPage)];
    if (!pPage->GetSafeHwnd()) {
        pPage->m_pSheet = this;
        pPage->m_bFirstSetActive = true;
        if (!pPage->Create(pPage->m_psp.nIDTemplate, CWnd::FromHandle(TdHandleFromWidget(container))))
            return false;
        // A page lives inside the sheet whatever kind of window its dialog was made as.
        if (QWidget* w = pPage->GetWidget(); w && w->isWindow())
            w->setParent(container, Qt::Widget);
        pPage->MoveWindow(0, 0, container->width(), container->height(), FALSE);
    }
    Notify(pPage, PSN_SETACTIVE);
    m_nActive = nPage;
    m_pState->switching = true;
    m_pState->tabs->setCurrentIndex(nPage);
    m_pState->switching = false;
    m_pState->stack->setCurrentIndex(nPage);
    pPage->ShowWindow(SW_SHOW);
    UpdateHelpButton();
    return true;
}

BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (!GetPage(nPage))
        return FALSE;
    if (!m_pState) {
        m_nActive = nPage; // before the sheet runs: the page it opens on
        return TRUE;
    }
    if (nPage == m_nActive)
        return TRUE;
    if (CPropertyPage* pOld = GetActivePage(); pOld && pOld->GetSafeHwnd() && Notify(pOld, PSN_KILLACTIVE)) {
        m_pState->switching = true;
        m_pState->tabs->setCurrentIndex(m_nActive);
        m_pState->switching = false;
        return FALSE;
    }
    return ShowPage(nPage) ? TRUE : FALSE;
}

void CPropertySheet::UpdateHelpButton()
{
    if (!m_pState || !m_pState->help)
        return;
    CPropertyPage* pPage = GetActivePage();
    m_pState->help->setEnabled(pPage && (pPage->m_psp.dwFlags & PSP_HASHELP));
}

void CPropertySheet::EndDialog(int nEndID)
{
    if (m_pState && m_pState->window)
        m_pState->window->Finish(nEndID);
}

void CPropertySheet::PressButton(int nButton)
{
    if (!m_pState || m_pState->ending)
        return;
    CPropertyPage* pActive = GetActivePage();
    switch (nButton) {
    case PSBTN_OK:
    case PSBTN_APPLYNOW: {
        // The page shown may refuse to be left; then every created page takes its values.
        if (pActive && pActive->GetSafeHwnd() && Notify(pActive, PSN_KILLACTIVE))
            return;
        for (int i = 0; i < GetPageCount(); ++i) {
            CPropertyPage* pPage = GetPage(i);
            if (pPage->GetSafeHwnd() && Notify(pPage, PSN_APPLY) == PSNRET_INVALID) {
                if (i != m_nActive)
                    ShowPage(i);
                return;
            }
        }
        if (nButton == PSBTN_OK) {
            m_pState->ending = true;
            EndDialog(IDOK);
        } else if (pActive) {
            Notify(pActive, PSN_SETACTIVE);
        }
        break;
    }
    case PSBTN_CANCEL:
        for (CPropertyPage* pPage : m_pages)
            if (pPage->GetSafeHwnd())
                Notify(pPage, PSN_RESET);
        m_pState->ending = true;
        EndDialog(IDCANCEL);
        break;
    case PSBTN_HELP:
        if (pActive && pActive->GetSafeHwnd() && (pActive->m_psp.dwFlags & PSP_HASHELP))
            Notify(pActive, PSN_HELP);
        break;
    default:
        break;
    }
}

INT_PTR CPropertySheet::DoModal()
{
    if (m_pages.empty() || !TdEnsureGuiApplication())
        return -1;
    CWnd* pParent = m_pParentWnd ? m_pParentWnd : CWnd::FromHandle(m_psh.hwndParent);
    TdSheetState state;
    TdSheetWindow window(pParent ? pParent->GetWidget() : nullptr, this);
    state.window = &window;
    window.setWindowTitle(QString::fromUtf16(m_strCaption.GetString()));
    Attach(TdHandleFromWidget(&window));

    // The sheet is as large as its largest page, each page as its template says.
    QSize pageSize(0, 0);
    std::vector<QString> captions;
    for (CPropertyPage* pPage : m_pages) {
        TdDialogTemplate tpl;
        QSize size(0, 0);
        if (TdLoadDialogTemplate(pPage->m_psp.nIDTemplate, tpl)) {
            RECT rc = TdMapDialogRect(RECT{0, 0, tpl.size.cx, tpl.size.cy},
                                      TdDialogBaseUnits(tpl.strFace, tpl.nPointSize));
            size = QSize(rc.right - rc.left, rc.bottom - rc.top);
        }
        pageSize = pageSize.expandedTo(size);
        captions.push_back(QString::fromUtf16(tpl.strCaption.GetString()));
    }

    auto* layout = new QVBoxLayout(&window);
    state.tabs = new QTabBar;
    state.tabs->setDrawBase(true);
    TdSetDlgCtrlID(state.tabs, AFX_IDC_TAB_CONTROL);
    state.stack = new QStackedWidget;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        state.tabs->addTab(captions[i]);
        auto* container = new QWidget;
        container->setFixedSize(pageSize);
        state.stack->addWidget(container);
        state.containers.push_back(container);
    }
    layout->addWidget(state.tabs);
    layout->addWidget(state.stack);
    auto* buttons = new QDialogButtonBox;
    auto addButton = [&](const char* text, int nID, QDialogButtonBox::ButtonRole role, int nButton) {
        QPushButton* b = buttons->addButton(QString::fromLatin1(text), role);
        TdSetDlgCtrlID(b, nID);
        QObject::connect(b, &QPushButton::clicked, [this, nButton] { PressButton(nButton); });
        return b;
    };
    QPushButton* ok = addButton("OK", IDOK, QDialogButtonBox::AcceptRole, PSBTN_OK);
    ok->setDefault(true);
    addButton("Cancel", IDCANCEL, QDialogButtonBox::RejectRole, PSBTN_CANCEL);
    if (!(m_psh.dwFlags & PSH_NOAPPLYNOW))
        addButton("&Apply", ID_APPLY_NOW, QDialogButtonBox::ApplyRole, PSBTN_APPLYNOW);
    if (m_psh.dwFlags & PSH_HASHELP)
        state.help = addButton("Help", IDHELP, QDialogButtonBox::HelpRole, PSBTN_HELP);
    // The box's own accepted/rejected signals are not used: each button presses itself.
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // F1 asks for help anywhere in the sheet, as the Help button does.
    if (state.help)
        QObject::connect(new QShortcut(QKeySequence(Qt::Key_F1), &window), &QShortcut::activated,
                         [this] { PressButton(PSBTN_HELP); });

    // Ctrl+Tab and Ctrl+Page Down show the next page, with Shift or Page Up the one before, round
    // the end, as in any tabbed dialog; the focus goes to the first control of the page shown.
    const auto switchBy = [this](int nStep) {
        const int nCount = GetPageCount();
        if (!m_pState || nCount < 2 || !SetActivePage((m_nActive + nStep + nCount) % nCount))
            return;
        if (QWidget* page = GetActivePage()->GetWidget()) {
            QWidget* first = page->nextInFocusChain();
            while (first != page && (!page->isAncestorOf(first) || !first->isVisibleTo(page) ||
                                     !first->isEnabled() || !(first->focusPolicy() & Qt::TabFocus)))
                first = first->nextInFocusChain();
            if (first != page)
                first->setFocus(Qt::TabFocusReason);
        }
    };
    const std::pair<QKeySequence, int> steps[] = {{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                                  {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                                  {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                                                  {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}};
    for (const auto& step : steps) {
        const int nStep = step.second;
        QObject::connect(new QShortcut(step.first, &window), &QShortcut::activated, [switchBy, nStep] { switchBy(nStep); });
    }

    m_pState = &state;
    QObject::connect(state.tabs, &QTabBar::currentChanged, [this](int nIndex) {
        if (!m_pState->switching)
            SetActivePage(nIndex);
    });
    int nStart = std::clamp(m_nActive, 0, GetPageCount() - 1);
    INT_PTR nResult;
    if (!ShowPage(nStart)) {
        nResult = -1;
    } else {
        // Over a parent that is shown Qt centres the sheet; a hidden owner (a host without a
        // frame of its own) says nothing about where the user looks, so the screen's centre.
        QWidget* owner = window.parentWidget();
        if ((!owner || !owner->isVisible()) && window.screen()) {
            window.adjustSize();
            window.move(window.screen()->availableGeometry().center() - window.rect().center());
        }
        nResult = window.exec();
    }
    for (CPropertyPage* pPage : m_pages) {
        if (pPage->GetSafeHwnd())
            pPage->DestroyWindow();
        pPage->m_pSheet = nullptr;
    }
    m_pState = nullptr;
    Detach();
    return nResult;
}

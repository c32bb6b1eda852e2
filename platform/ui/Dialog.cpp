/*
 * Builds dialogs from templates as Qt widgets, runs them modally or modeless, and shows message
 * boxes. DoModal and Create share CreateFromTemplate, which leaves a new top-level window hidden
 * for them to show. Enter, Escape and the close box are turned into WM_COMMAND messages, which the
 * message map leads to OnOK or OnCancel, and these finish in EndDialog. Handlers may end or
 * destroy the dialog at several points, so the stored result and the window are checked again
 * after they have run.
 */
#include "Dialog.h"

#include "Controls.h"
#include "QtText.h"
#include "WndImpl.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {

// The dialog manager's keys: Enter for the focused or default button, Escape for Cancel.
class DialogWidget : public QDialog {
public:
    DialogWidget(QWidget* parent, Qt::WindowFlags f) : QDialog(parent, f) {}

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        HWND h = TdWindowOfWidget(this);
        // Enter with Ctrl or Alt goes on to the plain widget handler; Shift makes no difference.
        const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (h && plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            int id = 0;
            auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            // The application's focus may be in another window, whose buttons must not be pressed
            // from here.
            if (focused && isAncestorOf(focused))
                id = GetDlgCtrlID(TdWindowOfWidget(focused));
            // An id of 0 means that no push button of this dialog has the focus, or that it has no
            // id. DM_GETDEFID carries the id in its low word and a flag in the high word.
            if (!id)
                id = LOWORD(static_cast<std::uintptr_t>(SendMessageW(h, DM_GETDEFID, 0, 0)));
            // A default id without a control still sends its command, with a zero lParam.
            HWND button = GetDlgItem(h, id);
            if (button && !IsWindowEnabled(button))
                return; // a disabled default button: nothing happens
            TdDispatchScope scope(this);
            SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
            return;
        }
        if (h && e->key() == Qt::Key_Escape) {
            TdDispatchScope scope(this);
            SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(h, IDCANCEL)));
            return;
        }
        // Goes past QDialog, whose own handler would act on Enter and Escape by itself.
        QWidget::keyPressEvent(e);
    }

    // Qt calls this for the close box. The base version is not called, so the dialog stays open
    // until OnCancel decides. The command is posted, not sent, so it is handled after Qt's close
    // event has returned.
    void reject() override
    {
        if (HWND h = TdWindowOfWidget(this))
            PostMessageW(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, IDCANCEL)));
    }
};

} // namespace

int AfxMessageBox(LPCWSTR lpszText, UINT nType, UINT)
{
    CWinApp* app = AfxGetApp();
    return MessageBoxW(nullptr, lpszText, app ? app->m_pszProfileName.GetString() : u"", nType);
}

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT nType)
{
    // Without a widgets application nothing can be shown, and even a plain OK box returns
    // IDCANCEL.
    if (!TdEnsureGuiApplication() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return IDCANCEL;
    // A running modal dialog is preferred to the active window, so that the box opens above it.
    QWidget* parent = hWnd ? hWnd->widget
                           : QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                               : QApplication::activeWindow();
    QMessageBox box(parent);
    box.setWindowTitle(TdToQString(lpCaption));
    box.setText(TdToQString(lpText));
    // The icon and the button set are separate digits of nType: MB_YESNO | MB_ICONQUESTION is
    // 0x24, giving 0x20 here and 0x04 below.
    switch (nType & 0xF0) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (nType & 0x0F) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    // Cancel ends up here, as does any other result; a box of type MB_OK then still reports IDOK.
    default: return (nType & 0x0F) == MB_OK ? IDOK : IDCANCEL;
    }
}

// ---- CDialog ----

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog()
{
    // The window goes first because it refers to m_hFont for as long as it exists.
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
    if (m_hFont)
        DeleteObject(m_hFont);
}

// Returns FALSE when a window already exists, when there is no widgets application or template,
// and also when the WM_INITDIALOG handler destroyed the window.
BOOL CDialog::CreateFromTemplate(CWnd* pParentWnd, bool bModal)
{
    if (m_hWnd || !TdEnsureGuiApplication() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return FALSE;
    if (!TdLoadDialogTemplate(m_nIDTemplate, m_template))
        return FALSE;
    m_sizeBaseUnits = TdDialogBaseUnits(m_template.strFace, m_template.nPointSize);
    // The font is kept for later runs of the same object and freed in the destructor.
    if (!m_hFont)
        m_hFont = TdCreateDialogFont(m_template.strFace, m_template.nPointSize);

    const DWORD style = m_template.dwStyle;
    QWidget* parentWidget = pParentWnd ? pParentWnd->GetWidget() : nullptr;
    // A page inside the parent needs all three: a modeless call, WS_CHILD and a parent with a
    // widget. Otherwise the dialog becomes a top-level window.
    const bool child = !bModal && (style & WS_CHILD) && parentWidget;
    QWidget* owner = parentWidget ? parentWidget->window() : nullptr;
    if (!owner && bModal)
        owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    Qt::WindowFlags flags = Qt::Widget;
    if (!child) {
        // CustomizeWindowHint turns off Qt's default title bar buttons, so only those the style
        // asks for appear.
        flags = Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
        if (style & WS_SYSMENU)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (style & WS_MAXIMIZEBOX)
            flags |= Qt::WindowMaximizeButtonHint;
        if (style & WS_MINIMIZEBOX)
            flags |= Qt::WindowMinimizeButtonHint;
    }
    auto* widget = new DialogWidget(child ? parentWidget : owner, flags);
    widget->setSizeGripEnabled(false);
    HWND h = TdNewWindow(widget, TdKind::Dialog, style, m_template.dwExStyle);
    // Only a parent passed by the caller is recorded as owner; the active window chosen above
    // serves just as the Qt parent.
    h->owner = child ? nullptr : (pParentWnd ? TdWindowOfWidget(owner) : nullptr);
    h->font = m_hFont;
    Attach(h);
    const QFont font = TdQFont(m_hFont);
    widget->setFont(font);
    widget->setWindowTitle(TdToQString(m_template.strCaption));
    // Horizontal units are quarters and vertical units eighths of the base units. With 6 by 13, a
    // template of 200 by 100 becomes 300 by 163 pixels, as MulDiv rounds 162.5 up.
    const QSize client(MulDiv(m_template.size.cx, m_sizeBaseUnits.cx, 4), MulDiv(m_template.size.cy, m_sizeBaseUnits.cy, 8));
    if (!child && !(style & WS_THICKFRAME))
        widget->setFixedSize(client);
    else
        widget->resize(client);

    // The controls, in template order (their z-order and tab order).
    std::vector<std::pair<HWND, const TdDialogItem*>> made;
    for (const TdDialogItem& item : m_template.items) {
        const TdKind kind = TdKindOfClass(TdToQString(item.strClass), item.dwStyle);
        QWidget* cw = kind == TdKind::Generic ? new QWidget(widget) : TdMakeControlWidget(kind, item.dwStyle, widget);
        HWND hc = TdNewWindow(cw, kind, item.dwStyle, item.dwExStyle);
        cw->setProperty("tdWindowClass", TdToQString(item.strClass));
        TdSetDlgCtrlID(cw, item.nID);
        cw->setFont(font);
        const RECT px = TdMapDialogRect(item.rc, m_sizeBaseUnits);
        cw->setGeometry(px.left, px.top, px.right - px.left, px.bottom - px.top);
        TdAdjustControlGeometry(hc, m_sizeBaseUnits.cy + 8);
        if (!item.strText.IsEmpty())
            TdSetControlText(hc, TdToQString(item.strText));
        cw->setEnabled(!(item.dwStyle & WS_DISABLED));
        cw->setVisible((item.dwStyle & WS_VISIBLE) != 0);
        made.emplace_back(hc, &item);
    }
    // Each control is named by the label before it, else by the group around it, else the caption.
    for (size_t i = 0; i < made.size(); ++i) {
        const TdKind kind = made[i].first->kind;
        if (kind == TdKind::Static || kind == TdKind::GroupBox || kind == TdKind::Button)
            continue;
        QWidget* label = nullptr;
        // Counts down from i - 1 to 0, so the nearest earlier static text wins; for i = 0 the body
        // does not run.
        for (size_t j = i; j-- > 0;)
            if (made[j].first->kind == TdKind::Static) {
                label = made[j].first->widget;
                break;
            }
        QString fallback = TdToQString(m_template.strCaption);
        if (!label) {
            const RECT& rc = made[i].second->rc;
            // Tried only without a label: the nearest earlier group box whose template rectangle
            // wholly contains the control's.
            for (size_t j = i; j-- > 0;) {
                const RECT& g = made[j].second->rc;
                if (made[j].first->kind == TdKind::GroupBox && g.left <= rc.left && g.top <= rc.top && g.right >= rc.right &&
                    g.bottom >= rc.bottom) {
                    fallback = TdToQString(made[j].second->strText);
                    break;
                }
            }
        }
        TdNameByLabel(made[i].first->widget, label, fallback);
    }
    // Only a static text directly followed by another control is aligned. Writing i + 1 keeps the
    // unsigned bound right when there are no controls.
    for (size_t i = 0; i + 1 < made.size(); ++i)
        if (made[i].first->kind == TdKind::Static)
            TdAlignLabelToField(made[i].first, made[i + 1].first);
    // Filled before WM_INITDIALOG, because the exchange run there can only select entries that
    // already exist.
    for (const auto& [id, entries] : m_template.comboItems) {
        CComboBox combo;
        combo.m_hWnd = ::GetDlgItem(h, id);
        for (const CString& e : entries)
            combo.AddString(e);
        combo.m_hWnd = nullptr;
    }

    // WM_INITDIALOG; TRUE gives the focus to the first control that takes it.
    QPointer<QWidget> guard(widget);
    // The test below uses isHidden, since the dialog is not shown yet and isVisible would be false
    // for its controls.
    HWND first = nullptr;
    for (const auto& [hc, item] : made)
        if ((item->dwStyle & WS_TABSTOP) && hc->widget->isEnabled() && !hc->widget->isHidden()) {
            first = hc;
            break;
        }
    LRESULT focusDefault = 0;
    {
        TdDispatchScope scope(widget);
        focusDefault = TdDispatch(h, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0);
    }
    // The handler may have destroyed the window, so nothing of it is touched before this check.
    if (!guard || !IsWindow(h))
        return FALSE;
    // A handler that has set the focus itself returns FALSE to keep it there.
    if (focusDefault && IsWindow(first))
        ::SetFocus(first);
    TdApplyMinMax(h);
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    // -1 stands for "not ended yet". It is reset before the window is made because OnInitDialog
    // may already call EndDialog.
    m_nModalResult = -1;
    m_bInModal = false;
    if (!CreateFromTemplate(m_pParentWnd, true))
        return -1;
    QPointer<QWidget> widget = GetWidget();
    if (!widget)
        return m_nModalResult;
    // A dialog ended during its initialization is destroyed below without being shown.
    const bool ended = m_nModalResult != -1;
    if (!ended) {
        // Qt applies a change of modality only when the window is next shown, so this comes before
        // show.
        widget->setWindowModality(Qt::ApplicationModal);
        CenterWindow(m_pParentWnd);
        widget->show();
        CenterWindow(m_pParentWnd); // once more, now that the frame is known
        widget->activateWindow();
        QEventLoop loop;
        // If the widget is destroyed without EndDialog, the loop still stops and the result
        // becomes IDCANCEL.
        QObject::connect(widget.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
        m_pLoop = &loop;
        m_bInModal = true;
        // Showing the window can run handlers. An EndDialog call made before m_pLoop was set had
        // no loop to stop, so its result is checked here; otherwise the loop would wait for an end
        // that has already happened.
        if (m_nModalResult == -1)
            loop.exec(QEventLoop::DialogExec);
        m_bInModal = false;
        // The loop is a local object, so the pointer must not outlive this block.
        m_pLoop = nullptr;
    }
    if (m_hWnd)
        DestroyWindow();
    return m_nModalResult == -1 ? IDCANCEL : m_nModalResult;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = pParentWnd;
    if (!CreateFromTemplate(pParentWnd, false))
        return FALSE;
    // Without WS_VISIBLE the caller has to show the window.
    if (m_template.dwStyle & WS_VISIBLE)
        GetWidget()->show();
    return TRUE;
}

void CDialog::EndDialog(int nResult)
{
    // Stored before the loop is stopped, because DoModal reads it afterwards. A modal window is
    // destroyed by DoModal; a modeless top-level one is only hidden here, and a WS_CHILD page
    // stays as it is.
    m_nModalResult = nResult;
    if (m_pLoop)
        static_cast<QEventLoop*>(m_pLoop)->exit(0);
    else if (!m_bInModal && m_hWnd && !(m_template.dwStyle & WS_CHILD))
        ShowWindow(SW_HIDE);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // When a value is refused the dialog stays open, with nothing ended.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (!pWndCtrl || !pWndCtrl->m_hWnd)
        return;
    ::SetFocus(pWndCtrl->m_hWnd);
    // Selects the whole text, so that typing replaces it.
    if (auto* e = qobject_cast<QLineEdit*>(pWndCtrl->GetWidget()))
        e->selectAll();
}

void CDialog::MapDialogRect(LPRECT lpRect) const
{
    if (lpRect)
        *lpRect = TdMapDialogRect(*lpRect, m_sizeBaseUnits);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Calls the virtual directly, ahead of the message map. Its return value travels back as the
    // result of the dispatch in CreateFromTemplate, where it decides about the initial focus.
    if (message == WM_INITDIALOG) {
        BOOL r = OnInitDialog();
        if (pResult)
            *pResult = r;
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

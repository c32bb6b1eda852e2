// CWnd itself: its handle attached and detached, creation and destruction, the window text,
// styles and enabled state.
#include "WndImpl.h"

#include "QtText.h"

#include <QApplication>

#include <algorithm>

IMPLEMENT_DYNAMIC(CWnd, CObject)

BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    // The result is the earlier state, nonzero if the window was disabled. A dead handle also
    // gives FALSE, so that value alone does not prove the window was enabled.
    QWidget* w = TdWidgetFromHandle(hWnd);
    if (!w)
        return FALSE;
    // The widget's own state, not the one inherited from a disabled parent.
    BOOL wasDisabled = w->testAttribute(Qt::WA_Disabled) ? TRUE : FALSE;
    w->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd)
{
    QWidget* w = TdWidgetFromHandle(hWnd);
    // Unlike the result of EnableWindow, this also counts a disabled parent.
    return w && w->isEnabled() ? TRUE : FALSE;
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount)
{
    if (!lpString || nMaxCount <= 0)
        return 0;
    // The buffer is made a valid empty string before the handle is checked, so a caller that
    // ignores the result still reads an ended string.
    lpString[0] = 0;
    if (!TdLive(hWnd))
        return 0;
    CString text = TdFromQString(TdControlText(hWnd));
    lstrcpynW(lpString, text, nMaxCount);
    // nMaxCount includes the ending zero: with 5 and the text "Caption" the buffer gets "Capt" and
    // the result is 4.
    return std::min(text.GetLength(), nMaxCount - 1);
}

int GetWindowTextLengthW(HWND hWnd)
{
    // Counts UTF-16 units without the ending zero, so a buffer for GetWindowTextW needs one more.
    return TdLive(hWnd) ? static_cast<int>(TdControlText(hWnd).size()) : 0;
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString)
{
    if (!TdLive(hWnd))
        return FALSE;
    TdDispatchScope scope(hWnd->widget);
    TdSetControlText(hWnd, TdToQString(lpString));
    return TRUE;
}

LONG GetWindowLongW(HWND hWnd, int nIndex)
{
    if (!TdLive(hWnd))
        return 0;
    switch (nIndex) {
    case GWL_STYLE: {
        DWORD s = hWnd->style;
        // isHidden tells the widget's own state; isVisible would also be false for a shown child
        // of a hidden parent.
        if (!hWnd->widget->isHidden())
            s |= WS_VISIBLE;
        if (hWnd->widget->testAttribute(Qt::WA_Disabled))
            s |= WS_DISABLED;
        if (hWnd->widget->isWindow() && hWnd->widget->isMaximized())
            s |= WS_MAXIMIZE;
        if (hWnd->widget->isWindow() && hWnd->widget->isMinimized())
            s |= WS_MINIMIZE;
        return static_cast<LONG>(s);
    }
    case GWL_EXSTYLE: return static_cast<LONG>(hWnd->exStyle);
    case GWL_ID: return GetDlgCtrlID(hWnd);
    default: return 0;
    }
}

LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong)
{
    if (!TdLive(hWnd))
        return 0;
    // Taken before anything changes, and through GetWindowLongW so that the state bits are those
    // of the widget at this moment.
    LONG previous = GetWindowLongW(hWnd, nIndex);
    const DWORD v = static_cast<DWORD>(dwNewLong);
    switch (nIndex) {
    case GWL_STYLE:
        // The four state bits are left out because GetWindowLongW adds them from the widget;
        // stored copies would go stale.
        hWnd->style = v & ~(WS_VISIBLE | WS_DISABLED | WS_MAXIMIZE | WS_MINIMIZE);
        if ((v & WS_VISIBLE) && hWnd->widget->isHidden())
            hWnd->widget->show();
        if (!(v & WS_VISIBLE) && !hWnd->widget->isHidden())
            hWnd->widget->hide();
        // The new style replaces the old whole, so leaving out WS_DISABLED enables the window. A
        // caller that wants to change one bit starts from the current style, as ModifyStyle does.
        hWnd->widget->setEnabled(!(v & WS_DISABLED));
        // Equal minimum and maximum sizes mean the dialog was fixed; a sizing frame can only work
        // once both limits are lifted.
        if (hWnd->kind == TdKind::Dialog && (v & WS_THICKFRAME) && hWnd->widget->minimumSize() == hWnd->widget->maximumSize()) {
            hWnd->widget->setMinimumSize(0, 0);
            hWnd->widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        hWnd->widget->update();
        break;
    case GWL_EXSTYLE: hWnd->exStyle = v; break;
    case GWL_ID: TdSetDlgCtrlID(hWnd->widget, dwNewLong); break;
    default: return 0;
    }
    return previous;
}

// ---- CWnd ----

CWnd::~CWnd()
{
    // A temporary object from FromHandle is not the window's permanent one, so its end leaves the
    // window alone. The derived part of this object is already gone here, so virtual calls made
    // during the destruction reach CWnd's own versions.
    if (m_hWnd && m_hWnd->permanent == this) {
        // The object is going; its window cannot outlive it without someone to answer it.
        HWND h = m_hWnd;
        if (h->kind != TdKind::Foreign)
            ::DestroyWindow(h);
    }
    // Still needed for a foreign window, which is let go without being destroyed; after a
    // destruction Detach copes with a dead handle.
    Detach();
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!TdLive(hWnd))
        return nullptr;
    if (hWnd->permanent)
        return hWnd->permanent;
    // The temporary object is made once and owned by the window's record. Callers must neither
    // delete it nor keep it beyond the window's life.
    if (!hWnd->temporary) {
        hWnd->temporary = std::make_unique<CWnd>();
        hWnd->temporary->m_hWnd = hWnd;
    }
    return hWnd->temporary.get();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    // Makes no temporary object, so null may also mean a live window that has no permanent one.
    return TdLive(hWnd) ? hWnd->permanent : nullptr;
}

BOOL CWnd::Attach(HWND hWnd)
{
    // A window has at most one permanent object, and attaching the same one again fails as well.
    // The check comes before Detach, so a refused call leaves this object's present window in
    // place.
    if (!TdLive(hWnd) || hWnd->permanent)
        return FALSE;
    Detach();
    hWnd->permanent = this;
    m_hWnd = hWnd;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    // The handle is looked up among the live windows before it is dereferenced, because the window
    // may have been destroyed first. It is returned even then.
    if (h && TdLiveWindows().count(h) && h->permanent == this)
        h->permanent = nullptr;
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd))
        return FALSE;
    // Called after Attach, so that an override can already use m_hWnd.
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, void* lpParam)
{
    // Turns edges into position and size: a rectangle from (10, 20) to (110, 50) becomes 100 by 30
    // at (10, 20).
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr, nID, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, UINT nIDorHMenu, void* lpParam)
{
    // An object that already has a window is refused, so its handle cannot be overwritten.
    if (m_hWnd || !TdEnsureGuiApplication() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return FALSE;
    QString cls = TdToQString(lpszClassName);
    TdKind kind = TdKindOfClass(cls, dwStyle);

    QWidget* parentWidget = TdWidgetFromHandle(hWndParent);
    // WS_CHILD without a live parent gives a top-level window.
    const bool child = (dwStyle & WS_CHILD) && parentWidget;
    QWidget* widget = nullptr;
    if (child) {
        widget = kind == TdKind::Generic ? TdNewOwnClassWidget(parentWidget, {}) : TdMakeControlWidget(kind, dwStyle, parentWidget);
    } else {
        // A top-level window: owned by its parent's window, with or without a frame.
        Qt::WindowFlags flags = (dwStyle & WS_CAPTION) == WS_CAPTION ? Qt::Window : (Qt::Tool | Qt::FramelessWindowHint);
        QWidget* ownerWindow = parentWidget ? parentWidget->window() : nullptr;
        widget = TdNewOwnClassWidget(ownerWindow, flags);
        // A top-level window has a plain widget whatever its class name, so a control's kind would
        // not match what was made.
        if (kind != TdKind::Generic && kind != TdKind::ToolTip)
            kind = TdKind::Generic;
    }
    if (!widget)
        return FALSE;
    HWND h = TdNewWindow(widget, kind, dwStyle, dwExStyle);
    widget->setProperty("tdWindowClass", cls);
    if (!child)
        h->owner = TdLive(hWndParent);
    // The number is an identifier only for a child; a top-level window ignores it.
    if (child)
        TdSetDlgCtrlID(widget, static_cast<int>(nIDorHMenu));
    if (HWND parent = TdLive(hWndParent))
        if (HFONT f = reinterpret_cast<HFONT>(TdDispatch(parent, WM_GETFONT, 0, 0)))
            widget->setFont(TdQFont(f));
    widget->setGeometry(x, y, std::max(0, nWidth), std::max(0, nHeight));
    if (child)
        TdAdjustControlGeometry(h, 0);
    if (lpszWindowName && *lpszWindowName)
        TdSetControlText(h, TdToQString(lpszWindowName));
    widget->setEnabled(!(dwStyle & WS_DISABLED));
    // Attached before WM_CREATE is sent, so that PreSubclassWindow and the message's handler find
    // the object bound to its window.
    Attach(h);
    PreSubclassWindow();
    CREATESTRUCTW cs{lpParam, nullptr, nullptr, hWndParent, nHeight, nWidth, y, x, static_cast<LONG>(dwStyle),
                     lpszWindowName, lpszClassName, dwExStyle};
    TdDispatchScope scope(widget);
    if (TdDispatch(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        ::DestroyWindow(h);
        return FALSE;
    }
    // The handler of WM_CREATE may itself have destroyed the window, and then widget must not be
    // touched any more.
    if (!TdLive(h))
        return FALSE;
    if (!child)
        TdApplyMinMax(h);
    if (dwStyle & WS_VISIBLE) {
        // Set before show(), which is when Qt consults it.
        if (!child && (dwExStyle & WS_EX_NOACTIVATE))
            widget->setAttribute(Qt::WA_ShowWithoutActivating);
        widget->show();
        if (!child && !(dwExStyle & WS_EX_NOACTIVATE)) {
            widget->activateWindow();
            widget->setFocus(Qt::ActiveWindowFocusReason);
        }
    } else {
        // An explicit hide is needed: Qt shows a child together with its parent unless the child
        // was hidden on purpose.
        widget->hide();
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    return ::DestroyWindow(m_hWnd);
}

// A hook for derived classes, called by both SubclassWindow and CreateEx once the window is
// attached.
void CWnd::PreSubclassWindow() {}

void CWnd::PostNcDestroy() {}

CWnd* CWnd::GetDlgItem(int nID) const
{
    // The result may be a temporary object, or null if there is no such control.
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

void CWnd::GetWindowText(CString& rString) const
{
    // A dead or missing window empties the string, so no old text remains in it.
    rString = TdLive(m_hWnd) ? TdFromQString(TdControlText(m_hWnd)) : CString();
}

void CWnd::SetDlgItemText(int nID, LPCWSTR lpszString)
{
    ::SetWindowTextW(::GetDlgItem(m_hWnd, nID), lpszString);
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT)
{
    DWORD style = GetStyle();
    // Removal comes first, so a bit named in both ends up set: style 5, remove 4, add 6 gives 7.
    DWORD changed = (style & ~dwRemove) | dwAdd;
    // FALSE here means that nothing had to change, and the widget is then neither updated nor
    // shown again.
    if (changed == style)
        return FALSE;
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(changed));
    return TRUE;
}


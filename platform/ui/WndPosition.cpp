// Window position and size: client and screen coordinates, moves and resizes, the minimum
// tracking size, and the shown, minimised and maximised states.
#include "WndImpl.h"

#include <QScreen>

#include <algorithm>

// Carries out the window position and size calls on Qt widgets. MoveWindow and the CWnd forms end
// in the global SetWindowPos, which has TdApplyMinMax ask the window for its minimum before it
// sizes a top-level window. WM_SIZE is not sent from there: Qt's resize event reaches the handle's
// event filter, which calls TdSendSizeMessage, and that reports a minimised window as 0 by 0.
// Client coordinates start at Client(), which for a scroll area is its viewport.
void TdSendSizeMessage(HWND h)
{
    QWidget* w = h->widget;
    UINT type = SIZE_RESTORED;
    QSize size = h->Client()->size();
    if (w->isWindow() && w->isMinimized()) {
        type = SIZE_MINIMIZED;
        size = {0, 0};
    } else if (w->isWindow() && w->isMaximized()) {
        type = SIZE_MAXIMIZED;
    }
    TdDispatch(h, WM_SIZE, type, MAKELPARAM(size.width(), size.height()));
}

void TdApplyMinMax(HWND h)
{
    if (!TdLive(h) || !h->widget->isWindow())
        return;
    QWidget* w = h->widget;
    QRect screen = w->screen() ? w->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // Filled with defaults first, so a window that does not answer gets a minimum of 0. Of the
    // answer only ptMinTrackSize is used.
    MINMAXINFO mmi{};
    mmi.ptMaxSize = {screen.width(), screen.height()};
    mmi.ptMaxPosition = {screen.left(), screen.top()};
    mmi.ptMinTrackSize = {0, 0};
    mmi.ptMaxTrackSize = {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    TdDispatch(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    // The handler may have destroyed the window, so it is checked before the widget is touched
    // again.
    if (!TdLive(h))
        return;
    // SetWindowPos gives a dialog without a sizing border equal minimum and maximum sizes. Writing
    // the minimum here would undo that fixed size.
    const bool fixed = w->minimumSize() == w->maximumSize() && !(h->style & WS_THICKFRAME) && h->kind == TdKind::Dialog;
    if (!fixed)
        w->setMinimumSize(std::max(0, static_cast<int>(mmi.ptMinTrackSize.x)),
                          std::max(0, static_cast<int>(mmi.ptMinTrackSize.y)));
}

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    QWidget* w = TdWidgetFromHandle(hWnd);
    if (!w)
        return FALSE;
    // Asks for the widget's own state: a child that is shown inside a hidden parent counts as
    // visible here, while IsWindowVisible says FALSE for it.
    const BOOL wasVisible = !w->isHidden() ? TRUE : FALSE;
    switch (nCmdShow) {
    case SW_HIDE: w->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: w->showMinimized(); break;
    case SW_MAXIMIZE: w->showMaximized(); break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        // Only a top-level window can be minimised or maximised, so only there is a state to
        // restore.
        if (w->isWindow())
            w->showNormal();
        else
            w->show();
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        // Must be set before show(), which reads it to decide on activation.
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->show();
        break;
    default: w->show(); break;
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND hWnd)
{
    QWidget* w = TdWidgetFromHandle(hWnd);
    return w && w->isVisible() ? TRUE : FALSE;
}

// Client() sets the origin, so the result stays right for a scroll area whose viewport is inset by
// a frame or headers.
BOOL ClientToScreen(HWND hWnd, POINT* lpPoint)
{
    if (!TdLive(hWnd) || !lpPoint)
        return FALSE;
    QPoint p = hWnd->Client()->mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
    *lpPoint = {p.x(), p.y()};
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, POINT* lpPoint)
{
    if (!TdLive(hWnd) || !lpPoint)
        return FALSE;
    QPoint p = hWnd->Client()->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y));
    *lpPoint = {p.x(), p.y()};
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, RECT* lpRect)
{
    if (!TdLive(hWnd) || !lpRect)
        return FALSE;
    QSize s = hWnd->Client()->size();
    *lpRect = {0, 0, s.width(), s.height()};
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, RECT* lpRect)
{
    if (!TdLive(hWnd) || !lpRect)
        return FALSE;
    QWidget* w = hWnd->widget;
    // A top-level geometry is already in screen coordinates, while a child's is relative to its
    // parent and has to be mapped.
    QRect r = w->isWindow() ? w->geometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    *lpRect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL SetWindowPos(HWND hWnd, HWND, int X, int Y, int cx, int cy, UINT uFlags)
{
    if (!TdLive(hWnd))
        return FALSE;
    QWidget* w = hWnd->widget;
    // Resizing and showing can run handlers that destroy this window. The scope makes
    // DestroyWindow put off the deletion, so w can still be used until the end.
    TdDispatchScope scope(w);
    if (!(uFlags & SWP_NOSIZE)) {
        if (w->isWindow()) {
            TdApplyMinMax(hWnd);
            // WM_GETMINMAXINFO went to the window's own code, which may have destroyed it.
            if (!TdLive(hWnd))
                return FALSE;
            QSize client(std::max(0, cx), std::max(0, cy));
            // Each side is raised on its own: 200 by 100 with a minimum of 300 by 80 becomes 300
            // by 100.
            client = client.expandedTo(w->minimumSize());
            // A dialog without a sizing border is fixed at the new size, so the user cannot drag
            // it to another; TdApplyMinMax recognises it by this later.
            if (hWnd->kind == TdKind::Dialog && !(hWnd->style & WS_THICKFRAME))
                w->setFixedSize(client);
            else
                w->resize(client);
        } else {
            w->resize(std::max(0, cx), std::max(0, cy));
        }
    }
    if (!(uFlags & SWP_NOMOVE))
        w->move(X, Y);
    if (uFlags & SWP_SHOWWINDOW)
        w->show();
    if (uFlags & SWP_HIDEWINDOW)
        w->hide();
    return TRUE;
}

// Moves and sizes in one call; the stacking order and the activation are left alone.
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    if (!SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE))
        return FALSE;
    if (bRepaint)
        hWnd->widget->update();
    return TRUE;
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    if (lpRect)
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    // Both corners are mapped by the same offset, so the rectangle keeps its width and height.
    POINT a{lpRect->left, lpRect->top}, b{lpRect->right, lpRect->bottom};
    ::ScreenToClient(m_hWnd, &a);
    ::ScreenToClient(m_hWnd, &b);
    *lpRect = {a.x, a.y, b.x, b.y};
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    QWidget* w = GetWidget();
    if (!w || !w->isWindow())
        return;
    QRect area;
    // The given owner comes first, then the window's own. If the chosen one is missing or hidden,
    // the window is centred on the free area of its screen.
    QWidget* owner = pAlternateOwner ? pAlternateOwner->GetWidget() : (m_hWnd->owner ? m_hWnd->owner->widget : nullptr);
    if (owner && owner->isVisible())
        area = owner->window()->geometry();
    else if (w->screen())
        area = w->screen()->availableGeometry();
    else
        return;
    // The frame with its title bar is centred, not the client area, because move() places the
    // corner of the frame of a top-level window.
    QRect frame = w->frameGeometry();
    frame.moveCenter(area.center());
    w->move(frame.topLeft().x(), frame.topLeft().y());
}

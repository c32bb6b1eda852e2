// Input: keys and mouse as messages through PreTranslateMessage, the capture, the focus,
// cursors, and the window under a point.
#include "WndImpl.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

#include <vector>

namespace {

// Turns Qt's input, resize, state and close events into window messages. Each handle filters the
// events of its own widget, while an application-wide filter redirects the mouse to the window
// holding the capture. Input climbs through PreTranslateMessage of the window and its parents,
// then goes to TdDispatch, whose report on the default processing decides whether Qt still sees
// the event. Focus and activation arrive through signals connected by TdInstallInputHooks. The
// capture and the cursor are state for the whole application, and the capture is checked with
// TdLive before a message goes to its holder.
HWND g_hCapture = nullptr;
HCURSOR g_hCursor = nullptr;
bool g_hooksInstalled = false;

// Qt leaves the released button out of buttons(), so a left release arrives without MK_LBUTTON.
// The left button held with Shift gives MK_LBUTTON | MK_SHIFT.
UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    UINT f = 0;
    if (buttons & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}

// Letters and digits have their ASCII codes as virtual keys, so an offset is enough: Key_C gives
// 'A' + 2 = 'C', and Key_F5 gives VK_F1 + 4. A result of 0 means the key has no translation, and
// eventFilter then leaves it to Qt.
UINT VirtualKey(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<UINT>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<UINT>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; here it is Tab again, with Shift a separate key.
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
    }
}

// Input passes PreTranslateMessage of the window and its parents; TRUE eats it.
bool PreTranslate(MSG& msg)
{
    // A PreTranslateMessage that destroys h without eating the message ends the climb, because
    // GetParent returns null for a dead window. Handles without a CWnd are passed over.
    for (HWND h = msg.hwnd; TdLive(h); h = GetParent(h))
        if (CWnd* w = h->permanent)
            if (w->PreTranslateMessage(&msg))
                return true;
    return false;
}

// Delivers an input message; true when Qt must not see the event.
bool DeliverInput(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg{h, message, wParam, lParam, 0, {}};
    ::GetCursorPos(&msg.pt);
    if (PreTranslate(msg))
        return true;
    // PreTranslateMessage may have destroyed the window, so it is checked again. Without a CWnd
    // the event stays with Qt.
    if (!TdLive(h) || !h->permanent)
        return false;
    // Starts as true, so that Qt keeps the event unless the dispatch reports that the default
    // processing did not run.
    bool defaultRan = true;
    TdDispatch(h, message, wParam, lParam, &defaultRan);
    return !defaultRan;
}

// False means that the event has no message here, as for the middle button, and Qt handles it
// alone.
bool MouseMessage(const QMouseEvent* e, UINT& message)
{
    switch (e->type()) {
    case QEvent::MouseMove: message = WM_MOUSEMOVE; return true;
    case QEvent::MouseButtonPress:
        message = e->button() == Qt::LeftButton ? WM_LBUTTONDOWN : e->button() == Qt::RightButton ? WM_RBUTTONDOWN : 0;
        return message != 0;
    case QEvent::MouseButtonRelease:
        message = e->button() == Qt::LeftButton ? WM_LBUTTONUP : e->button() == Qt::RightButton ? WM_RBUTTONUP : 0;
        return message != 0;
    case QEvent::MouseButtonDblClick:
        // Qt sends the second press of a quick pair as a double click in place of a press. For the
        // right button it is passed on as a plain press, or the second press would be lost.
        message = e->button() == Qt::LeftButton ? WM_LBUTTONDBLCLK : e->button() == Qt::RightButton ? WM_RBUTTONDOWN : 0;
        return message != 0;
    default: return false;
    }
}

bool DeliverMouse(HWND h, const QMouseEvent* e)
{
    UINT message = 0;
    if (!MouseMessage(e, message))
        return false;
    // Mapped from the global position, because under capture the event may belong to another
    // widget with its own origin. Points left of or above the window are negative: (-5, 10) packs
    // as 0x000AFFFB, so the receiver must read each half as a signed 16-bit number.
    QPoint p = h->Client()->mapFromGlobal(e->globalPosition().toPoint());
    Qt::MouseButtons buttons = e->buttons();
    return DeliverInput(h, message, MouseFlags(buttons, e->modifiers()), MAKELPARAM(p.x(), p.y()));
}

// While a window holds the capture, the whole application's mouse input is its own.
struct CaptureFilter : QObject {
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type t = event->type();
        if (t != QEvent::MouseMove && t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease &&
            t != QEvent::MouseButtonDblClick)
            return false;
        HWND cap = TdLive(g_hCapture);
        auto* target = qobject_cast<QWidget*>(watched);
        // Qt offers a mouse event to the native window object before the widget. Taking only the
        // widget stage keeps one event from being delivered twice.
        if (!cap || !target || !target->isWidgetType())
            return false;
        // The application's filter runs before the widget's own, so an event already aimed at the
        // holder is let through to TdWindow::eventFilter.
        if (target == cap->widget || target == cap->Client()) {
            // Qt shows a move without a button only to a widget that tracks the mouse, but the
            // window holding the capture gets every move, as a pointer gives it.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const bool untracked = t == QEvent::MouseMove && mouse->buttons() == Qt::NoButton &&
                                   !target->hasMouseTracking();
            if (!untracked)
                return false; // the window's own filter takes it
        }
        // The holder is marked as busy, so a DestroyWindow in its handler only schedules the
        // deletion. The event is then eaten whatever the handler did, so the widget under the
        // pointer does not react.
        TdDispatchScope scope(cap->widget);
        DeliverMouse(cap, static_cast<QMouseEvent*>(event));
        return true;
    }
};

// Handles are compared, not widgets, so focus moving between the inner parts of one control sends
// nothing.
void FocusChanged(QWidget* oldWidget, QWidget* newWidget)
{
    HWND hOld = TdWindowOfWidget(oldWidget);
    HWND hNew = TdWindowOfWidget(newWidget);
    if (hOld == hNew)
        return;
    if (TdLive(hOld))
        TdDispatch(hOld, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hNew), 0);
    // The WM_KILLFOCUS handler may have destroyed the window that is to get the focus.
    if (TdLive(hNew))
        TdDispatch(hNew, WM_SETFOCUS, reinterpret_cast<WPARAM>(hOld), 0);
}

void AppStateChanged(Qt::ApplicationState state)
{
    const BOOL active = state == Qt::ApplicationActive ? TRUE : FALSE;
    std::vector<HWND> tops;
    // Copied before sending, because a handler may open or destroy windows and so change the set.
    // Each window is tested again when its turn comes.
    for (TdWindow* w : TdLiveWindows())
        if (w->alive && w->widget->isWindow() && w->permanent)
            tops.push_back(w);
    for (HWND h : tops)
        if (TdLive(h))
            TdDispatch(h, WM_ACTIVATEAPP, static_cast<WPARAM>(active), 0);
}

// A cursor handle is the resource number that LoadCursorW stored in the pointer. A number not
// listed, null included, gives the arrow.
Qt::CursorShape CursorShape(HCURSOR h)
{
    switch (static_cast<UINT>(reinterpret_cast<std::uintptr_t>(h))) {
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
    }
}

// True while an override cursor set by SetCursor is on Qt's stack. It pairs each restore with a
// set, so that ClearCursor does not take off an override set elsewhere.
bool g_overrideCursor = false;

void ClearCursor()
{
    if (g_overrideCursor && qApp)
        QGuiApplication::restoreOverrideCursor();
    g_overrideCursor = false;
}

} // namespace

void TdInstallInputHooks()
{
    // The flag is set only once the application object exists, so an early call does nothing and a
    // later one still installs. Connecting twice would send each focus and activation message
    // twice.
    if (g_hooksInstalled || !qApp)
        return;
    g_hooksInstalled = true;
    qApp->installEventFilter(new CaptureFilter); // lives as long as the application
    QObject::connect(qApp, &QApplication::focusChanged, FocusChanged);
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, AppStateChanged);
}

bool TdHoldsCapture(HWND h)
{
    // Compares the bare pointer without TdLive, since the destructor asks this after the handle
    // has left the live set.
    return g_hCapture == h;
}

void TdDropCapture()
{
    g_hCapture = nullptr;
    ClearCursor();
}

// Returning true keeps the event from Qt. A handle that is no longer alive, or has no CWnd, leaves
// its events to Qt.
bool TdWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (!alive)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        if (!permanent)
            return false;
        HWND cap = TdLive(g_hCapture);
        if (cap && cap != this)
            return false; // the capture filter sends it on
        TdDispatchScope scope(widget);
        return DeliverMouse(this, static_cast<QMouseEvent*>(event));
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (!permanent)
            return false;
        auto* k = static_cast<QKeyEvent*>(event);
        UINT vk = VirtualKey(k->key());
        if (!vk)
            return false;
        // The low bits hold a repeat count of 1. Bit 30 says the key was already down and bit 31
        // that it is going up: a first press gives 0x00000001, an auto-repeated press 0x40000001
        // and a release 0xC0000001.
        DWORD lp = 1u | (k->isAutoRepeat() ? 0x40000000u : 0u) | (event->type() == QEvent::KeyRelease ? 0xC0000000u : 0u);
        TdDispatchScope scope(widget);
        return DeliverInput(this, event->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP, vk, static_cast<LPARAM>(lp));
    }
    case QEvent::Resize:
        // The filter may watch a viewport as well, so this test keeps a scroll area from reporting
        // one resize twice. Qt still gets the event for its own layout.
        if (watched == widget && permanent) {
            TdDispatchScope scope(widget);
            TdSendSizeMessage(this);
        }
        return false;
    case QEvent::WindowStateChange:
        if (watched == widget && widget->isWindow() && permanent) {
            TdDispatchScope scope(widget);
            TdSendSizeMessage(this);
        }
        return false;
    case QEvent::Close:
        if (watched == widget && widget->isWindow() && permanent) {
            TdDispatchScope scope(widget);
            TdDispatch(this, WM_CLOSE, 0, 0);
            // The WM_CLOSE handler decides: the window goes if it calls DestroyWindow, and
            // refusing the event keeps Qt from closing it by itself. The scope above puts off the
            // deletion, so the widget outlives this handler.
            event->ignore();
            return true;
        }
        return false;
    default:
        return false;
    }
}

// A null or dead handle leaves the focus where it is. The focus messages are not sent here but
// come from FocusChanged once Qt has moved the focus.
HWND SetFocus(HWND hWnd)
{
    HWND previous = GetFocus();
    if (QWidget* w = TdWidgetFromHandle(hWnd)) {
        // Focus goes with the window: a window that is not active is activated first.
        if (!w->window()->isActiveWindow() && w->window()->isVisible())
            w->window()->activateWindow();
        w->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

HWND GetFocus()
{
    return TdWindowOfWidget(QApplication::focusWidget());
}

HWND SetCapture(HWND hWnd)
{
    HWND previous = TdLive(g_hCapture);
    if (!TdLive(hWnd))
        return previous;
    TdInstallInputHooks();
    // Set before the old holder is told, so that GetCapture inside its WM_CAPTURECHANGED handler
    // already names the new one.
    g_hCapture = hWnd;
    if (previous && previous != hWnd)
        TdDispatch(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return previous;
}

BOOL ReleaseCapture()
{
    HWND previous = TdLive(g_hCapture);
    // Cleared before the message, so a handler that calls ReleaseCapture again finds no holder and
    // sends no second message.
    g_hCapture = nullptr;
    // The override cursor covers the whole application, so it ends with the capture.
    ClearCursor();
    if (previous)
        TdDispatch(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    return TdLive(g_hCapture);
}

HWND WindowFromPoint(POINT Point)
{
    const QPoint global(Point.x, Point.y);
    // Popups and dialogs above others are looked at first.
    QWidget* best = nullptr;
    const QWidgetList tops = QApplication::topLevelWidgets();
    QWidget* active = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    // The first window that contains the point wins, so this order stands in for the stacking
    // order. A window may be listed twice, which does no harm.
    std::vector<QWidget*> order;
    for (QWidget* t : tops)
        if (t->windowType() == Qt::Tool || t->windowType() == Qt::Popup)
            order.push_back(t);
    if (active)
        order.push_back(active);
    for (QWidget* t : tops)
        order.push_back(t);
    for (QWidget* t : order) {
        if (!t->isVisible() || t->testAttribute(Qt::WA_TransparentForMouseEvents) || !t->geometry().contains(global))
            continue;
        best = t;
        break;
    }
    if (!best)
        return nullptr;
    QWidget* child = best->childAt(best->mapFromGlobal(global));
    HWND h = TdWindowOfWidget(child ? child : best);
    // A disabled control gives way to its parent, but the climb stops at the top-level window even
    // when that is disabled.
    while (h && !IsWindowEnabled(h) && !h->widget->isWindow())
        h = GetParent(h);
    return h;
}

BOOL GetCursorPos(POINT* lpPoint)
{
    if (!lpPoint)
        return FALSE;
    QPoint p = QCursor::pos();
    *lpPoint = {p.x(), p.y()};
    return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR lpCursorName)
{
    // Only numbered cursors are supported; a cursor given by name yields null. The number itself
    // becomes the handle, so there is nothing to free.
    if (!IS_INTRESOURCE(lpCursorName))
        return nullptr;
    return reinterpret_cast<HCURSOR>(reinterpret_cast<std::uintptr_t>(lpCursorName));
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    HCURSOR previous = g_hCursor;
    g_hCursor = hCursor;
    if (qApp) {
        QCursor c(CursorShape(hCursor));
        // The first call pushes an override and later ones replace it, so one restore is enough to
        // undo them all.
        if (g_overrideCursor)
            QGuiApplication::changeOverrideCursor(c);
        else
            QGuiApplication::setOverrideCursor(c);
        g_overrideCursor = true;
    }
    return previous;
}

HCURSOR GetCursor()
{
    return g_hCursor;
}

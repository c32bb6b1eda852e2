#include "WndImpl.h"

#include "Dialog.h"
#include "QtText.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QQueue>
#include <QScreen>
#include <QStyle>
#include <QTimerEvent>
#include <QVariant>

#include <algorithm>
#include <unordered_set>
#include <vector>

IMPLEMENT_DYNAMIC(CWnd, CObject)

namespace {

const char* const kHandleProperty = "tdWindowHandle";

std::unordered_set<TdWindow*>& LiveWindows()
{
    static auto* set = new std::unordered_set<TdWindow*>;
    return *set;
}

TdWindow* Live(HWND h)
{
    return h && LiveWindows().count(h) && h->alive ? h : nullptr;
}

// The message being handled, innermost last, for Default() and GetCurrentMessage().
struct Frame {
    MSG msg;
    bool defaultRan;
};
std::vector<Frame>& Frames()
{
    static auto* frames = new std::vector<Frame>;
    return *frames;
}

std::vector<QPointer<QWidget>>& Dispatching()
{
    static auto* v = new std::vector<QPointer<QWidget>>;
    return *v;
}

HWND g_hCapture = nullptr;
HWND g_hLockout = nullptr; // the window whose UpdateData is running
HCURSOR g_hCursor = nullptr;
bool g_hooksInstalled = false;

// A posted message travels as an event to the handle's object.
struct PostedMessage : QEvent {
    static QEvent::Type Type()
    {
        static int t = QEvent::registerEventType();
        return static_cast<QEvent::Type>(t);
    }
    PostedMessage(UINT m, WPARAM w, LPARAM l) : QEvent(Type()), message(m), wParam(w), lParam(l) {}
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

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
    for (HWND h = msg.hwnd; Live(h); h = GetParent(h))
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
    if (!Live(h) || !h->permanent)
        return false;
    bool defaultRan = true;
    TdDispatch(h, message, wParam, lParam, &defaultRan);
    return !defaultRan;
}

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
        HWND cap = Live(g_hCapture);
        auto* target = qobject_cast<QWidget*>(watched);
        if (!cap || !target || !target->isWidgetType())
            return false;
        if (target == cap->widget || target == cap->Client()) {
            // Qt shows a move without a button only to a widget that tracks the mouse, but the
            // window holding the capture gets every move, as a pointer gives it.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const bool untracked = t == QEvent::MouseMove && mouse->buttons() == Qt::NoButton &&
                                   !target->hasMouseTracking();
            if (!untracked)
                return false; // the window's own filter takes it
        }
        TdDispatchScope scope(cap->widget);
        DeliverMouse(cap, static_cast<QMouseEvent*>(event));
        return true;
    }
};

void FocusChanged(QWidget* oldWidget, QWidget* newWidget)
{
    HWND hOld = TdWindowOfWidget(oldWidget);
    HWND hNew = TdWindowOfWidget(newWidget);
    if (hOld == hNew)
        return;
    if (Live(hOld))
        TdDispatch(hOld, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hNew), 0);
    if (Live(hNew))
        TdDispatch(hNew, WM_SETFOCUS, reinterpret_cast<WPARAM>(hOld), 0);
}

void AppStateChanged(Qt::ApplicationState state)
{
    const BOOL active = state == Qt::ApplicationActive ? TRUE : FALSE;
    std::vector<HWND> tops;
    for (TdWindow* w : LiveWindows())
        if (w->alive && w->widget->isWindow() && w->permanent)
            tops.push_back(w);
    for (HWND h : tops)
        if (Live(h))
            TdDispatch(h, WM_ACTIVATEAPP, static_cast<WPARAM>(active), 0);
}

void InstallHooks()
{
    if (g_hooksInstalled || !qApp)
        return;
    g_hooksInstalled = true;
    qApp->installEventFilter(new CaptureFilter); // lives as long as the application
    QObject::connect(qApp, &QApplication::focusChanged, FocusChanged);
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, AppStateChanged);
}

// A window of the program's own class: it shows what its WM_PAINT handler draws.
struct PaintFrame {
    HWND hWnd;
    HDC hDC;
    QRect rect;
};
std::vector<PaintFrame>& PaintFrames()
{
    static auto* v = new std::vector<PaintFrame>;
    return *v;
}

struct WindowClass {
    CString name;
    UINT style;
    HBRUSH background;
};
std::vector<WindowClass>& Classes()
{
    static auto* v = new std::vector<WindowClass>;
    return *v;
}

class GenericWidget : public QWidget {
public:
    // A window of the program's own gets every move of the mouse over it, buttons or not.
    GenericWidget(QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        HWND h = TdHandleFromWidget(this);
        QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(palette().color(QPalette::Window));
        if (Live(h)) {
            HDC dc = TdCreateImageDC(&picture);
            PaintFrames().push_back({h, dc, e->rect()});
            TdDispatch(h, WM_PAINT, 0, 0);
            PaintFrames().pop_back();
            DeleteDC(dc);
        }
        QPainter p(this);
        p.drawImage(0, 0, picture);
    }
};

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

bool g_overrideCursor = false;

void ClearCursor()
{
    if (g_overrideCursor && qApp)
        QGuiApplication::restoreOverrideCursor();
    g_overrideCursor = false;
}

const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e)
            if (e->nMessage == message && e->nCode == code && e->nID <= id && id <= e->nLastID)
                return e;
        if (!map->pfnGetBaseMap)
            break;
    }
    return nullptr;
}

// The window manager's frame lies outside what the program sees: a top-level window's rectangle
// is its client area on the screen, which Qt knows before the window is shown.
QSize FrameExtra(QWidget*)
{
    return {0, 0};
}

void SendSizeMessage(HWND h)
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

} // namespace

// ---- the handle ----

TdWindow::TdWindow(QWidget* w) : QObject(w), widget(w)
{
    LiveWindows().insert(this);
    w->installEventFilter(this);
}

TdWindow::~TdWindow()
{
    LiveWindows().erase(this);
    if (g_hCapture == this) {
        g_hCapture = nullptr;
        ClearCursor();
    }
    if (ownsFont && font)
        DeleteObject(font);
    CWnd* p = permanent;
    permanent = nullptr;
    if (p)
        p->m_hWnd = nullptr;
    if (temporary)
        temporary->m_hWnd = nullptr;
    // A window Qt took down without DestroyWindow still ends its object's life as usual.
    if (p && alive)
        p->PostNcDestroy();
}

QWidget* TdWindow::Client() const
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        return area->viewport();
    return widget;
}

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
        HWND cap = Live(g_hCapture);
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
        DWORD lp = 1u | (k->isAutoRepeat() ? 0x40000000u : 0u) | (event->type() == QEvent::KeyRelease ? 0xC0000000u : 0u);
        TdDispatchScope scope(widget);
        return DeliverInput(this, event->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP, vk, static_cast<LPARAM>(lp));
    }
    case QEvent::Resize:
        if (watched == widget && permanent) {
            TdDispatchScope scope(widget);
            SendSizeMessage(this);
        }
        return false;
    case QEvent::WindowStateChange:
        if (watched == widget && widget->isWindow() && permanent) {
            TdDispatchScope scope(widget);
            SendSizeMessage(this);
        }
        return false;
    case QEvent::Close:
        if (watched == widget && widget->isWindow() && permanent) {
            TdDispatchScope scope(widget);
            TdDispatch(this, WM_CLOSE, 0, 0);
            event->ignore();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TdWindow::timerEvent(QTimerEvent* event)
{
    for (const auto& [id, qtId] : timers)
        if (qtId == event->timerId()) {
            UINT_PTR nID = id;
            TdDispatchScope scope(widget);
            TdDispatch(this, WM_TIMER, nID, 0);
            return;
        }
}

void TdWindow::customEvent(QEvent* event)
{
    if (event->type() == PostedMessage::Type() && alive) {
        auto* m = static_cast<PostedMessage*>(event);
        TdDispatchScope scope(widget);
        TdDispatch(this, m->message, m->wParam, m->lParam);
    }
}

TdDispatchScope::TdDispatchScope(QWidget* w)
{
    Dispatching().push_back(w);
}

TdDispatchScope::~TdDispatchScope()
{
    Dispatching().pop_back();
}

HWND TdNewWindow(QWidget* widget, TdKind kind, DWORD style, DWORD exStyle)
{
    InstallHooks();
    HWND h = TdHandleFromWidget(widget);
    h->kind = kind;
    h->style = style & ~(WS_VISIBLE | WS_DISABLED);
    h->exStyle = exStyle;
    if (h->Client() != widget)
        h->Client()->installEventFilter(h);
    return h;
}

HWND TdHandleFromWidget(QWidget* widget)
{
    if (!widget)
        return nullptr;
    QVariant v = widget->property(kHandleProperty);
    if (v.isValid())
        return static_cast<TdWindow*>(v.value<void*>());
    auto* handle = new TdWindow(widget);
    widget->setProperty(kHandleProperty, QVariant::fromValue(static_cast<void*>(handle)));
    return handle;
}

QWidget* TdWidgetFromHandle(HWND hWnd)
{
    return Live(hWnd) ? hWnd->widget : nullptr;
}

HWND TdWindowOfWidget(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant v = w->property(kHandleProperty);
        if (v.isValid()) {
            auto* h = static_cast<TdWindow*>(v.value<void*>());
            if (Live(h) && (h->kind != TdKind::Foreign || w == widget))
                return h;
        }
        if (w->isWindow())
            break;
    }
    return nullptr;
}

void TdSetDlgCtrlID(QWidget* widget, int nID)
{
    if (widget)
        widget->setProperty(TD_CONTROL_ID_PROPERTY, nID);
}

LRESULT TdDispatch(HWND h, UINT message, WPARAM wParam, LPARAM lParam, bool* pDefaultRan)
{
    if (pDefaultRan)
        *pDefaultRan = true;
    if (!Live(h))
        return 0;
    CWnd* w = h->permanent;
    if (!w) {
        CWnd* temp = CWnd::FromHandle(h);
        return temp->CWnd::DefWindowProc(message, wParam, lParam);
    }
    Frames().push_back({{h, message, wParam, lParam, 0, {}}, false});
    LRESULT r = w->WindowProc(message, wParam, lParam);
    bool ran = Frames().back().defaultRan;
    Frames().pop_back();
    if (pDefaultRan)
        *pDefaultRan = ran;
    return r;
}

void TdNotifyParentCommand(HWND hControl, UINT nCode)
{
    if (!Live(hControl))
        return;
    HWND parent = GetParent(hControl);
    const int id = GetDlgCtrlID(hControl);
    TdDispatchScope scope(hControl->widget);
    if (Live(parent))
        TdDispatch(parent, WM_COMMAND, MAKEWPARAM(id, static_cast<int>(nCode)), reinterpret_cast<LPARAM>(hControl));
    else if (CWnd* self = hControl->permanent) {
        LRESULT r = 0;
        self->OnChildNotify(WM_COMMAND, MAKEWPARAM(id, static_cast<int>(nCode)), reinterpret_cast<LPARAM>(hControl), &r);
    }
}

LRESULT TdNotifyParent(HWND hControl, NMHDR* pHeader)
{
    if (!Live(hControl))
        return 0;
    pHeader->hwndFrom = hControl;
    pHeader->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hControl));
    HWND parent = GetParent(hControl);
    TdDispatchScope scope(hControl->widget);
    if (Live(parent))
        return TdDispatch(parent, WM_NOTIFY, pHeader->idFrom, reinterpret_cast<LPARAM>(pHeader));
    LRESULT r = 0;
    if (CWnd* self = hControl->permanent)
        self->OnChildNotify(WM_NOTIFY, pHeader->idFrom, reinterpret_cast<LPARAM>(pHeader), &r);
    return r;
}

void TdApplyMinMax(HWND h)
{
    if (!Live(h) || !h->widget->isWindow())
        return;
    QWidget* w = h->widget;
    QRect screen = w->screen() ? w->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    MINMAXINFO mmi{};
    mmi.ptMaxSize = {screen.width(), screen.height()};
    mmi.ptMaxPosition = {screen.left(), screen.top()};
    mmi.ptMinTrackSize = {0, 0};
    mmi.ptMaxTrackSize = {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    TdDispatch(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    if (!Live(h))
        return;
    const QSize extra = FrameExtra(w);
    const bool fixed = w->minimumSize() == w->maximumSize() && !(h->style & WS_THICKFRAME) && h->kind == TdKind::Dialog;
    if (!fixed)
        w->setMinimumSize(std::max(0, static_cast<int>(mmi.ptMinTrackSize.x) - extra.width()),
                          std::max(0, static_cast<int>(mmi.ptMinTrackSize.y) - extra.height()));
}

// ---- the window functions ----

BOOL IsWindow(HWND hWnd)
{
    return Live(hWnd) ? TRUE : FALSE;
}

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return TdDispatch(hWnd, Msg, wParam, lParam);
}

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (!Live(hWnd))
        return FALSE;
    QCoreApplication::postEvent(hWnd, new PostedMessage(Msg, wParam, lParam));
    return TRUE;
}

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE, void* lpParam)
{
    CWnd w;
    if (!w.CreateEx(dwExStyle, lpClassName, lpWindowName, dwStyle, X, Y, nWidth, nHeight, hWndParent,
                    static_cast<UINT>(reinterpret_cast<std::uintptr_t>(hMenu)), lpParam))
        return nullptr;
    return w.Detach();
}

namespace {

void DestroyTree(HWND h)
{
    if (!Live(h))
        return;
    // Owned top-level windows go before their owner, as on the original platform.
    std::vector<HWND> owned;
    for (TdWindow* w : LiveWindows())
        if (w->owner == h)
            owned.push_back(w);
    for (HWND o : owned)
        DestroyWindow(o);
    if (!Live(h))
        return;
    TdDispatch(h, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    for (QObject* o : h->widget->children())
        if (auto* cw = qobject_cast<QWidget*>(o))
            if (!cw->isWindow()) {
                QVariant v = cw->property(kHandleProperty);
                if (v.isValid())
                    children.push_back(static_cast<TdWindow*>(v.value<void*>()));
            }
    for (HWND c : children)
        if (Live(c))
            DestroyTree(c);
    if (g_hCapture == h)
        ReleaseCapture();
    for (auto& [id, qtId] : h->timers)
        h->killTimer(qtId);
    h->timers.clear();
    if (Live(h))
        TdDispatch(h, WM_NCDESTROY, 0, 0);
    h->alive = false;
    CWnd* p = h->permanent;
    if (p) {
        h->permanent = nullptr;
        p->m_hWnd = nullptr;
        p->PostNcDestroy();
    }
}

} // namespace

BOOL DestroyWindow(HWND hWnd)
{
    if (!Live(hWnd))
        return FALSE;
    QPointer<QWidget> widget = hWnd->widget;
    DestroyTree(hWnd);
    if (!widget)
        return TRUE;
    widget->hide();
    // A widget that is handling an event of its own (or of a child) goes when that is done.
    bool busy = false;
    for (const QPointer<QWidget>& w : Dispatching())
        if (w && (w == widget || widget->isAncestorOf(w)))
            busy = true;
    if (busy)
        widget->deleteLater();
    else
        delete widget.data();
    return TRUE;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    QWidget* parent = TdWidgetFromHandle(hDlg);
    if (!parent)
        return nullptr;
    // Breadth first, so that a control directly on the page wins over one inside a group.
    QQueue<QWidget*> queue;
    queue.enqueue(parent);
    while (!queue.isEmpty()) {
        QWidget* w = queue.dequeue();
        for (QObject* o : w->children()) {
            auto* child = qobject_cast<QWidget*>(o);
            if (!child || child->isWindow())
                continue;
            QVariant id = child->property(TD_CONTROL_ID_PROPERTY);
            if (id.isValid() && id.toInt() == nIDDlgItem) {
                HWND h = TdHandleFromWidget(child);
                if (Live(h))
                    return h;
            }
            queue.enqueue(child);
        }
    }
    return nullptr;
}

CWnd* AfxGetMainWnd()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount)
{
    QWidget* w = TdWidgetFromHandle(hWnd);
    if (!w || !lpClassName || nMaxCount <= 0)
        return 0;
    QVariant v = w->property("tdWindowClass");
    const QString name = v.isValid() ? v.toString() : QString::fromLatin1(w->metaObject()->className());
    const int n = std::min<int>(static_cast<int>(name.size()), nMaxCount - 1);
    for (int i = 0; i < n; ++i)
        lpClassName[i] = name[i].unicode();
    lpClassName[n] = 0;
    return n;
}

int GetDlgCtrlID(HWND hWnd)
{
    QWidget* w = TdWidgetFromHandle(hWnd);
    return w ? w->property(TD_CONTROL_ID_PROPERTY).toInt() : 0;
}

HWND GetParent(HWND hWnd)
{
    if (!Live(hWnd))
        return nullptr;
    if (hWnd->widget->isWindow())
        return Live(hWnd->owner);
    return TdWindowOfWidget(hWnd->widget->parentWidget());
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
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
    return w && w->isEnabled() ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    QWidget* w = TdWidgetFromHandle(hWnd);
    if (!w)
        return FALSE;
    const BOOL wasVisible = !w->isHidden() ? TRUE : FALSE;
    switch (nCmdShow) {
    case SW_HIDE: w->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: w->showMinimized(); break;
    case SW_MAXIMIZE: w->showMaximized(); break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        if (w->isWindow())
            w->showNormal();
        else
            w->show();
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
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

BOOL IsIconic(HWND hWnd)
{
    QWidget* w = TdWidgetFromHandle(hWnd);
    return w && w->isWindow() && w->isMinimized() ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hWnd)
{
    QWidget* w = TdWidgetFromHandle(hWnd);
    return w && w->isWindow() && w->isMaximized() ? TRUE : FALSE;
}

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
    HWND previous = Live(g_hCapture);
    if (!Live(hWnd))
        return previous;
    InstallHooks();
    g_hCapture = hWnd;
    if (previous && previous != hWnd)
        TdDispatch(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return previous;
}

BOOL ReleaseCapture()
{
    HWND previous = Live(g_hCapture);
    g_hCapture = nullptr;
    ClearCursor();
    if (previous)
        TdDispatch(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    return Live(g_hCapture);
}

HWND WindowFromPoint(POINT Point)
{
    const QPoint global(Point.x, Point.y);
    // Popups and dialogs above others are looked at first.
    QWidget* best = nullptr;
    const QWidgetList tops = QApplication::topLevelWidgets();
    QWidget* active = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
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
    while (h && !IsWindowEnabled(h) && !h->widget->isWindow())
        h = GetParent(h);
    return h;
}

BOOL ClientToScreen(HWND hWnd, POINT* lpPoint)
{
    if (!Live(hWnd) || !lpPoint)
        return FALSE;
    QPoint p = hWnd->Client()->mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
    *lpPoint = {p.x(), p.y()};
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, POINT* lpPoint)
{
    if (!Live(hWnd) || !lpPoint)
        return FALSE;
    QPoint p = hWnd->Client()->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y));
    *lpPoint = {p.x(), p.y()};
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, RECT* lpRect)
{
    if (!Live(hWnd) || !lpRect)
        return FALSE;
    QSize s = hWnd->Client()->size();
    *lpRect = {0, 0, s.width(), s.height()};
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, RECT* lpRect)
{
    if (!Live(hWnd) || !lpRect)
        return FALSE;
    QWidget* w = hWnd->widget;
    QRect r = w->isWindow() ? w->geometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    *lpRect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL SetWindowPos(HWND hWnd, HWND, int X, int Y, int cx, int cy, UINT uFlags)
{
    if (!Live(hWnd))
        return FALSE;
    QWidget* w = hWnd->widget;
    TdDispatchScope scope(w);
    if (!(uFlags & SWP_NOSIZE)) {
        if (w->isWindow()) {
            TdApplyMinMax(hWnd);
            if (!Live(hWnd))
                return FALSE;
            const QSize extra = FrameExtra(w);
            QSize client(std::max(0, cx - extra.width()), std::max(0, cy - extra.height()));
            client = client.expandedTo(w->minimumSize());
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

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    if (!SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE))
        return FALSE;
    if (bRepaint)
        hWnd->widget->update();
    return TRUE;
}

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL)
{
    if (!Live(hWnd))
        return FALSE;
    QWidget* c = hWnd->Client();
    if (lpRect)
        c->update(QRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top));
    else
        c->update();
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd)
{
    if (!Live(hWnd))
        return FALSE;
    if (hWnd->widget->isVisible())
        hWnd->Client()->repaint();
    return TRUE;
}

BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, void*, UINT flags)
{
    if (!Live(hWnd))
        return FALSE;
    if (flags & (RDW_INVALIDATE | RDW_ERASE))
        InvalidateRect(hWnd, lprcUpdate, flags & RDW_ERASE);
    if (flags & RDW_ALLCHILDREN)
        for (QWidget* c : hWnd->widget->findChildren<QWidget*>())
            c->update();
    if ((flags & (RDW_UPDATENOW | RDW_ERASENOW)) && hWnd->widget->isVisible())
        hWnd->widget->repaint();
    return TRUE;
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount)
{
    if (!lpString || nMaxCount <= 0)
        return 0;
    lpString[0] = 0;
    if (!Live(hWnd))
        return 0;
    CString text = TdFromQString(TdControlText(hWnd));
    lstrcpynW(lpString, text, nMaxCount);
    return std::min(text.GetLength(), nMaxCount - 1);
}

int GetWindowTextLengthW(HWND hWnd)
{
    return Live(hWnd) ? static_cast<int>(TdControlText(hWnd).size()) : 0;
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString)
{
    if (!Live(hWnd))
        return FALSE;
    TdDispatchScope scope(hWnd->widget);
    TdSetControlText(hWnd, TdToQString(lpString));
    return TRUE;
}

LONG GetWindowLongW(HWND hWnd, int nIndex)
{
    if (!Live(hWnd))
        return 0;
    switch (nIndex) {
    case GWL_STYLE: {
        DWORD s = hWnd->style;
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
    if (!Live(hWnd))
        return 0;
    LONG previous = GetWindowLongW(hWnd, nIndex);
    const DWORD v = static_cast<DWORD>(dwNewLong);
    switch (nIndex) {
    case GWL_STYLE:
        hWnd->style = v & ~(WS_VISIBLE | WS_DISABLED | WS_MAXIMIZE | WS_MINIMIZE);
        if ((v & WS_VISIBLE) && hWnd->widget->isHidden())
            hWnd->widget->show();
        if (!(v & WS_VISIBLE) && !hWnd->widget->isHidden())
            hWnd->widget->hide();
        hWnd->widget->setEnabled(!(v & WS_DISABLED));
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

LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR, HBRUSH hbrBackground, HICON)
{
    auto& classes = Classes();
    for (const WindowClass& c : classes)
        if (c.style == nClassStyle && c.background == hbrBackground)
            return c.name;
    CString name;
    name.Format(u"TdWnd:%x:%d", nClassStyle, static_cast<int>(classes.size()));
    classes.push_back({name, nClassStyle, hbrBackground});
    return classes.back().name;
}

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint)
{
    for (auto it = PaintFrames().rbegin(); it != PaintFrames().rend(); ++it)
        if (it->hWnd == hWnd) {
            if (lpPaint) {
                lpPaint->hdc = it->hDC;
                lpPaint->fErase = TRUE;
                QRect r = it->rect;
                lpPaint->rcPaint = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
            }
            return it->hDC;
        }
    return nullptr;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*)
{
    return TRUE;
}

// ---- CWnd ----

CWnd::~CWnd()
{
    if (m_hWnd && m_hWnd->permanent == this) {
        // The object is going; its window cannot outlive it without someone to answer it.
        HWND h = m_hWnd;
        if (h->kind != TdKind::Foreign)
            ::DestroyWindow(h);
    }
    Detach();
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!Live(hWnd))
        return nullptr;
    if (hWnd->permanent)
        return hWnd->permanent;
    if (!hWnd->temporary) {
        hWnd->temporary = std::make_unique<CWnd>();
        hWnd->temporary->m_hWnd = hWnd;
    }
    return hWnd->temporary.get();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    return Live(hWnd) ? hWnd->permanent : nullptr;
}

BOOL CWnd::Attach(HWND hWnd)
{
    if (!Live(hWnd) || hWnd->permanent)
        return FALSE;
    Detach();
    hWnd->permanent = this;
    m_hWnd = hWnd;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h && LiveWindows().count(h) && h->permanent == this)
        h->permanent = nullptr;
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND h = pParent ? ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)) : nullptr;
    return h ? SubclassWindow(h) : FALSE;
}

BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, void* lpParam)
{
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr, nID, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, UINT nIDorHMenu, void* lpParam)
{
    if (m_hWnd || !TdEnsureGuiApplication() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return FALSE;
    QString cls = TdToQString(lpszClassName);
    TdKind kind = TdKind::Generic;
    if (!cls.compare(QLatin1String("BUTTON"), Qt::CaseInsensitive))
        kind = (dwStyle & BS_TYPEMASK) == BS_GROUPBOX ? TdKind::GroupBox : TdKind::Button;
    else if (!cls.compare(QLatin1String("STATIC"), Qt::CaseInsensitive))
        kind = TdKind::Static;
    else if (!cls.compare(QLatin1String("EDIT"), Qt::CaseInsensitive))
        kind = TdKind::Edit;
    else if (!cls.compare(QLatin1String("COMBOBOX"), Qt::CaseInsensitive))
        kind = TdKind::ComboBox;
    else if (!cls.compare(QLatin1String("SysTreeView32"), Qt::CaseInsensitive))
        kind = TdKind::Tree;
    else if (!cls.compare(QLatin1String("msctls_updown32"), Qt::CaseInsensitive))
        kind = TdKind::Spin;
    else if (!cls.compare(QLatin1String("SCROLLBAR"), Qt::CaseInsensitive))
        kind = TdKind::Grip;
    else if (!cls.compare(QLatin1String("tooltips_class32"), Qt::CaseInsensitive))
        kind = TdKind::ToolTip;

    QWidget* parentWidget = TdWidgetFromHandle(hWndParent);
    const bool child = (dwStyle & WS_CHILD) && parentWidget;
    QWidget* widget = nullptr;
    if (child) {
        widget = kind == TdKind::Generic ? new GenericWidget(parentWidget, {}) : TdMakeControlWidget(kind, dwStyle, parentWidget);
    } else {
        // A top-level window: owned by its parent's window, with or without a frame.
        Qt::WindowFlags flags = (dwStyle & WS_CAPTION) == WS_CAPTION ? Qt::Window : (Qt::Tool | Qt::FramelessWindowHint);
        QWidget* ownerWindow = parentWidget ? parentWidget->window() : nullptr;
        widget = new GenericWidget(ownerWindow, flags);
        if (kind != TdKind::Generic && kind != TdKind::ToolTip)
            kind = TdKind::Generic;
    }
    if (!widget)
        return FALSE;
    HWND h = TdNewWindow(widget, kind, dwStyle, dwExStyle);
    widget->setProperty("tdWindowClass", cls);
    if (!child)
        h->owner = Live(hWndParent);
    if (child)
        TdSetDlgCtrlID(widget, static_cast<int>(nIDorHMenu));
    if (HWND parent = Live(hWndParent))
        if (HFONT f = reinterpret_cast<HFONT>(TdDispatch(parent, WM_GETFONT, 0, 0)))
            widget->setFont(TdQFont(f));
    widget->setGeometry(x, y, std::max(0, nWidth), std::max(0, nHeight));
    if (child)
        TdAdjustControlGeometry(h, 0);
    if (lpszWindowName && *lpszWindowName)
        TdSetControlText(h, TdToQString(lpszWindowName));
    widget->setEnabled(!(dwStyle & WS_DISABLED));
    Attach(h);
    PreSubclassWindow();
    CREATESTRUCTW cs{lpParam, nullptr, nullptr, hWndParent, nHeight, nWidth, y, x, static_cast<LONG>(dwStyle),
                     lpszWindowName, lpszClassName, dwExStyle};
    TdDispatchScope scope(widget);
    if (TdDispatch(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        ::DestroyWindow(h);
        return FALSE;
    }
    if (!Live(h))
        return FALSE;
    if (!child)
        TdApplyMinMax(h);
    if (dwStyle & WS_VISIBLE) {
        if (!child && (dwExStyle & WS_EX_NOACTIVATE))
            widget->setAttribute(Qt::WA_ShowWithoutActivating);
        widget->show();
        if (!child && !(dwExStyle & WS_EX_NOACTIVATE)) {
            widget->activateWindow();
            widget->setFocus(Qt::ActiveWindowFocusReason);
        }
    } else {
        widget->hide();
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    return ::DestroyWindow(m_hWnd);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return TdDispatch(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT dummy = 0;
    if (!pResult)
        pResult = &dummy;
    *pResult = 0;
    if (message == WM_COMMAND)
        return OnCommand(wParam, lParam);
    if (message == WM_NOTIFY)
        return OnNotify(wParam, lParam, pResult);
    UINT code = 0;
    if (message == OCM_COMMAND)
        code = HIWORD(wParam);
    else if (message == OCM_NOTIFY && lParam)
        code = reinterpret_cast<NMHDR*>(lParam)->code;
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), message, code, 0);
    return e ? e->pfn(this, wParam, lParam, pResult) : FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    HWND hControl = reinterpret_cast<HWND>(lParam);
    if (hControl) {
        if (g_hLockout && g_hLockout == m_hWnd)
            return TRUE; // notifications are dropped while UpdateData runs
        if (CWnd* control = FromHandlePermanent(hControl)) {
            LRESULT r = 0;
            if (control->OnChildNotify(WM_COMMAND, wParam, lParam, &r))
                return TRUE;
        }
    }
    LRESULT result = 0;
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), WM_COMMAND, HIWORD(wParam), LOWORD(wParam));
    return e ? e->pfn(this, wParam, lParam, &result) : FALSE;
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr)
        return FALSE;
    if (g_hLockout && g_hLockout == m_hWnd)
        return TRUE;
    if (CWnd* control = FromHandlePermanent(hdr->hwndFrom))
        if (control->OnChildNotify(WM_NOTIFY, hdr->idFrom, lParam, pResult))
            return TRUE;
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), WM_NOTIFY, hdr->code, static_cast<UINT>(hdr->idFrom));
    return e ? e->pfn(this, hdr->idFrom, lParam, pResult) : FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!Frames().empty() && Frames().back().msg.hwnd == m_hWnd && Frames().back().msg.message == message)
        Frames().back().defaultRan = true;
    HWND h = Live(m_hWnd);
    if (!h)
        return 0;
    switch (message) {
    case WM_CLOSE:
        if (h->kind == TdKind::Dialog)
            ::SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(h, IDCANCEL)));
        else if (h->kind != TdKind::Foreign)
            ::DestroyWindow(h);
        return 0;
    case WM_SETTEXT:
        TdSetControlText(h, TdToQString(reinterpret_cast<LPCWSTR>(lParam)));
        return TRUE;
    case WM_GETTEXT: return ::GetWindowTextW(h, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return ::GetWindowTextLengthW(h);
    case WM_GETFONT: {
        if (h->font)
            return reinterpret_cast<LRESULT>(h->font);
        HWND parent = ::GetParent(h);
        return parent && !h->widget->isWindow() ? TdDispatch(parent, WM_GETFONT, 0, 0) : 0;
    }
    case WM_SETFONT:
        if (h->ownsFont && h->font && h->font != reinterpret_cast<HFONT>(wParam))
            DeleteObject(h->font);
        h->font = reinterpret_cast<HFONT>(wParam);
        h->ownsFont = false;
        if (h->font)
            h->widget->setFont(TdQFont(h->font));
        return 0;
    case DM_GETDEFID: {
        int id = h->defId;
        if (!id)
            for (QPushButton* b : h->widget->findChildren<QPushButton*>())
                if (b->isDefault()) {
                    id = b->property(TD_CONTROL_ID_PROPERTY).toInt();
                    break;
                }
        return static_cast<LRESULT>(static_cast<DWORD>(id ? id : IDOK) | (0x534Bu << 16));
    }
    case DM_SETDEFID: h->defId = static_cast<int>(wParam); return TRUE;
    case WM_DESTROY:
        if (h->kind == TdKind::Tree)
            TdTreeDestroyItems(h);
        return 0;
    case WM_COMMAND: {
        // Without an object of its own the window still offers the control its notification.
        if (CWnd* control = FromHandlePermanent(reinterpret_cast<HWND>(lParam))) {
            LRESULT r = 0;
            control->OnChildNotify(WM_COMMAND, wParam, lParam, &r);
        }
        return 0;
    }
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        LRESULT r = 0;
        if (hdr)
            if (CWnd* control = FromHandlePermanent(hdr->hwndFrom))
                control->OnChildNotify(WM_NOTIFY, wParam, lParam, &r);
        return r;
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM: {
        HWND hItem = nullptr;
        if (message == WM_DRAWITEM && lParam)
            hItem = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->hwndItem;
        else if (lParam)
            hItem = ::GetDlgItem(h, static_cast<int>(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)->CtlID));
        LRESULT r = 0;
        if (CWnd* control = FromHandlePermanent(hItem))
            if (control->OnChildNotify(message, wParam, lParam, &r))
                return TRUE;
        return r;
    }
    default: return 0;
    }
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

void CWnd::PreSubclassWindow() {}

void CWnd::PostNcDestroy() {}

LRESULT CWnd::Default()
{
    if (Frames().empty())
        return 0;
    const MSG m = Frames().back().msg;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

const MSG* CWnd::GetCurrentMessage()
{
    return Frames().empty() ? nullptr : &Frames().back().msg;
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    if (!Live(m_hWnd))
        return FALSE;
    CDataExchange dx(this, bSaveAndValidate);
    HWND previous = g_hLockout;
    g_hLockout = m_hWnd;
    BOOL ok = FALSE;
    try {
        DoDataExchange(&dx);
        ok = TRUE;
    } catch (const CUserException&) {
        ok = FALSE;
    }
    g_hLockout = previous;
    return ok;
}

void CWnd::DoDataExchange(CDataExchange*) {}

int CWnd::SetDlgCtrlID(int nID)
{
    int previous = GetDlgCtrlID();
    TdSetDlgCtrlID(GetWidget(), nID);
    return previous;
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::GetOwner() const
{
    return Live(m_hWnd) && m_hWnd->owner ? FromHandle(m_hWnd->owner) : GetParent();
}

CWnd* CWnd::GetTopLevelParent() const
{
    HWND h = Live(m_hWnd);
    if (!h)
        return nullptr;
    return FromHandle(TdWindowOfWidget(h->widget->window()));
}

void CWnd::GetWindowText(CString& rString) const
{
    rString = Live(m_hWnd) ? TdFromQString(TdControlText(m_hWnd)) : CString();
}

void CWnd::SetDlgItemText(int nID, LPCWSTR lpszString)
{
    ::SetWindowTextW(::GetDlgItem(m_hWnd, nID), lpszString);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    HWND h = ::GetDlgItem(m_hWnd, nID);
    rString = Live(h) ? TdFromQString(TdControlText(h)) : CString();
    return rString.GetLength();
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT)
{
    DWORD style = GetStyle();
    DWORD changed = (style & ~dwRemove) | dwAdd;
    if (changed == style)
        return FALSE;
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(changed));
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT)
{
    DWORD style = GetExStyle();
    DWORD changed = (style & ~dwRemove) | dwAdd;
    if (changed == style)
        return FALSE;
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(changed));
    return TRUE;
}

HWND CWnd::SetDefaultFont(HFONT hFont)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(hFont), 0);
    return m_hWnd;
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

void CWnd::ClientToScreen(LPRECT lpRect) const
{
    POINT a{lpRect->left, lpRect->top}, b{lpRect->right, lpRect->bottom};
    ::ClientToScreen(m_hWnd, &a);
    ::ClientToScreen(m_hWnd, &b);
    *lpRect = {a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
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
    QWidget* owner = pAlternateOwner ? pAlternateOwner->GetWidget() : (m_hWnd->owner ? m_hWnd->owner->widget : nullptr);
    if (owner && owner->isVisible())
        area = owner->window()->geometry();
    else if (w->screen())
        area = w->screen()->availableGeometry();
    else
        return;
    QRect frame = w->frameGeometry();
    frame.moveCenter(area.center());
    w->move(frame.topLeft().x(), frame.topLeft().y());
}

HICON CWnd::GetIcon(BOOL bBigIcon) const
{
    HWND h = Live(m_hWnd);
    return h ? (bBigIcon ? h->iconBig : h->iconSmall) : nullptr;
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void*)
{
    HWND h = Live(m_hWnd);
    if (!h)
        return 0;
    KillTimer(nIDEvent);
    h->timers[nIDEvent] = h->startTimer(static_cast<int>(std::max<UINT>(nElapse, 1)));
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    HWND h = Live(m_hWnd);
    if (!h)
        return FALSE;
    auto it = h->timers.find(nIDEvent);
    if (it == h->timers.end())
        return FALSE;
    h->killTimer(it->second);
    h->timers.erase(it);
    return TRUE;
}

const AFX_MSGMAP* CWnd::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const
{
    return GetThisMessageMap();
}

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
BOOL CWnd::OnQueryNewPalette() { return static_cast<BOOL>(Default()); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
void CWnd::OnClipboardUpdate() { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }

// ---- CPaintDC ----

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWndPaint(pWnd ? pWnd->m_hWnd : nullptr)
{
    m_hDC = BeginPaint(m_hWndPaint, &m_ps);
}

CPaintDC::~CPaintDC()
{
    EndPaint(m_hWndPaint, &m_ps);
    Detach(); // the window's picture owns the context
}

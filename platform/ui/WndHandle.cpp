// The handle table: each widget's window handle, made on first use, the kind of window a class
// names, the widgets being handled right now, and the end of a window with its children.
#include "WndImpl.h"

#include "ProcessLifetime.h"

#include <QAbstractScrollArea>
#include <QQueue>
#include <QVariant>

#include <vector>

namespace {

// Ties each widget to one TdWindow, kept as a QObject child of the widget and found again through
// a dynamic property on it. Code that comes with a widget reads the property, while code that
// comes with a handle has it checked against the live set before it is read. DestroyWindow works
// in two stages: DestroyTree sends the closing messages and marks handles dead while the widgets
// still exist, then the widget is deleted, or left to the event loop when it is busy.
const char* const kHandleProperty = "tdWindowHandle";

// A stack with the innermost widget last. An entry turns null when its widget dies inside its own
// handler, so readers must test it.
std::vector<QPointer<QWidget>>& Dispatching()
{
    static auto& v = td::NewForProcess<std::vector<QPointer<QWidget>>>();
    return v;
}

// The controls of the original platform by class name; any other class is the program's own.
const struct {
    const char* name;
    TdKind kind;
} kClassKinds[] = {
    {"BUTTON", TdKind::Button},
    {"STATIC", TdKind::Static},
    {"EDIT", TdKind::Edit},
    {"COMBOBOX", TdKind::ComboBox},
    {"SysTreeView32", TdKind::Tree},
    {"msctls_updown32", TdKind::Spin},
    {"SCROLLBAR", TdKind::Grip},
    {"tooltips_class32", TdKind::ToolTip},
};

} // namespace

// A handle enters in its constructor and leaves in its destructor. Between DestroyWindow and a
// deferred deletion it is still here with alive false, so membership alone does not mean a living
// window.
std::unordered_set<TdWindow*>& TdLiveWindows()
{
    static auto& set = td::NewForProcess<std::unordered_set<TdWindow*>>();
    return set;
}

// The set is searched by pointer value before h->alive is read, so a handle that was already freed
// is turned down without being touched.
TdWindow* TdLive(HWND h)
{
    return h && TdLiveWindows().count(h) && h->alive ? h : nullptr;
}

// The button type is a number in the low style bits, not a flag, so it is masked and compared
// whole: "button" with BS_GROUPBOX gives GroupBox, and with another type it gives Button.
TdKind TdKindOfClass(const QString& cls, DWORD style)
{
    for (const auto& c : kClassKinds)
        if (!cls.compare(QLatin1String(c.name), Qt::CaseInsensitive))
            return c.kind == TdKind::Button && (style & BS_TYPEMASK) == BS_GROUPBOX ? TdKind::GroupBox : c.kind;
    return TdKind::Generic;
}

// ---- the handle ----

TdWindow::TdWindow(QWidget* w) : QObject(w), widget(w)
{
    TdLiveWindows().insert(this);
    w->installEventFilter(this);
}

TdWindow::~TdWindow()
{
    // Leaves the set first, so that TdLive rejects this handle in whatever the rest of the
    // destructor calls.
    TdLiveWindows().erase(this);
    if (TdHoldsCapture(this))
        TdDropCapture();
    if (ownsFont && font)
        DeleteObject(font);
    // The link is cut on both sides before PostNcDestroy, which may delete the object.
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

TdDispatchScope::TdDispatchScope(QWidget* w)
{
    Dispatching().push_back(w);
}

// Removes the last entry without looking at it, so scopes must end in the reverse order of their
// start, as nested locals do.
TdDispatchScope::~TdDispatchScope()
{
    Dispatching().pop_back();
}

HWND TdNewWindow(QWidget* widget, TdKind kind, DWORD style, DWORD exStyle)
{
    TdInstallInputHooks();
    HWND h = TdHandleFromWidget(widget);
    h->kind = kind;
    // ShowWindow changes the widget and not this field, so a stored WS_VISIBLE would go stale.
    h->style = style & ~(WS_VISIBLE | WS_DISABLED);
    h->exStyle = exStyle;
    // A viewport gets its mouse events itself, and the filter set in the constructor watches only
    // the scroll area around it.
    if (h->Client() != widget)
        h->Client()->installEventFilter(h);
    return h;
}

// A handle made here is Foreign and has no CWnd until someone sets them. An existing handle is
// returned even when it is no longer alive, so callers that care test it with TdLive.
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
    return TdLive(hWnd) ? hWnd->widget : nullptr;
}

// Climbs to the nearest live handle, so the inner line edit of a combo box leads to the combo box.
// A Foreign handle counts only on the starting widget, and the climb ends at the top-level window
// without crossing to its owner.
HWND TdWindowOfWidget(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant v = w->property(kHandleProperty);
        if (v.isValid()) {
            auto* h = static_cast<TdWindow*>(v.value<void*>());
            if (TdLive(h) && (h->kind != TdKind::Foreign || w == widget))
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

BOOL IsWindow(HWND hWnd)
{
    return TdLive(hWnd) ? TRUE : FALSE;
}

namespace {

// WM_DESTROY reaches a parent before its children and WM_NCDESTROY after them. Handlers can
// destroy further windows, which is why lists are copied and TdLive is asked again between steps.
void DestroyTree(HWND h)
{
    if (!TdLive(h))
        return;
    // Owned top-level windows go before their owner, as on the original platform.
    std::vector<HWND> owned;
    // Collected first, because DestroyWindow can take handles out of the set and so upset a
    // running loop over it.
    for (TdWindow* w : TdLiveWindows())
        if (w->owner == h)
            owned.push_back(w);
    for (HWND o : owned)
        DestroyWindow(o);
    if (!TdLive(h))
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
        if (TdLive(c))
            DestroyTree(c);
    // Done while the handle is still alive, since ReleaseCapture sends WM_CAPTURECHANGED only to a
    // live window.
    if (TdHoldsCapture(h))
        ReleaseCapture();
    if (TdLive(h))
        TdDispatch(h, WM_NCDESTROY, 0, 0);
    h->alive = false;
    CWnd* p = h->permanent;
    if (p) {
        // With the link cleared here, the handle's destructor finds no object and does not call
        // PostNcDestroy a second time.
        h->permanent = nullptr;
        p->m_hWnd = nullptr;
        p->PostNcDestroy();
    }
}

} // namespace

BOOL DestroyWindow(HWND hWnd)
{
    if (!TdLive(hWnd))
        return FALSE;
    // Handlers run by DestroyTree may delete the widget; the guarded pointer then reads null and
    // nothing is left to do.
    QPointer<QWidget> widget = hWnd->widget;
    DestroyTree(hWnd);
    if (!widget)
        return TRUE;
    widget->hide();
    // A widget that is handling an event of its own (or of a child) goes when that is done.
    bool busy = false;
    // When a button's click handler destroys its dialog, the button is on the stack and the dialog
    // is its ancestor, so the dialog waits for deleteLater. Deleting it at once would free the
    // button under its running handler.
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
                // The handle is made on demand, so a child that has only an id can be found too. A
                // child whose handle is dead is passed over and the search goes on.
                HWND h = TdHandleFromWidget(child);
                if (TdLive(h))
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
    // nMaxCount includes the closing zero: "SysTreeView32" with room for 8 is cut to "SysTree" and
    // 7 is returned.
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

// A top-level window answers with its owner, so the climb in PreTranslate goes on from a dialog to
// the window that owns it.
HWND GetParent(HWND hWnd)
{
    if (!TdLive(hWnd))
        return nullptr;
    if (hWnd->widget->isWindow())
        return TdLive(hWnd->owner);
    return TdWindowOfWidget(hWnd->widget->parentWidget());
}

#include "Wnd.h"

#include <QMetaObject>
#include <QQueue>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace {

std::unordered_set<const TdWindow*>& LiveWindows()
{
    static auto* set = new std::unordered_set<const TdWindow*>;
    return *set;
}

} // namespace

// A widget's handle: a child object of the widget, so it goes when the widget goes.
struct TdWindow : public QObject {
    explicit TdWindow(QWidget* w) : QObject(w), widget(w) { LiveWindows().insert(this); }
    ~TdWindow() override
    {
        LiveWindows().erase(this);
        if (permanent)
            permanent->m_hWnd = nullptr;
        if (temporary)
            temporary->m_hWnd = nullptr;
    }

    QWidget* widget;
    CWnd* permanent = nullptr;
    std::unique_ptr<CWnd> temporary;
};

namespace {

const char* const kHandleProperty = "tdWindowHandle";

} // namespace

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
    return hWnd ? hWnd->widget : nullptr;
}

void TdSetDlgCtrlID(QWidget* widget, int nID)
{
    if (widget)
        widget->setProperty(TD_CONTROL_ID_PROPERTY, nID);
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
            if (!child)
                continue;
            QVariant id = child->property(TD_CONTROL_ID_PROPERTY);
            if (id.isValid() && id.toInt() == nIDDlgItem)
                return TdHandleFromWidget(child);
            queue.enqueue(child);
        }
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd)
{
    QWidget* w = TdWidgetFromHandle(hWnd);
    return w ? w->property(TD_CONTROL_ID_PROPERTY).toInt() : 0;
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

BOOL IsWindow(HWND hWnd)
{
    return hWnd && LiveWindows().count(hWnd) ? TRUE : FALSE;
}

int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount)
{
    QWidget* w = IsWindow(hWnd) ? TdWidgetFromHandle(hWnd) : nullptr;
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

// ---- CWnd ----

CWnd::~CWnd()
{
    Detach();
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    if (hWnd->permanent)
        return hWnd->permanent;
    if (!hWnd->temporary) {
        hWnd->temporary = std::make_unique<CWnd>();
        hWnd->temporary->m_hWnd = hWnd;
    }
    return hWnd->temporary.get();
}

BOOL CWnd::Attach(HWND hWnd)
{
    if (!hWnd || hWnd->permanent)
        return FALSE;
    Detach();
    hWnd->permanent = this;
    m_hWnd = hWnd;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h && h->permanent == this)
        h->permanent = nullptr;
    m_hWnd = nullptr;
    return h;
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

// Every top-level window of the process, Qt's own included, as the desktop expects it: drawn
// with the screen's colour map, and handing the activation back to its owner when it goes.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#ifdef TD_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace {

#ifdef TD_HAVE_XCB
// Qt makes a colour map of its own for each window, even of the screen's default visual. Readers
// of the screen that honour colour maps (xwd -root) then read a window lying wholly inside
// another of that map from the lower one, and find it black. The screen's map draws the same.
void UseScreenColormap(QWindow* window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    if (attributes && geometry)
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
            const xcb_screen_t* s = it.data;
            if (s->root == geometry->root && s->root_visual == attributes->visual &&
                s->default_colormap != attributes->colormap) {
                const uint32_t map = s->default_colormap;
                xcb_change_window_attributes(c, id, XCB_CW_COLORMAP, &map);
                xcb_flush(c);
            }
        }
    std::free(attributes);
    std::free(geometry);
}
#endif

// The window given the activation that X has not confirmed yet (a dialog that ends an owner
// which ends at once hands on twice before any answer comes).
QPointer<QWindow> g_handedTo;

// The active window that hides (a dialog ended, a popup closed) activates its owner, as the
// desktop's dialog manager does whatever the window manager does: without one, X would give the
// keyboard to the root window. Qt's popups keep the activation where it was and need nothing.
void HandBackActivation(QWidget* window)
{
    // Qt has let go of the active window already; the focus window still tells.
    QWindow* handle = window->windowHandle();
    if (window->windowType() == Qt::Popup || !handle ||
        (QGuiApplication::focusWindow() != handle && g_handedTo != handle))
        return;
    for (QWidget* owner = window->parentWidget(); owner; owner = owner->parentWidget()) {
        owner = owner->window();
        if (owner->isVisible() && !owner->isMinimized() && owner->windowHandle()) {
            // Not activateWindow(): Qt counts the owner of the focused window active already.
            g_handedTo = owner->windowHandle();
            g_handedTo->requestActivate();
            return;
        }
    }
}

struct TopLevelFilter : QObject {
    explicit TopLevelFilter(QObject* app) : QObject(app) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
#ifdef TD_HAVE_XCB
        case QEvent::Expose:
            // Once for each native window: Qt makes some anew when they show (tooltips).
            if (auto* window = qobject_cast<QWindow*>(watched); window && window->isTopLevel()) {
                const QVariant done = window->property("tdScreenColormapOf");
                if (!done.isValid() || done.toULongLong() != window->winId()) {
                    window->setProperty("tdScreenColormapOf", QVariant::fromValue<qulonglong>(window->winId()));
                    UseScreenColormap(window);
                }
            }
            break;
#endif
        case QEvent::Hide:
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow())
                HandBackActivation(widget);
            break;
        default: break;
        }
        return false;
    }
};

void InstallTopLevelFilter()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QGuiApplication*>(app))
        return;
    app->installEventFilter(new TopLevelFilter(app));
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, app, [] { g_handedTo = nullptr; });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallTopLevelFilter)

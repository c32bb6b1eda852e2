#include "Gdi.h"

#include <QApplication>
#include <QScreen>

namespace {

QtMessageHandler g_previousHandler = nullptr;

// Without a desktop session Qt notes that it picked a runtime folder of its own; that is
// expected here (offscreen, CI, a terminal) and says nothing a user can act on.
void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        qt_message_output(type, context, message);
}

} // namespace

bool TdEnsureGuiApplication()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        return qobject_cast<QGuiApplication*>(app) != nullptr;
    // Qt keeps pointers to argc and argv for the application's lifetime.
    static char name[] = "tierdrop";
    static char platformOption[] = "-platform";
    static char offscreen[] = "offscreen";
    static char* argv[] = {name, nullptr, nullptr, nullptr};
    static int argc = 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        argv[1] = platformOption;
        argv[2] = offscreen;
        argc = 3;
    }
    // A widgets application, so that dialogs can still be shown after a font was measured.
    // It is never destroyed: Qt objects held in static storage may outlive any exit handler.
    if (!g_previousHandler)
        g_previousHandler = qInstallMessageHandler(FilterMessages);
    new QApplication(argc, argv);
    return true;
}

int TdScreenDpiY()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            int dpi = qRound(screen->logicalDotsPerInchY());
            if (dpi > 0)
                return dpi;
        }
    return 96;
}

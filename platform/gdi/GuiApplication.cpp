#include "Gdi.h"

#include <QApplication>
#include <QScreen>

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

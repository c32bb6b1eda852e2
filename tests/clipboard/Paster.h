#pragma once
// The copying side of a cross-process clipboard test: X11 keeps no copy of the clipboard, so
// the copier answers the paster's request itself, running its event loop while the paster
// (this program again, with the argument "paste") runs.
#include <QApplication>
#include <QProcess>
#include <QTimer>

#include <cstdio>

// The paster's exit status; 1 when it could not start or did not end within the time.
inline int ServeClipboardToPaster(QApplication& app, const QString& self, int timeoutMs = 90000)
{
    QProcess paster;
    paster.setProcessChannelMode(QProcess::ForwardedChannels);
    int status = 1;
    QObject::connect(&paster, &QProcess::finished, &app, [&](int code, QProcess::ExitStatus how) {
        status = how == QProcess::NormalExit ? code : 1;
        app.quit();
    });
    QObject::connect(&paster, &QProcess::errorOccurred, &app, [&](QProcess::ProcessError) {
        if (paster.state() == QProcess::NotRunning) {
            std::fprintf(stderr, "the paster could not be started\n");
            app.quit();
        }
    });
    QTimer::singleShot(0, &app, [&] { paster.start(self, {QStringLiteral("paste")}); });
    QTimer::singleShot(timeoutMs, &app, [&] {
        std::fprintf(stderr, "the paster did not finish in time\n");
        paster.kill();
        app.quit();
    });
    app.exec();
    return status;
}

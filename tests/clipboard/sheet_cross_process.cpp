// A menu copied with "&Copy" in one object's property sheet and pasted with "&Paste" in the
// sheet of an object in another process, on the same X display; the second object takes it on
// OK. Without arguments: copy, start "paste" as a child, serve the clipboard until it ends.
// With "both-open": start "paste-when-offered", whose sheet opens with Paste disabled; copy once
// it is open, and serve the clipboard until it ends: its Paste must come on by itself.
#include "MenuSample.h"
#include "Paster.h"
#include "SitewrightExtension.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace menusample;

namespace {

int Fail(const char* what)
{
    std::fprintf(stderr, "sheet cross-process: %s\n", what);
    return 1;
}

QPushButton* Button(QWidget* window, int id)
{
    for (auto* b : window->findChildren<QPushButton*>())
        if (b->property("tdControlId").toInt() == id)
            return b;
    return nullptr;
}

// Runs the object's sheet; steps act on it once it shows, then the button with that id.
bool RunSheet(CSitewrightExtension& object, const std::function<bool(QWidget*)>& steps, int button)
{
    bool ok = false;
    auto* timer = new QTimer;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(timer, &QTimer::timeout, [&] {
        QWidget* sheet = QApplication::activeModalWidget();
        if (!sheet || !sheet->isVisible()) {
            if (clock.elapsed() > 30000) {
                timer->stop();
                std::fprintf(stderr, "sheet cross-process: the sheet did not open\n");
            }
            return;
        }
        timer->stop();
        ok = steps(sheet);
        if (QPushButton* b = Button(sheet, button))
            b->click();
    });
    timer->start(5);
    object.Properties(nullptr);
    delete timer;
    return ok;
}

// The menu a paste gives the object: the copied tree, every branch open, the fourth text gone
// (the page keeps it nowhere).
CMenuItemArray Expected()
{
    std::function<void(CMenuItemArray&)> strip = [&](CMenuItemArray& list) {
        for (CMenuItem& item : list) {
            item.m_strReserved.Empty();
            strip(item.m_arrChildren);
        }
    };
    CMenuItemArray want = AllExpanded(Build());
    strip(want);
    return want;
}

// Runs the event loop until the condition holds, for at most the time given.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition() || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    return condition();
}

// The object's menu after OK must be the copied one.
int CheckPasted(const CSitewrightExtension& object)
{
    const std::string want = Dump(Expected()), have = Dump(object.m_arrMenuItems);
    if (have != want) {
        std::fprintf(stderr, "expected:\n%s\ngot:\n%s", want.c_str(), have.c_str());
        return Fail("the object's menu is not the copied one");
    }
    std::printf("the pasted menu reached the object on OK\n");
    return 0;
}

int Paste()
{
    if (QGuiApplication::clipboard()->ownsClipboard())
        return Fail("the paster owns the clipboard; the data would not have crossed processes");
    CSitewrightExtension object;
    const bool pasted = RunSheet(object, [](QWidget* sheet) {
        QPushButton* paste = Button(sheet, 1182);
        if (!paste || !paste->isEnabled())
            return false;
        paste->click();
        return true;
    }, 1);
    if (!pasted)
        return Fail("the sheet's Paste was not enabled although the copier offers a menu");
    return CheckPasted(object);
}

// The sheet is open before anything is on the clipboard; the copier is told so on standard
// output, and Paste must come on when the copier's menu arrives.
int PasteWhenOffered()
{
    CSitewrightExtension object;
    const char* failure = nullptr;
    RunSheet(object, [&](QWidget* sheet) {
        QPushButton* paste = Button(sheet, 1182);
        if (!paste || paste->isEnabled()) {
            failure = "Paste was enabled before anything was copied";
            return false;
        }
        std::printf("open\n");
        std::fflush(stdout);
        if (!WaitFor([&] { return paste->isEnabled(); })) {
            failure = "Paste stayed disabled after the other sheet's Copy";
            return false;
        }
        if (QGuiApplication::clipboard()->ownsClipboard()) {
            failure = "the paster owns the clipboard; the data would not have crossed processes";
            return false;
        }
        paste->click();
        return true;
    }, 1);
    return failure ? Fail(failure) : CheckPasted(object);
}

int CopyAndServe(QApplication& app, const QString& self)
{
    CSitewrightExtension object;
    object.m_arrMenuItems = Build();
    const bool copied = RunSheet(object, [](QWidget* sheet) {
        QPushButton* copy = Button(sheet, 606);
        if (!copy)
            return false;
        copy->click();
        return true;
    }, 2);
    if (!copied || !QGuiApplication::clipboard()->ownsClipboard())
        return Fail("Copy in the sheet did not put the menu on the clipboard");

    return ServeClipboardToPaster(app, self);
}

int CopyWhileTheOtherSheetIsOpen(QApplication& app, const QString& self)
{
    app.setQuitOnLastWindowClosed(false); // the clipboard is served after the sheet closes
    QProcess paster;
    paster.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    int status = 1;
    bool copied = false;
    QObject::connect(&paster, &QProcess::readyReadStandardOutput, &app, [&] {
        while (paster.canReadLine()) {
            const QByteArray line = paster.readLine().trimmed();
            std::printf("paster: %s\n", line.constData());
            if (line != "open" || copied)
                continue;
            copied = true;
            QTimer::singleShot(0, &app, [&] {
                CSitewrightExtension object;
                object.m_arrMenuItems = Build();
                RunSheet(object, [](QWidget* sheet) {
                    QPushButton* copy = Button(sheet, 606);
                    if (copy)
                        copy->click();
                    return copy != nullptr;
                }, 2);
            });
        }
    });
    QObject::connect(&paster, &QProcess::finished, &app, [&](int code, QProcess::ExitStatus how) {
        status = how == QProcess::NormalExit ? code : 1;
        app.quit();
    });
    QObject::connect(&paster, &QProcess::errorOccurred, &app, [&](QProcess::ProcessError) {
        if (paster.state() == QProcess::NotRunning)
            app.quit();
    });
    QTimer::singleShot(0, &app, [&] { paster.start(self, {QStringLiteral("paste-when-offered")}); });
    QTimer::singleShot(90000, &app, [&] {
        std::fprintf(stderr, "sheet cross-process: the paster did not finish in time\n");
        paster.kill();
        app.quit();
    });
    app.exec();
    if (!copied)
        return Fail("the paster's sheet never said it was open");
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return Fail("needs the xcb platform on an X display (run it through run-cross-process.sh)");
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "paste")
        return Paste();
    if (mode == "paste-when-offered")
        return PasteWhenOffered();
    if (mode == "both-open")
        return CopyWhileTheOtherSheetIsOpen(app, QCoreApplication::applicationFilePath());
    return CopyAndServe(app, QCoreApplication::applicationFilePath());
}

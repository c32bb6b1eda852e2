// A menu copied with "&Copy" in one object's property sheet and pasted with "&Paste" in the
// sheet of an object in another process, on the same X display; the second object takes it on
// OK. Without arguments: copy, start "paste" as a child, serve the clipboard until it ends.
#include "MenuSample.h"
#include "Paster.h"
#include "SitewrightExtension.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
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
    const std::string want = Dump(Expected()), have = Dump(object.m_arrMenuItems);
    if (have != want) {
        std::fprintf(stderr, "expected:\n%s\ngot:\n%s", want.c_str(), have.c_str());
        return Fail("the object's menu is not the copied one");
    }
    std::printf("the pasted menu reached the object on OK\n");
    return 0;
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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return Fail("needs the xcb platform on an X display (run it through run-cross-process.sh)");
    if (argc > 1 && QByteArray(argv[1]) == "paste")
        return Paste();
    return CopyAndServe(app, QCoreApplication::applicationFilePath());
}

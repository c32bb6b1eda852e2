// Pictures for the help manual, of the real property sheet and its dialogs:
//   tdpictures OUTDIR
// Each picture is the window as the user sees it, on an object with its default menu: on an X
// display, what the screen shows in the window's rectangle; offscreen, the window's own picture.
#include "31781-style.h"
#include "31782-general.h"
#include "SitewrightExtension.h"
#include "SelectPageDialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <functional>

namespace {

QString g_folder;
int g_failures = 0;

// Runs fn on the next modal window above the one active now, from the event loop.
void OnNextModal(std::function<void(QWidget*)> fn)
{
    QWidget* before = QApplication::activeModalWidget();
    auto* timer = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* m = QApplication::activeModalWidget();
        const bool found = m && m != before && m->isVisible();
        if (!found && clock->elapsed() < 20000)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (found) {
            fn(m);
        } else {
            std::fprintf(stderr, "tdpictures: a window did not open\n");
            ++g_failures;
            if (QWidget* top = QApplication::activeModalWidget())
                top->close();
        }
    });
    timer->start(5);
}

// The window as the screen shows it, once it is there and drawn.
QPixmap Picture(QWidget* w)
{
    QApplication::processEvents();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return w->grab();
    QElapsedTimer clock;
    clock.start();
    while (!(w->windowHandle() && w->windowHandle()->isExposed()) && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();
    const QRect r = w->geometry();
    return w->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
}

void Save(QWidget* w, const char* name)
{
    const QString path = g_folder + QLatin1Char('/') + QLatin1String(name);
    if (!Picture(w).save(path)) {
        std::fprintf(stderr, "tdpictures: cannot write %s\n", qPrintable(path));
        ++g_failures;
    }
}

QWidget* ControlById(QWidget* window, int id)
{
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->property("tdControlId").toInt() == id)
            return w;
    return nullptr;
}

void Press(QWidget* window, int id)
{
    if (auto* b = qobject_cast<QPushButton*>(ControlById(window, id)))
        b->click();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tdpictures OUTDIR\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_folder);

    CSitewrightExtension object;
    object.SetSiteStructure(u"<site><page name=\"index\" url=\"./index.html\" current_page=\"true\"/>"
                            u"<folder name=\"Shop\"><page name=\"Offers\" url=\"./offers.html\"/></folder></site>");
    OnNextModal([](QWidget* sheet) {
        Save(sheet, "general.png");
        auto finish = [sheet] {
            if (auto* tabs = sheet->findChild<QTabBar*>(); tabs && tabs->count() > 1) {
                tabs->setCurrentIndex(1);
                Save(sheet, "style.png");
                // The palette of the Background colour button, open below it.
                const QList<QWidget*> before = QApplication::topLevelWidgets();
                Press(sheet, IDC_COLOR_BACKGROUND);
                QApplication::processEvents();
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible() && w != sheet && !before.contains(w)) {
                        Save(w, "palette.png");
                        w->close();
                    }
            }
            Press(sheet, 2); // Cancel
        };
        // The link dialog of Add, on a new item.
        OnNextModal([finish](QWidget* link) {
            Save(link, "link.png");
            Press(link, 2);
            QTimer::singleShot(0, finish);
        });
        Press(sheet, IDC_ADD);
    });
    object.Properties(nullptr);

    // The page picker over the object's site, its folder open.
    CSelectPageDialog picker;
    picker.m_pSiteTree = &object.m_siteRoot;
    OnNextModal([](QWidget* dialog) {
        Save(dialog, "pagepicker.png");
        Press(dialog, 2);
    });
    picker.DoModal();
    std::printf("tdpictures: wrote the pictures into %s\n", argv[1]);
    return g_failures ? 1 : 0;
}

// Copies the sample menu in this process and pastes it in a second one on the same X display.
// Without arguments: copy, start "paste" as a child, keep serving the clipboard until the child
// ends, exit with its status. With "paste": read the clipboard and check the menu.
#include "MenuClipboard.h"
#include "MenuSample.h"
#include "Paster.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

using namespace menusample;

namespace {

// A page with the paste button (id 1182) a level down, as on a dialog with a group.
struct Page {
    QWidget widget;
    QPushButton* paste;
    CWnd wnd;
    Page()
    {
        auto* group = new QWidget(&widget);
        paste = new QPushButton(group);
        TdSetDlgCtrlID(paste, 1182);
        wnd.Attach(TdHandleFromWidget(&widget));
    }
};

int Fail(const char* what)
{
    std::fprintf(stderr, "clipboard cross-process: %s\n", what);
    return 1;
}

int Paste()
{
    if (QGuiApplication::clipboard()->ownsClipboard())
        return Fail("the paster owns the clipboard; the data would not have crossed processes");
    Page page;
    page.paste->setEnabled(false);
    UpdatePasteButton(&page.wnd);
    if (!page.paste->isEnabled())
        return Fail("the paste button stays disabled although the copier offers a menu");

    CMenuBarItemArray got;
    try {
        if (!PasteMenuFromClipboard(got))
            return Fail("PasteMenuFromClipboard found no menu");
    } catch (const CArchiveException& e) {
        return Fail(e.what());
    }
    const std::string want = Dump(AllExpanded(Build()));
    const std::string have = Dump(ToMenuItems(got));
    if (have != want) {
        std::fprintf(stderr, "expected:\n%s\ngot:\n%s", want.c_str(), have.c_str());
        return Fail("the pasted menu differs");
    }
    std::printf("pasted %d top-level items, same texts, links, targets and nesting, all expanded\n", got.GetSize());
    return 0;
}

int CopyAndServe(QApplication& app, const QString& self)
{
    CMenuBarItemArray bars = ToBarItems(Build());
    CopyMenuToClipboard(bars);
    Page page;
    UpdatePasteButton(&page.wnd);
    if (!page.paste->isEnabled())
        return Fail("the paste button is disabled after a copy");

    const int status = ServeClipboardToPaster(app, self);
    if (status == 0 && !QGuiApplication::clipboard()->ownsClipboard())
        return Fail("the copier lost the clipboard while the paster read it");
    return status;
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

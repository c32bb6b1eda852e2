/*
 * Drives dialogs from inside the process: ids are turned into widgets, mouse and key events are
 * sent to them, and the event loop is run until a result shows. Answers for modal windows are
 * timers that hang on one scope object per test, which the test listener deletes when the test
 * ends. The entry point sets the environment before the GUI application exists, then either plays
 * a child role named by an environment variable or runs the tests. The remaining helpers register
 * dialog templates and compare a dialog's layout with its template.
 */
#include "UiTest.h"

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace tdtest {

// The lookup goes through window handles, and a null window gives null before any handle is asked
// for.
QWidget* Control(QWidget* window, int id)
{
    return window ? TdWidgetFromHandle(GetDlgItem(TdHandleFromWidget(window), id)) : nullptr;
}

QWidget* WidgetOf(const CWnd& wnd)
{
    return wnd.GetWidget();
}

void Click(QWidget* window, int id)
{
    QWidget* c = Control(window, id);
    // A fatal assertion returns from this helper only; the calling test carries on with the
    // failure recorded.
    ASSERT_NE(c, nullptr) << "no control " << id;
    QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
}

void Type(QWidget* window, int id, const QString& text)
{
    QWidget* c = Control(window, id);
    ASSERT_NE(c, nullptr) << "no control " << id;
    QWidget* target = c;
    // An editable combo box takes its keys in the line edit inside it, so focus and text go there;
    // a list-only box has none and gets the keys itself.
    if (auto* combo = qobject_cast<QComboBox*>(c); combo && combo->lineEdit())
        target = combo->lineEdit();
    target->setFocus(Qt::TabFocusReason);
    // With everything selected the first key replaces the old text.
    if (auto* e = qobject_cast<QLineEdit*>(target))
        e->selectAll();
    // Empty text would send no key at all, so Delete removes the selection instead.
    if (text.isEmpty())
        QTest::keyClick(target, Qt::Key_Delete);
    else
        QTest::keyClicks(target, text);
}

void Pick(QWidget* window, int id, int index)
{
    // Null also when the id belongs to a control of another kind.
    auto* combo = ControlAs<QComboBox>(window, id);
    ASSERT_NE(combo, nullptr) << "no combo box " << id;
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(WaitFor([&] { return view->isVisible(); }));
    // The index counts rows of the list's model from zero, so in a sorted box it is the place
    // after sorting.
    QModelIndex mi = view->model()->index(index, combo->modelColumn(), view->rootIndex());
    // Scrolled into view first: the rectangle of an entry below the visible part would not meet
    // the viewport, and the click would have no valid point.
    view->scrollTo(mi);
    // The part of the entry the list shows: a narrow box's entries may reach past its right edge.
    const QRect r = view->visualRect(mi).intersected(view->viewport()->rect());
    // Item views take mouse events on their viewport, not on the view itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    WaitFor([&] { return !view->isVisible(); });
}

void DoubleClick(QWidget* widget, QPoint pos)
{
    // This gives the first press and release; the second press, as a double-click event, and its
    // release are built by hand below.
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos);
    const QPointF global = widget->mapToGlobal(QPointF(pos));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(pos), global, Qt::LeftButton, Qt::LeftButton, {});
    QSpontaneKeyEvent::setSpontaneous(&dbl);
    QApplication::sendEvent(widget, &dbl);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(pos), global, Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(widget, &up);
}

void Key(QWidget* window, int key, Qt::KeyboardModifiers modifiers)
{
    // Focus may be nowhere or in another window; the keys then go to the window itself. That also
    // covers the window holding the focus, as a widget is not its own ancestor.
    QWidget* target = QApplication::focusWidget();
    if (!target || !window->isAncestorOf(target))
        target = window;
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

namespace {
// Owns what a test leaves waiting on the event loop (the answers for modal windows): it goes
// with the test, so that nothing of one test answers another's window.
QPointer<QObject>& TestScope()
{
    // The pointer clears itself when the object is deleted, so the first use in the next test
    // makes a new scope.
    static QPointer<QObject> scope;
    if (!scope)
        scope = new QObject(qApp);
    return scope;
}

void CloseModalWindows()
{
    // Escape lets a dialog end by its own cancel path; close and then hide follow only while the
    // same window is still the active modal one. A close can be refused, but a hidden window is no
    // longer modal, so the loop goes on to the window beneath it.
    while (QWidget* top = QApplication::activeModalWidget()) {
        QTest::keyClick(top, Qt::Key_Escape);
        if (QApplication::activeModalWidget() == top)
            top->close();
        if (QApplication::activeModalWidget() == top)
            top->hide();
    }
}
} // namespace

// Call this before the code that opens the window, because DoModal does not return until the
// window has ended. The timer works in two phases: it waits for a new modal window and runs the
// steps, then watches that window until it closes.
void OnNextModal(std::function<void(QWidget*)> fn, int timeoutMs)
{
    // A guarded pointer: if this window is deleted meanwhile, a new one at the same address is not
    // taken for it.
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto* timer = new QTimer(TestScope());
    // The lambda outlives this call and captures by value, so the state that changes between ticks
    // is held by shared pointers.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // After the steps, the window they answered: it must close within the time as well.
    auto answered = std::make_shared<QPointer<QWidget>>();
    auto done = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        if (*done) {
            // The guarded pointer is null once the window is deleted, so it is tested before
            // visibility is asked.
            if (!*answered || !(*answered)->isVisible()) {
                timer->stop();
                timer->deleteLater();
            } else if (clock->elapsed() > timeoutMs) {
                timer->stop();
                timer->deleteLater();
                ADD_FAILURE() << "the modal window was still open " << timeoutMs << " ms after its steps";
                CloseModalWindows();
            }
            return;
        }
        QWidget* m = QApplication::activeModalWidget();
        // Answered once it is the active window, as a user sees it (or after a while regardless).
        if (m && m != before && m->isVisible() && (m->isActiveWindow() || clock->elapsed() > 3000)) {
            *done = true;
            *answered = m;
            fn(m);
            // Closing gets the full time again, counted from the end of the steps. With 20000 ms,
            // a window whose steps end at 6 s may stay open until 26 s.
            clock->restart();
            return;
        }
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window appeared";
            CloseModalWindows();
        }
    });
    timer->start(5);
}

void ParkPointer()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // QRect's right and bottom are the last pixels inside, so each corner lies on the screen: 800
    // by 600 at the origin gives (799, 599).
    const QPoint corners[] = {area.bottomRight(), area.topRight(), area.bottomLeft(), area.topLeft()};
    for (const QPoint& at : corners) {
        bool covered = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            covered = covered || (w->isVisible() && w->frameGeometry().contains(at));
        if (!covered) {
            QCursor::setPos(screen, at);
            // Delivers the move now, not in the middle of the test's own steps.
            QCoreApplication::processEvents();
            return;
        }
    }
    // Windows cover all four corners, so the pointer goes to the first choice regardless.
    QCursor::setPos(screen, area.bottomRight());
    QCoreApplication::processEvents();
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns without running
    // the loop, and one met in the last pass still counts.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents does not by itself carry out deletions posted outside a running event
        // loop, so a wait for a widget to go needs them sent here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

bool TreeItemOpen(CTreeCtrl& tree, HTREEITEM hItem)
{
    const HTREEITEM hParent = tree.GetParentItem(hItem);
    std::vector<TVFILLITEM> items;
    tree.GetItems(hParent, items);
    HTREEITEM h = tree.GetChildItem(hParent);
    // The list is flat, with level 0 for the parent's direct children, and the sibling handle
    // advances only on those. For A with a child A1, then B, the levels are 0, 1, 0, and the third
    // entry is matched with B. An item that is not found counts as closed.
    for (const TVFILLITEM& item : items) {
        if (item.nLevel)
            continue;
        if (h == hItem)
            return item.bExpanded != FALSE;
        h = tree.GetNextSiblingItem(h);
    }
    return false;
}

size_t TreeItemCount(CTreeCtrl& tree)
{
    std::vector<TVFILLITEM> items;
    tree.GetItems(TVI_ROOT, items);
    return items.size();
}

QString TreeDropTarget(CTreeCtrl& tree)
{
    auto* widget = qobject_cast<QTreeWidget*>(tree.GetWidget());
    // A brush without a style still carries a colour, so the style is checked too; otherwise an
    // item with no background could match a highlight of that colour.
    for (QTreeWidgetItemIterator it(widget); widget && *it; ++it)
        if ((*it)->background(0).color() == widget->palette().color(QPalette::Highlight) &&
            (*it)->background(0).style() != Qt::NoBrush)
            return (*it)->text(0);
    return {};
}

QString SavePicture(QWidget* window, const QString& name)
{
    QDir().mkpath(QStringLiteral(TD_PICTURE_DIR));
    const qreal scale = window->devicePixelRatioF();
    // Any scale above 1.0 gets the suffix, 1.5 as well as 2.0.
    const QString path = QStringLiteral(TD_PICTURE_DIR "/") + name + (scale > 1.0 ? QStringLiteral("@2x") : QString()) +
                         QStringLiteral(".png");
    window->grab().save(path);
    return path;
}

} // namespace tdtest

namespace tdtest {

namespace {
std::map<std::string, int (*)()>& ChildRoles()
{
    // Made on first use, because roles register from static objects and their order across source
    // files is not fixed.
    static std::map<std::string, int (*)()> roles;
    return roles;
}
} // namespace

ChildRole::ChildRole(const char* name, int (*run)())
{
    // A second role with the same name replaces the first.
    ChildRoles()[name] = run;
}

} // namespace tdtest

namespace {

// What one test leaves in the process does not reach the next: each starts with a settings
// folder of its own, an empty clipboard, no capture, no button held and the pointer over no
// window; answers a test left waiting for a modal window go with it.
class FreshStart : public testing::EmptyTestEventListener {
public:
    explicit FreshStart(bool ownSettings) : m_bOwnSettings(ownSettings) {}

    void OnTestStart(const testing::TestInfo&) override
    {
        if (m_bOwnSettings) {
            // The new folder is made before the assignment removes the previous one, so the two
            // never share a path.
            m_settings = std::make_unique<QTemporaryDir>();
            qputenv("XDG_CONFIG_HOME", m_settings->path().toUtf8());
        }
        QGuiApplication::clipboard()->clear();
        ::ReleaseCapture();
        if (QWidget* grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        // QTest remembers held buttons between calls; a press without a release would otherwise
        // show up in the next test's events.
        QTestPrivate::qtestMouseButtons = Qt::NoButton;
        tdtest::ParkPointer();
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        // Deleting the scope deletes the timers under it, so no unanswered step survives the test.
        delete tdtest::TestScope();
        // Windows given to deleteLater go now, before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    bool m_bOwnSettings;
    std::unique_ptr<QTemporaryDir> m_settings;
};

} // namespace

// The host's application object; each test gets its own settings folder (a child process run
// for a test keeps the one it was given).
int main(int argc, char** argv)
{
    // Qt chooses its platform plugin when the application object is made, so this must come first.
    // A value set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool ownSettings = qEnvironmentVariableIsEmpty("TD_KEEP_CONFIG");
    // Serves until the first test gets its own folder, and is removed when main returns.
    QTemporaryDir config;
    if (ownSettings)
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    TdEnsureGuiApplication();
    CWinApp app(u"TierdropHost", u"tierdrop-host");
    // A child runs its role with the application object in place but before GoogleTest starts; an
    // unknown name exits with 2.
    if (const QByteArray role = qgetenv("TD_TEST_CHILD"); !role.isEmpty()) {
        const auto it = tdtest::ChildRoles().find(role.toStdString());
        return it == tdtest::ChildRoles().end() ? 2 : it->second();
    }
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStart(ownSettings));
    int rc = RUN_ALL_TESTS();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return rc;
}

#include "TestResources.h"

#include <cstring>
#include <memory>
#include <vector>

namespace tdtest {

void AddTestTemplates(std::initializer_list<std::pair<UINT, const char*>> templates)
{
    // Each call takes the next value, 0x7F00, then 0x7F01, so modules do not share a handle.
    static std::uintptr_t nextHandle = 0x7F00;
    // Kept for the process (the chain holds pointers into them), reachable from here.
    struct Kept {
        std::vector<TdResourceEntry> table;
        AFX_EXTENSION_MODULE state;
    };
    // Never freed, so destructors at exit cannot pull the entries from under the chain. Each
    // element is a separate allocation, which keeps its address when the outer vector grows.
    static auto* kept = new std::vector<std::unique_ptr<Kept>>;
    kept->push_back(std::make_unique<Kept>());
    std::vector<TdResourceEntry>* table = &kept->back()->table;
    // Only the pointer to the text is stored, so the text must live as long as the process. The
    // length leaves out the terminating zero.
    for (const auto& [id, text] : templates)
        table->push_back({5, nullptr, id, nullptr, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(strlen(text))});
    // The table is complete before its address is handed over; adding an entry later could move
    // it.
    HMODULE h = TdRegisterModuleHandle(reinterpret_cast<HMODULE>(nextHandle++), "", table->data(), table->size());
    AFX_EXTENSION_MODULE* state = &kept->back()->state;
    AfxInitExtensionModule(*state, h);
    new CDynLinkLibrary(*state); // owned by the chain
}

} // namespace tdtest

namespace tdtest {

void ExpectTemplateGeometry(QWidget* dialog, UINT nIDTemplate)
{
    TdDialogTemplate t;
    ASSERT_TRUE(TdLoadDialogTemplate(nIDTemplate, t));
    const SIZE base = TdDialogBaseUnits(t.strFace, t.nPointSize);
    // Horizontal units are quarters and vertical ones eighths of the base units. With a base of 6
    // by 13, a template of 200 by 120 gives 300 by 195 pixels.
    EXPECT_EQ(dialog->size(), QSize(MulDiv(t.size.cx, base.cx, 4), MulDiv(t.size.cy, base.cy, 8)));
    std::vector<QWidget*> controls;
    // Children come in creation order and are paired with template items by index, so controls
    // must be created in template order. Widgets without a control id are left out.
    for (QObject* o : dialog->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && w->property(TD_CONTROL_ID_PROPERTY).isValid())
            controls.push_back(w);
    ASSERT_GE(controls.size(), t.items.size());
    for (size_t i = 0; i < t.items.size(); ++i) {
        const TdDialogItem& item = t.items[i];
        const RECT px = TdMapDialogRect(item.rc, base);
        const QRect want(px.left, px.top, px.right - px.left, px.bottom - px.top);
        const QRect got = controls[i]->geometry();
        SCOPED_TRACE("control " + std::to_string(item.nID) + " (" + item.strClass.ToUtf8() + ")");
        EXPECT_EQ(controls[i]->property(TD_CONTROL_ID_PROPERTY).toInt(), item.nID);
        const bool spin = !item.strClass.CompareNoCase(u"msctls_updown32") && (item.dwStyle & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT));
        // A control followed by an aligned spin gives up width to it, so its width is not
        // compared.
        const bool buddy = i + 1 < t.items.size() && !t.items[i + 1].strClass.CompareNoCase(u"msctls_updown32") &&
                           (t.items[i + 1].dwStyle & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT));
        if (spin) {
            // An aligned spin must come right after its buddy in the template. If the buddy ends
            // at pixel 120 and the spin is 14 wide, the spin ends at 134.
            EXPECT_EQ(got.right(), controls[i - 1]->geometry().right() + got.width());
            continue;
        }
        EXPECT_EQ(got.topLeft(), want.topLeft());
        if (!buddy) {
            EXPECT_EQ(got.width(), want.width());
        }
        // A combo box's template height includes its list. With a base height of 13 the closed box
        // is at most 21 pixels high.
        if (!item.strClass.CompareNoCase(u"COMBOBOX"))
            EXPECT_EQ(got.height(), std::min(want.height(), static_cast<int>(base.cy) + 8));
        else
            EXPECT_EQ(got.height(), want.height());
    }
}

} // namespace tdtest

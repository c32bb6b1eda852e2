#include "UiTest.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace tdtest {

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
    ASSERT_NE(c, nullptr) << "no control " << id;
    QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
}

void Type(QWidget* window, int id, const QString& text)
{
    QWidget* c = Control(window, id);
    ASSERT_NE(c, nullptr) << "no control " << id;
    QWidget* target = c;
    if (auto* combo = qobject_cast<QComboBox*>(c); combo && combo->lineEdit())
        target = combo->lineEdit();
    target->setFocus(Qt::TabFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(target))
        e->selectAll();
    if (text.isEmpty())
        QTest::keyClick(target, Qt::Key_Delete);
    else
        QTest::keyClicks(target, text);
}

void Pick(QWidget* window, int id, int index)
{
    auto* combo = ControlAs<QComboBox>(window, id);
    ASSERT_NE(combo, nullptr) << "no combo box " << id;
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(WaitFor([&] { return view->isVisible(); }));
    QModelIndex mi = view->model()->index(index, combo->modelColumn(), view->rootIndex());
    view->scrollTo(mi);
    QRect r = view->visualRect(mi);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    WaitFor([&] { return !view->isVisible(); });
}

void Key(QWidget* window, int key, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = QApplication::focusWidget();
    if (!target || !window->isAncestorOf(target))
        target = window;
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

void OnNextModal(std::function<void(QWidget*)> fn, int timeoutMs)
{
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto* timer = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [=]() mutable {
        QWidget* m = QApplication::activeModalWidget();
        // Answered once it is the active window, as a user sees it (or after a while regardless).
        if (m && m != before && m->isVisible() && (m->isActiveWindow() || clock->elapsed() > 3000)) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            fn(m);
            return;
        }
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            ADD_FAILURE() << "no modal window appeared";
            while (QWidget* top = QApplication::activeModalWidget()) {
                QTest::keyClick(top, Qt::Key_Escape);
                if (QApplication::activeModalWidget() == top)
                    top->hide();
            }
        }
    });
    timer->start(5);
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

QString SavePicture(QWidget* window, const QString& name)
{
    QDir().mkpath(QStringLiteral(TD_PICTURE_DIR));
    const qreal scale = window->devicePixelRatioF();
    const QString path = QStringLiteral(TD_PICTURE_DIR "/") + name + (scale > 1.0 ? QStringLiteral("@2x") : QString()) +
                         QStringLiteral(".png");
    window->grab().save(path);
    return path;
}

} // namespace tdtest

// Each test process gets its own settings folder, and the host's application object.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    if (qEnvironmentVariableIsEmpty("TD_KEEP_CONFIG"))
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    TdEnsureGuiApplication();
    CWinApp app(u"TierdropHost", u"tierdrop-host");
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return rc;
}

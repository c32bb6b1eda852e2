// Top-level windows hand the activation back to their owner when they go.
#include "WindowTest.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWindow>

using namespace tdtest;

TEST(Window, OwnerGetsTheActivationBackWhenADialogOrPopupEnds)
{
    CTestDialog dlg;
    OnNextModal([&](QWidget* w) {
        QWindow* owner = w->windowHandle();
        ASSERT_TRUE(WaitFor([&] { return QGuiApplication::focusWindow() == owner; }));
        // A modal dialog above it, ended with Escape.
        CTestDialog inner;
        OnNextModal([&](QWidget* above) {
            ASSERT_TRUE(WaitFor([&] { return QGuiApplication::focusWindow() == above->windowHandle(); }));
            Key(above, Qt::Key_Escape);
        });
        EXPECT_EQ(inner.DoModal(), IDCANCEL);
        EXPECT_TRUE(WaitFor([&] { return QGuiApplication::focusWindow() == owner; }));
        // A popup of its own, that takes the activation, destroyed; and a Qt message box.
        CWnd popup;
        ASSERT_TRUE(popup.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE, 10, 10, 40, 30, dlg.m_hWnd, 0));
        ASSERT_TRUE(WaitFor([&] { return QGuiApplication::focusWindow() == WidgetOf(popup)->windowHandle(); }));
        popup.DestroyWindow();
        EXPECT_TRUE(WaitFor([&] { return QGuiApplication::focusWindow() == owner; }));
        OnNextModal([&](QWidget* box) { Key(box, Qt::Key_Return); });
        AfxMessageBox(u"Told", MB_OK);
        EXPECT_TRUE(WaitFor([&] { return QGuiApplication::focusWindow() == owner; }));
        Key(w, Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

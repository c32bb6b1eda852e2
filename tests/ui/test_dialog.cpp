// Dialogs made from templates and run modally: their controls, keys and close box.
#include "WindowTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <set>

using namespace tdtest;

TEST(Dialog, ControlsAndEntriesAreThereBeforeInit)
{
    CTestDialog dlg;
    OnNextModal([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Test"));
        auto* combo = ControlAs<QComboBox>(w, 13);
        ASSERT_NE(combo, nullptr);
        // Sorted without regard to case; the member's index selected by the exchange.
        EXPECT_EQ(combo->itemText(0), QStringLiteral("Apple"));
        EXPECT_EQ(combo->itemText(2), QStringLiteral("pear"));
        EXPECT_EQ(combo->currentIndex(), 1);
        EXPECT_EQ(ControlAs<QLineEdit>(w, 10)->text(), QStringLiteral("Ada"));
        EXPECT_EQ(ControlAs<QLineEdit>(w, 11)->text(), QStringLiteral("5"));
        EXPECT_EQ(ControlAs<QComboBox>(w, 14)->currentText(), QStringLiteral("_self"));
        // Accessible names come from the labels; the first control with a tab stop has the focus.
        EXPECT_EQ(Control(w, 10)->accessibleName(), QStringLiteral("Name"));
        EXPECT_EQ(Control(w, 11)->accessibleName(), QStringLiteral("Count"));
        EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == Control(w, 10); }));
        Key(w, Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_nComboCountAtInit, 3);
    // Setting the edit's text during the exchange sent EN_CHANGE, which the lockout dropped.
    EXPECT_FALSE(Has(dlg.log, "name-change"));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(Dialog, KeysAndCloseBox)
{
    struct Case {
        const char* name;
        std::function<void(QWidget*)> act;
        INT_PTR result;
        const char* logged;
    };
    const Case cases[] = {
        {"enter presses the default button", [](QWidget* w) { Key(w, Qt::Key_Return); }, IDOK, "ok"},
        {"enter on a focused button presses it",
         [](QWidget* w) {
             Control(w, 15)->setFocus();
             Key(w, Qt::Key_Return);
             Key(w, Qt::Key_Escape);
         },
         IDCANCEL, "other"},
        {"escape cancels", [](QWidget* w) { Key(w, Qt::Key_Escape); }, IDCANCEL, "cancel"},
        {"the close box cancels", [](QWidget* w) { w->close(); }, IDCANCEL, "cancel"},
        {"a disabled default button ignores enter",
         [](QWidget* w) {
             Control(w, 1)->setEnabled(false);
             Key(w, Qt::Key_Return);
             Key(w, Qt::Key_Escape);
         },
         IDCANCEL, "cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestDialog dlg;
        OnNextModal(c.act);
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_TRUE(Has(dlg.log, c.logged));
        if (std::string(c.name).find("disabled") != std::string::npos) {
            EXPECT_FALSE(Has(dlg.log, "ok"));
        }
    }
}

// A mnemonic that two controls share moves the focus from one to the other and presses
// nothing; a mnemonic of one button presses it.
TEST(Dialog, SharedMnemonicOnlyMovesTheFocus)
{
    CDialog dlg(905);
    int goClicks = 0, otherClicks = 0;
    std::set<int> focused;
    OnNextModal([&](QWidget* w) {
        QObject::connect(ControlAs<QPushButton>(w, 31), &QPushButton::clicked, [&] { ++goClicks; });
        QObject::connect(ControlAs<QPushButton>(w, 32), &QPushButton::clicked, [&] { ++otherClicks; });
        for (int i = 0; i < 3; ++i) {
            Key(w, Qt::Key_G, Qt::AltModifier);
            QApplication::processEvents();
            focused.insert(QApplication::focusWidget()->property(TD_CONTROL_ID_PROPERTY).toInt());
        }
        Key(w, Qt::Key_O, Qt::AltModifier);
        EXPECT_TRUE(WaitFor([&] { return otherClicks == 1; }));
        Key(w, Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(focused, (std::set<int>{30, 31}));
    EXPECT_EQ(goClicks, 0);
}

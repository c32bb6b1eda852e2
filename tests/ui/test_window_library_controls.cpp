// Controls in a dialog of the window library: the combo box, the spin button and tooltips.
#include "WindowTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>

using namespace tdtest;

// DoModal holds the test until the dialog closes, so the checks are queued with OnNextModal
// beforehand and run inside the open dialog. The Escape key at the end is what lets DoModal
// return.
TEST(Controls, ComboBoxSearchesAndData)
{
    CTestDialog dlg;
    OnNextModal([&](QWidget* w) {
        CComboBox& c = dlg.m_combo;
        EXPECT_EQ(c.AddString(u"apricot"), 1); // after "Apple", before "banana"
        EXPECT_EQ(c.GetCount(), 4);
        const struct {
            int after;
            const char16_t* text;
            bool exact;
            int found;
        } finds[] = {
            {-1, u"ap", false, 0}, {0, u"ap", false, 1}, {1, u"ap", false, 0}, {-1, u"APPLE", true, 0},
            {-1, u"app", true, CB_ERR}, {-1, u"zz", false, CB_ERR}, {2, u"PEAR", true, 3},
        };
        // The search starts after the given index and wraps round: with "Apple" at 0 and "apricot"
        // at 1, "ap" after 1 finds 0 again. Case is ignored in both forms, but "app" fails the
        // exact one because it is only a prefix.
        for (const auto& f : finds)
            EXPECT_EQ(f.exact ? c.FindStringExact(f.after, f.text) : c.FindString(f.after, f.text), f.found)
                << CString(f.text).ToUtf8() << " after " << f.after;
        EXPECT_EQ(c.SelectString(-1, u"BAN"), 2);
        EXPECT_EQ(c.GetCurSel(), 2);
        EXPECT_EQ(c.SelectString(-1, u"kiwi"), CB_ERR);
        EXPECT_EQ(c.GetCurSel(), 2); // unchanged
        // The data belongs to the item, not the index. "a" sorts in at 0, so "banana" moves from 2
        // to 3 and 77 must be found there.
        c.SetItemData(2, 77);
        c.AddString(u"a"); // moves "banana" down, with its data
        EXPECT_EQ(c.GetItemData(3), 77u);
        CString text;
        c.GetLBText(3, text);
        EXPECT_EQ(text, CString(u"banana"));
        // The return value is the count left: five items less one.
        EXPECT_EQ(c.DeleteString(0), 4);
        // An index out of range fails and also clears the selection, unlike the failed
        // SelectString above.
        EXPECT_EQ(c.SetCurSel(9), CB_ERR);
        EXPECT_EQ(c.GetCurSel(), CB_ERR);
        Key(w, Qt::Key_Escape);
    });
    dlg.DoModal();
}

TEST(Controls, SpinStepsItsBuddy)
{
    CTestDialog dlg;
    OnNextModal([&](QWidget* w) {
        CSpinButtonCtrl& s = dlg.m_spin;
        auto* edit = ControlAs<QLineEdit>(w, 11);
        // Joined to the edit before it, inside its right edge.
        EXPECT_EQ(s.GetBuddy()->GetWidget(), edit);
        // QRect::right() is left + width - 1, so this equality holds only when the spin button
        // starts in the pixel just after the edit's right edge.
        EXPECT_EQ(Control(w, 12)->geometry().right(), edit->geometry().right() + Control(w, 12)->width());
        s.SetRange32(0, 1500);
        edit->setFocus();
        Key(w, Qt::Key_Up); // from the buddy's 5
        EXPECT_EQ(edit->text(), QStringLiteral("6"));
        s.SetPos32(1200);
        EXPECT_EQ(edit->text(), QStringLiteral("1200")); // no thousands separator
        s.SetPos32(0);
        Key(w, Qt::Key_Down);
        EXPECT_EQ(edit->text(), QStringLiteral("0")); // stays at the lower end
        QWidget* spin = Control(w, 12);
        // Two pixels from the top is in the upper half, the up arrow, so the value goes from 0 to
        // 1.
        QTest::mousePress(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, 2));
        QTest::mouseRelease(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, 2));
        EXPECT_EQ(edit->text(), QStringLiteral("1"));
        EXPECT_EQ(s.GetPos32(), 1);
        Key(w, Qt::Key_Escape);
    });
    dlg.DoModal();
}

TEST(Controls, ToolTipsByRectangle)
{
    CTestDialog dlg;
    OnNextModal([&](QWidget* w) {
        CToolTipCtrl tips;
        ASSERT_TRUE(tips.Create(&dlg));
        CWnd* edit = dlg.GetDlgItem(10);
        ASSERT_TRUE(tips.AddTool(edit, u"The name"));
        const RECT left{0, 0, 10, 10};
        // The rectangle limits the tip to part of the dialog: (4, 4) lies inside it, (40, 4) does
        // not and yields an empty text. The id 1 names this tool again in DelTool.
        ASSERT_TRUE(tips.AddTool(&dlg, u"Corner", &left, 1));
        EXPECT_EQ(tips.GetToolCount(), 2);
        EXPECT_EQ(tips.TdTextAt(edit, CPoint(3, 3)), CString(u"The name"));
        EXPECT_EQ(tips.TdTextAt(&dlg, CPoint(4, 4)), CString(u"Corner"));
        EXPECT_EQ(tips.TdTextAt(&dlg, CPoint(40, 4)), CString());
        // The mouse resting over the edit shows its tip; switched off, no tip shows.
        QWidget* e = Control(w, 10);
        auto rest = [&] {
            QHelpEvent help(QEvent::ToolTip, QPoint(3, 3), e->mapToGlobal(QPoint(3, 3)));
            QApplication::sendEvent(e, &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        EXPECT_EQ(rest(), QStringLiteral("The name"));
        QToolTip::hideText();
        // QToolTip hides after a short delay. Without this wait the old tip could still be visible
        // and be taken for one shown while the control is inactive.
        ASSERT_TRUE(WaitFor([] { return !QToolTip::isVisible(); }));
        tips.Activate(FALSE);
        EXPECT_EQ(rest(), QString());
        tips.Activate(TRUE);
        tips.UpdateTipText(u"Who", edit);
        EXPECT_EQ(tips.TdTextAt(edit, CPoint(3, 3)), CString(u"Who"));
        tips.DelTool(&dlg, 1);
        EXPECT_EQ(tips.GetToolCount(), 1);
        Key(w, Qt::Key_Escape);
    });
    dlg.DoModal();
}

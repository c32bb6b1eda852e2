// Tooltips: tools by window and rectangle, shown while the mouse rests over them.
#include "TestResources.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

using namespace tdtest;

namespace {

// Runs a small dialog and checks a tooltip control from inside its modal loop. One tool covers a
// whole child window, the other a rectangle of the dialog. Both are looked up by point; the first
// is also shown through a Qt help event, switched off and on and renamed, and the second is
// deleted. Escape then ends the loop.
const char kNameDialog[] = R"(DIALOG 160 60
CAPTION "Name"
FONT 8 "MS Shell Dlg"
STYLE DS_MODALFRAME WS_POPUP WS_CAPTION WS_SYSMENU
CONTROL 65535 STATIC "&Name:"   7  7  40 12 SS_LEFT
CONTROL 10    EDIT   ""        50  7 100 12 WS_BORDER WS_TABSTOP
CONTROL 2     BUTTON "Cancel" 105 40  50 14 WS_TABSTOP
)";

struct Register {
    Register() { AddTestTemplates({{935, kNameDialog}}); }
} g_register;

class CNameDialog : public CDialog {
public:
    CNameDialog() : CDialog(935) {}
};

} // namespace

TEST(Controls, ToolTipsByRectangle)
{
    CNameDialog dlg;
    OnNextModal([&](QWidget* w) {
        CToolTipCtrl tips;
        ASSERT_TRUE(tips.Create(&dlg));
        CWnd* edit = dlg.GetDlgItem(10);
        ASSERT_TRUE(tips.AddTool(edit, u"The name"));
        const RECT left{0, 0, 10, 10};
        ASSERT_TRUE(tips.AddTool(&dlg, u"Corner", &left, 1));
        EXPECT_EQ(tips.GetToolCount(), 2);
        EXPECT_EQ(tips.TdTextAt(edit, CPoint(3, 3)), CString(u"The name"));
        EXPECT_EQ(tips.TdTextAt(&dlg, CPoint(4, 4)), CString(u"Corner"));
        // x = 40 lies outside the rectangle from 0 to 10, and the dialog has no tool for its whole
        // area, so the text is empty.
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
        // QToolTip hides with a delay; without the wait, the next rest() could still see the old
        // tip.
        ASSERT_TRUE(WaitFor([] { return !QToolTip::isVisible(); }));
        tips.Activate(FALSE);
        EXPECT_EQ(rest(), QString());
        tips.Activate(TRUE);
        tips.UpdateTipText(u"Who", edit);
        EXPECT_EQ(tips.TdTextAt(edit, CPoint(3, 3)), CString(u"Who"));
        // The window and the id 1 given with the rectangle name the tool.
        tips.DelTool(&dlg, 1);
        EXPECT_EQ(tips.GetToolCount(), 1);
        Key(w, Qt::Key_Escape);
    });
    dlg.DoModal();
}

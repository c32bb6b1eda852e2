// Spin buttons: joined to their buddy, stepping it by keys, mouse and program.
#include "TestResources.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

using namespace tdtest;

namespace {

// An edit and the up-down control joined to it are stepped by arrow keys, by position calls and by
// mouse, and the edit's text is read after each step. The data exchange attaches the spin and puts
// the starting 5 in the edit, which the first key press then raises. The template must list the
// edit directly before the spin, because UDS_AUTOBUDDY takes the preceding control as buddy.
const char kCountDialog[] = R"(DIALOG 160 60
CAPTION "Count"
FONT 8 "MS Shell Dlg"
STYLE DS_MODALFRAME WS_POPUP WS_CAPTION WS_SYSMENU
CONTROL 65535 STATIC   "&Count:"  7 24  40 12 SS_LEFT
CONTROL 11    EDIT     ""        50 24  40 12 WS_BORDER WS_TABSTOP
CONTROL 12    msctls_updown32 "" 90 24  11 14 UDS_AUTOBUDDY UDS_ALIGNRIGHT UDS_SETBUDDYINT UDS_ARROWKEYS UDS_NOTHOUSANDS
CONTROL 2     BUTTON   "Cancel" 105 40 50 14 WS_TABSTOP
)";

struct Register {
    Register() { AddTestTemplates({{934, kCountDialog}}); }
} g_register;

class CCountDialog : public CDialog {
public:
    CCountDialog() : CDialog(934) {}
    CSpinButtonCtrl m_spin;
    int m_nCount = 5;
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, 12, m_spin);
        DDX_Text(pDX, 11, m_nCount);
    }
};

} // namespace

TEST(Controls, SpinStepsItsBuddy)
{
    CCountDialog dlg;
    OnNextModal([&](QWidget* w) {
        CSpinButtonCtrl& s = dlg.m_spin;
        auto* edit = ControlAs<QLineEdit>(w, 11);
        // Joined to the edit before it, inside its right edge.
        EXPECT_EQ(s.GetBuddy()->GetWidget(), edit);
        // The edit gives up the spin's width at its right end, so the spin's right edge lies
        // exactly that width beyond the edit's.
        EXPECT_EQ(Control(w, 12)->geometry().right(), edit->geometry().right() + Control(w, 12)->width());
        // The upper end must admit 1200, the four-digit value that would reveal a separator.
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
        // Two pixels from the top is in the upper arrow, so the click steps from 0 to 1.
        QTest::mousePress(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, 2));
        QTest::mouseRelease(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, 2));
        EXPECT_EQ(edit->text(), QStringLiteral("1"));
        EXPECT_EQ(s.GetPos32(), 1);
        Key(w, Qt::Key_Escape);
    });
    dlg.DoModal();
}

// The resizable layout: rows that move, grow and share a group, the grip and the minimum size.
#include "ResizableDialog.h"
#include "TestResources.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

using namespace tdtest;

namespace {

// A modal dialog built from the text template below is resized from inside a callback, and its
// controls' rectangles are compared with copies taken beforehand. The layout map says which rows
// grow, move or share a group, and OnInitDialog hands the work to InitLayout once the base class
// has run. Each test registers its checks with OnNextModal before it calls DoModal, since DoModal
// returns only after the dialog closes. Every callback therefore finishes by pressing Escape.
const char kResizable[] = R"(DIALOG 200 100
CAPTION "Resizable"
FONT 8 "MS Shell Dlg"
STYLE WS_POPUP WS_CAPTION WS_SYSMENU WS_MAXIMIZEBOX
CONTROL 30 EDIT "" 5 5 190 40 WS_BORDER
CONTROL 31 EDIT "" 5 50 90 12 WS_BORDER
CONTROL 32 EDIT "" 105 50 90 12 WS_BORDER
CONTROL 1 BUTTON "OK" 90 80 50 14 BS_DEFPUSHBUTTON WS_TABSTOP
CONTROL 2 BUTTON "Cancel" 145 80 50 14 WS_TABSTOP
)";

struct Register {
    // Runs while static objects are built, before any test starts. The id 902 must match the one
    // the dialog's constructor passes.
    Register() { AddTestTemplates({{902, kResizable}}); }
} g_register;

class CLayoutDialog : public CResizableDialog {
public:
    CLayoutDialog() : CResizableDialog(902) {}
    BOOL OnInitDialog() override
    {
        CResizableDialog::OnInitDialog();
        InitLayout(TRUE, TRUE, WS_CLIPCHILDREN | WS_THICKFRAME);
        return TRUE;
    }
    const LAYOUT_MAP_ENTRY* GetLayoutMap() const override;
};

BEGIN_LAYOUT_MAP(CLayoutDialog)
    LAYOUT_CONTROL(30, LAYOUT_GROW_X | LAYOUT_GROW_Y)
    LAYOUT_CONTROL(99, LAYOUT_GROW_X) // not in the template
    LAYOUT_GROUP_START()
        LAYOUT_CONTROL(31, LAYOUT_GROW_X)
        LAYOUT_CONTROL(32, LAYOUT_GROW_X)
    LAYOUT_GROUP_STOP()
    LAYOUT_CONTROL(IDOK, LAYOUT_MOVE_X | LAYOUT_MOVE_Y)
    LAYOUT_CONTROL(IDCANCEL, LAYOUT_MOVE_X | LAYOUT_MOVE_Y)
END_LAYOUT_MAP()

CRect RectOf(CWnd& dlg, int id)
{
    CRect rc;
    // GetWindowRect answers in screen coordinates; converting them to the client area keeps
    // comparisons independent of where the dialog stands.
    dlg.GetDlgItem(id)->GetWindowRect(&rc);
    dlg.ScreenToClient(&rc);
    return rc;
}

} // namespace

TEST(ResizableDialog, RecordsTheMap)
{
    CLayoutDialog dlg;
    OnNextModal([&](QWidget* w) {
        // The grip first, then the rows, the missing control skipped, the group counted.
        ASSERT_EQ(dlg.m_arrLayout.GetSize(), 6);
        EXPECT_EQ(dlg.m_arrLayout[0].nID, ID_SIZE_GRIP);
        EXPECT_EQ(dlg.m_arrLayout[0].dwFlags, 0x401Cu);
        EXPECT_EQ(dlg.m_arrLayout[1].nID, 30);
        // Control 99 leaves no empty row, so 31 sits at index 2, right after the grip and 30. As
        // the first of its group it also carries the group's count in the high word: two rows give
        // 2 << 16, or 0x20000.
        EXPECT_EQ(dlg.m_arrLayout[2].dwFlags, LAYOUT_GROW_X | LAYOUT_GROUP_BEGIN | (2u << 16));
        EXPECT_EQ(dlg.m_arrLayout[3].dwFlags, LAYOUT_GROW_X);
        EXPECT_TRUE(dlg.GetStyle() & WS_THICKFRAME); // forced
        CRect window;
        dlg.GetWindowRect(&window);
        // The minimum is the whole window with its frame, while m_sizeDialog below is the client
        // area alone.
        EXPECT_EQ(dlg.m_ptMinTrack, CPoint(window.Width(), window.Height()));
        EXPECT_EQ(dlg.m_sizeDialog, CSize(w->width(), w->height()));
        Key(w, Qt::Key_Escape);
    });
    dlg.DoModal();
}

TEST(ResizableDialog, GrowsMovesAndSharesOutAGroup)
{
    CLayoutDialog dlg;
    OnNextModal([&](QWidget* w) {
        const CRect big = RectOf(dlg, 30), left = RectOf(dlg, 31), right = RectOf(dlg, 32), ok = RectOf(dlg, IDOK);
        const QSize start = w->size();
        w->resize(start + QSize(50, 30));
        ASSERT_TRUE(WaitFor([&] { return RectOf(dlg, 30).Width() == big.Width() + 50; }));
        EXPECT_EQ(RectOf(dlg, 30), CRect(big.left, big.top, big.right + 50, big.bottom + 30));
        CRect expectOk = ok;
        expectOk.OffsetRect(50, 30);
        EXPECT_EQ(RectOf(dlg, IDOK), expectOk);
        // The grip keeps to the corner.
        CRect grip = RectOf(dlg, ID_SIZE_GRIP);
        // A CRect's right and bottom lie one past the last pixel, so they equal the width and
        // height with nothing subtracted.
        EXPECT_EQ(grip.BottomRight(), CPoint(w->width(), w->height()));
        // The group: left edges and the last right edge scale; the first keeps its gap.
        const int gL = left.left, gW = right.right - left.left;
        // With gL 10 and gW 380, an edge at 390 goes to 10 + 380 * 430 / 380 = 440, the full 50,
        // while one at 210 goes to 236 and one at 10 stays.
        auto scale = [&](int v) { return gL + MulDiv(v - gL, gW + 50, gW); };
        EXPECT_EQ(RectOf(dlg, 31).left, scale(left.left));
        EXPECT_EQ(RectOf(dlg, 32).left, scale(right.left));
        EXPECT_EQ(RectOf(dlg, 32).right, scale(right.right));
        EXPECT_EQ(RectOf(dlg, 31).right, scale(right.left) - (right.left - left.right));
        EXPECT_EQ(RectOf(dlg, 31).Height(), left.Height()); // no vertical flag, no vertical change
        // Not below the opening size.
        w->resize(start - QSize(40, 40));
        EXPECT_EQ(w->size(), start);
        Key(w, Qt::Key_Escape);
    });
    dlg.DoModal();
}

TEST(ResizableDialog, MaximisingHidesTheGripAndMinimisingLaysNothingOut)
{
    CLayoutDialog dlg;
    OnNextModal([&](QWidget* w) {
        QWidget* grip = Control(w, ID_SIZE_GRIP);
        ASSERT_NE(grip, nullptr);
        EXPECT_TRUE(grip->isVisible());
        w->showMaximized();
        EXPECT_TRUE(WaitFor([&] { return !grip->isVisible(); }));
        w->showNormal();
        EXPECT_TRUE(WaitFor([&] { return grip->isVisible(); }));
        const CRect before = RectOf(dlg, 30);
        w->showMinimized();
        // Delivers any waiting resize first, so a layout done while minimised would show in the
        // comparison.
        QCoreApplication::processEvents();
        EXPECT_EQ(RectOf(dlg, 30), before);
        w->showNormal();
        Key(w, Qt::Key_Escape);
    });
    dlg.DoModal();
}

// CWnd itself: a window of the program's own class made, moved, shown, painted and destroyed.
#include "WindowTest.h"

#include <gtest/gtest.h>

using namespace tdtest;

namespace {

// A window of the program's own class that paints itself and tells what reaches it.
class CPaintedWnd : public CWnd {
public:
    std::vector<std::string> log;
    int OnCreate(LPCREATESTRUCT)
    {
        log.push_back("create");
        return 0;
    }
    void OnPaint()
    {
        CPaintDC dc(this);
        RECT rc{};
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, RGB(220, 20, 60));
        log.push_back("paint");
    }
    void OnDestroy()
    {
        log.push_back("destroy");
        CWnd::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintedWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

} // namespace

TEST(Window, OwnWindowCreatedMovedShownPaintedAndDestroyed)
{
    CTestDialog dlg;
    OnNextModal([&](QWidget* w) {
        CPaintedWnd own;
        ASSERT_TRUE(own.Create(AfxRegisterWndClass(0), u"Own", WS_CHILD | WS_VISIBLE, CRect(10, 12, 60, 42), &dlg, 77));
        ASSERT_FALSE(own.log.empty());
        EXPECT_EQ(own.log.front(), "create");
        EXPECT_EQ(dlg.GetDlgItem(77), &own);
        EXPECT_EQ(own.GetParent(), &dlg);
        EXPECT_EQ(own.GetDlgCtrlID(), 77);

        // Client and screen coordinates agree with the parent's.
        RECT rc{};
        own.GetClientRect(&rc);
        EXPECT_EQ(CRect(rc), CRect(0, 0, 50, 30));
        own.MoveWindow(20, 30, 40, 20);
        POINT corner{0, 0}, inParent{20, 30};
        own.ClientToScreen(&corner);
        dlg.ClientToScreen(&inParent);
        EXPECT_EQ(CPoint(corner), CPoint(inParent));
        own.GetWindowRect(&rc);
        EXPECT_EQ(CRect(rc), CRect(inParent.x, inParent.y, inParent.x + 40, inParent.y + 20));
        POINT back = corner;
        dlg.ScreenToClient(&back);
        EXPECT_EQ(CPoint(back), CPoint(20, 30));
        POINT middle{corner.x + 20, corner.y + 10};
        EXPECT_EQ(CWnd::WindowFromPoint(middle), &own);

        // Shown, enabled and its text; each call says what the state was before.
        EXPECT_TRUE(own.ShowWindow(SW_HIDE));
        EXPECT_FALSE(own.IsWindowVisible());
        EXPECT_FALSE(own.ShowWindow(SW_SHOW));
        EXPECT_TRUE(own.IsWindowVisible());
        EXPECT_FALSE(own.EnableWindow(FALSE));
        EXPECT_FALSE(WidgetOf(own)->isEnabled());
        EXPECT_TRUE(own.EnableWindow(TRUE));
        own.SetWindowText(u"Changed");
        CString text;
        own.GetWindowText(text);
        EXPECT_EQ(text, CString(u"Changed"));

        // Redrawn: painted at once, in its own colour.
        own.log.clear();
        own.RedrawWindow();
        EXPECT_EQ(own.log, std::vector<std::string>{"paint"});
        const QImage shot = WidgetOf(own)->grab().toImage();
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(220, 20, 60));

        own.log.clear();
        EXPECT_TRUE(own.DestroyWindow());
        EXPECT_EQ(own.log, std::vector<std::string>{"destroy"});
        EXPECT_EQ(own.m_hWnd, nullptr);
        EXPECT_EQ(dlg.GetDlgItem(77), nullptr);
        Key(w, Qt::Key_Escape);
    });
    dlg.DoModal();
}

// Input: keys, the mouse, the focus and the capture reach windows as messages, in their order.
#include "WindowTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

using namespace tdtest;

namespace {

// An edit and its dialog that write down what reaches them, in order.
class CLogEdit : public CEdit {
public:
    std::vector<std::string>* m_pLog = nullptr;
    std::string m_name;
    void Note(const std::string& s) { m_pLog->push_back(m_name + " " + s); }
    LRESULT OnSetFocusMessage(WPARAM, LPARAM)
    {
        Note("setfocus");
        return Default();
    }
    void OnKillFocus(CWnd* pNew)
    {
        Note("killfocus");
        CEdit::OnKillFocus(pNew);
    }
    void OnKeyDown(UINT nChar, UINT nRep, UINT nFlags)
    {
        Note("keydown " + std::to_string(nChar));
        CEdit::OnKeyDown(nChar, nRep, nFlags);
    }
    LRESULT OnKeyUpMessage(WPARAM wParam, LPARAM)
    {
        Note("keyup " + std::to_string(wParam));
        return Default();
    }
    void OnLButtonUp(UINT nFlags, CPoint pt)
    {
        Note("lbuttonup " + std::to_string(pt.x) + "," + std::to_string(pt.y));
        CEdit::OnLButtonUp(nFlags, pt);
    }
    void OnDestroy()
    {
        Note("destroy");
        CEdit::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLogEdit, CEdit)
    ON_MESSAGE(WM_SETFOCUS, OnSetFocusMessage)
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ON_MESSAGE(WM_KEYUP, OnKeyUpMessage)
    ON_WM_LBUTTONUP()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

class CLogDialog : public CTestDialog {
public:
    CLogEdit m_name, m_count;
    void DoDataExchange(CDataExchange* pDX) override
    {
        CTestDialog::DoDataExchange(pDX);
        DDX_Control(pDX, 10, m_name);
        DDX_Control(pDX, 11, m_count);
    }
    BOOL OnInitDialog() override
    {
        m_name.m_pLog = m_count.m_pLog = &log;
        m_name.m_name = "name";
        m_count.m_name = "count";
        return CTestDialog::OnInitDialog();
    }
    void OnDestroy()
    {
        log.push_back("dialog destroy");
        CTestDialog::OnDestroy();
    }
    void OnMouseMove(UINT nFlags, CPoint pt)
    {
        log.push_back("dialog mousemove " + std::to_string(pt.x) + "," + std::to_string(pt.y) +
                      (nFlags & MK_LBUTTON ? " left" : ""));
        CTestDialog::OnMouseMove(nFlags, pt);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLogDialog, CTestDialog)
    ON_WM_DESTROY()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

} // namespace

TEST(Window, FocusKeysMouseAndDestroyInTheirOrder)
{
    CLogDialog dlg;
    OnNextModal([&](QWidget* w) {
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == Control(w, 10); }));
        dlg.log.clear();
        // A key: down, then up, with its virtual-key code; the edit's own change comes between.
        Key(w, Qt::Key_A);
        EXPECT_EQ(dlg.log, (std::vector<std::string>{"name keydown 65", "name-change", "name keyup 65"}));
        // Moving the focus: the window that loses it hears first, then the one that gains it.
        dlg.log.clear();
        Key(w, Qt::Key_Tab);
        const auto lost = std::find(dlg.log.begin(), dlg.log.end(), "name killfocus");
        ASSERT_NE(lost, dlg.log.end());
        ASSERT_NE(lost + 1, dlg.log.end());
        EXPECT_EQ(*(lost + 1), "count setfocus");
        // A click, in the edit's own client coordinates.
        dlg.log.clear();
        QTest::mouseClick(Control(w, 10), Qt::LeftButton, {}, QPoint(5, 4));
        EXPECT_TRUE(Has(dlg.log, "name lbuttonup 5,4"));
        EXPECT_TRUE(Has(dlg.log, "count killfocus"));
        // The window holding the capture gets the pointer's moves with no button down, over
        // itself and over its controls, in its own client coordinates.
        ::SetCapture(dlg.GetSafeHwnd());
        dlg.log.clear();
        QTest::mouseMove(w, QPoint(3, 2));
        QWidget* edit = Control(w, 10);
        QTest::mouseMove(edit, QPoint(1, 1));
        const QPoint inDialog = edit->mapTo(w, QPoint(1, 1));
        ::ReleaseCapture();
        EXPECT_EQ(dlg.log, (std::vector<std::string>{"dialog mousemove 3,2", "dialog mousemove " +
                                                         std::to_string(inDialog.x()) + "," +
                                                         std::to_string(inDialog.y())}));
        dlg.log.clear();
        Key(w, Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The dialog is told before its controls, which go in template order.
    std::vector<std::string> destroyed;
    for (const std::string& s : dlg.log)
        if (s.find("destroy") != std::string::npos)
            destroyed.push_back(s);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"dialog destroy", "name destroy", "count destroy"}));
}

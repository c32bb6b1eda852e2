// Message dispatch: sent and posted messages and control notifications through the maps.
#include "WindowTest.h"

#include <gtest/gtest.h>

using namespace tdtest;

TEST(Dialog, MessagesThroughTheMap)
{
    CTestDialog dlg;
    OnNextModal([&](QWidget* w) {
        HWND h = dlg.m_hWnd;
        EXPECT_EQ(SendMessageW(h, WM_TEST_PING, 3, 4), 42);
        EXPECT_TRUE(PostMessageW(h, WM_TEST_PING, 5, 6));
        EXPECT_FALSE(Has(dlg.log, "ping 5 6")); // not before the event loop delivers it
        EXPECT_TRUE(WaitFor([&] { return Has(dlg.log, "ping 5 6"); }));
        // A user's change of the edit and a pick in the list reach their handlers.
        Type(w, 10, QStringLiteral("Bo"));
        EXPECT_TRUE(Has(dlg.log, "name-change"));
        Pick(w, 13, 2);
        EXPECT_TRUE(Has(dlg.log, "fruit"));
        // SetCurSel is not a user's pick.
        EXPECT_TRUE(Has(dlg.log, "ping 3 4"));
        dlg.log.clear();
        dlg.m_combo.SetCurSel(0);
        EXPECT_FALSE(Has(dlg.log, "fruit"));
        Click(w, 1);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strName, CString(u"Bo"));
    EXPECT_EQ(dlg.m_nFruit, 0);
}

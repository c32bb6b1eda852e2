// The system colour dialog as the palette popup opens it.
#include <gtest/gtest.h>

#include "ColorDialog.h"
#include "UiTest.h"

#include <QColorDialog>

using namespace tdtest;

TEST(ColorDialogTest, StartsAtTheColourAndReturnsTheChoice)
{
    // Black is 0, the one start value without the init flag, yet the dialog must still open on it.
    const struct {
        const char* name;
        COLORREF start;
        bool accept;
    } cases[] = {{"chosen", RGB(1, 2, 3), true}, {"cancelled", RGB(1, 2, 3), false}, {"from black", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CColorDialog dlg(c.start, CC_FULLOPEN | CC_ANYCOLOR);
        EXPECT_EQ(dlg.m_cc.Flags & CC_RGBINIT, c.start ? CC_RGBINIT : 0u); // only a colour other than 0
        EXPECT_EQ(dlg.m_cc.Flags & (CC_FULLOPEN | CC_ANYCOLOR), CC_FULLOPEN | CC_ANYCOLOR);
        // Filled in by the steps during DoModal and compared after it.
        QColor started;
        OnNextModal([&](QWidget* w) {
            auto* qt = qobject_cast<QColorDialog*>(w);
            // A failure here leaves only the steps; the dialog then stays open until the helper's
            // time runs out and closes it.
            ASSERT_NE(qt, nullptr);
            started = qt->currentColor();
            if (c.accept) {
                // Set before accepting, as accept takes the current colour.
                qt->setCurrentColor(QColor(200, 100, 50));
                qt->accept();
            } else {
                qt->reject();
            }
        });
        EXPECT_EQ(dlg.DoModal(), c.accept ? IDOK : IDCANCEL);
        EXPECT_EQ(started, QColor(GetRValue(c.start), GetGValue(c.start), GetBValue(c.start)));
        EXPECT_EQ(dlg.GetColor(), c.accept ? RGB(200, 100, 50) : c.start); // a cancel keeps the colour
    }
}

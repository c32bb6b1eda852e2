// Buttons: owner-drawn, and the click the button takes for itself.
#include "TestResources.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace tdtest;

namespace {

const char kButtonDialog[] = R"(DIALOG 160 60
CAPTION "Button"
FONT 8 "MS Sans Serif"
STYLE WS_POPUP WS_CAPTION WS_SYSMENU
CONTROL 1  BUTTON "OK" 50 40 50 14 BS_DEFPUSHBUTTON WS_TABSTOP
CONTROL 2  BUTTON "Cancel" 105 40 50 14 WS_TABSTOP
)";

struct Register {
    Register() { AddTestTemplates({{932, kButtonDialog}}); }
} g_register;

// An owner-drawn button: its owner paints it through the platform's device context.
class COwnerButton : public CButton {
public:
    int m_nDrawn = 0;
    UINT m_nLastState = 0;
    // Replaces the template's default push button type with owner-drawn while the control is being
    // attached, leaving the other style bits alone.
    void PreSubclassWindow() override { ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW); }
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        ++m_nDrawn;
        m_nLastState = dis->itemState;
        CDC dc;
        dc.Attach(dis->hDC);
        dc.FillSolidRect(&dis->rcItem, RGB(10, 200, 30));
        // The device context belongs to the sender of the request. Without the detach, the CDC
        // destructor would delete it.
        dc.Detach();
    }
    void OnClicked() { m_bClicked = true; }
    bool m_bClicked = false;
    DECLARE_MESSAGE_MAP()
};

// A reflected notification is offered to the button before its parent, and handling it here ends
// its way.
BEGIN_MESSAGE_MAP(COwnerButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

class COwnerDialog : public CDialog {
public:
    COwnerDialog() : CDialog(932) {}
    COwnerButton m_button;
    bool m_bParentSawClick = false;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1, m_button); }
    void OnOkClicked() { m_bParentSawClick = true; }
    DECLARE_MESSAGE_MAP()
};

// Listens for the same click, so one that got past the button would set the flag.
BEGIN_MESSAGE_MAP(COwnerDialog, CDialog)
    ON_BN_CLICKED(1, OnOkClicked)
END_MESSAGE_MAP()

} // namespace

TEST(Controls, OwnerDrawnButtonAndReflectedClick)
{
    COwnerDialog dlg;
    // Runs inside DoModal, while the dialog and its button are alive.
    OnNextModal([&](QWidget* w) {
        QWidget* b = Control(w, 1);
        QImage shot = b->grab().toImage();
        EXPECT_GT(dlg.m_button.m_nDrawn, 0);
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(10, 200, 30));
        EXPECT_EQ(dlg.m_button.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
        Control(w, 1)->setEnabled(false);
        // Grabbing paints the button again, which refreshes the recorded state after the change.
        b->grab();
        EXPECT_TRUE(dlg.m_button.m_nLastState & ODS_DISABLED);
        Control(w, 1)->setEnabled(true);
        // The button takes its own click; the parent never sees it.
        Click(w, 1);
        EXPECT_TRUE(dlg.m_button.m_bClicked);
        EXPECT_FALSE(dlg.m_bParentSawClick);
        // The button kept the OK click to itself, so the dialog is still open and needs Escape to
        // end.
        Key(w, Qt::Key_Escape);
    });
    dlg.DoModal();
}

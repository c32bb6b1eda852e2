// The colour picker button: its size, its drawing with and without visual styles, data
// exchange, and the messages its parent gets when the popup opens and ends.
#include <gtest/gtest.h>

#include "ControlsTest.h"
#include "SysParams.h"

#include <QTest>

#include <cstdlib>
#include <memory>

using namespace tdtest;

namespace {

const char* const kPickerDialog = R"(DIALOG  200 100
CAPTION "Pickers"
FONT    8 "MS Sans Serif"
STYLE   WS_POPUP WS_CAPTION DS_SETFONT
CONTROL 100 BUTTON "Colour" 10 10 85 14 BS_PUSHBUTTON WS_TABSTOP
CONTROL 101 BUTTON "Narrow" 10 40 10 14 BS_PUSHBUTTON WS_TABSTOP
)";
constexpr UINT kPickerDialogId = 30001;

// A dialog with two pickers bound by data exchange, and the colour they exchange.
struct PickerDialog {
    CRecordingDialog dialog;
    CColorPicker picker;
    CColorPicker narrow;
    COLORREF clr = RGB(10, 20, 30);

    // The template must be registered before Create can find it, and the exchange must be set by
    // then too, because creating the dialog runs the first exchange and binds both pickers. The
    // lambda holds this object's address, so the object must stay where it is.
    PickerDialog()
    {
        AddTemplatesOnce(kPickerDialogId, kPickerDialog);
        dialog.m_exchange = [this](CDataExchange* pDX) {
            DDX_Control(pDX, 100, picker);
            DDX_Control(pDX, 101, narrow);
            DDX_PickerColor(pDX, 100, clr);
        };
        EXPECT_TRUE(dialog.Create(kPickerDialogId));
        dialog.ShowWindow(SW_SHOW);
    }
    // The window goes while both pickers still exist, since members are destroyed after this body.
    ~PickerDialog() { dialog.DestroyWindow(); }
};

class ColorPickerTest : public ::testing::Test {
protected:
    // Runs even when a fatal assertion cut the test short, so the classic look does not carry over
    // to the next test.
    void TearDown() override { ::unsetenv("TIERDROP_CLASSIC"); }
};

// The arrow is a square whose side is the largest of both thumb sizes and five edges each way.
// With thumbs of 17 and edges of 2 it is 17; with edges of 4 it would be 20.
int ArrowSide()
{
    const int ex = GetSystemMetrics(SM_CXEDGE), ey = GetSystemMetrics(SM_CYEDGE);
    return std::max(std::max(GetSystemMetrics(SM_CXHTHUMB), 5 * ex), std::max(GetSystemMetrics(SM_CYVTHUMB), 5 * ey));
}

// Draws the picker as an owner-draw request does, into a picture of its size.
QImage Draw(CColorPicker& picker, UINT state)
{
    CRect rc;
    picker.GetClientRect(rc);
    QImage image(rc.Width(), rc.Height(), QImage::Format_RGB32);
    // A marker colour: pixels still showing it afterwards were not drawn by the picker.
    image.fill(qRgb(1, 2, 3));
    HDC dc = TdCreateImageDC(&image);
    DRAWITEMSTRUCT dis{ODT_BUTTON, 100, 0, ODA_DRAWENTIRE, state, picker.GetSafeHwnd(), dc, rc, 0};
    picker.DrawItem(&dis);
    DeleteDC(dc);
    return image;
}

// The arrow alone, drawn as the picker must draw it.
QImage ExpectedArrow(const CRect& rcArrow, QSize size, bool themed, int themeState, UINT classicState)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    HDC dc = TdCreateImageDC(&image);
    if (themed) {
        CThemeHelper theme;
        theme.OpenTheme(nullptr, u"COMBOBOX");
        theme.DrawBackground(dc, CP_DROPDOWNBUTTON, themeState, &rcArrow, nullptr);
    } else {
        // The frame call takes a rectangle it may write to, so it gets a copy.
        RECT rc = rcArrow;
        DrawFrameControl(dc, &rc, DFC_SCROLL, classicState);
    }
    DeleteDC(dc);
    return image.copy(rcArrow.left, rcArrow.top, rcArrow.Width(), rcArrow.Height());
}

} // namespace

TEST_F(ColorPickerTest, SizeFromATemplateButton)
{
    PickerDialog d;
    const int ex = GetSystemMetrics(SM_CXEDGE), ey = GetSystemMetrics(SM_CYEDGE);
    const int a = ArrowSide();
    RECT units{10, 10, 95, 24}; // the template's 85 x 14 units at (10, 10)
    d.dialog.MapDialogRect(&units);

    CRect rc;
    d.picker.GetWindowRect(rc);
    d.dialog.ScreenToClient(rc);
    EXPECT_EQ(rc.left, units.left);
    EXPECT_EQ(rc.top, units.top);
    EXPECT_EQ(rc.Width(), units.right - units.left); // wide enough already
    // The height comes from the arrow and two edges, not from the template's 14 units: 17 + 2 * 2
    // = 21.
    EXPECT_EQ(rc.Height(), a + 2 * ey);
    // In a button 150 by 21 with edges of 2 and an arrow of 17, this is (131, 2, 148, 19), a
    // square one edge away from the right, top and bottom.
    EXPECT_EQ(d.picker.m_rcArrow, CRect(rc.Width() - a - ex, ey, rc.Width() - ex, rc.Height() - ey));
    EXPECT_EQ(d.picker.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);

    // Narrower than two arrows and their edges: widened to that.
    d.narrow.GetWindowRect(rc);
    // With the same numbers, 2 * (17 + 2) = 38 pixels.
    EXPECT_EQ(rc.Width(), 2 * (a + ex));
    EXPECT_EQ(rc.Height(), a + 2 * ey);

    // A picker made directly gets the same size once its window exists.
    CColorPicker direct;
    // The 10 by 10 rectangle is below both minimums, so width and height must grow.
    ASSERT_TRUE(direct.Create(u"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(5, 60, 15, 70), &d.dialog, 102));
    direct.GetWindowRect(rc);
    EXPECT_EQ(rc.Width(), 2 * (a + ex));
    EXPECT_EQ(rc.Height(), a + 2 * ey);
    EXPECT_EQ(direct.m_rcArrow.Width(), a);
}

TEST_F(ColorPickerTest, DrawsFrameSwatchFocusAndArrowWithAndWithoutVisualStyles)
{
    const COLORREF teal = RGB(0, 128, 128);
    // Dropped and pressed cases expect the same arrow. Disabled turns the classic arrow inactive
    // but leaves the themed one normal.
    const struct Case {
        const char* name;
        bool themed;
        UINT state;
        COLORREF color;
        bool dropped;
        int themeState;   // the arrow's state with visual styles
        UINT classicState; // and without
    } cases[] = {
        {"classic", false, 0, teal, false, 0, DFCS_SCROLLDOWN},
        {"classic pressed", false, ODS_SELECTED, teal, false, 0, DFCS_SCROLLDOWN | DFCS_PUSHED},
        {"classic dropped", false, 0, teal, true, 0, DFCS_SCROLLDOWN | DFCS_PUSHED},
        {"classic disabled", false, ODS_DISABLED, teal, false, 0, DFCS_SCROLLDOWN | DFCS_INACTIVE},
        {"classic focus", false, ODS_FOCUS, teal, false, 0, DFCS_SCROLLDOWN},
        {"classic no colour", false, 0, CLR_NO_COLOR, false, 0, DFCS_SCROLLDOWN},
        {"themed", true, 0, teal, false, CBXS_NORMAL, 0},
        {"themed pressed", true, ODS_SELECTED, teal, false, CBXS_PRESSED, 0},
        {"themed dropped", true, 0, teal, true, CBXS_PRESSED, 0},
        {"themed disabled", true, ODS_DISABLED, teal, false, CBXS_NORMAL, 0},
        {"themed focus", true, ODS_FOCUS, teal, false, CBXS_NORMAL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Chosen before the dialog exists, so the picker is made under the wanted look; the
        // assertion after it confirms that the choice took effect.
        if (c.themed)
            ::unsetenv("TIERDROP_CLASSIC");
        else
            ::setenv("TIERDROP_CLASSIC", "1", 1);
        PickerDialog d;
        ASSERT_EQ(d.picker.m_theme.IsAppThemed(), c.themed ? TRUE : FALSE);
        d.picker.SetColor(c.color);
        // Set directly, to draw the dropped look without opening a popup.
        d.picker.m_bDropped = c.dropped ? TRUE : FALSE;
        const QImage image = Draw(d.picker, c.state);
        const int w = image.width(), h = image.height();
        const CRect arrow = d.picker.m_rcArrow;

        // The frame: one pixel of button shadow all round.
        const QRgb shadow = Rgb(GetSysColor(COLOR_BTNSHADOW));
        for (int x = 0; x < w; ++x) {
            // Fatal, so a wrong frame stops at its first pixel instead of reporting one failure
            // for each.
            ASSERT_EQ(image.pixel(x, 0), shadow);
            ASSERT_EQ(image.pixel(x, h - 1), shadow);
        }
        for (int y = 0; y < h; ++y) {
            ASSERT_EQ(image.pixel(0, y), shadow);
            ASSERT_EQ(image.pixel(w - 1, y), shadow);
        }
        // The swatch: 3 pixels in, its right edge left by the arrow's width, one pixel lower;
        // the focus rectangle one pixel inside it.
        const CRect swatch(3, 3, w - 3 - arrow.Width(), h - 3 + 1);
        // A disabled picker hides its colour behind the button face, and so does one with no
        // colour.
        const bool face = (c.state & ODS_DISABLED) || c.color == CLR_NO_COLOR;
        const QRgb fill = face ? Rgb(GetSysColor(COLOR_BTNFACE)) : Rgb(c.color);
        // A focus rectangle inverts what lies beneath it, so its dots depend on the swatch's fill.
        const QRgb inverted = qRgb(255 - qRed(fill), 255 - qGreen(fill), 255 - qBlue(fill));
        const CRect focus(swatch.left + 1, swatch.top + 1, swatch.right - 1, swatch.bottom - 1);
        for (int y = swatch.top; y < swatch.bottom; ++y)
            for (int x = swatch.left; x < swatch.right; ++x) {
                // Right and bottom are exclusive, hence the minus one for the last column and row
                // of the ring.
                const bool border = focus.PtInRect(CPoint(x, y)) &&
                                    (x == focus.left || x == focus.right - 1 || y == focus.top || y == focus.bottom - 1);
                // Every other pixel of the ring is inverted, starting at its top left corner:
                // offset 0 is a dot, 1 is fill, 2 is a dot.
                const bool dot = (c.state & ODS_FOCUS) && border && ((x - focus.left) + (y - focus.top)) % 2 == 0;
                ASSERT_EQ(image.pixel(x, y), dot ? inverted : fill) << x << "," << y;
            }
        // Between frame and swatch nothing is drawn; the caption is not drawn either.
        EXPECT_EQ(image.pixel(1, 1), qRgb(1, 2, 3));
        // Column 2 is the last one before the swatch, which starts at 3.
        EXPECT_EQ(image.pixel(2, h / 2), qRgb(1, 2, 3));
        // The arrow, exactly as the theme or the classic frame control draws it.
        EXPECT_EQ(image.copy(arrow.left, arrow.top, arrow.Width(), arrow.Height()),
                  ExpectedArrow(arrow, image.size(), c.themed, c.themeState, c.classicState));
    }
}

TEST_F(ColorPickerTest, PaintsThroughTheOwnerDrawRequest)
{
    PickerDialog d;
    d.picker.SetColor(RGB(200, 0, 0));
    // Goes through the widget's own painting, where the other drawing tests call DrawItem
    // directly.
    const QImage image = Grab(&d.picker);
    EXPECT_EQ(image.pixel(0, 0), Rgb(GetSysColor(COLOR_BTNSHADOW)));
    // Column 6 is inside the swatch and clear of a focus ring's left side at column 4.
    EXPECT_EQ(image.pixel(6, image.height() / 2), qRgb(200, 0, 0));
}

TEST_F(ColorPickerTest, DataExchangeAndNoColour)
{
    PickerDialog d;
    EXPECT_EQ(d.picker.GetColor(), RGB(10, 20, 30)); // loaded when the dialog was made
    d.clr = CLR_NO_COLOR;
    ASSERT_TRUE(d.dialog.UpdateData(FALSE));
    EXPECT_EQ(d.picker.GetColor(), CLR_NO_COLOR);
    const QImage image = Draw(d.picker, 0);
    EXPECT_EQ(image.pixel(6, image.height() / 2), Rgb(GetSysColor(COLOR_BTNFACE)));
    // Overwritten first, so the value checked below can only have come from the picker.
    d.clr = 0;
    ASSERT_TRUE(d.dialog.UpdateData(TRUE));
    EXPECT_EQ(d.clr, CLR_NO_COLOR); // given back unchanged

    CColorPicker fresh;
    EXPECT_EQ(fresh.GetColor(), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(fresh.m_strMoreText, CString(u"More Colors..."));
    EXPECT_FALSE(fresh.m_bDropped);
    fresh.SetColor(RGB(1, 1, 1)); // no window yet: only stored
    EXPECT_EQ(fresh.GetColor(), RGB(1, 1, 1));
    EXPECT_STREQ(fresh.GetRuntimeClass()->m_lpszClassName, "CColorPicker");
    // Builds the picker from its runtime class alone, as code that knows only the class record
    // would; the smart pointer frees it.
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CColorPicker)->CreateObject());
    EXPECT_NE(dynamic_cast<CColorPicker*>(made.get()), nullptr);
}

TEST_F(ColorPickerTest, MessagesForChooseChooseTheSameAndCancel)
{
    // Each case hovers red first and then ends the popup in its own way. Choosing red when the
    // picker is already red counts as chosen but not as changed.
    const COLORREF red = RGB(255, 0, 0), start = RGB(10, 20, 30);
    const struct Case {
        const char* how;
        COLORREF start;
        bool chosen;
        bool changed;
    } cases[] = {
        {"click", start, true, true},      {"enter", start, true, true},       {"click", red, true, false},
        {"escape", start, false, false},   {"outside", start, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + (c.start == red ? " on the same colour" : ""));
        PickerDialog d;
        d.picker.SetColor(c.start);
        // The template's id of the picker, which the messages carry as their last value.
        const LPARAM id = 100;

        QTest::mouseClick(d.picker.GetWidget(), Qt::LeftButton);
        CColorPopup* popup = OpenPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(d.picker.m_bDropped);
        // Opening must send exactly one message, with the colour the picker had at that moment.
        ASSERT_EQ(d.dialog.m_log.size(), 1u);
        EXPECT_EQ(d.dialog.m_log[0], (ColorMessage{UWM_COLOR_DROPDOWN, c.start, id}));

        // Hovering "Red" (cell 61) is reported to the parent; the picker keeps its colour.
        const CPoint centre = popup->GetCellRect(61).CenterPoint();
        // The point is in the popup's client coordinates, as a mouse message carries it.
        popup->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(centre.x, centre.y));
        EXPECT_EQ(d.dialog.m_log.back(), (ColorMessage{UWM_COLOR_CHANGED, red, id}));
        EXPECT_EQ(d.picker.GetColor(), c.start);
        // Drops the opening and hover messages, so the log compared below holds only those of the
        // ending.
        d.dialog.m_log.clear();

        const std::string how = c.how;
        // The outside case releases the button at (-40, -40), above and left of the popup's client
        // area, which must act as a cancel.
        if (how == "click")
            popup->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
        else if (how == "outside")
            popup->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(-40, -40));
        else
            QTest::keyClick(popup->GetWidget(), how == "enter" ? Qt::Key_Return : Qt::Key_Escape);

        const COLORREF end = c.chosen ? red : c.start;
        // The comparison covers order and number: close-up first, then the outcome, then a change
        // message only if the colour differs from the start. After Escape no change message
        // follows, although the hover had reported red.
        std::vector<ColorMessage> want{{UWM_COLOR_CLOSEUP, end, id},
                                       {c.chosen ? UWM_COLOR_ENDOK : UWM_COLOR_ENDCANCEL, end, id}};
        if (c.changed)
            want.push_back({UWM_COLOR_CHANGED, end, id});
        EXPECT_EQ(d.dialog.m_log, want);
        EXPECT_EQ(d.picker.GetColor(), end);
        EXPECT_FALSE(d.picker.m_bDropped);
        // The popup is gone and holds nothing.
        EXPECT_TRUE(WaitFor([] { return CountPopups() == 0; }));
        // A capture left behind would keep sending mouse input to the closed popup.
        EXPECT_EQ(::GetCapture(), nullptr);
    }
}

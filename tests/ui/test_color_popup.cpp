// The palette popup: its cells and their marks, keys, mouse, screen fit, the system colour
// dialog from its box, and that it leaves no capture and no window behind.
#include <gtest/gtest.h>

#include "ControlsTest.h"
#include "SysParams.h"

#include <QApplication>
#include <QColorDialog>
#include <QPointer>
#include <QScreen>
#include <QTest>

using namespace tdtest;

namespace {

const char* const kHostDialog = R"(DIALOG  200 100
CAPTION "Host"
FONT    8 "MS Sans Serif"
STYLE   WS_POPUP WS_CAPTION DS_SETFONT
CONTROL 100 BUTTON "Colour" 10 10 85 14 BS_PUSHBUTTON WS_TABSTOP
)";
constexpr UINT kHostDialogId = 30002;
const QRgb kHighlight = qRgb(252, 241, 194);
const QRgb kFrame = qRgb(242, 149, 54);

// A picker in a dialog; a popup is opened for it directly, at a chosen screen position.
struct Host {
    CRecordingDialog dialog;
    CColorPicker picker;

    Host()
    {
        AddTemplatesOnce(kHostDialogId, kHostDialog);
        dialog.m_exchange = [this](CDataExchange* pDX) { DDX_Control(pDX, 100, picker); };
        EXPECT_TRUE(dialog.Create(kHostDialogId));
        dialog.ShowWindow(SW_SHOW);
    }
    ~Host()
    {
        if (CColorPopup* p = OpenPopup())
            p->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        dialog.DestroyWindow();
    }
    // The popup reports to the picker, which passes the reports on to the dialog. The pointer
    // starts off it, so that a test's first move onto a cell arrives.
    CColorPopup* Open(COLORREF clr, CPoint at = CPoint(20, 40))
    {
        ParkPointer();
        picker.SetColor(clr);
        new CColorPopup(at, clr, &picker, u"More Colors...");
        return OpenPopup();
    }
    std::vector<UINT> Ends() const
    {
        std::vector<UINT> ends;
        for (const ColorMessage& m : dialog.m_log)
            if (m.nMessage == UWM_COLOR_ENDOK || m.nMessage == UWM_COLOR_ENDCANCEL)
                ends.push_back(m.nMessage);
        return ends;
    }
};

void Hover(CColorPopup* popup, int cell)
{
    const CPoint c = popup->GetCellRect(cell).CenterPoint();
    popup->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
}

// Where a marked cell's frame is: the cell, or the box's part below the separator, one in.
CRect MarkRect(CColorPopup* popup, int cell)
{
    CRect rc = popup->GetCellRect(cell);
    if (cell == CELL_MORE) {
        rc.top += 2 * popup->m_nMargin;
        rc.DeflateRect(1, 1);
    }
    return rc;
}

} // namespace

TEST(ColorPopupTest, CellsLayoutAndTooltips)
{
    Host host;
    CColorPopup* popup = host.Open(RGB(1, 2, 3));
    ASSERT_NE(popup, nullptr);
    const int m = GetSystemMetrics(SM_CXEDGE);
    EXPECT_EQ(popup->m_nMargin, m);
    EXPECT_EQ(popup->m_nBoxSize, 18);
    EXPECT_EQ(popup->m_nColumns, 14);
    EXPECT_EQ(popup->m_nRows, 10);
    EXPECT_EQ(popup->GetCellRect(0), CRect(m, m, m + 18, m + 18));
    EXPECT_EQ(popup->GetCellRect(15), CRect(18 + m, 18 + m, 36 + m, 36 + m));
    EXPECT_EQ(popup->GetCellRect(139), CRect(13 * 18 + m, 9 * 18 + m, 14 * 18 + m, 10 * 18 + m));
    EXPECT_EQ(popup->GetCellRect(CELL_MORE), popup->m_rcMore);
    EXPECT_EQ(popup->GetCellRect(CELL_NONE), CRect());

    const struct {
        int row, col, index;
    } indexes[] = {{0, 0, 0},          {9, 13, 139},      {2, 12, 40},        {10, 0, CELL_NONE},
                   {0, 14, CELL_NONE}, {-1, 0, CELL_NONE}, {CELL_MORE, 3, CELL_MORE}, {3, CELL_MORE, CELL_MORE}};
    for (const auto& c : indexes)
        EXPECT_EQ(popup->GetIndex(c.row, c.col), c.index) << c.row << "," << c.col;
    EXPECT_EQ(popup->GetRow(139), 9);
    EXPECT_EQ(popup->GetColumn(139), 13);
    EXPECT_EQ(popup->GetRow(CELL_MORE), CELL_MORE);
    EXPECT_EQ(popup->GetColumn(140), CELL_NONE);

    // The box below the grid, and the window around both.
    CClientDC dc(popup);
    CFont* old = dc.SelectObject(&popup->m_font);
    const CSize text = dc.GetTextExtent(u"More Colors...");
    dc.SelectObject(old);
    const int w = 14 * 18 + 2 * m, h = 10 * 18 + 2 * m, sh = text.cy + 4 * m + 2;
    EXPECT_EQ(popup->m_rcMore, CRect(m, h, w - m, h + m + sh));
    CRect rc;
    popup->GetWindowRect(rc);
    EXPECT_EQ(rc, popup->m_rcWindow);
    EXPECT_EQ(rc, CRect(20, 40, 20 + w, 40 + h + m + sh + 2 * m));

    // Tooltips name the colours.
    EXPECT_EQ(popup->m_toolTip.GetToolCount(), 140);
    EXPECT_EQ(popup->m_toolTip.TdTextAt(popup, popup->GetCellRect(40).CenterPoint()), CString(u"Fuchsia"));
    EXPECT_EQ(popup->m_toolTip.TdTextAt(popup, popup->GetCellRect(123).CenterPoint()), CString(u"Aqua"));
}

TEST(ColorPopupTest, OpeningMarks)
{
    const struct {
        COLORREF color;
        int chosen;
    } cases[] = {{RGB(255, 0, 255), 54}, {RGB(254, 0, 254), 40}, {RGB(0, 254, 254), 123},
                 {RGB(0, 255, 255), 137}, {RGB(1, 2, 3), CELL_MORE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        Host host;
        CColorPopup* popup = host.Open(c.color);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->m_nChosen, c.chosen);
        EXPECT_EQ(popup->m_nCurrent, CELL_NONE);

        // Only the opening cell is marked, with the highlight and its frame.
        const QImage image = Grab(popup);
        const QRgb window = Rgb(GetSysColor(COLOR_WINDOW));
        const CRect marked = MarkRect(popup, c.chosen);
        EXPECT_EQ(image.pixel(marked.left, marked.top), kFrame);
        EXPECT_EQ(image.pixel(marked.right - 1, marked.bottom - 1), kFrame);
        EXPECT_EQ(image.pixel(marked.left + 1, marked.top + 1), kHighlight);
        const int other = c.chosen == 0 ? 1 : 0;
        const CRect plain = popup->GetCellRect(other);
        EXPECT_EQ(image.pixel(plain.left, plain.top), window);
        EXPECT_EQ(image.pixel(plain.left + 1, plain.top + 1), window);
        // A swatch: the table colour in a button-shadow outline, margin + 1 inside the cell.
        const int in = popup->m_nMargin + 1;
        EXPECT_EQ(image.pixel(plain.left + in, plain.top + in), Rgb(GetSysColor(COLOR_BTNSHADOW)));
        EXPECT_EQ(image.pixel(plain.CenterPoint().x, plain.CenterPoint().y), Rgb(g_colorTable[other].crColor));
        // The window's own frame.
        EXPECT_EQ(image.pixel(0, 0), Rgb(GetSysColor(COLOR_BTNSHADOW)));
        EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1), Rgb(GetSysColor(COLOR_BTNSHADOW)));
    }
}

TEST(ColorPopupTest, HoverMarksAndReports)
{
    Host host;
    const COLORREF start = RGB(255, 0, 255);
    CColorPopup* popup = host.Open(start);
    ASSERT_NE(popup, nullptr);
    host.dialog.m_log.clear();
    Hover(popup, 57);
    EXPECT_EQ(popup->m_nCurrent, 57);
    EXPECT_EQ(host.dialog.m_log.back(), (ColorMessage{UWM_COLOR_CHANGED, RGB(0, 0, 255), 100}));
    QImage image = Grab(popup);
    const CRect cur = popup->GetCellRect(57);
    EXPECT_EQ(image.pixel(cur.left, cur.top), kFrame);
    EXPECT_EQ(image.pixel(cur.left + 1, cur.top + 1), kHighlight);
    EXPECT_EQ(image.pixel(popup->GetCellRect(54).left, popup->GetCellRect(54).top), kFrame); // still the opening one

    // The box reports the opening colour and keeps the colour to report.
    const CPoint more = popup->m_rcMore.CenterPoint();
    popup->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(more.x + popup->m_nMargin, more.y + popup->m_nMargin));
    EXPECT_EQ(popup->m_nCurrent, CELL_MORE);
    EXPECT_EQ(host.dialog.m_log.back(), (ColorMessage{UWM_COLOR_CHANGED, start, 100}));
    EXPECT_EQ(popup->m_clrColor, RGB(0, 0, 255));
    image = Grab(popup);
    EXPECT_EQ(image.pixel(cur.left + 1, cur.top + 1), Rgb(GetSysColor(COLOR_WINDOW))); // no longer current
    const CRect box = MarkRect(popup, CELL_MORE);
    EXPECT_EQ(image.pixel(box.left, box.top), kFrame);
    EXPECT_EQ(image.pixel(box.left + 1, box.top + 1), kHighlight);
    // The separator: button shadow over button highlight, 2 x margin in from the sides.
    const int sx = popup->m_rcMore.left + 2 * popup->m_nMargin;
    EXPECT_EQ(image.pixel(sx, popup->m_rcMore.top), Rgb(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(image.pixel(sx, popup->m_rcMore.top + 1), Rgb(GetSysColor(COLOR_BTNHIGHLIGHT)));
    EXPECT_EQ(image.pixel(sx - 1, popup->m_rcMore.top), Rgb(GetSysColor(COLOR_WINDOW)));
    SavePicture(popup->GetWidget(), "color-popup");

    // Beside the grid and the box nothing changes.
    const size_t reports = host.dialog.m_log.size();
    popup->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(300, 10));
    EXPECT_EQ(popup->m_nCurrent, CELL_MORE);
    EXPECT_EQ(host.dialog.m_log.size(), reports);
}

TEST(ColorPopupTest, Keys)
{
    const int none = CELL_NONE, more = CELL_MORE;
    const struct {
        int from;
        Qt::Key key;
        int to;
    } cases[] = {
        {none, Qt::Key_Down, more},  {none, Qt::Key_Up, more},    {none, Qt::Key_Right, more},
        {none, Qt::Key_Left, more},  {more, Qt::Key_Down, 0},     {more, Qt::Key_Up, 139},
        {more, Qt::Key_Right, 0},    {more, Qt::Key_Left, 139},   {5, Qt::Key_Down, 19},
        {135, Qt::Key_Down, more},   {19, Qt::Key_Up, 5},         {5, Qt::Key_Up, more},
        {5, Qt::Key_Right, 6},       {13, Qt::Key_Right, 14},     {139, Qt::Key_Right, more},
        {6, Qt::Key_Left, 5},        {14, Qt::Key_Left, 13},      {0, Qt::Key_Left, more},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
        Host host;
        CColorPopup* popup = host.Open(RGB(1, 2, 3));
        ASSERT_NE(popup, nullptr);
        if (c.from == CELL_MORE)
            QTest::keyClick(popup->GetWidget(), Qt::Key_Down); // from no cell to the box
        else if (c.from != CELL_NONE)
            Hover(popup, c.from);
        ASSERT_EQ(popup->m_nCurrent, c.from);
        QTest::keyClick(popup->GetWidget(), c.key);
        EXPECT_EQ(popup->m_nCurrent, c.to);
        ASSERT_FALSE(host.dialog.m_log.empty());
        EXPECT_EQ(host.dialog.m_log.back().nMessage, UWM_COLOR_CHANGED);
        EXPECT_EQ(host.dialog.m_log.back().clr, c.to == CELL_MORE ? RGB(1, 2, 3) : g_colorTable[c.to].crColor);
    }
}

TEST(ColorPopupTest, EndingsByKeyMouseAndDeactivation)
{
    const COLORREF blue = RGB(0, 0, 255), start = RGB(255, 0, 255);
    const struct {
        const char* how;
        UINT end;
        COLORREF color;
    } cases[] = {
        {"enter", UWM_COLOR_ENDOK, blue},       {"space", UWM_COLOR_ENDOK, blue},
        {"escape", UWM_COLOR_ENDCANCEL, start}, {"release over the margin", UWM_COLOR_ENDOK, blue},
        {"release outside", UWM_COLOR_ENDCANCEL, start}, {"mouse", UWM_COLOR_ENDOK, blue},
        {"deactivated", UWM_COLOR_ENDCANCEL, start},
        // The same through the toolkit's mouse events, which the capture routes to the popup.
        {"mouse release over the margin", UWM_COLOR_ENDOK, blue},
        {"mouse release on the dialog", UWM_COLOR_ENDCANCEL, start},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Host host;
        CColorPopup* popup = host.Open(start);
        ASSERT_NE(popup, nullptr);
        Hover(popup, 57); // "Blue"
        QWidget* w = popup->GetWidget();
        const std::string how = c.how;
        if (how == "enter")
            QTest::keyClick(w, Qt::Key_Return);
        else if (how == "space")
            QTest::keyClick(w, Qt::Key_Space);
        else if (how == "escape")
            QTest::keyClick(w, Qt::Key_Escape);
        else if (how == "release over the margin")
            popup->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
        else if (how == "release outside")
            popup->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(-5, 10));
        else if (how == "mouse release over the margin")
            QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(1, 1));
        else if (how == "mouse release on the dialog") {
            QWidget* d = host.dialog.GetWidget();
            const QPoint g = d->mapToGlobal(QPoint(2, 2));
            ASSERT_FALSE(popup->m_rcWindow.PtInRect(CPoint(g.x(), g.y())));
            QTest::mouseRelease(d, Qt::LeftButton, {}, QPoint(2, 2));
        } else if (how == "mouse") {
            const CPoint p = popup->GetCellRect(57).CenterPoint();
            QTest::mouseMove(w, QPoint(p.x, p.y));
            QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(p.x, p.y));
        } else
            popup->SendMessage(WM_ACTIVATEAPP, FALSE, 0);
        EXPECT_EQ(host.Ends(), std::vector<UINT>{c.end});
        EXPECT_EQ(host.picker.GetColor(), c.color);
        EXPECT_TRUE(WaitFor([] { return CountPopups() == 0; }));
        EXPECT_EQ(::GetCapture(), nullptr);
    }
}

// A real pointer: it comes onto the cell with no button down, then one click without motion.
// The moves arrive over the popup itself and over the dialog beneath it, while the popup holds
// the capture.
TEST(ColorPopupTest, HoverWithoutAButtonThenOneClickPicks)
{
    const COLORREF start = RGB(255, 0, 255);
    for (bool overTheDialog : {false, true}) {
        SCOPED_TRACE(overTheDialog ? "last move over the dialog" : "moves over the popup");
        Host host;
        CColorPopup* popup = host.Open(start);
        ASSERT_NE(popup, nullptr);
        QWidget* w = popup->GetWidget();
        const CPoint blue = popup->GetCellRect(57).CenterPoint(), red = popup->GetCellRect(61).CenterPoint();
        QTest::mouseMove(w, QPoint(blue.x, blue.y));
        EXPECT_EQ(popup->m_nCurrent, 57);
        QTest::mouseMove(w, QPoint(red.x, red.y));
        EXPECT_EQ(popup->m_nCurrent, 61);
        ASSERT_FALSE(host.dialog.m_log.empty());
        EXPECT_EQ(host.dialog.m_log.back(), (ColorMessage{UWM_COLOR_CHANGED, RGB(255, 0, 0), 100}));
        const QImage image = Grab(popup);
        const CRect cell = popup->GetCellRect(61);
        EXPECT_EQ(image.pixel(cell.left, cell.top), kFrame);
        EXPECT_EQ(image.pixel(cell.left + 1, cell.top + 1), kHighlight);
        if (overTheDialog) {
            // Off the popup, over a window of ours: the move still reaches the popup and, being
            // outside the grid, changes nothing; the click there cancels.
            QWidget* d = host.dialog.GetWidget();
            const QPoint local(2, 2);
            ASSERT_FALSE(popup->m_rcWindow.PtInRect(CPoint(d->mapToGlobal(local).x(), d->mapToGlobal(local).y())));
            QTest::mouseMove(d, local);
            EXPECT_EQ(popup->m_nCurrent, 61);
            QTest::mouseClick(d, Qt::LeftButton, {}, local);
            EXPECT_EQ(host.Ends(), std::vector<UINT>{UWM_COLOR_ENDCANCEL});
            EXPECT_EQ(host.picker.GetColor(), start);
        } else {
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(red.x, red.y));
            EXPECT_EQ(host.Ends(), std::vector<UINT>{UWM_COLOR_ENDOK});
            EXPECT_EQ(host.picker.GetColor(), RGB(255, 0, 0));
        }
        EXPECT_TRUE(WaitFor([] { return CountPopups() == 0; }));
        EXPECT_EQ(::GetCapture(), nullptr);
    }
}

// Lets a test move the current cell as the keys and the mouse do.
struct CProbePopup : CColorPopup {
    using CColorPopup::CColorPopup;
    using CColorPopup::ChangeSelection;
};

TEST(ColorPopupTest, AnIndexPastTheTableIsTheBox)
{
    const COLORREF start = RGB(1, 2, 3);
    const struct {
        int index, current;
        COLORREF reported;
    } cases[] = {{139, 139, g_colorTable[139].crColor}, {140, CELL_MORE, start}, {141, CELL_MORE, start}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Host host;
        host.picker.SetColor(start);
        auto* popup = new CProbePopup(CPoint(20, 40), start, &host.picker, u"More Colors...");
        ASSERT_EQ(OpenPopup(), popup);
        popup->ChangeSelection(c.index);
        EXPECT_EQ(popup->m_nCurrent, c.current);
        EXPECT_EQ(host.dialog.m_log.back(), (ColorMessage{UWM_COLOR_CHANGED, c.reported, 100}));
        EXPECT_EQ(popup->m_clrColor, c.reported);
    }
}

TEST(ColorPopupTest, LosingTheFocusOnlyReleasesTheCapture)
{
    Host host;
    CColorPopup* popup = host.Open(RGB(1, 2, 3));
    ASSERT_NE(popup, nullptr);
    const HWND h = popup->GetSafeHwnd();
    EXPECT_EQ(::GetCapture(), h);
    popup->SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(CountPopups(), 1);
    EXPECT_TRUE(host.Ends().empty());
    // The next message it sees takes the capture back.
    MSG msg{h, WM_MOUSEMOVE, 0, 0, 0, {0, 0}};
    popup->PreTranslateMessage(&msg);
    EXPECT_EQ(::GetCapture(), h);
}

TEST(ColorPopupTest, StaysOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const struct {
        const char* where;
        QPoint at;
    } cases[] = {{"below", QPoint(40, 40)},
                 {"shifted left", QPoint(screen.width() - 30, 40)},
                 {"at the left edge", QPoint(-25, 40)},
                 {"above", QPoint(40, screen.height() - 20)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        Host host;
        CColorPopup* popup = host.Open(RGB(1, 2, 3), CPoint(c.at.x(), c.at.y()));
        ASSERT_NE(popup, nullptr);
        CRect rc, picker;
        popup->GetWindowRect(rc);
        host.picker.GetWindowRect(picker);
        const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        const int w = popup->m_rcWindow.Width(), h = popup->m_rcWindow.Height();
        const int x = c.at.x(), y = c.at.y();
        EXPECT_EQ(rc, popup->m_rcWindow);
        const std::string where = c.where;
        if (where == "below")
            EXPECT_EQ(rc, CRect(x, y, x + w, y + h));
        else if (where == "shifted left")
            EXPECT_EQ(rc, CRect(sw - w, y, sw, y + h));
        else if (where == "at the left edge")
            EXPECT_EQ(rc, CRect(0, y, w, y + h));
        else
            EXPECT_EQ(rc, CRect(x, y - picker.Height() - h, x + w, y - picker.Height())); // above the button
        EXPECT_LE(rc.bottom, sh);
    }
}

TEST(ColorPopupTest, SystemColourDialogFromTheBox)
{
    const struct {
        const char* name;
        bool accept;
        bool deactivate;
    } cases[] = {{"chosen", true, false},
                 {"cancelled", false, false},
                 {"deactivated, then chosen", true, true},
                 {"deactivated, then cancelled", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        const COLORREF start = RGB(1, 2, 3);
        CColorPopup* popup = host.Open(start);
        ASSERT_NE(popup, nullptr);
        const HWND hPopup = popup->GetSafeHwnd();
        QTest::keyClick(popup->GetWidget(), Qt::Key_Down); // the box
        ASSERT_EQ(popup->m_nCurrent, CELL_MORE);
        host.dialog.m_log.clear();

        bool sawDialog = false, startedThere = false, aliveDuring = false, capturedDuring = true;
        std::vector<UINT> endsDuring;
        OnNextModal([&](QWidget* w) {
            auto* dialog = qobject_cast<QColorDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            sawDialog = true;
            startedThere = dialog->currentColor() == QColor(1, 2, 3);
            if (c.deactivate) {
                // The application loses activation: the popup reports a cancel at once but
                // stays, without taking the mouse from the dialog, until the dialog ends.
                ::SendMessageW(hPopup, WM_ACTIVATEAPP, FALSE, 0);
                endsDuring = host.Ends();
                aliveDuring = IsWindow(hPopup) != FALSE;
                MSG msg{hPopup, WM_MOUSEMOVE, 0, 0, 0, {0, 0}};
                CWnd::FromHandlePermanent(hPopup)->PreTranslateMessage(&msg);
            }
            capturedDuring = ::GetCapture() != nullptr;
            if (c.accept) {
                dialog->setCurrentColor(QColor(10, 200, 30));
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
        QTest::keyClick(popup->GetWidget(), Qt::Key_Return); // returns when the dialog has ended

        EXPECT_TRUE(sawDialog);
        EXPECT_TRUE(startedThere);
        EXPECT_FALSE(capturedDuring);
        if (c.deactivate) {
            EXPECT_TRUE(aliveDuring);
            EXPECT_EQ(endsDuring, std::vector<UINT>{UWM_COLOR_ENDCANCEL});
        }
        std::vector<UINT> ends;
        if (c.deactivate)
            ends.push_back(UWM_COLOR_ENDCANCEL);
        ends.push_back(c.accept ? UWM_COLOR_ENDOK : UWM_COLOR_ENDCANCEL);
        EXPECT_EQ(host.Ends(), ends);
        EXPECT_EQ(host.picker.GetColor(), c.accept ? RGB(10, 200, 30) : start);
        EXPECT_TRUE(WaitFor([] { return CountPopups() == 0; }));
        EXPECT_FALSE(IsWindow(hPopup));
        EXPECT_EQ(::GetCapture(), nullptr);
    }
}

TEST(ColorPopupTest, AnOwnerThatClosesOnTheReportTakesThePopupWithIt)
{
    const struct {
        const char* name;
        UINT closeOn;
        bool fromTheBox; // the end comes while the colour dialog is open
    } cases[] = {{"on the end of a choice", UWM_COLOR_ENDOK, false},
                 {"on the cancel while the colour dialog is open", UWM_COLOR_ENDCANCEL, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        host.dialog.m_nCloseOn = c.closeOn;
        CColorPopup* popup = host.Open(RGB(1, 2, 3));
        ASSERT_NE(popup, nullptr);
        const HWND hPopup = popup->GetSafeHwnd();
        if (c.fromTheBox) {
            QTest::keyClick(popup->GetWidget(), Qt::Key_Down);
            OnNextModal([&](QWidget* w) {
                QPointer<QWidget> dialog = w;
                ::SendMessageW(hPopup, WM_ACTIVATEAPP, FALSE, 0);
                EXPECT_FALSE(IsWindow(hPopup));
                if (auto* d = qobject_cast<QColorDialog*>(dialog.data()))
                    d->accept();
            });
        } else {
            Hover(popup, 57);
        }
        QTest::keyClick(popup->GetWidget(), Qt::Key_Return);

        EXPECT_EQ(host.Ends(), std::vector<UINT>{c.closeOn});
        EXPECT_EQ(host.dialog.GetSafeHwnd(), nullptr);
        EXPECT_FALSE(IsWindow(hPopup));
        EXPECT_TRUE(WaitFor([] { return CountPopups() == 0; }));
        EXPECT_EQ(::GetCapture(), nullptr);
    }
}

/*
 * Runs a palette window from its constructor, which creates and lays it out, to PostNcDestroy,
 * which deletes it. Mouse moves and arrow keys go through ChangeSelection, which reports each new
 * choice to the picker as a preview. A mouse release, Enter, Space, Escape or a switch to another
 * application goes to EndSelection, which sends the closing report and destroys the window.
 * m_nCurrent follows the pointer and keys, while m_nChosen marks the place of the opening colour.
 * Both hold a cell index, CELL_MORE for the box or CELL_NONE.
 */
#include "ColorPopup.h"

#include "ColorDialog.h"
#include "ColorPicker.h"
#include "SysParams.h"

#include <vector>

namespace {

const COLORREF kHighlight = RGB(252, 241, 194);
const COLORREF kHighlightFrame = RGB(242, 149, 54);

} // namespace

BEGIN_MESSAGE_MAP(CColorPopup, CWnd)
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
    ON_WM_ACTIVATEAPP()
    ON_WM_QUERYNEWPALETTE()
    ON_WM_PALETTECHANGED()
END_MESSAGE_MAP()

CColorPopup::CColorPopup(CPoint p, COLORREF crColor, CColorPicker* pPicker, LPCWSTR szMoreText)
    : m_nMargin(GetSystemMetrics(SM_CXEDGE)), m_strMoreText(szMoreText), m_clrInitial(crColor),
      m_clrColor(crColor), m_pPicker(pPicker)
{
    // The swatch is the cell less the margin and one pixel on both sides, and must stay 5 pixels
    // wide. A margin of 2 leaves 12 of 18; a margin of 6 would leave 4, so the cell grows to 19.
    if (m_nBoxSize - 2 * m_nMargin - 2 < 5)
        m_nBoxSize = 2 * m_nMargin + 7;

    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof ncm;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0))
        m_font.CreateFontIndirect(&ncm.lfMessageFont);

    // LOGPALETTE already holds one entry, so room is added for the other 139.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + (COLOR_TABLE_SIZE - 1) * sizeof(PALETTEENTRY));
    auto* pLogPalette = reinterpret_cast<LOGPALETTE*>(block.data());
    pLogPalette->palVersion = 0x300;
    pLogPalette->palNumEntries = static_cast<WORD>(COLOR_TABLE_SIZE);
    for (int i = 0; i < COLOR_TABLE_SIZE; ++i)
        pLogPalette->palPalEntry[i] = PALETTEENTRY{GetRValue(GetColor(i)), GetGValue(GetColor(i)),
                                                   GetBValue(GetColor(i)), 0};
    m_palette.CreatePalette(pLogPalette);

    // The handle is kept apart from m_pPicker because IsWindow can test it even after the picker
    // object is gone.
    m_hWndPicker = pPicker ? pPicker->GetSafeHwnd() : nullptr;
    LPCWSTR szClassName = AfxRegisterWndClass(CS_SAVEBITS | CS_CLASSDC | CS_HREDRAW | CS_VREDRAW, nullptr,
                                              reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1)),
                                              nullptr);
    // The size of 100 by 100 is provisional: LayoutWindow keeps only the top left corner.
    if (!CreateEx(0, szClassName, u"", WS_VISIBLE | WS_POPUP, p.x, p.y, 100, 100, m_hWndPicker, 0, nullptr))
        return;

    // Layout comes first: it sets m_nColumns, by which GetRow and GetColumn divide, and the
    // tooltips need the finished cell rectangles.
    LayoutWindow();
    CreateToolTips();
    FindCellFromColor(crColor);
    SetCapture();
}

CColorPopup::~CColorPopup() = default;

// Row 2, column 3 of 14 columns gives index 31. CELL_MORE is negative too, so it is tested before
// the range check. The last test catches the empty places of a last row that is not full.
int CColorPopup::GetIndex(int row, int col) const
{
    if (row == CELL_MORE || col == CELL_MORE)
        return CELL_MORE;
    if (row < 0 || col < 0 || row >= m_nRows || col >= m_nColumns)
        return CELL_NONE;
    const int index = row * m_nColumns + col;
    return index < m_nColors ? index : CELL_NONE;
}

// Together with GetColumn this is the inverse of GetIndex: 31 gives row 2 and column 3. CELL_MORE
// passes through unchanged, and other indexes outside the table give CELL_NONE.
int CColorPopup::GetRow(int nIndex) const
{
    if (nIndex == CELL_MORE)
        return CELL_MORE;
    if (nIndex < 0 || nIndex >= m_nColors)
        return CELL_NONE;
    return nIndex / m_nColumns;
}

int CColorPopup::GetColumn(int nIndex) const
{
    if (nIndex == CELL_MORE)
        return CELL_MORE;
    if (nIndex < 0 || nIndex >= m_nColors)
        return CELL_NONE;
    return nIndex % m_nColumns;
}

// Client coordinates. With a margin of 2 and cells of 18, index 31 is (56, 38, 74, 56). CELL_NONE
// gives an empty rectangle.
CRect CColorPopup::GetCellRect(int nIndex) const
{
    if (nIndex == CELL_MORE)
        return m_rcMore;
    if (nIndex < 0 || nIndex >= m_nColors)
        return CRect();
    const int left = GetColumn(nIndex) * m_nBoxSize + m_nMargin;
    const int top = GetRow(nIndex) * m_nBoxSize + m_nMargin;
    return CRect(left, top, left + m_nBoxSize, top + m_nBoxSize);
}

// With a margin of 2, cells of 18 and text 15 high, the grid takes 256 by 184. The box is then (2,
// 184, 254, 211), and the window becomes 215 high.
void CColorPopup::LayoutWindow()
{
    CClientDC dc(this);
    CFont* pOldFont = dc.SelectObject(&m_font);
    const CSize text = dc.GetTextExtent(m_strMoreText);
    if (pOldFont)
        dc.SelectObject(pOldFont);
    const CSize sizeText(text.cx + 2 * m_nMargin, text.cy + 4 * m_nMargin + 2);

    m_nColumns = 14;
    // Rounds up, so 140 colours need 10 rows and 141 would need 11.
    m_nRows = (m_nColors + m_nColumns - 1) / m_nColumns;

    CRect rc;
    GetWindowRect(rc);
    m_rcWindow.SetRect(rc.left, rc.top, rc.left + m_nColumns * m_nBoxSize + 2 * m_nMargin,
                       rc.top + m_nRows * m_nBoxSize + 2 * m_nMargin);

    // A long text widens the window and the box, but the cells keep their size and stay at the
    // left.
    if (sizeText.cx > m_rcWindow.Width())
        m_rcWindow.right = m_rcWindow.left + sizeText.cx;
    const int w = m_rcWindow.Width(), h = m_rcWindow.Height();
    m_rcMore.SetRect(m_nMargin, h, w - m_nMargin, h + m_nMargin + sizeText.cy);
    m_rcWindow.bottom += m_rcMore.Height() + 2 * m_nMargin;

    // Keep the popup on the screen; when it does not fit below the button it goes above.
    const CSize screen(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (m_rcWindow.right > screen.cx)
        m_rcWindow.OffsetRect(-(m_rcWindow.right - screen.cx), 0);
    // Tested after the right edge, so a window wider than the screen shows its left side.
    if (m_rcWindow.left < 0)
        m_rcWindow.OffsetRect(-m_rcWindow.left, 0);
    if (m_rcWindow.bottom > screen.cy) {
        CRect rcPicker;
        if (m_pPicker)
            m_pPicker->GetWindowRect(rcPicker);
        // The top was at the picker's lower edge, so moving up by both heights puts the bottom at
        // the picker's upper edge. A picker from 600 to 621 and a popup 215 high give 385 to 600.
        // Without a picker the rectangle is empty and only the popup's own height counts.
        m_rcWindow.OffsetRect(0, -(rcPicker.Height() + m_rcWindow.Height()));
    }

    MoveWindow(m_rcWindow, TRUE);
}

void CColorPopup::CreateToolTips()
{
    if (!m_toolTip.Create(this))
        return;
    for (int i = 0; i < m_nColors; ++i) {
        CRect rc = GetCellRect(i);
        m_toolTip.AddTool(this, GetColorName(i), rc, 1);
    }
}

// The first match wins when two names share a colour. A colour that is not in the table marks the
// box instead.
void CColorPopup::FindCellFromColor(COLORREF crColor)
{
    for (int i = 0; i < m_nColors; ++i)
        if (GetColor(i) == crColor) {
            m_nChosen = i;
            return;
        }
    m_nChosen = CELL_MORE;
}

BOOL CColorPopup::PreTranslateMessage(MSG* pMsg)
{
    m_toolTip.RelayEvent(pMsg);
    // Take the capture back from anyone else, but not from the colour dialog: it needs the
    // mouse, and after a report the popup must not hold it any more.
    if (!m_bDialogOpen && GetSafeHwnd() && ::GetCapture() != GetSafeHwnd())
        SetCapture();
    return CWnd::PreTranslateMessage(pMsg);
}

void CColorPopup::OnPaint()
{
    // The paint context is a picture that is shown in one step when painting ends.
    CPaintDC dc(this);
    CRect rcClient;
    GetClientRect(rcClient);
    dc.FillSolidRect(&rcClient, GetSysColor(COLOR_WINDOW));
    for (int i = 0; i < m_nColors; ++i)
        DrawCell(&dc, i);
    DrawCell(&dc, CELL_MORE);
    const COLORREF clrShadow = GetSysColor(COLOR_BTNSHADOW);
    dc.Draw3dRect(&rcClient, clrShadow, clrShadow);
}

void CColorPopup::DrawCell(CDC* pDC, int nIndex)
{
    // The current and the chosen cell are marked alike, so two places can be highlighted at once.
    const bool bMarked = nIndex == m_nCurrent || nIndex == m_nChosen;
    if (nIndex == CELL_MORE) {
        CRect rcFill = m_rcMore;
        rcFill.top += 2 * m_nMargin;
        pDC->FillSolidRect(&rcFill, GetSysColor(COLOR_WINDOW));
        const int sepLeft = m_rcMore.left + 2 * m_nMargin;
        const int sepWidth = m_rcMore.Width() - 4 * m_nMargin;
        pDC->FillSolidRect(sepLeft, m_rcMore.top, sepWidth, 1, GetSysColor(COLOR_BTNSHADOW));
        pDC->FillSolidRect(sepLeft, m_rcMore.top + 1, sepWidth, 1, GetSysColor(COLOR_BTNHIGHLIGHT));

        CRect rcBox = rcFill;
        rcBox.DeflateRect(1, 1);
        pDC->FillSolidRect(&rcBox, bMarked ? kHighlight : GetSysColor(COLOR_WINDOW));
        if (bMarked)
            pDC->Draw3dRect(&rcBox, kHighlightFrame, kHighlightFrame);

        CFont* pOldFont = pDC->SelectObject(&m_font);
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        pDC->DrawText(m_strMoreText, &rcFill, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (pOldFont)
            pDC->SelectObject(pOldFont);
        return;
    }
    if (nIndex < 0 || nIndex >= m_nColors)
        return;

    CPalette* pOldPalette = nullptr;
    const bool bPaletteDisplay = (pDC->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
    if (bPaletteDisplay) {
        pOldPalette = pDC->SelectPalette(&m_palette, FALSE);
        pDC->RealizePalette();
    }

    const CRect rc = GetCellRect(nIndex);
    // The highlight fills the whole cell first; the swatch drawn over it leaves a ring of it
    // visible.
    pDC->FillSolidRect(&rc, bMarked ? kHighlight : GetSysColor(COLOR_WINDOW));
    if (bMarked)
        pDC->Draw3dRect(&rc, kHighlightFrame, kHighlightFrame);

    CRect rcSwatch = rc;
    rcSwatch.DeflateRect(m_nMargin + 1, m_nMargin + 1);
    const COLORREF clr = GetColor(nIndex);
    // PALETTERGB makes a palette display match the colour against the palette selected above.
    pDC->FillSolidRect(&rcSwatch, PALETTERGB(GetRValue(clr), GetGValue(clr), GetBValue(clr)));
    const COLORREF clrShadow = GetSysColor(COLOR_BTNSHADOW);
    pDC->Draw3dRect(&rcSwatch, clrShadow, clrShadow);

    if (bPaletteDisplay)
        pDC->SelectPalette(pOldPalette, FALSE);
}

// Takes a cell or CELL_MORE but never CELL_NONE, which would read the table at -1; both callers
// see to that.
void CColorPopup::ChangeSelection(int nIndex)
{
    // Past the last cell is the box: the first index past the table has no colour to read.
    if (nIndex >= m_nColors)
        nIndex = CELL_MORE;
    if ((m_nCurrent >= 0 && m_nCurrent < m_nColors) || m_nCurrent == CELL_MORE) {
        const int old = m_nCurrent;
        m_nCurrent = CELL_NONE;
        // The cell being left must be repainted too, or its highlight would stay.
        InvalidateRect(GetCellRect(old), FALSE);
    }
    m_nCurrent = nIndex;
    InvalidateRect(GetCellRect(m_nCurrent), FALSE);

    COLORREF clrReport;
    if (m_nCurrent == CELL_MORE) {
        // Over the box the preview returns to the opening colour, while m_clrColor keeps the last
        // cell's colour.
        clrReport = m_clrInitial;
    } else {
        m_clrColor = GetColor(m_nCurrent);
        clrReport = m_clrColor;
    }
    if (::IsWindow(m_hWndPicker))
        ::SendMessageW(m_hWndPicker, UWM_COLOR_CHANGED, static_cast<WPARAM>(clrReport), 0);
}

void CColorPopup::EndSelection(UINT nMessage)
{
    // The picker's owner may close and take the popup (its owned window) with it while the
    // colour dialog runs or while it handles the report; this object is deleted then.
    const HWND hSelf = GetSafeHwnd();
    // Released before the dialog opens, since the dialog needs the mouse.
    ReleaseCapture();
    if (nMessage == UWM_COLOR_ENDOK && m_nCurrent == CELL_MORE) {
        // While this is set PreTranslateMessage leaves the capture alone, and a nested call, as
        // from OnActivateApp, does not destroy the window under the running dialog.
        m_bDialogOpen = TRUE;
        CColorDialog dlg(m_clrInitial, CC_FULLOPEN | CC_ANYCOLOR, this);
        const INT_PTR nResult = dlg.DoModal();
        // Only the local handle may be used here: if the window is gone, so are the members.
        if (!::IsWindow(hSelf))
            return;
        if (nResult == IDOK)
            m_clrColor = dlg.GetColor();
        else
            nMessage = UWM_COLOR_ENDCANCEL;
        m_bDialogOpen = FALSE;
    }
    if (nMessage == UWM_COLOR_ENDCANCEL)
        m_clrColor = m_clrInitial;
    if (::IsWindow(m_hWndPicker))
        ::SendMessageW(m_hWndPicker, nMessage, static_cast<WPARAM>(m_clrColor), 0);
    // The window test must come first, because m_bDialogOpen can be read only while the object
    // exists. DestroyWindow ends in delete this, so nothing may follow it.
    if (::IsWindow(hSelf) && !m_bDialogOpen)
        DestroyWindow();
}

void CColorPopup::OnMouseMove(UINT nFlags, CPoint point)
{
    point.x -= m_nMargin;
    point.y -= m_nMargin;
    int nNew;
    if (m_rcMore.PtInRect(point))
        nNew = CELL_MORE;
    else
        nNew = GetIndex(point.y / m_nBoxSize, point.x / m_nBoxSize);
    if (nNew == CELL_NONE)
        return;
    // Moves within the same cell send no further report.
    if (nNew != m_nCurrent)
        ChangeSelection(nNew);
    CWnd::OnMouseMove(nFlags, point);
}

// The capture brings releases outside the window here too, and those cancel. A release inside it
// but off the cells accepts the last selection, or the opening colour if no cell was visited.
void CColorPopup::OnLButtonUp(UINT, CPoint point)
{
    ClientToScreen(&point);
    EndSelection(m_rcWindow.PtInRect(point) ? UWM_COLOR_ENDOK : UWM_COLOR_ENDCANCEL);
}

// Arrow keys treat the box as a stop between the last and the first cell. Down from 130 finds no
// row 10 and goes to the box, and Down again goes to 0; Up or Left from the box goes to 139. With
// nothing selected, an arrow key goes to the box first.
void CColorPopup::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    const int row = GetRow(m_nCurrent), col = GetColumn(m_nCurrent);
    const bool bCell = m_nCurrent >= 0;
    int nNext = CELL_NONE;
    switch (nChar) {
    case VK_DOWN:
        if (!bCell)
            nNext = m_nCurrent == CELL_MORE ? 0 : CELL_MORE;
        else if ((nNext = GetIndex(row + 1, col)) == CELL_NONE)
            nNext = CELL_MORE;
        break;
    case VK_UP:
        if (!bCell)
            nNext = m_nCurrent == CELL_MORE ? m_nColors - 1 : CELL_MORE;
        else if ((nNext = GetIndex(row - 1, col)) == CELL_NONE)
            nNext = CELL_MORE;
        break;
    case VK_RIGHT:
        if (!bCell)
            nNext = m_nCurrent == CELL_MORE ? 0 : CELL_MORE;
        else
            nNext = m_nCurrent + 1 < m_nColors ? m_nCurrent + 1 : CELL_MORE;
        break;
    case VK_LEFT:
        if (!bCell)
            nNext = m_nCurrent == CELL_MORE ? m_nColors - 1 : CELL_MORE;
        else
            nNext = m_nCurrent > 0 ? m_nCurrent - 1 : CELL_MORE;
        break;
    case VK_RETURN:
    case VK_SPACE:
        // The object may be deleted when this returns, so the base handler is not called.
        EndSelection(UWM_COLOR_ENDOK);
        return;
    case VK_ESCAPE:
        m_clrColor = m_clrInitial;
        EndSelection(UWM_COLOR_ENDCANCEL);
        return;
    default:
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    ChangeSelection(nNext);
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CColorPopup::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    ReleaseCapture();
}

void CColorPopup::OnActivateApp(BOOL bActive, DWORD dwThreadID)
{
    // The base handler runs first, because EndSelection may delete this object.
    CWnd::OnActivateApp(bActive, dwThreadID);
    if (!bActive)
        EndSelection(UWM_COLOR_ENDCANCEL);
}

BOOL CColorPopup::OnQueryNewPalette()
{
    Invalidate();
    return CWnd::OnQueryNewPalette();
}

void CColorPopup::OnPaletteChanged(CWnd* pFocusWnd)
{
    CWnd::OnPaletteChanged(pFocusWnd);
    // Painting realizes the palette, which can itself send this message; repainting for the
    // window's own change could go on without end.
    if (!pFocusWnd || pFocusWnd->GetSafeHwnd() != GetSafeHwnd())
        Invalidate();
}

// Last call for the window; it frees the object that the picker made with new.
void CColorPopup::PostNcDestroy()
{
    delete this;
}

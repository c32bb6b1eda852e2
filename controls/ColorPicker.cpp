/*
 * Draws a button as a colour swatch with an arrow and passes the palette popup's reports on to the
 * button's parent. A click sets m_bDropped, creates the popup and announces the drop-down. While
 * the popup is open its CHANGED messages are only relayed; ENDOK or ENDCANCEL then clears
 * m_bDropped, stores the final colour through SetColor and tells the parent. AdjustSize must have
 * run before DrawItem, which takes the arrow's place from m_rcArrow.
 */
#include "ColorPicker.h"

#include "ColorPopup.h"
#include "SysParams.h"

IMPLEMENT_DYNCREATE(CColorPicker, CButton)

BEGIN_MESSAGE_MAP(CColorPicker, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
    ON_WM_CREATE()
    ON_MESSAGE(UWM_COLOR_CHANGED, OnColorChanged)
    ON_MESSAGE(UWM_COLOR_ENDOK, OnColorEndOk)
    ON_MESSAGE(UWM_COLOR_ENDCANCEL, OnColorEndCancel)
END_MESSAGE_MAP()

CColorPicker::CColorPicker() : m_clrColor(GetSysColor(COLOR_BTNFACE)), m_strMoreText(u"More Colors...") {}

CColorPicker::~CColorPicker() = default;

void CColorPicker::PreSubclassWindow()
{
    ModifyStyle(0, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
    AdjustSize();
}

int CColorPicker::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CButton::OnCreate(lpCreateStruct) == -1)
        return -1;
    AdjustSize();
    return 0;
}

// With 2-pixel edges and 17-pixel thumbs the arrow side is 17, the height 21 and the least width
// 38. A button 75 wide gets the arrow at (56, 2, 73, 19).
void CColorPicker::AdjustSize()
{
    const int ex = GetSystemMetrics(SM_CXEDGE), ey = GetSystemMetrics(SM_CYEDGE);
    const int arrowW = std::max(GetSystemMetrics(SM_CXHTHUMB), 5 * ex);
    const int arrowH = std::max(GetSystemMetrics(SM_CYVTHUMB), 5 * ey);
    const int a = std::max(arrowW, arrowH);

    CRect rc;
    GetWindowRect(rc);
    // MoveWindow places a child in its parent's coordinates, so the screen rectangle is converted
    // first.
    if (CWnd* pParent = GetParent())
        pParent->ScreenToClient(rc);
    const int w = std::max<int>(rc.Width(), 2 * (a + ex));
    const int h = a + 2 * ey;
    MoveWindow(rc.left, rc.top, w, h, FALSE);
    m_rcArrow.SetRect(w - a - ex, ey, w - ex, h - ey);
}

void CColorPicker::SetColor(COLORREF clrColor)
{
    m_clrColor = clrColor;
    if (GetSafeHwnd())
        RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void CColorPicker::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC dc;
    dc.Attach(lpDrawItemStruct->hDC);
    const CRect rcItem = lpDrawItemStruct->rcItem;
    const UINT state = lpDrawItemStruct->itemState;
    // m_bDropped keeps the arrow pressed after the mouse button is released, until the popup
    // reports its end.
    const BOOL bPressed = (state & ODS_SELECTED) || m_bDropped;
    const BOOL bDisabled = (state & ODS_DISABLED) != 0;

    if (m_theme.IsAppThemed()) {
        CWnd* pMain = AfxGetMainWnd();
        if (m_theme.OpenTheme(pMain ? pMain->GetSafeHwnd() : nullptr, u"COMBOBOX")) {
            m_theme.DrawBackground(dc, CP_DROPDOWNBUTTON, bPressed ? CBXS_PRESSED : CBXS_NORMAL, &m_rcArrow, nullptr);
            m_theme.CloseTheme(TRUE);
        }
    } else {
        dc.DrawFrameControl(&m_rcArrow, DFC_SCROLL,
                            DFCS_SCROLLDOWN | (bPressed ? DFCS_PUSHED : 0) | (bDisabled ? DFCS_INACTIVE : 0));
    }

    const COLORREF clrShadow = GetSysColor(COLOR_BTNSHADOW);
    dc.Draw3dRect(&rcItem, clrShadow, clrShadow);

    CRect rcSwatch = rcItem;
    rcSwatch.DeflateRect(3, 3);
    // The swatch ends short of the arrow: in a 75 by 21 button it is (3, 3, 55, 19).
    rcSwatch.right -= m_rcArrow.Width();
    rcSwatch.bottom += 1;
    const bool bNoColor = bDisabled || m_clrColor == CLR_NO_COLOR;
    dc.FillSolidRect(&rcSwatch, bNoColor ? GetSysColor(COLOR_BTNFACE) : m_clrColor);

    if (state & ODS_FOCUS) {
        CRect rcFocus = rcSwatch;
        rcFocus.DeflateRect(1, 1);
        dc.DrawFocusRect(&rcFocus);
    }
    // The device context belongs to the draw request, so the wrapper must let go of it before it
    // is destroyed.
    dc.Detach();
}

void CColorPicker::OnClicked()
{
    m_bDropped = TRUE;
    CRect rc;
    GetWindowRect(rc);
    new CColorPopup(CPoint(rc.left, rc.bottom), m_clrColor, this, m_strMoreText);
    NotifyParent(UWM_COLOR_DROPDOWN, m_clrColor);
}

void CColorPicker::NotifyParent(UINT nMessage, COLORREF clr)
{
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(nMessage, static_cast<WPARAM>(clr), static_cast<LPARAM>(GetDlgCtrlID()));
}

// A preview only: m_clrColor stays as it was, so OnColorEndOk can still compare the final colour
// with it.
LRESULT CColorPicker::OnColorChanged(WPARAM wParam, LPARAM)
{
    NotifyParent(UWM_COLOR_CHANGED, static_cast<COLORREF>(wParam));
    return TRUE;
}

LRESULT CColorPicker::OnColorEndOk(WPARAM wParam, LPARAM)
{
    const COLORREF clrNew = static_cast<COLORREF>(wParam);
    m_bDropped = FALSE;
    // Read before SetColor overwrites it. The parent gets CLOSEUP, then ENDOK, and CHANGED last
    // only for a different colour.
    const COLORREF clrOld = m_clrColor;
    SetColor(clrNew);
    NotifyParent(UWM_COLOR_CLOSEUP, clrNew);
    NotifyParent(UWM_COLOR_ENDOK, clrNew);
    if (clrNew != clrOld)
        NotifyParent(UWM_COLOR_CHANGED, clrNew);
    return TRUE;
}

// The popup sends the colour it was opened with. No CHANGED follows, so a parent that showed
// previews must take the colour back from these messages.
LRESULT CColorPicker::OnColorEndCancel(WPARAM wParam, LPARAM)
{
    const COLORREF clr = static_cast<COLORREF>(wParam);
    m_bDropped = FALSE;
    SetColor(clr);
    NotifyParent(UWM_COLOR_CLOSEUP, clr);
    NotifyParent(UWM_COLOR_ENDCANCEL, clr);
    return TRUE;
}

void DDX_PickerColor(CDataExchange* pDX, int nIDC, COLORREF& crColor)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    auto* pPicker = dynamic_cast<CColorPicker*>(CWnd::FromHandlePermanent(hWndCtrl));
    if (!pPicker)
        return; // not bound to a picker: nothing to exchange
    if (pDX->m_bSaveAndValidate)
        crColor = pPicker->GetColor();
    else
        pPicker->SetColor(crColor);
}

/*
 * Keeps a dialog's controls in step with its client area. InitLayout turns the static map into
 * rows holding each control's starting rectangle, and notes the starting client size. After that,
 * each size message other than a minimise goes through UpdateLayout, which works out group bounds
 * and hands each row to PositionControl. Positions are computed from the recorded rectangles, not
 * the last ones, so rounding does not build up. The controls must exist before InitLayout runs, as
 * it skips ids it cannot find.
 */
#include "ResizableDialog.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CResizableDialog, CDialog)
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

CResizableDialog::CResizableDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}

CResizableDialog::~CResizableDialog() = default;

const LAYOUT_MAP_ENTRY* CResizableDialog::GetLayoutMap() const
{
    static const LAYOUT_MAP_ENTRY empty[] = {{-1, 0}};
    return empty;
}

CRect CResizableDialog::ControlRect(int nID) const
{
    CRect rc;
    if (CWnd* w = GetDlgItem(nID)) {
        w->GetWindowRect(&rc);
        ScreenToClient(&rc);
    }
    return rc;
}

void CResizableDialog::InitLayout(BOOL bAddGrip, BOOL bUseMinSize, DWORD dwForceStyle)
{
    if ((GetStyle() & dwForceStyle) != dwForceStyle)
        ModifyStyle(0, dwForceStyle);
    m_arrLayout.RemoveAll();
    m_sizeDialog = CSize(0, 0);
    m_ptMinTrack = CPoint(-1, -1);
    CRect client;
    GetClientRect(&client);
    m_sizeDialog = CSize(client.Width(), client.Height());
    m_bGrip = FALSE;

    if (bAddGrip && !GetDlgItem(ID_SIZE_GRIP)) {
        m_wndGrip.CreateEx(0, WC_SCROLLBAR, u"", 0x5400001C, client, this, ID_SIZE_GRIP);
        if (m_wndGrip.GetSafeHwnd()) {
            m_bGrip = TRUE;
            m_arrLayout.Add({ID_SIZE_GRIP, LAYOUT_GRIP | LAYOUT_MOVE_X | LAYOUT_MOVE_Y | LAYOUT_REPAINT,
                             ControlRect(ID_SIZE_GRIP)});
        }
    }
    if (bUseMinSize) {
        // The whole window is measured, frame included, because ptMinTrackSize is a window size
        // and not a client size.
        CRect window;
        GetWindowRect(&window);
        m_ptMinTrack = CPoint(window.Width(), window.Height());
    }

    int nGroupStart = -1;
    for (const LAYOUT_MAP_ENTRY* e = GetLayoutMap(); e && !(e->nID == -1 && e->dwFlags == 0); ++e) {
        if (e->nID == -1) {
            if (e->dwFlags == LAYOUT_GROUP_BEGIN) {
                // The index the next row will get. Absent controls add no row, so the group starts
                // at its first control that exists.
                nGroupStart = m_arrLayout.GetSize();
            } else if (e->dwFlags == LAYOUT_GROUP_END && nGroupStart >= 0) {
                if (nGroupStart < m_arrLayout.GetSize()) {
                    // The size goes into an eight-bit field, hence the cap of 255. Three rows from
                    // index 2 give 5 - 2 = 3, and first-row flags of 0x1001 become 0x31001.
                    const DWORD count = static_cast<DWORD>(std::min(m_arrLayout.GetSize() - nGroupStart, 255));
                    DWORD& flags = m_arrLayout[nGroupStart].dwFlags;
                    flags = (flags & ~(0xFFu << LAYOUT_GROUP_COUNT_SHIFT)) | (count << LAYOUT_GROUP_COUNT_SHIFT);
                }
                nGroupStart = -1;
            }
            continue;
        }
        if (!GetDlgItem(e->nID))
            continue; // a control the template does not have
        DWORD flags = e->dwFlags;
        if (nGroupStart >= 0 && nGroupStart == m_arrLayout.GetSize())
            flags |= LAYOUT_GROUP_BEGIN;
        m_arrLayout.Add({e->nID, flags, ControlRect(e->nID)});
    }
}

void CResizableDialog::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    if (m_bGrip && m_wndGrip.GetSafeHwnd()) {
        if (nType == SIZE_MAXIMIZED)
            m_wndGrip.ShowWindow(SW_HIDE);
        else if (nType == SIZE_RESTORED)
            m_wndGrip.ShowWindow(SW_SHOW);
    }
    // Laying out for the client size of a minimised window would crush the controls.
    if (nType != SIZE_MINIMIZED)
        UpdateLayout(cx, cy);
}

void CResizableDialog::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    // (-1, -1) means no minimum; it holds until InitLayout runs, since this message can arrive
    // while the window is being created.
    if (m_ptMinTrack != CPoint(-1, -1))
        lpMMI->ptMinTrackSize = m_ptMinTrack;
    CDialog::OnGetMinMaxInfo(lpMMI);
}

void CResizableDialog::UpdateLayout(int cx, int cy)
{
    const int n = m_arrLayout.GetSize();
    for (int i = 0; i < n;) {
        const LAYOUT_ITEM& row = m_arrLayout[i];
        if (!(row.dwFlags & LAYOUT_GROUP_BEGIN)) {
            PositionControl(cx, cy, CRect(), row, FALSE, -1);
            ++i;
            continue;
        }
        // A count of 0, left when the map has no end marker, is taken as 1; the upper bound keeps
        // the group inside the array.
        const int count = std::clamp(static_cast<int>((row.dwFlags >> LAYOUT_GROUP_COUNT_SHIFT) & 0xFF), 1, n - i);
        CRect group = m_arrLayout[i].rc;
        for (int j = i + 1; j < i + count; ++j) {
            const RECT& r = m_arrLayout[j].rc;
            group.SetRect(std::min(group.left, r.left), std::min(group.top, r.top), std::max(group.right, r.right),
                          std::max(group.bottom, r.bottom));
        }
        for (int j = i; j < i + count; ++j) {
            const LAYOUT_ITEM& item = m_arrLayout[j];
            int xyStartNext = -1;
            constexpr DWORD kGrow = LAYOUT_GROW_X | LAYOUT_GROW_Y;
            if (j < i + count - 1 && (item.dwFlags & kGrow) && (m_arrLayout[j + 1].dwFlags & kGrow)) {
                const LAYOUT_ITEM& next = m_arrLayout[j + 1];
                // Neither control has been placed in this pass yet, so both rectangles come from
                // the same earlier layout. Only a neighbour lying wholly to the right, or below,
                // sets the edge.
                const CRect now = ControlRect(item.nID), nowNext = ControlRect(next.nID);
                if ((item.dwFlags & LAYOUT_GROW_X) && (next.dwFlags & LAYOUT_GROW_X)) {
                    if (nowNext.left >= now.right)
                        xyStartNext = next.rc.left;
                } else if ((item.dwFlags & LAYOUT_GROW_Y) && (next.dwFlags & LAYOUT_GROW_Y)) {
                    if (nowNext.top >= now.bottom)
                        xyStartNext = next.rc.top;
                }
            }
            PositionControl(cx, cy, group, item, TRUE, xyStartNext);
        }
        i += count;
    }
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CResizableDialog::PositionControl(int cx, int cy, const RECT& rcGroup, const LAYOUT_ITEM& item,
                                       BOOL bGroupMember, int xyStartNext)
{
    CWnd* control = GetDlgItem(item.nID);
    if (!control)
        return;
    const int dx = cx - m_sizeDialog.cx;
    const int dy = cy - m_sizeDialog.cy;
    const RECT& rec = item.rc;
    const DWORD f = item.dwFlags;
    // Starts from the current rectangle so that an axis without flags keeps its place.
    CRect rc = ControlRect(item.nID);
    if (!bGroupMember) {
        // With dx = 50, a control recorded at 10..110 becomes 10..160 when growing and 60..160
        // when moving.
        if (f & (LAYOUT_GROW_X | LAYOUT_MOVE_X)) {
            rc.right = rec.right + dx;
            if (f & LAYOUT_MOVE_X)
                rc.left = rec.left + dx;
        }
        if (f & (LAYOUT_GROW_Y | LAYOUT_MOVE_Y)) {
            rc.bottom = rec.bottom + dy;
            if (f & LAYOUT_MOVE_Y)
                rc.top = rec.top + dy;
        }
    } else {
        const int gL = rcGroup.left, gT = rcGroup.top;
        const int gW = rcGroup.right - rcGroup.left, gH = rcGroup.bottom - rcGroup.top;
        // The group's left edge stays fixed while its width goes from gW to gW + dx. For a group
        // at 10..210 and dx = 100, an edge at 110 goes to 10 + 100 * 300 / 200 = 160.
        auto scaleX = [&](int v) { return gL + MulDiv(v - gL, gW + dx, gW); };
        auto scaleY = [&](int v) { return gT + MulDiv(v - gT, gH + dy, gH); };
        if (f & (LAYOUT_GROW_X | LAYOUT_MOVE_X)) {
            rc.left = scaleX(rec.left);
            // With a neighbour, the control ends at the recorded gap before that neighbour's
            // scaled left edge. In the same group, a right edge at 100 before a neighbour at 110
            // lands on 160 - 10 = 150; plain scaling would give 145 and widen the gap to 15.
            if (f & LAYOUT_GROW_X)
                rc.right = xyStartNext == -1 ? scaleX(rec.right) : scaleX(xyStartNext) - (xyStartNext - rec.right);
            else
                rc.right = rc.left + (rec.right - rec.left);
        }
        if (f & (LAYOUT_GROW_Y | LAYOUT_MOVE_Y)) {
            rc.top = scaleY(rec.top);
            if (f & LAYOUT_GROW_Y)
                rc.bottom = xyStartNext == -1 ? scaleY(rec.bottom) : scaleY(xyStartNext) - (xyStartNext - rec.bottom);
            else
                rc.bottom = rc.top + (rec.bottom - rec.top);
        }
    }
    if (f & LAYOUT_REPAINT)
        control->InvalidateRect(nullptr, TRUE);
    if (f & (LAYOUT_GROW_X | LAYOUT_GROW_Y | LAYOUT_MOVE_X | LAYOUT_MOVE_Y | LAYOUT_REPAINT))
        control->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

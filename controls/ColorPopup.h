#pragma once
// The borderless window a colour picker opens below itself: 140 named colours in 14 columns
// and 10 rows with their names as tooltips, and a box below them that opens the system colour
// dialog. It holds the mouse capture while open, reports its end to the picker once, and then
// destroys and deletes itself.
#include "ColorTable.h"
#include "GdiObjects.h"
#include "ToolTip.h"
#include "Wnd.h"

class CColorPicker;

constexpr int CELL_NONE = -1;
constexpr int CELL_MORE = -2;

class CColorPopup : public CWnd {
public:
    // Creates and shows the window at once; the caller keeps no pointer.
    CColorPopup(CPoint p, COLORREF crColor, CColorPicker* pPicker, LPCWSTR szMoreText);
    ~CColorPopup() override;

    int GetIndex(int row, int col) const;
    int GetRow(int nIndex) const;
    int GetColumn(int nIndex) const;
    CRect GetCellRect(int nIndex) const;
    static COLORREF GetColor(int nIndex) { return g_colorTable[nIndex].crColor; }
    static LPCWSTR GetColorName(int nIndex) { return g_colorTable[nIndex].szName; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

    int m_nColors = COLOR_TABLE_SIZE;
    int m_nColumns = 0;
    int m_nRows = 0;
    int m_nBoxSize = 18;
    int m_nMargin;
    int m_nCurrent = CELL_NONE;
    int m_nChosen = CELL_NONE;
    CString m_strMoreText;
    CRect m_rcMore;
    CRect m_rcWindow;
    CFont m_font;
    CPalette m_palette;
    COLORREF m_clrInitial;
    COLORREF m_clrColor;
    CToolTipCtrl m_toolTip;
    CColorPicker* m_pPicker;
    BOOL m_bDialogOpen = FALSE;

protected:
    void LayoutWindow();
    void CreateToolTips();
    void FindCellFromColor(COLORREF crColor);
    void ChangeSelection(int nIndex);
    void EndSelection(UINT nMessage);
    void DrawCell(CDC* pDC, int nIndex);
    void PostNcDestroy() override;

    void OnPaint();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKillFocus(CWnd* pNewWnd);
    void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    BOOL OnQueryNewPalette();
    void OnPaletteChanged(CWnd* pFocusWnd);
    DECLARE_MESSAGE_MAP()

private:
    HWND m_hWndPicker = nullptr; // reports go to the picker only while its window is there
};

#pragma once
// A push button that shows a colour swatch with a drop-down arrow; a click opens the palette
// popup below it, and the colour chosen there becomes the button's colour.
#include "Controls.h"
#include "Dialog.h"
#include "ThemeHelper.h"

// Sent to the parent with the colour (first parameter) and the button's id (second); the
// popup sends CHANGED, ENDOK and ENDCANCEL to the picker with the colour and 0.
constexpr UINT UWM_COLOR_CHANGED = WM_USER + 1001;
constexpr UINT UWM_COLOR_DROPDOWN = WM_USER + 1002;
constexpr UINT UWM_COLOR_CLOSEUP = WM_USER + 1003;
constexpr UINT UWM_COLOR_ENDOK = WM_USER + 1004;
constexpr UINT UWM_COLOR_ENDCANCEL = WM_USER + 1005;

// No colour: the swatch then shows the button face.
constexpr COLORREF CLR_NO_COLOR = 0xFF000000;

class CColorPicker : public CButton {
    DECLARE_DYNCREATE(CColorPicker)
public:
    CColorPicker();
    ~CColorPicker() override;

    // Stores the colour and, when the window exists, redraws it at once.
    void SetColor(COLORREF clrColor);
    COLORREF GetColor() const { return m_clrColor; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    CThemeHelper m_theme;
    BOOL m_bDropped = FALSE;
    COLORREF m_clrColor;
    CRect m_rcArrow;
    CString m_strMoreText;

protected:
    void PreSubclassWindow() override;
    // The arrow is a square as large as a scroll thumb; the button is made as high as the
    // arrow plus its edges and at least two arrows wide.
    void AdjustSize();

    void OnClicked();
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    LRESULT OnColorChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnColorEndOk(WPARAM wParam, LPARAM lParam);
    LRESULT OnColorEndCancel(WPARAM wParam, LPARAM lParam);
    void NotifyParent(UINT nMessage, COLORREF clr);
    DECLARE_MESSAGE_MAP()
};

// For a control already bound to a CColorPicker: saving reads GetColor, loading calls SetColor.
void DDX_PickerColor(CDataExchange* pDX, int nIDC, COLORREF& crColor);

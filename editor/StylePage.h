#pragma once
// The Style page of the property sheet: font, size, font style, the four link paddings, the
// animation effect and the four menu colours. Its "Trigger Button" group is never shown; those
// values pass through unchanged. The page works on its members, which the sheet's owner fills
// before and reads after the sheet.
#include "ColorPicker.h"
#include "FontComboBox.h"
#include "GeneralPage.h"
#include "PropertySheet.h"

class CStylePage : public CPropertyPage {
    DECLARE_DYNAMIC(CStylePage)
public:
    enum { IDD = 31781 };

    CStylePage();
    ~CStylePage() override;

    // The eighteen settings, named as the extension object names them. The sheet's owner sets
    // every one before the page is shown; until then none holds an unset value.
    CString m_strFontName;
    int m_nFontSize = 0;
    int m_nFontStyle = -1;
    int m_nPaddingLeft = 0;
    int m_nPaddingRight = 0;
    int m_nPaddingTop = 0;
    int m_nPaddingBottom = 0;
    int m_nAnimation = -1;
    COLORREF m_clrBackground = 0;
    COLORREF m_clrText = 0;
    COLORREF m_clrBackgroundHover = 0;
    COLORREF m_clrTextHover = 0;
    COLORREF m_clrTriggerBackground = 0;
    COLORREF m_clrIcon = 0;
    COLORREF m_clrBorder = 0;
    int m_nIconSize = 0;
    int m_nBorderWidth = 0;
    int m_nBorderRadius = 0;

    // The controls the page binds.
    CColorPicker m_btnBackground;      // 153
    CColorPicker m_btnText;            // 149
    CColorPicker m_btnBackgroundHover; // 150
    CColorPicker m_btnTextHover;       // 151
    CColorPicker m_btnTriggerBackground; // 154
    CColorPicker m_btnIcon;            // 152
    CColorPicker m_btnBorder;          // 155
    CFontComboBox m_cbFontName;        // 5043
    CComboBox m_cbFontSize;            // 5042
    CSpinButtonCtrl m_spinPaddingLeft;   // 5065
    CSpinButtonCtrl m_spinPaddingRight;  // 5067
    CSpinButtonCtrl m_spinPaddingTop;    // 5069
    CSpinButtonCtrl m_spinPaddingBottom; // 5071
    CSpinButtonCtrl m_spinIconSize;      // 5079
    CSpinButtonCtrl m_spinBorderWidth;   // 5081
    CSpinButtonCtrl m_spinBorderRadius;  // 5083

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Help on this page opens the manual, as on the General page.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnSelChangeFontName();
    void OnSelChangeFontSize();
    // A picker's colour changed, or its palette shows another one for the moment.
    LRESULT OnColorChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnColorEnded(WPARAM wParam, LPARAM lParam);
    // Tells the contrast of each text colour on its background; the colour of `nPickerId`, when
    // given, is taken as `clrShown` rather than the picker's own.
    void UpdateContrast(int nPickerId = 0, COLORREF clrShown = 0);
    DECLARE_MESSAGE_MAP()
};

/*
 * Runs the style page: moves the settings between the members and the controls, and shows how well
 * each text colour stands out from its background. Most values travel through DoDataExchange, but
 * font name and size do not: OnInitDialog selects them in their lists and the selection handlers
 * write them back at once. Colour messages from the pickers lead to UpdateContrast, which
 * recomputes both notes from the pickers rather than from the members, so the notes are current
 * before any exchange takes place.
 */
#include "StylePage.h"
#include "31781-style.h"
#include "Contrast.h"

namespace {

// Serves both as the content of the size list and as the map from list position to size.
const int kFontSizes[] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 20, 22, 24, 26, 28, 32, 36, 40, 48, 56, 64, 72, 80, 96};

// The number a list entry begins with (the entries are the sizes above, as "%d" wrote them).
int TextToInt(const CString& str)
{
    int n = 0, i = 0;
    const bool negative = str.GetLength() > 0 && str[0] == u'-';
    // Stops at the first character that is no digit: "24" gives 2, then 2 * 10 + 4 = 24. Text
    // without leading digits gives 0.
    for (i = negative ? 1 : 0; i < str.GetLength() && str[i] >= u'0' && str[i] <= u'9'; ++i)
        n = n * 10 + (str[i] - u'0');
    return negative ? -n : n;
}

} // namespace

IMPLEMENT_DYNAMIC(CStylePage, CPropertyPage)

BEGIN_MESSAGE_MAP(CStylePage, CPropertyPage)
    ON_CBN_SELCHANGE(IDC_FONT_NAME, OnSelChangeFontName)
    ON_CBN_SELCHANGE(IDC_FONT_SIZE, OnSelChangeFontSize)
    ON_MESSAGE(UWM_COLOR_CHANGED, OnColorChanged)
    ON_MESSAGE(UWM_COLOR_ENDOK, OnColorEnded)
    ON_MESSAGE(UWM_COLOR_ENDCANCEL, OnColorEnded)
END_MESSAGE_MAP()

CStylePage::CStylePage() : CPropertyPage(IDD) {}

CStylePage::~CStylePage() = default;

void CStylePage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COLOR_ICON, m_btnIcon);
    DDX_Control(pDX, IDC_COLOR_BORDER, m_btnBorder);
    DDX_Control(pDX, IDC_COLOR_TRIGGER_BACKGROUND, m_btnTriggerBackground);
    DDX_Control(pDX, IDC_SPIN_BORDER_WIDTH, m_spinBorderWidth);
    DDX_Control(pDX, IDC_SPIN_BORDER_RADIUS, m_spinBorderRadius);
    DDX_Control(pDX, IDC_SPIN_ICON_SIZE, m_spinIconSize);
    DDX_Control(pDX, IDC_COLOR_BACKGROUND, m_btnBackground);
    DDX_Control(pDX, IDC_COLOR_BACKGROUND_HOVER, m_btnBackgroundHover);
    DDX_Control(pDX, IDC_COLOR_TEXT, m_btnText);
    DDX_Control(pDX, IDC_COLOR_TEXT_HOVER, m_btnTextHover);
    DDX_Control(pDX, IDC_FONT_SIZE, m_cbFontSize);
    DDX_Control(pDX, IDC_FONT_NAME, m_cbFontName);
    // The member is the position in the list, so the order of the entries gives the number its
    // meaning; -1 selects nothing. The same holds for m_nAnimation.
    DDX_CBIndex(pDX, IDC_FONT_STYLE, m_nFontStyle);
    DDX_Control(pDX, IDC_SPIN_PADDING_TOP, m_spinPaddingTop);
    DDX_Control(pDX, IDC_SPIN_PADDING_RIGHT, m_spinPaddingRight);
    DDX_Control(pDX, IDC_SPIN_PADDING_LEFT, m_spinPaddingLeft);
    DDX_Control(pDX, IDC_SPIN_PADDING_BOTTOM, m_spinPaddingBottom);
    // A text that is no number makes DDX_Text fail when saving, which ends the exchange there; the
    // values on the lines below then keep their old content.
    DDX_Text(pDX, IDC_PADDING_BOTTOM, m_nPaddingBottom);
    DDX_Text(pDX, IDC_PADDING_LEFT, m_nPaddingLeft);
    DDX_Text(pDX, IDC_PADDING_RIGHT, m_nPaddingRight);
    DDX_Text(pDX, IDC_PADDING_TOP, m_nPaddingTop);
    DDX_CBIndex(pDX, IDC_ANIMATION, m_nAnimation);
    DDX_Text(pDX, IDC_ICON_SIZE, m_nIconSize);
    DDX_Text(pDX, IDC_BORDER_RADIUS, m_nBorderRadius);
    DDX_Text(pDX, IDC_BORDER_WIDTH, m_nBorderWidth);
    DDX_PickerColor(pDX, IDC_COLOR_BACKGROUND_HOVER, m_clrBackgroundHover);
    DDX_PickerColor(pDX, IDC_COLOR_BACKGROUND, m_clrBackground);
    DDX_PickerColor(pDX, IDC_COLOR_TEXT_HOVER, m_clrTextHover);
    DDX_PickerColor(pDX, IDC_COLOR_TEXT, m_clrText);
    DDX_PickerColor(pDX, IDC_COLOR_ICON, m_clrIcon);
    DDX_PickerColor(pDX, IDC_COLOR_BORDER, m_clrBorder);
    DDX_PickerColor(pDX, IDC_COLOR_TRIGGER_BACKGROUND, m_clrTriggerBackground);
}

BOOL CStylePage::OnInitDialog()
{
    // The base call runs the first data exchange, which attaches the control members. No control
    // member can be used before it.
    CPropertyPage::OnInitDialog();

    // The stored name selects the first entry it begins (ignoring case); else "Arial",
    // searched from the second entry on and round to the first. The member stays as it is.
    if (m_cbFontName.SelectString(-1, m_strFontName) == CB_ERR)
        m_cbFontName.SelectString(0, u"Arial");

    for (int nSize : kFontSizes) {
        CString strSize;
        strSize.Format(u"%d", nSize);
        m_cbFontSize.AddString(strSize);
    }
    // Uses the array index as list index, which holds only while the box keeps the order of
    // insertion. Size 12 is at index 6. A size not in the array, such as 17, selects nothing and
    // stays in m_nFontSize until the user picks another.
    for (int i = 0; i < static_cast<int>(std::size(kFontSizes)); ++i)
        if (kFontSizes[i] == m_nFontSize) {
            m_cbFontSize.SetCurSel(i);
            break;
        }

    m_spinPaddingLeft.SetRange(0, 99);
    m_spinPaddingRight.SetRange(0, 99);
    m_spinPaddingTop.SetRange(0, 99);
    m_spinPaddingBottom.SetRange(0, 99);
    m_spinIconSize.SetRange(0, 999);
    m_spinBorderRadius.SetRange(0, 500);
    m_spinBorderWidth.SetRange(0, 99);
    // Comes after the exchange, since it reads the colours back from the pickers.
    UpdateContrast();
    return TRUE;
}

LRESULT CStylePage::OnColorChanged(WPARAM wParam, LPARAM lParam)
{
    // The message carries the colour in wParam and the picker's control ID in lParam. The colour
    // is passed on because it may be only a passing one that the picker has not taken over.
    UpdateContrast(static_cast<int>(lParam), static_cast<COLORREF>(wParam));
    return 0;
}

LRESULT CStylePage::OnColorEnded(WPARAM, LPARAM)
{
    // Without arguments the pickers' own colours count again, so a colour that was only tried out
    // no longer affects the notes, whether the palette was accepted or cancelled.
    UpdateContrast();
    return 0;
}

void CStylePage::UpdateContrast(int nPickerId, COLORREF clrShown)
{
    // ID 0 means no replacement. A message from a picker outside the four used below matches none
    // of them, and the notes come out unchanged.
    auto colour = [&](CColorPicker& picker) {
        return nPickerId != 0 && picker.GetDlgCtrlID() == nPickerId ? clrShown : picker.GetColor();
    };
    // Only informs: every choice stays allowed.
    SetDlgItemText(IDC_CONTRAST_TEXT, TdContrastNote(u"Text on background", colour(m_btnText), colour(m_btnBackground)));
    SetDlgItemText(IDC_CONTRAST_HOVER, TdContrastNote(u"Text hover on background hover", colour(m_btnTextHover),
                                                      colour(m_btnBackgroundHover)));
}

void CStylePage::OnSelChangeFontName()
{
    const int nSel = m_cbFontName.GetCurSel();
    // Without a selection the stored name stays, including one that the list does not contain.
    if (nSel != CB_ERR)
        m_cbFontName.GetLBText(nSel, m_strFontName);
}

void CStylePage::OnSelChangeFontSize()
{
    const int nSel = m_cbFontSize.GetCurSel();
    if (nSel == CB_ERR)
        return;
    CString strSize;
    m_cbFontSize.GetLBText(nSel, strSize);
    m_nFontSize = TextToInt(strSize);
}

BOOL CStylePage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pNMHDR = reinterpret_cast<const NMHDR*>(lParam);
    // Help is handled in addition to the base class, which still receives the notification and
    // sets the result.
    if (pNMHDR && pNMHDR->code == PSN_HELP)
        CGeneralPage::OpenHelpFile();
    return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

// The visual-styles module the platform carries: combo-box drop-down buttons drawn by the
// running Qt style.
#include "UxTheme.h"

#include "Gdi.h"
#include "ProcessLifetime.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

// Handles are serial numbers, never reused, so that a stale handle cannot reach a newer theme.
struct Theme {
    HWND hWnd;
};

// Being in this map is what makes a handle valid for drawing and closing. The map is made on first
// use, so it does not depend on the order in which files are initialised.
std::unordered_map<HTHEME, Theme>& LiveThemes()
{
    static auto& map = td::NewForProcess<std::unordered_map<HTHEME, Theme>>();
    return map;
}

HTHEME NextHandle()
{
    static std::uintptr_t serial = 0;
    // Incremented before use, so the first handle is 1 and none is null, the value OpenThemeData
    // returns for failure. The handle is a number, not an address, and must not be dereferenced.
    return reinterpret_cast<HTHEME>(++serial);
}

bool Present()
{
    // Only the exact text "1" hides the module; an unset variable or "0" leaves it present.
    const char* classic = std::getenv("TIERDROP_CLASSIC");
    return !(classic && std::strcmp(classic, "1") == 0);
}

// A class list is names separated by ";"; this module knows only the combo box.
bool ListsComboBox(LPCWSTR pszClassList)
{
    CString list(pszClassList);
    int start = 0;
    // For "EDIT; ComboBox" the first name ends at 4, the next runs from 5 to 14, and trimming and
    // ignoring case make it match. When start equals the length, one empty name is tested and the
    // loop then ends.
    while (start <= list.GetLength()) {
        int end = list.Find(u';', start);
        if (end < 0)
            end = list.GetLength();
        CString name = list.Mid(start, end - start);
        name.Trim();
        if (name.CompareNoCase(u"COMBOBOX") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

HTHEME OpenThemeData(HWND hwnd, LPCWSTR pszClassList)
{
    // A plain QCoreApplication is not enough, because the style used for drawing belongs to
    // QApplication. Each successful call gives a new handle, even for the same window, and each
    // needs its own close.
    if (!pszClassList || !ListsComboBox(pszClassList) || !TdEnsureGuiApplication() ||
        !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    HTHEME theme = NextHandle();
    LiveThemes().emplace(theme, Theme{hwnd});
    return theme;
}

HRESULT CloseThemeData(HTHEME hTheme)
{
    // The erased count decides the result, so closing the same handle twice gives E_HANDLE the
    // second time.
    return LiveThemes().erase(hTheme) ? S_OK : E_HANDLE;
}

HRESULT DrawThemeBackground(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* pRect,
                            const RECT* pClipRect)
{
    if (!LiveThemes().count(hTheme))
        return E_HANDLE;
    if (!pRect || iPartId != CP_DROPDOWNBUTTON)
        return E_INVALIDARG;
    QImage* image = TdImageFromDC(hdc);
    if (!image)
        return E_INVALIDARG; // the screen keeps no pixels
    // The style belongs to the application and is only borrowed here.
    QStyle* style = QApplication::style();
    QStyleOptionButton option;
    option.rect = QRect(pRect->left, pRect->top, pRect->right - pRect->left, pRect->bottom - pRect->top);
    option.palette = QApplication::palette();
    option.state = QStyle::State_Enabled | QStyle::State_Raised;
    // Starts from the enabled, raised look, so CBXS_NORMAL and unknown states draw alike. Pressed
    // has to drop the raised flag, as raised and sunken exclude each other.
    switch (iStateId) {
    case CBXS_HOT: option.state |= QStyle::State_MouseOver; break;
    case CBXS_PRESSED: option.state = (option.state & ~QStyle::State_Raised) | QStyle::State_Sunken | QStyle::State_On; break;
    case CBXS_DISABLED: option.state &= ~QStyle::State_Enabled; break;
    default: break;
    }
    QPainter painter(image);
    if (pClipRect)
        painter.setClipRect(QRect(pClipRect->left, pClipRect->top, pClipRect->right - pClipRect->left,
                                  pClipRect->bottom - pClipRect->top));
    style->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter);
    QStyleOption arrow = option;
    // The arrow takes half the shorter side: a button of 17 by 20 gives a square of 8, which is
    // then centred.
    const int side = std::min(option.rect.width(), option.rect.height()) / 2;
    arrow.rect = QRect(0, 0, side, side);
    arrow.rect.moveCenter(option.rect.center());
    // One pixel down and right, so the arrow appears to move with the pushed button.
    if (iStateId == CBXS_PRESSED)
        arrow.rect.translate(1, 1);
    style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter);
    return S_OK;
}

BOOL IsAppThemed()
{
    // No test is needed here: the classic look is expressed by the module being absent, not by
    // this answer.
    return TRUE;
}

// The casts erase the signatures, so a caller must cast back to the matching PFN_ type; a change
// to a function here needs the same change there.
const TdExport kExports[] = {
    {"OpenThemeData", reinterpret_cast<FARPROC>(&OpenThemeData)},
    {"CloseThemeData", reinterpret_cast<FARPROC>(&CloseThemeData)},
    {"DrawThemeBackground", reinterpret_cast<FARPROC>(&DrawThemeBackground)},
    {"IsAppThemed", reinterpret_cast<FARPROC>(&IsAppThemed)},
};

// The module is registered as a side effect of initialising this constant. The table stands above
// it because statics of one file are initialised in the order they are written.
const HMODULE g_hModule = TdRegisterBuiltinModule(u"UxTheme.dll", kExports, std::size(kExports), &Present);

} // namespace

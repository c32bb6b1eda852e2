#pragma once
// The system's colour dialog: the toolkit's own QColorDialog, so that it looks the same
// everywhere. It always shows the custom colours and the full spectrum, and takes any colour.
#include "Wnd.h"

constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_ANYCOLOR = 0x00000100;

struct CHOOSECOLORW {
    DWORD lStructSize;
    HWND hwndOwner;
    COLORREF rgbResult;
    COLORREF* lpCustColors; // 16 colours
    DWORD Flags;
};

class TDAPI CColorDialog {
public:
    // A starting colour other than 0 sets CC_RGBINIT, as the class library does.
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    virtual ~CColorDialog() = default;
    CColorDialog(const CColorDialog&) = delete;
    CColorDialog& operator=(const CColorDialog&) = delete;

    // IDOK with the chosen colour in m_cc.rgbResult, or IDCANCEL leaving it as it was.
    virtual INT_PTR DoModal();
    COLORREF GetColor() const { return m_cc.rgbResult; }
    // The custom colours all colour dialogs of the process share (16).
    static COLORREF* GetSavedCustomColors();

    CHOOSECOLORW m_cc{};

private:
    CWnd* m_pParentWnd;
};

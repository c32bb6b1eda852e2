#pragma once
// Device contexts, fonts and text measuring, over QtGui.
//
// A device context draws into a QImage the caller owns (TdCreateImageDC), or stands for the
// whole screen (GetDC(nullptr), CClientDC), which measures text but keeps no pixels.
// Fills are exact pixels: no antialiasing, no clipping but the image's own edges.
//
// Fonts are resolved through fontconfig by Qt, which needs a QGuiApplication. Whoever owns
// the process should create one (QApplication, so that dialogs work later); when none exists
// the first screen context or text measurement creates a QApplication itself (see
// TdEnsureGuiApplication). Drawing into an image needs no application.
#include "Afx.h"

class QImage;
class CWnd;

constexpr int LF_FACESIZE = 32;

struct LOGFONTW {
    LONG lfHeight; // < 0: character (em) height in pixels; > 0: cell height; 0: the default
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
using LOGFONT = LOGFONTW;
static_assert(sizeof(LOGFONTW) == 92);

// Stock objects.
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

// GetDeviceCaps indexes.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;

// Makes sure a QGuiApplication exists. If there is none, creates a QApplication that lives
// until the process ends: on the platform QT_QPA_PLATFORM names, else on the display when
// DISPLAY or WAYLAND_DISPLAY is set, else offscreen. Returns false only when the process
// already has a non-GUI QCoreApplication; fonts then cannot be resolved.
TDAPI bool TdEnsureGuiApplication();
// Dots per inch of the screen: the primary screen's logical DPI, 96 without a screen.
TDAPI int TdScreenDpiY();

// A device context over an image the caller owns and keeps alive until DeleteDC.
TDAPI HDC TdCreateImageDC(QImage* pImage);
TDAPI QImage* TdImageFromDC(HDC hDC); // null for the screen

// Any window gives a context that measures like the screen (windows paint in their own
// paint events); null is the whole screen.
TDAPI HDC GetDC(HWND hWnd);
TDAPI int ReleaseDC(HWND hWnd, HDC hDC);
TDAPI BOOL DeleteDC(HDC hDC);

TDAPI HGDIOBJ GetStockObject(int nObject);
// Copies the font's LOGFONTW (at most cbBuffer bytes) and returns the bytes copied; with a
// null buffer returns the size needed; 0 for anything that is not a font.
TDAPI int GetObjectW(HGDIOBJ hObject, int cbBuffer, void* pvObject);
inline int GetObject(HGDIOBJ hObject, int cbBuffer, void* pvObject) { return GetObjectW(hObject, cbBuffer, pvObject); }
TDAPI HFONT CreateFontIndirectW(const LOGFONTW* pLogFont);
inline HFONT CreateFontIndirect(const LOGFONTW* pLogFont) { return CreateFontIndirectW(pLogFont); }
// Selects a font into the context and returns the font selected before; null on failure.
TDAPI HGDIOBJ SelectObject(HDC hDC, HGDIOBJ hObject);
// Sum of the characters' advances (no kerning) and the font's cell height.
TDAPI BOOL GetTextExtentPoint32W(HDC hDC, LPCWSTR lpString, int c, SIZE* psizl);
inline BOOL GetTextExtentPoint32(HDC hDC, LPCWSTR lpString, int c, SIZE* psizl)
{
    return GetTextExtentPoint32W(hDC, lpString, c, psizl);
}
TDAPI int GetDeviceCaps(HDC hDC, int nIndex);
TDAPI COLORREF SetBkColor(HDC hDC, COLORREF color);
TDAPI COLORREF GetBkColor(HDC hDC);

// The class library's device context wrapper. It owns its handle: the destructor deletes an
// attached context, so wrap a borrowed handle with Attach and give it back with Detach.
class TDAPI CDC {
public:
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    BOOL Attach(HDC hDC);
    HDC Detach();
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL DeleteDC();

    // Fills with the colour, which also becomes the background colour, as the original does.
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    HGDIOBJ SelectObject(HGDIOBJ hObject) { return ::SelectObject(m_hDC, hObject); }
    int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }
    SIZE GetTextExtent(const CString& str) const;
    COLORREF SetBkColor(COLORREF clr) { return ::SetBkColor(m_hDC, clr); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }

    HDC m_hDC = nullptr;
};

class TDAPI CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd = nullptr;
};

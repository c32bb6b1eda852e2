#pragma once
// Drawing: bitmaps, fonts, device contexts and text measuring, over QtGui.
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

#include <vector>

class QFont;
class QImage;
class CWnd;
class CFont;
class CGdiObject;
class CPalette;

// a * b / c with a 64-bit intermediate, rounded half away from zero; -1 when c is 0 or the
// result does not fit. Scales font heights and dialog units.
TDAPI int MulDiv(int nNumber, int nNumerator, int nDenominator);

// ---- drawing objects ----

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// Base of every object a handle of the drawing layer points to.
struct TDAPI TdGdiObject {
    virtual ~TdGdiObject();
    bool m_bStock = false; // stock objects survive DeleteObject
};

// A device-independent bitmap: its header and bottom-up pixel rows, as stored in a resource.
struct TDAPI TdBitmap : TdGdiObject {
    std::vector<BYTE> m_dib; // header followed by the pixels
    ~TdBitmap() override;
};

TDAPI HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName);
TDAPI BOOL DeleteObject(HGDIOBJ hObject);
// The bitmap's header and pixels, for writing it out as a file.
TDAPI bool TdGetBitmapBits(HBITMAP hBitmap, std::vector<BYTE>& dib);

// ---- fonts and device contexts ----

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
constexpr int RASTERCAPS = 38;
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_PALETTE = 0x0100; // never set here: no display of ours is palette-based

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
// The Qt font a font handle draws with, for widgets that show text in it; Qt's default font
// for a handle that is not a font.
TDAPI QFont TdQFont(HFONT hFont);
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
TDAPI HFONT CreateFontIndirectW(const LOGFONTW* pLogFont);
inline HFONT CreateFontIndirect(const LOGFONTW* pLogFont) { return CreateFontIndirectW(pLogFont); }
// Selects a font into the context and returns the font selected before; null on failure.
TDAPI HGDIOBJ SelectObject(HDC hDC, HGDIOBJ hObject);
// Sum of the characters' advances (no kerning) and the font's cell height.
TDAPI BOOL GetTextExtentPoint32W(HDC hDC, LPCWSTR lpString, int c, SIZE* psizl);
TDAPI int GetDeviceCaps(HDC hDC, int nIndex);
// The colour functions' answer for a handle that is not a device context.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
TDAPI COLORREF SetBkColor(HDC hDC, COLORREF color);
TDAPI COLORREF GetBkColor(HDC hDC);

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
TDAPI COLORREF SetTextColor(HDC hDC, COLORREF color);
TDAPI int SetBkMode(HDC hDC, int mode); // returns the previous mode, 0 on failure

constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
// One line of text in the selected font and text colour, on the background colour when the
// mode is OPAQUE; "&" marks a mnemonic (and is not drawn) unless DT_NOPREFIX; "&&" is one "&".
// Lines are not broken. Returns the height of the text; DT_CALCRECT only measures, setting
// the rectangle's right and bottom.
TDAPI int DrawTextW(HDC hDC, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format);
inline int DrawText(HDC hDC, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    return DrawTextW(hDC, lpchText, cchText, lprc, format);
}

// Inverts every other pixel of the rectangle's border, starting at its top-left corner, so
// that drawing it twice restores the picture.
TDAPI BOOL DrawFocusRect(HDC hDC, LPCRECT lprc);

constexpr UINT DFC_SCROLL = 3;
constexpr UINT DFCS_SCROLLUP = 0x0000;
constexpr UINT DFCS_SCROLLDOWN = 0x0001;
constexpr UINT DFCS_SCROLLRIGHT = 0x0003;
constexpr UINT DFCS_INACTIVE = 0x0100;
constexpr UINT DFCS_PUSHED = 0x0200;
constexpr UINT DFCS_FLAT = 0x4000;
// The classic scroll-bar arrow button: a raised edge (a flat shadow frame when pushed, with
// the arrow one pixel down and right), button face inside, the arrow in the button text
// colour, or embossed in highlight and shadow when inactive. Only DFC_SCROLL is drawn.
TDAPI BOOL DrawFrameControl(HDC hDC, LPRECT lprc, UINT uType, UINT uState);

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

    // Fills with the colour, which also becomes the background colour, as the original does.
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    HGDIOBJ SelectObject(HGDIOBJ hObject) { return ::SelectObject(m_hDC, hObject); }
    int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }
    SIZE GetTextExtent(const CString& str) const;
    COLORREF SetBkColor(COLORREF clr) { return ::SetBkColor(m_hDC, clr); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    COLORREF SetTextColor(COLORREF clr) { return ::SetTextColor(m_hDC, clr); }
    int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
    {
        return ::DrawTextW(m_hDC, str, str.GetLength(), lpRect, nFormat);
    }
    void DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
    BOOL DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState)
    {
        return ::DrawFrameControl(m_hDC, lpRect, nType, nState);
    }
    // One-pixel edges: top and left in the first colour, right and bottom in the second.
    void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
    // Returns the font selected before, as a wrapper this context keeps until it is destroyed.
    CFont* SelectObject(CFont* pFont);
    CPalette* SelectPalette(CPalette* pPalette, BOOL bForceBackground);
    UINT RealizePalette();

    HDC m_hDC = nullptr;

private:
    CGdiObject* Temporary(CGdiObject* pObject);
    std::vector<CGdiObject*> m_temporaries;
};

class TDAPI CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd = nullptr;
};

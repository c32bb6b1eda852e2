#pragma once
// The class library's drawing-object wrappers (fonts, palettes) and logical palettes.
#include "Gdi.h"

using HPALETTE = TdGdiObject*;

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1]; // palNumEntries entries follow in place
};

// A colour that names a palette entry's colour on a palette-based display; elsewhere it is
// the plain colour (the drawing functions ignore the top byte).
constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) { return 0x02000000u | RGB(r, g, b); }

// Its entries are not kept: no display here has a hardware palette, and drawing takes the
// plain colour.
struct TDAPI TdPalette : TdGdiObject {
    ~TdPalette() override;
};

// Null for a null structure or a count of 0.
TDAPI HPALETTE CreatePalette(const LOGPALETTE* plpal);
// Palettes are remembered by the context; realising maps nothing, since no display here has
// a hardware palette (GetDeviceCaps(RASTERCAPS) lacks RC_PALETTE).
TDAPI HPALETTE SelectPalette(HDC hDC, HPALETTE hPal, BOOL bForceBackground);
TDAPI UINT RealizePalette(HDC hDC);

// Owns its handle unless detached.
class TDAPI CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    BOOL DeleteObject();

    HGDIOBJ m_hObject = nullptr;
};

class TDAPI CFont : public CGdiObject {
public:
    operator HFONT() const { return m_hObject; }
    BOOL CreateFontIndirect(const LOGFONTW* lpLogFont);
    // lfHeight in tenths of a point, converted with the context's (or else the screen's)
    // vertical resolution into a character height in pixels.
    BOOL CreatePointFontIndirect(const LOGFONTW* lpLogFont, CDC* pDC = nullptr);
};

class TDAPI CPalette : public CGdiObject {
public:
    operator HPALETTE() const { return m_hObject; }
    BOOL CreatePalette(const LOGPALETTE* lpLogPalette);
};

/*
 * Makes logical palettes and lets each wrapper own at most one drawing handle. The wrappers'
 * create methods refuse to run while a handle is held and pass the new one to Attach, which takes
 * it over. Deletion goes through Detach, so the wrapper is already empty when the handle is
 * destroyed.
 */
#include "GdiObjects.h"

#include <cstdlib>

TdPalette::~TdPalette() = default;

HPALETTE CreatePalette(const LOGPALETTE* plpal)
{
    if (!plpal || plpal->palNumEntries == 0)
        return nullptr;
    return new TdPalette;
}

// ---- wrappers ----

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (!hObject || m_hObject)
        return FALSE;
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    return m_hObject ? ::DeleteObject(Detach()) : FALSE;
}

BOOL CFont::CreateFontIndirect(const LOGFONTW* lpLogFont)
{
    // Checked before creating: Attach would refuse a second handle, and the new font would be left
    // without an owner.
    if (m_hObject)
        return FALSE; // holds a font already
    return Attach(::CreateFontIndirectW(lpLogFont));
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTW* lpLogFont, CDC* pDC)
{
    if (!lpLogFont)
        return FALSE;
    LOGFONTW lf = *lpLogFont;
    HDC hDC = pDC ? pDC->GetSafeHdc() : nullptr;
    const int dpi = hDC ? ::GetDeviceCaps(hDC, LOGPIXELSY) : TdScreenDpiY();
    // Negative means character height: 120 (12 points) at 96 dpi gives 96 * 120 / 720 = 16, stored
    // as -16.
    lf.lfHeight = -std::abs(MulDiv(dpi, lpLogFont->lfHeight, 720));
    return CreateFontIndirect(&lf);
}

BOOL CPalette::CreatePalette(const LOGPALETTE* lpLogPalette)
{
    if (m_hObject)
        return FALSE;
    return Attach(::CreatePalette(lpLogPalette));
}

#include "GdiObjects.h"

#include <algorithm>
#include <cstdlib>

TdPalette::~TdPalette() = default;

HPALETTE CreatePalette(const LOGPALETTE* plpal)
{
    if (!plpal || plpal->palNumEntries == 0)
        return nullptr;
    auto* pal = new TdPalette;
    pal->m_nVersion = plpal->palVersion;
    pal->m_entries.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
    return pal;
}

UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, PALETTEENTRY* pPalEntries)
{
    auto* pal = dynamic_cast<TdPalette*>(hpal);
    if (!pal)
        return 0;
    const auto size = static_cast<UINT>(pal->m_entries.size());
    if (!pPalEntries)
        return size;
    if (iStart >= size)
        return 0;
    UINT n = std::min(cEntries, size - iStart);
    std::copy_n(pal->m_entries.begin() + iStart, n, pPalEntries);
    return n;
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
    lf.lfHeight = -std::abs(MulDiv(dpi, lpLogFont->lfHeight, 720));
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int nPointSize, LPCWSTR lpszFaceName, CDC* pDC)
{
    LOGFONTW lf{};
    lf.lfHeight = nPointSize;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (lpszFaceName)
        lstrcpynW(lf.lfFaceName, lpszFaceName, LF_FACESIZE);
    return CreatePointFontIndirect(&lf, pDC);
}

int CFont::GetLogFont(LOGFONTW* pLogFont) const
{
    return ::GetObjectW(m_hObject, sizeof(LOGFONTW), pLogFont);
}

BOOL CPalette::CreatePalette(const LOGPALETTE* lpLogPalette)
{
    if (m_hObject)
        return FALSE;
    return Attach(::CreatePalette(lpLogPalette));
}

int CPalette::GetEntryCount() const
{
    return static_cast<int>(::GetPaletteEntries(m_hObject, 0, 0, nullptr));
}

UINT CPalette::GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, PALETTEENTRY* lpPaletteColors) const
{
    return lpPaletteColors ? ::GetPaletteEntries(m_hObject, nStartIndex, nNumEntries, lpPaletteColors) : 0;
}

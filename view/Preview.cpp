// The placeholder in the host's design view and the object's minimum size.
#include "Preview.h"

#include "Gdi.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kSquare = 48;

// Coordinates are worked out wide, so that absurd stored sizes cannot overflow; a device is
// far smaller than the clamped range, so the pixels come out the same.
LONG Coord(long long v)
{
    return static_cast<LONG>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

} // namespace

void DrawPlaceholder(HDC hDC, const RECT* pRect, const CMenuStyle& style)
{
    if (!pRect)
        return;
    CDC dc;
    dc.Attach(hDC);
    const long long left = pRect->left;
    const long long top = pRect->top;
    RECT square{Coord(left), Coord(top), Coord(left + kSquare), Coord(top + kSquare)};
    dc.FillSolidRect(&square, style.m_clrBackground);

    const int nSize = style.m_nPreviewIconSize;
    const long long nOffset = (kSquare - static_cast<long long>(nSize)) / 2;
    const int nBarHeight = static_cast<int>(nSize * 0.2f);
    RECT bar{Coord(left + nOffset), Coord(top + nOffset), Coord(left + nOffset + nSize),
             Coord(top + nOffset + nBarHeight)};
    for (int i = 0; i < 3; ++i) {
        dc.FillSolidRect(&bar, style.m_clrText);
        bar.top = Coord(static_cast<long long>(bar.top) + 2LL * nBarHeight);
        bar.bottom = Coord(static_cast<long long>(bar.bottom) + 2LL * nBarHeight);
    }
    dc.Detach(); // the host's context
}

void GetMenuMinimumSize(const CMenuStyle& style, int& nWidth, int& nHeight)
{
    nWidth = 10;
    nHeight = 10;

    CClientDC dc(nullptr);
    const int nDpi = dc.GetDeviceCaps(LOGPIXELSY);

    LOGFONTW lf{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    // A face name holds 31 units: a longer name is cut there (never inside a surrogate pair),
    // and fontconfig then picks the nearest font for what is left.
    int nFace = std::min(style.m_strFontName.GetLength(), LF_FACESIZE - 1);
    if (nFace == LF_FACESIZE - 1 && style.m_strFontName.GetLength() > nFace &&
        (style.m_strFontName[nFace - 1] & 0xFC00) == 0xD800)
        --nFace;
    lstrcpynW(lf.lfFaceName, style.m_strFontName, nFace + 1);
    const long long nPixels = -static_cast<long long>(MulDiv(style.m_nFontSize, nDpi, 72));
    lf.lfHeight = ScaleTo96(Coord(nPixels), nDpi);

    HFONT hFont = ::CreateFontIndirectW(&lf);
    HGDIOBJ hOldFont = dc.SelectObject(hFont);
    SIZE size{0, 0};
    if (::GetTextExtentPoint32W(dc, u"XYxy", 4, &size))
        nHeight = size.cy;
    // Saturate rather than wrap for paddings no editor would allow.
    nHeight = Coord(static_cast<long long>(nHeight) + style.m_nPaddingTop + style.m_nPaddingBottom);

    if (hOldFont)
        dc.SelectObject(hOldFont);
    ::DeleteObject(hFont);
}

int ScaleTo96(int nValue, int nDpi)
{
    return nDpi == 96 ? nValue : MulDiv(nValue, 96, nDpi);
}

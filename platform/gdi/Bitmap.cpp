// What draws without a device: bitmaps from resources, deleting objects, and MulDiv.
#include "Gdi.h"

TdGdiObject::~TdGdiObject() = default;
TdBitmap::~TdBitmap() = default;

HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName)
{
    HRSRC r = FindResourceW(hInstance, lpBitmapName, RT_BITMAP);
    // A resource too short for the fixed header counts as no bitmap.
    if (!r || SizeofResource(hInstance, r) < sizeof(BITMAPINFOHEADER))
        return nullptr;
    auto* p = static_cast<const BYTE*>(LockResource(LoadResource(hInstance, r)));
    auto* bmp = new TdBitmap;
    // Copies the resource bytes, so the bitmap owns its data until DeleteObject.
    bmp->m_dib.assign(p, p + SizeofResource(hInstance, r));
    return bmp;
}

BOOL DeleteObject(HGDIOBJ hObject)
{
    if (!hObject || hObject->m_bStock)
        return FALSE;
    delete hObject;
    return TRUE;
}

bool TdGetBitmapBits(HBITMAP hBitmap, std::vector<BYTE>& dib)
{
    // Null or another kind of object fails the cast, and dib stays untouched.
    auto* bmp = dynamic_cast<TdBitmap*>(hBitmap);
    if (!bmp)
        return false;
    dib = bmp->m_dib;
    return true;
}

int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    long long prod = static_cast<long long>(nNumber) * nNumerator;
    long long d = nDenominator;
    bool neg = (prod < 0) != (d < 0);
    unsigned long long a = prod < 0 ? 0ULL - static_cast<unsigned long long>(prod) : static_cast<unsigned long long>(prod);
    unsigned long long b = d < 0 ? 0ULL - static_cast<unsigned long long>(d) : static_cast<unsigned long long>(d);
    // Adding half the divisor rounds to nearest, halves away from zero: -5 * 1 / 2 has a = 5, b =
    // 2, q = 3, giving -3.
    unsigned long long q = (a + b / 2) / b;
    // A negative result may reach 2147483648, one more than a positive one; beyond that -1, as for
    // a zero divisor.
    if (q > 0x7FFFFFFFULL + (neg ? 1 : 0))
        return -1;
    long long r = neg ? -static_cast<long long>(q) : static_cast<long long>(q);
    return static_cast<int>(r);
}

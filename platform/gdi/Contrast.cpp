/*
 * Turns each colour into a relative luminance, compares two of them as a ratio, and words that
 * ratio as a note.
 */
#include "Contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double Linear(BYTE channel)
{
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(COLORREF clr)
{
    return 0.2126 * Linear(GetRValue(clr)) + 0.7152 * Linear(GetGValue(clr)) + 0.0722 * Linear(GetBValue(clr));
}

} // namespace

double TdContrastRatio(COLORREF clrA, COLORREF clrB)
{
    const double a = Luminance(clrA), b = Luminance(clrB);
    // Ordering by luminance makes the arguments interchangeable; black and white give 1.05 / 0.05
    // = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

CString TdContrastNote(const WCHAR* pszWhat, COLORREF clrText, COLORREF clrBack)
{
    const double ratio = TdContrastRatio(clrText, clrBack);
    // Tenths, rounded down; a hair below a whole tenth (from the floating point) still counts.
    const int tenths = static_cast<int>(std::floor(ratio * 10 + 1e-9));
    CString note;
    // A whole ratio drops its decimal: 210 tenths print as 21:1, 45 as 4.5:1.
    if (tenths % 10 == 0)
        note.Format(u"%s: %d:1", pszWhat, tenths / 10);
    else
        note.Format(u"%s: %d.%d:1", pszWhat, tenths / 10, tenths % 10);
    // Tests the ratio itself, not the rounded tenths shown.
    if (ratio < kTdReadableContrast)
        note += u", hard to read; at least 4.5:1 is recommended";
    return note;
}

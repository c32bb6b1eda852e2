#pragma once
// How readable one colour is on another: the contrast ratio of their relative luminances, as
// the web's accessibility guidelines define it, from 1:1 (the same) to 21:1 (black on white).
#include "AfxTypes.h"
#include "CString.h"

// The ratio of the lighter colour's luminance to the darker's, each plus 0.05.
TDAPI double TdContrastRatio(COLORREF clrA, COLORREF clrB);

// Below this ratio text is hard to read for many people.
constexpr double kTdReadableContrast = 4.5;

// "WHAT: R:1", and when the pair is below the readable ratio ", hard to read; at least 4.5:1 is
// recommended". R has one decimal, rounded down, so that a pair shown as 4.5:1 is readable.
TDAPI CString TdContrastNote(const WCHAR* pszWhat, COLORREF clrText, COLORREF clrBack);

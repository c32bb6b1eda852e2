#include "OutputText.h"

CString IntToText(int nValue)
{
    CString s;
    s.Format(u"%d", nValue);
    return s;
}

CString ColorToHex(COLORREF clr)
{
    CString s;
    s.Format(u"#%02X%02X%02X", GetRValue(clr), GetGValue(clr), GetBValue(clr));
    return s;
}

CString FontSizeToPixelText(int nPoints)
{
    // Point sizes offered by the style page at 96 pixels per inch; sizes in between take the
    // next larger offered size.
    struct Row {
        int nMaxPoints;
        const WCHAR* pszPixels;
    };
    static const Row kTable[] = {
        {6, u"8"},   {7, u"9.3"}, {8, u"11"},  {9, u"12"},  {10, u"13"}, {11, u"15"}, {12, u"16"},
        {13, u"17"}, {14, u"19"}, {15, u"20"}, {16, u"21"}, {18, u"24"}, {20, u"27"}, {22, u"29"},
        {24, u"32"}, {26, u"35"}, {28, u"37"}, {32, u"43"}, {36, u"48"}, {40, u"53"}, {48, u"64"},
        {56, u"75"}, {64, u"85"}, {72, u"96"}, {80, u"107"}, {96, u"128"},
    };
    for (const Row& r : kTable)
        if (nPoints <= r.nMaxPoints)
            return CString(r.pszPixels);
    return CString(u"12");
}

CString ExtractField(const WCHAR* pszText, int nIndex, WCHAR chSeparator)
{
    CString s;
    AfxExtractSubString(s, pszText, nIndex, chSeparator);
    return s;
}

void AddUnique(CStringArray& list, const WCHAR* pszText)
{
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == pszText)
            return;
    list.Add(pszText);
}

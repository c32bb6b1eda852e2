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

namespace {

bool IsPlainLetter(WCHAR ch)
{
    // Beyond ASCII every character but controls and surrogate halves can stand in a CSS name.
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= 0xA0 && (ch < 0xD800 || ch > 0xDFFF));
}

// Words that are CSS names: letters, digits and hyphens, a word starting neither with a digit
// nor with a hyphen before a digit or nothing.
bool IsPlainFamily(const WCHAR* psz)
{
    for (const WCHAR* p = psz; *p;) {
        if (*p == u' ') {
            ++p;
            continue;
        }
        const WCHAR* word = p;
        for (; *p && *p != u' '; ++p)
            if (!IsPlainLetter(*p) && *p != u'-' && !(*p >= u'0' && *p <= u'9'))
                return false;
        const WCHAR first = word[0] == u'-' ? word[1] : word[0];
        if ((first >= u'0' && first <= u'9') || (word[0] == u'-' && (p == word + 1)))
            return false;
    }
    return true;
}

} // namespace

CString FontFamilyText(const WCHAR* pszName)
{
    if (!pszName || IsPlainFamily(pszName))
        return CString(pszName ? pszName : u"");
    CString out(u"\"");
    for (const WCHAR* p = pszName; *p; ++p) {
        const WCHAR ch = *p;
        if (ch == u'"' || ch == u'\\') {
            out += u'\\';
            out += ch;
        } else if (ch < 0x20 || ch == 0x7F || ch == u'<' || (ch >= 0x80 && ch < 0xA0)) {
            // Line ends would end the string, "<" could end the style element around it.
            CString hex;
            hex.Format(u"\\%X ", static_cast<unsigned>(ch));
            out += hex;
        } else if (ch >= 0xD800 && ch <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            out += ch;
            out += *++p;
        } else if (ch >= 0xD800 && ch <= 0xDFFF) {
            out += u"\\FFFD "; // half a pair names no character
        } else {
            out += ch;
        }
    }
    out += u'"';
    return out;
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

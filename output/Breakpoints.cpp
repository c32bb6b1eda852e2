/*
 * Makes the font-size CSS rule for one breakpoint from sizes stored as text. The stored value is
 * looked up by index, its first field is parsed leniently into an integer, and the caller's size
 * steps in when that gives nothing usable.
 */
#include "Breakpoints.h"

#include "OutputText.h"

#include <climits>

int TextToInt(const WCHAR* pszText)
{
    if (!pszText)
        return 0;
    const WCHAR* p = pszText;
    while (*p == u' ' || (*p >= u'\t' && *p <= u'\r'))
        ++p;
    bool bNegative = false;
    if (*p == u'+' || *p == u'-')
        bNegative = *p++ == u'-';
    // Saturates instead of overflowing on absurdly long digit runs.
    long long value = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        value = value * 10 + (*p - u'0');
        // The cap is 2147483648, one above INT_MAX, so that "-2147483648" still comes out exact;
        // without a minus sign the last test lowers it to 2147483647.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (bNegative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

bool GetStoredFontSize(const CMapStringToString& map, int nBreakpoint, int& nSize)
{
    CString strValue;
    if (!map.Lookup(IntToText(nBreakpoint), strValue))
        return false;
    nSize = TextToInt(ExtractField(strValue, 0, u'|'));
    return true;
}

CString GetBreakpointCSS(const CMapStringToString& map, int nBreakpoint, int nFontSize)
{
    int nSize = 0;
    // A stored 0 (or a value that is not a number) counts as nothing stored.
    if (!GetStoredFontSize(map, nBreakpoint, nSize) || nSize == 0)
        nSize = nFontSize;

    CString out;
    out += u".dl-menuwrapper\r\n";
    out += u"{\r\n";
    out += u"   font-size: ";
    out += FontSizeToPixelText(nSize);
    out += u"px;\r\n";
    out += u"}\r\n";
    return out;
}

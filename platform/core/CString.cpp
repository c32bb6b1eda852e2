#include "CString.h"

#include <QChar>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

size_t Len(const WCHAR* p)
{
    if (!p)
        return 0;
    size_t n = 0;
    while (p[n])
        ++n;
    return n;
}

void AppendNumber(std::u16string& out, unsigned long long value, unsigned base, bool upper, bool negative,
                  bool zeroPad, bool leftAlign, bool plus, int width, int precision)
{
    char digits[32];
    int n = 0;
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do {
        digits[n++] = set[value % base];
        value /= base;
    } while (value);
    if (precision == 0 && n == 1 && digits[0] == '0')
        n = 0;
    int nDigits = n < precision ? precision : n;
    int sign = (negative || plus) ? 1 : 0;
    int pad = width - nDigits - sign;
    if (!leftAlign && !zeroPad)
        for (; pad > 0; --pad)
            out += u' ';
    if (negative)
        out += u'-';
    else if (plus)
        out += u'+';
    if (!leftAlign && zeroPad && precision < 0)
        for (; pad > 0; --pad)
            out += u'0';
    for (int i = n; i < nDigits; ++i)
        out += u'0';
    while (n > 0)
        out += static_cast<WCHAR>(digits[--n]);
    for (; pad > 0; --pad)
        out += u' ';
}

} // namespace

bool TdIsSpace(WCHAR ch)
{
    return ch == u' ' || (ch >= 0x09 && ch <= 0x0D) || (ch > 0x7F && QChar(ch).isSpace());
}

WCHAR TdToLower(WCHAR ch)
{
    if (ch < 0x80)
        return (ch >= u'A' && ch <= u'Z') ? static_cast<WCHAR>(ch + 32) : ch;
    return QChar(ch).toLower().unicode();
}

CString::CString(const WCHAR* psz) : m_str(psz ? psz : u"") {}
CString::CString(const WCHAR* pch, int nLength) : m_str(pch, nLength > 0 ? static_cast<size_t>(nLength) : 0) {}
CString::CString(WCHAR ch, int nRepeat) : m_str(nRepeat > 0 ? static_cast<size_t>(nRepeat) : 0, ch) {}

CString& CString::operator=(const WCHAR* psz)
{
    m_str = psz ? psz : u"";
    return *this;
}

CString& CString::operator=(WCHAR ch)
{
    m_str.assign(1, ch);
    return *this;
}

CString& CString::operator+=(const WCHAR* psz)
{
    if (psz)
        m_str += psz;
    return *this;
}

CString operator+(const CString& a, const WCHAR* b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const WCHAR* a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

bool operator==(const CString& a, const WCHAR* b)
{
    return a.m_str == (b ? b : u"");
}

namespace {

// One sequence of well-formed UTF-8 at s[i]: its code point and length when ok; otherwise the
// length of its longest ill-formed start, which is replaced by one U+FFFD. Overlong forms,
// encoded surrogates and values above U+10FFFF are ill-formed, as are sequences cut short.
struct Utf8Step {
    char32_t cp;
    size_t len;
    bool ok;
};

Utf8Step DecodeUtf8Step(std::string_view s, size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80)
        return {c, 1, true};
    int extra;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF; // the range allowed for the next byte
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        cp = c & 0x0F;
        if (c == 0xE0)
            lo = 0xA0; // below is overlong
        else if (c == 0xED)
            hi = 0x9F; // above are the surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        cp = c & 0x07;
        if (c == 0xF0)
            lo = 0x90; // below is overlong
        else if (c == 0xF4)
            hi = 0x8F; // above is past U+10FFFF
    } else {
        return {0, 1, false}; // a continuation byte, C0 and C1 (always overlong) or F5 to FF
    }
    size_t n = 1;
    for (int k = 0; k < extra; ++k, lo = 0x80, hi = 0xBF) {
        if (i + n >= s.size())
            return {0, n, false};
        const auto cc = static_cast<unsigned char>(s[i + n]);
        if (cc < lo || cc > hi)
            return {0, n, false};
        cp = (cp << 6) | (cc & 0x3F);
        ++n;
    }
    return {cp, n, true};
}

// Decodes all of s; stops at the first fault when strict. Returns the byte offset of the first
// fault, or npos.
size_t DecodeUtf8(std::string_view s, std::u16string& out, bool strict)
{
    size_t firstBad = std::string_view::npos;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const Utf8Step step = DecodeUtf8Step(s, i);
        if (!step.ok) {
            if (firstBad == std::string_view::npos)
                firstBad = i;
            if (strict)
                break;
            out += u'\xFFFD';
        } else if (step.cp >= 0x10000) {
            const char32_t v = step.cp - 0x10000;
            out += static_cast<char16_t>(0xD800 + (v >> 10));
            out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<char16_t>(step.cp);
        }
        i += step.len;
    }
    return firstBad;
}

} // namespace

CString CString::FromUtf8(std::string_view s)
{
    std::u16string out;
    DecodeUtf8(s, out, false);
    return CString(std::move(out));
}

bool CString::TryFromUtf8(std::string_view s, CString& out, size_t* pnBadOffset)
{
    std::u16string text;
    const size_t bad = DecodeUtf8(s, text, true);
    if (pnBadOffset)
        *pnBadOffset = bad;
    if (bad != std::string_view::npos)
        return false;
    out = CString(std::move(text));
    return true;
}

namespace {

// Units up to the first one above 0x7F, eight at a time.
size_t AsciiRun(const WCHAR* pch, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pch + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128())) != 0xFFFF)
            break;
    }
#endif
    while (i < n && pch[i] < 0x80)
        ++i;
    return i;
}

// The code point at pch[i], advancing i past it; a lone surrogate has no UTF-8 form.
char32_t NextCodePoint(const WCHAR* pch, size_t n, size_t& i)
{
    char32_t cp = pch[i++];
    if (cp >= 0xD800 && cp <= 0xDBFF && i < n && pch[i] >= 0xDC00 && pch[i] <= 0xDFFF)
        return 0x10000 + ((cp - 0xD800) << 10) + (pch[i++] - 0xDC00);
    return (cp >= 0xD800 && cp <= 0xDFFF) ? 0xFFFD : cp;
}

size_t Utf8Length(char32_t cp)
{
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

} // namespace

void CString::AppendUtf8(const WCHAR* pch, size_t n, std::string& out)
{
    // The exact length first, so that a long text is not grown in steps nor over-reserved.
    size_t nBytes = 0;
    for (size_t i = 0; i < n;) {
        const size_t run = AsciiRun(pch + i, n - i);
        nBytes += run;
        i += run;
        if (i < n)
            nBytes += Utf8Length(NextCodePoint(pch, n, i));
    }
    const size_t nOld = out.size();
    out.resize(nOld + nBytes);
    char* dst = out.data() + nOld;
    for (size_t i = 0; i < n;) {
        size_t run = AsciiRun(pch + i, n - i);
        for (size_t k = 0; k < run; ++k)
            dst[k] = static_cast<char>(pch[i + k]);
        dst += run;
        i += run;
        if (i == n)
            break;
        const char32_t cp = NextCodePoint(pch, n, i);
        if (cp < 0x800) {
            *dst++ = static_cast<char>(0xC0 | (cp >> 6));
        } else if (cp < 0x10000) {
            *dst++ = static_cast<char>(0xE0 | (cp >> 12));
            *dst++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        } else {
            *dst++ = static_cast<char>(0xF0 | (cp >> 18));
            *dst++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *dst++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        *dst++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string CString::ToUtf8() const
{
    std::string out;
    AppendUtf8(m_str.data(), m_str.size(), out);
    return out;
}

int CString::CompareNoCase(const WCHAR* psz) const
{
    const WCHAR* b = psz ? psz : u"";
    size_t i = 0;
    for (;; ++i) {
        WCHAR ca = i < m_str.size() ? TdToLower(m_str[i]) : 0;
        WCHAR cb = TdToLower(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

int CString::Find(WCHAR ch, int nStart) const
{
    if (nStart < 0 || static_cast<size_t>(nStart) >= m_str.size())
        return -1;
    size_t p = m_str.find(ch, static_cast<size_t>(nStart));
    return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const WCHAR* psz, int nStart) const
{
    if (nStart < 0 || static_cast<size_t>(nStart) > m_str.size())
        return -1;
    size_t p = m_str.find(psz ? psz : u"", static_cast<size_t>(nStart));
    return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(WCHAR ch) const
{
    size_t p = m_str.rfind(ch);
    return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const WCHAR* set) const
{
    size_t p = m_str.find_first_of(set ? set : u"");
    return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

CString CString::Mid(int nFirst) const
{
    return Mid(nFirst, GetLength() - (nFirst < 0 ? 0 : nFirst));
}

CString CString::Mid(int nFirst, int nCount) const
{
    if (nFirst < 0)
        nFirst = 0;
    if (nCount < 0)
        nCount = 0;
    if (nFirst >= GetLength())
        return CString();
    if (nCount > GetLength() - nFirst)
        nCount = GetLength() - nFirst;
    return CString(m_str.substr(static_cast<size_t>(nFirst), static_cast<size_t>(nCount)));
}

CString CString::Left(int nCount) const
{
    return Mid(0, nCount);
}

CString CString::Right(int nCount) const
{
    if (nCount < 0)
        nCount = 0;
    if (nCount >= GetLength())
        return *this;
    return CString(m_str.substr(m_str.size() - static_cast<size_t>(nCount)));
}

CString& CString::MakeLower()
{
    for (auto& ch : m_str)
        ch = TdToLower(ch);
    return *this;
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_str.size() && TdIsSpace(m_str[i]))
        ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    size_t n = m_str.size();
    while (n > 0 && TdIsSpace(m_str[n - 1]))
        --n;
    m_str.resize(n);
    return *this;
}

CString& CString::Trim()
{
    TrimRight();
    return TrimLeft();
}

int CString::Replace(WCHAR oldCh, WCHAR newCh)
{
    int n = 0;
    for (auto& ch : m_str)
        if (ch == oldCh) {
            ch = newCh;
            ++n;
        }
    return n;
}

int CString::Replace(const WCHAR* pszOld, const WCHAR* pszNew)
{
    size_t oldLen = Len(pszOld);
    if (oldLen == 0)
        return 0;
    std::u16string_view oldS(pszOld, oldLen), newS(pszNew ? pszNew : u"");
    std::u16string out;
    int n = 0;
    size_t pos = 0;
    for (;;) {
        size_t p = m_str.find(oldS, pos);
        if (p == std::u16string::npos)
            break;
        if (n == 0)
            out.reserve(m_str.size());
        out.append(m_str, pos, p - pos);
        out.append(newS);
        pos = p + oldLen;
        ++n;
    }
    if (n) {
        out.append(m_str, pos, std::u16string::npos);
        m_str.swap(out);
    }
    return n;
}

int CString::Remove(WCHAR ch)
{
    size_t before = m_str.size();
    std::erase(m_str, ch);
    return static_cast<int>(before - m_str.size());
}

void CString::Format(const WCHAR* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

void CString::FormatV(const WCHAR* fmt, va_list args)
{
    std::u16string out;
    for (const WCHAR* p = fmt; p && *p; ++p) {
        if (*p != u'%') {
            out += *p;
            continue;
        }
        ++p;
        if (*p == u'%') {
            out += u'%';
            continue;
        }
        bool zeroPad = false, leftAlign = false, plus = false;
        for (;; ++p) {
            if (*p == u'0')
                zeroPad = true;
            else if (*p == u'-')
                leftAlign = true;
            else if (*p == u'+')
                plus = true;
            else if (*p == u' ' || *p == u'#')
                ;
            else
                break;
        }
        int width = 0;
        if (*p == u'*') {
            width = va_arg(args, int);
            ++p;
        }
        while (*p >= u'0' && *p <= u'9')
            width = width * 10 + (*p++ - u'0');
        int precision = -1;
        if (*p == u'.') {
            ++p;
            precision = 0;
            while (*p >= u'0' && *p <= u'9')
                precision = precision * 10 + (*p++ - u'0');
        }
        int longs = 0;
        while (*p == u'l') {
            ++longs;
            ++p;
        }
        if (*p == u'h')
            ++p;
        switch (*p) {
        case u'd':
        case u'i': {
            long long v = longs >= 2 ? va_arg(args, long long) : longs == 1 ? va_arg(args, long) : va_arg(args, int);
            unsigned long long mag = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
            AppendNumber(out, mag, 10, false, v < 0, zeroPad, leftAlign, plus, width, precision);
            break;
        }
        case u'u':
        case u'x':
        case u'X': {
            unsigned long long v = longs >= 2 ? va_arg(args, unsigned long long)
                                   : longs == 1 ? va_arg(args, unsigned long)
                                                : va_arg(args, unsigned int);
            AppendNumber(out, v, *p == u'u' ? 10 : 16, *p == u'X', false, zeroPad, leftAlign, false, width, precision);
            break;
        }
        case u'c': {
            WCHAR ch = static_cast<WCHAR>(va_arg(args, int));
            for (int i = 1; i < width && !leftAlign; ++i)
                out += u' ';
            out += ch;
            for (int i = 1; i < width && leftAlign; ++i)
                out += u' ';
            break;
        }
        case u's': {
            const WCHAR* s = va_arg(args, const WCHAR*);
            std::u16string_view sv(s ? s : u"(null)");
            if (precision >= 0 && sv.size() > static_cast<size_t>(precision))
                sv = sv.substr(0, static_cast<size_t>(precision));
            int pad = width - static_cast<int>(sv.size());
            for (; !leftAlign && pad > 0; --pad)
                out += u' ';
            out += sv;
            for (; pad > 0; --pad)
                out += u' ';
            break;
        }
        case 0:
            --p; // a lone % at the end
            break;
        default:
            out += *p;
            break;
        }
    }
    m_str.swap(out);
}

LPWSTR lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength)
{
    if (!lpString1 || iMaxLength <= 0)
        return lpString1;
    int i = 0;
    if (lpString2)
        for (; i < iMaxLength - 1 && lpString2[i]; ++i)
            lpString1[i] = lpString2[i];
    lpString1[i] = 0;
    return lpString1;
}

int lstrlenW(LPCWSTR s)
{
    int n = 0;
    if (s)
        while (s[n])
            ++n;
    return n;
}

BOOL AfxExtractSubString(CString& rString, LPCWSTR lpszFullString, int iSubString, WCHAR chSep)
{
    rString.Empty();
    if (!lpszFullString || iSubString < 0)
        return FALSE;
    const WCHAR* p = lpszFullString;
    while (iSubString--) {
        while (*p && *p != chSep)
            ++p;
        if (!*p)
            return FALSE;
        ++p;
    }
    const WCHAR* q = p;
    while (*q && *q != chSep)
        ++q;
    rString = CString(p, static_cast<int>(q - p));
    return TRUE;
}

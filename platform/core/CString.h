#pragma once
// Strings: CString, a UTF-16 string with the class library's interface, and the string
// functions of the original platform.
#include "AfxTypes.h"
#include <cstdarg>
#include <string>
#include <string_view>

class TDAPI CString {
public:
    CString() = default;
    CString(const WCHAR* psz);
    CString(const WCHAR* pch, int nLength);
    CString(WCHAR ch, int nRepeat = 1);
    CString(std::u16string s) : m_str(std::move(s)) {}
    CString(std::u16string_view s) : m_str(s) {}
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const WCHAR* psz);
    CString& operator=(WCHAR ch);

    // Conversions at the edges: UTF-8 in and out. Only well-formed UTF-8 decodes: overlong
    // forms, encoded surrogates, values above U+10FFFF and cut-short sequences are faults.
    // FromUtf8 puts U+FFFD for each fault; TryFromUtf8 refuses the text, gives the byte offset of
    // the first fault and leaves out unchanged.
    static CString FromUtf8(std::string_view s);
    static bool TryFromUtf8(std::string_view s, CString& out, size_t* pnBadOffset = nullptr);
    std::string ToUtf8() const;
    // Appends the UTF-8 form of n units; a lone surrogate becomes U+FFFD. A text cut into
    // pieces encodes the same when no piece ends inside a surrogate pair.
    static void AppendUtf8(const WCHAR* pch, size_t n, std::string& out);
    const std::u16string& str() const { return m_str; }
    std::u16string& str() { return m_str; }

    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    WCHAR GetAt(int i) const { return m_str[static_cast<size_t>(i)]; }
    void SetAt(int i, WCHAR ch) { m_str[static_cast<size_t>(i)] = ch; }
    WCHAR operator[](int i) const { return GetAt(i); }
    operator const WCHAR*() const { return m_str.c_str(); }
    const WCHAR* GetString() const { return m_str.c_str(); }
    void Preallocate(int n) { if (n > 0) m_str.reserve(static_cast<size_t>(n)); }

    CString& operator+=(const CString& s) { m_str += s.m_str; return *this; }
    CString& operator+=(const WCHAR* psz);
    CString& operator+=(WCHAR ch) { m_str += ch; return *this; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_str + b.m_str); }
    friend CString operator+(const CString& a, const WCHAR* b);
    friend CString operator+(const WCHAR* a, const CString& b);
    friend CString operator+(const CString& a, WCHAR b) { return CString(a.m_str + b); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, const WCHAR* b);
    friend bool operator<(const CString& a, const CString& b) { return a.m_str < b.m_str; }

    // Ordinal comparison ignoring case (simple case folding of each unit).
    int CompareNoCase(const WCHAR* psz) const;

    int Find(WCHAR ch, int nStart = 0) const;
    int Find(const WCHAR* psz, int nStart = 0) const;
    int ReverseFind(WCHAR ch) const;
    int FindOneOf(const WCHAR* set) const;

    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;

    CString& MakeLower();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim();
    int Replace(WCHAR oldCh, WCHAR newCh);
    int Replace(const WCHAR* pszOld, const WCHAR* pszNew);
    int Remove(WCHAR ch);

    // printf-style formatting: %d %i %u %lu %ld %x %X %c %s (wide) %% with flags, width and precision.
    void Format(const WCHAR* fmt, ...);
    void FormatV(const WCHAR* fmt, va_list args);

private:
    std::u16string m_str;
};

TDAPI bool TdIsSpace(WCHAR ch);
TDAPI WCHAR TdToLower(WCHAR ch);

// Copies at most nMax - 1 characters and always terminates when nMax is not zero.
TDAPI LPWSTR lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength);
TDAPI int lstrlenW(LPCWSTR s);

// Field iSubString of a text whose fields are separated by chSep; FALSE past the last field.
TDAPI BOOL AfxExtractSubString(CString& rString, LPCWSTR lpszFullString, int iSubString, WCHAR chSep = u'\n');

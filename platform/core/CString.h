#pragma once
// Strings: CString, a UTF-16 string with the class library's interface, and the string
// functions of the original platform.
#include "AfxTypes.h"
#include <cstdarg>
#include <string>
#include <string_view>

class TdArena;
class TdTextPool;

// The characters of a CString follow a small header: the length, and for a text of its own
// also the room. Empty strings share one static header; a text borrowed from an arena (a
// site description's names and values) has no room of its own and is copied on first change.
// Texts of their own start 8 bytes into a block of the heap and borrowed ones 4 bytes past a
// multiple of 8, so that the kind shows in the pointer without touching the text. A text of its
// own may also sit in a block shared with others of a pool (TdTextPool): it then has no room.
struct TdStringHeader {
    int nAlloc;        // a text of its own: room for this many units before the terminator, or
                       // below 0 in a pool's block: -1 - (its distance from the block's start) / 8
    unsigned nLength;
};
struct alignas(8) TdStringEmpty {
    TdStringHeader header;
    WCHAR chNul[4];
};
extern TDAPI const TdStringEmpty g_tdEmptyString;

class TDAPI CString {
public:
    // The most units a text holds; growing past it throws std::bad_alloc.
    static constexpr int kMaxLength = 0x7FFFFFF0;

    CString() noexcept : m_pchData(EmptyData()) {}
    CString(const WCHAR* psz);
    CString(const WCHAR* pch, int nLength);
    CString(WCHAR ch, int nRepeat = 1);
    CString(const std::u16string& s) : CString(s.data(), static_cast<int>(s.size())) {}
    CString(std::u16string_view s) : CString(s.data(), static_cast<int>(s.size())) {}
    CString(const CString& s);
    CString(CString&& s) noexcept;
    ~CString() { Free(); }
    CString& operator=(const CString& s);
    CString& operator=(CString&& s) noexcept;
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
    // Narrows the plain ASCII at the start of n units into dst, up to the first unit beyond ASCII
    // or the first stop; returns how many units that is.
    static size_t NarrowAscii(const WCHAR* pch, size_t n, char* dst, WCHAR stop = 0xFFFF);
    std::u16string_view View() const { return std::u16string_view(m_pchData, static_cast<size_t>(GetLength())); }
    std::u16string str() const { return std::u16string(View()); } // a copy

    int GetLength() const { return static_cast<int>(Header()->nLength); }
    bool IsEmpty() const { return GetLength() == 0; }
    void Empty();
    WCHAR GetAt(int i) const { return m_pchData[i]; }
    void SetAt(int i, WCHAR ch) { MakeOwn()[i] = ch; }
    WCHAR operator[](int i) const { return GetAt(i); }
    operator const WCHAR*() const { return m_pchData; }
    const WCHAR* GetString() const { return m_pchData; }
    void Preallocate(int n);

    CString& operator+=(const CString& s)
    {
        Append(s.m_pchData, s.GetLength());
        return *this;
    }
    CString& operator+=(const WCHAR* psz);
    CString& operator+=(WCHAR ch)
    {
        Append(&ch, 1);
        return *this;
    }
    void Append(const WCHAR* pch, int n)
    {
        // The usual case inline: a text of its own with room for what is added.
        const int nOld = GetLength();
        if (n > 0 && IsOwn() && n <= Header()->nAlloc - nOld) {
            __builtin_memmove(m_pchData + nOld, pch, static_cast<size_t>(n) * sizeof(WCHAR));
            Header()->nLength = static_cast<unsigned>(nOld + n);
            m_pchData[nOld + n] = 0;
            return;
        }
        AppendGrowing(pch, n);
    }

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, const WCHAR* b);
    friend CString operator+(const WCHAR* a, const CString& b);
    friend CString operator+(const CString& a, WCHAR b);
    friend bool operator==(const CString& a, const CString& b) { return a.View() == b.View(); }
    friend bool operator==(const CString& a, const WCHAR* b);
    friend bool operator<(const CString& a, const CString& b) { return a.View() < b.View(); }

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

    // For filling a text in place: makes the length n and gives the units to write; units
    // past the old length are left for the caller to fill.
    WCHAR* GetBufferSetLength(int n);

    // For readers of many short texts: a new text of n units (to be filled by the caller) from
    // the pool's current block rather than a block of its own.
    WCHAR* SetLengthIn(TdTextPool& pool, int n);

    // For readers that build many texts at once: the text is carved from the arena and only
    // read from there; it must not outlive the arena. Copies of it are texts of their own.
    void AssignIn(TdArena& arena, const WCHAR* pch, int n);
    // Takes s's text: shares it when s's text is borrowed from an arena, else copies it.
    void AssignShared(const CString& s)
    {
        if (!s.IsBorrowed()) {
            if (&s != this)
                Assign(s.m_pchData, s.GetLength());
            return;
        }
        Free();
        m_pchData = s.m_pchData;
    }
    bool IsBorrowed() const { return (reinterpret_cast<UINT_PTR>(m_pchData) & 7) == 4; }
    // Whether destroying the string frees a text: neither empty nor borrowed.
    bool HasOwnText() const { return IsOwn(); }

private:
    static WCHAR* EmptyData() noexcept { return const_cast<WCHAR*>(g_tdEmptyString.chNul); }
    TdStringHeader* Header() const { return reinterpret_cast<TdStringHeader*>(m_pchData) - 1; }
    bool IsOwn() const { return m_pchData != EmptyData() && !IsBorrowed(); }
    void Free() noexcept
    {
        if (IsOwn())
            FreeOwn();
    }
    void FreeOwn() noexcept;
    bool IsPooled() const { return Header()->nAlloc < 0; } // of a text of its own
    void AppendGrowing(const WCHAR* pch, int n);
    // A text of its own with room for nLength units, keeping the first units that fit;
    // the length is not changed.
    WCHAR* Reserve(int nLength);
    WCHAR* MakeOwn() { return Reserve(GetLength()); }
    void SetLength(int nLength); // of a text of its own; writes the terminator
    void Assign(const WCHAR* pch, int n);

    WCHAR* m_pchData;
};

// Short texts read in bulk (a stored menu's) are carved one after another from shared blocks,
// so that reading a million of them costs a few allocations. Each text still belongs to one
// string alone (a copy is a text of its own); a block is freed when the pool and the last of
// its texts are gone. Strings from one pool may not be destroyed on two threads at once.
class TDAPI TdTextPool {
public:
    // Texts longer than this get blocks of their own.
    static constexpr int kMaxPooled = 256;

    TdTextPool() = default;
    ~TdTextPool();
    TdTextPool(const TdTextPool&) = delete;
    TdTextPool& operator=(const TdTextPool&) = delete;

private:
    friend class CString;
    // n at most kMaxPooled. Inline while the block has room: a stored menu's texts are read
    // a million at a time.
    TdStringHeader* Carve(int n)
    {
        const size_t nBytes = (sizeof(TdStringHeader) + (static_cast<size_t>(n) + 1) * sizeof(WCHAR) + 7) & ~size_t(7);
        if (!m_pBlock || static_cast<size_t>(m_pEnd - m_pNext) < nBytes)
            StartBlock();
        auto* h = reinterpret_cast<TdStringHeader*>(m_pNext);
        h->nAlloc = -1 - static_cast<int>((m_pNext - m_pBlock) / 8);
        m_pNext += nBytes;
        ++*reinterpret_cast<size_t*>(m_pBlock);
        return h;
    }
    void StartBlock(); // a new block, which holds at least one text of kMaxPooled

    char* m_pBlock = nullptr; // the block carved from, with its count of texts first
    char* m_pNext = nullptr;
    char* m_pEnd = nullptr;
    size_t m_nNextBlock = 1024;
};

inline WCHAR* CString::SetLengthIn(TdTextPool& pool, int n)
{
    if (n <= 0 || n > TdTextPool::kMaxPooled)
        return GetBufferSetLength(n);
    TdStringHeader* h = pool.Carve(n);
    Free();
    m_pchData = reinterpret_cast<WCHAR*>(h + 1);
    h->nLength = static_cast<unsigned>(n);
    m_pchData[n] = 0;
    return m_pchData;
}

// Faults in the pages of [p, p + nBytes) for writing in one call, rather than one page at a time
// as they are written: for a large block about to be filled. Pages only partly inside are left.
TDAPI void TdPrefault(void* p, size_t nBytes);
// Gives the pages of [p, p + nBytes) back to the system while the block stays allocated: for a
// large block whose contents are done with before it is freed. They read as zeros afterwards.
TDAPI void TdDiscard(void* p, size_t nBytes);

TDAPI bool TdIsSpace(WCHAR ch);
// The units before the terminator; 0 for a null pointer.
TDAPI size_t TdStringLength(const WCHAR* psz);
TDAPI WCHAR TdToLower(WCHAR ch);

// Copies at most nMax - 1 characters and always terminates when nMax is not zero.
TDAPI LPWSTR lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength);
TDAPI int lstrlenW(LPCWSTR s);

// Field iSubString of a text whose fields are separated by chSep; FALSE past the last field.
TDAPI BOOL AfxExtractSubString(CString& rString, LPCWSTR lpszFullString, int iSubString, WCHAR chSep = u'\n');

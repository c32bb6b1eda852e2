#include "CString.h"

#include "Arena.h"
#include "LoadRegion.h"

#include <QChar>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The aligned loads may read past the terminator within its 16 bytes, which the address
// sanitizer would report although they never leave the page.
__attribute__((no_sanitize("address"))) size_t Len(const WCHAR* p)
{
    if (!p)
        return 0;
    size_t n = 0;
#if defined(__SSE2__)
    // Eight units at a time once aligned; an aligned load never crosses into another page.
    while ((reinterpret_cast<UINT_PTR>(p + n) & 15) != 0) {
        if (!p[n])
            return n;
        ++n;
    }
    const __m128i zero = _mm_setzero_si128();
    for (;; n += 8) {
        const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(p + n));
        if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(v, zero)))
            return n + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
    }
#else
    while (p[n])
        ++n;
    return n;
#endif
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

const TdStringEmpty g_tdEmptyString = {{0, 0}, {0, 0, 0, 0}};

namespace {

constexpr int kMaxLength = CString::kMaxLength;

size_t TextBytes(long long nAlloc)
{
    return sizeof(TdStringHeader) + (static_cast<size_t>(nAlloc) + 1) * sizeof(WCHAR);
}

// A text this large is given back on a thread of its own: the kernel takes about as long to
// take back its pages as it took to fault them in, and nobody needs to wait for that. The next
// text this large waits until the last one is given back, so that no more is held at once.
constexpr size_t kReleasedAside = size_t(64) << 20;
std::atomic<int> g_nReleasing{0}; // trivially destroyed: a release may outlast static destructors

void WaitForReleases()
{
    for (int n; (n = g_nReleasing.load()) != 0;)
        g_nReleasing.wait(n);
}

void ReleaseText(TdStringHeader* h) noexcept
{
    if (TextBytes(h->nAlloc) >= kReleasedAside) {
        // A child of fork has none of the threads, so it has nothing to wait for.
        static const int nForkHandler = ::pthread_atfork(nullptr, nullptr, [] { g_nReleasing.store(0); });
        (void)nForkHandler;
        ++g_nReleasing;
        try {
            std::thread([h] {
                std::free(h);
                --g_nReleasing;
                g_nReleasing.notify_all();
            }).detach();
            return;
        } catch (const std::system_error&) {
            --g_nReleasing; // no thread: given back here
        }
    }
    std::free(h);
}

TdStringHeader* AllocateText(int nAlloc)
{
    static_assert(alignof(std::max_align_t) >= 8, "a text of its own must start at a multiple of 8");
    if (nAlloc < 0 || nAlloc > kMaxLength)
        throw std::bad_alloc();
    if (TextBytes(nAlloc) >= kReleasedAside)
        WaitForReleases();
    auto* h = static_cast<TdStringHeader*>(std::malloc(TextBytes(nAlloc)));
    if (!h)
        throw std::bad_alloc();
    h->nAlloc = nAlloc;
    return h;
}

// A pool's block starts with the number of its texts still alive, the pool's own hold counted
// as one while it carves from the block.
struct PoolBlock {
    size_t nTexts; // first: the pool counts it inline (CString.h)
};
static_assert(sizeof(PoolBlock) == sizeof(size_t));
constexpr size_t kMaxPoolBlock = size_t(64) << 10;
static_assert(1024 >= sizeof(PoolBlock) + sizeof(TdStringHeader) + (TdTextPool::kMaxPooled + 1) * sizeof(WCHAR),
              "the first block holds a text of the longest pooled length");

PoolBlock* BlockOf(TdStringHeader* h)
{
    return reinterpret_cast<PoolBlock*>(reinterpret_cast<char*>(h) - static_cast<size_t>(-1 - h->nAlloc) * 8);
}

void ReleaseBlock(PoolBlock* b) noexcept
{
    if (--b->nTexts == 0 && !TdLoadRegion::Owns(b))
        std::free(b);
}

} // namespace

TdTextPool::~TdTextPool()
{
    if (m_pBlock)
        ReleaseBlock(reinterpret_cast<PoolBlock*>(m_pBlock));
}

void TdTextPool::StartBlock()
{
    // Blocks double from a small first one, so that a short read costs little.
    void* p = TdLoadRegion::Allocate(m_nNextBlock);
    auto* b = static_cast<PoolBlock*>(p ? p : std::malloc(m_nNextBlock));
    if (!b)
        throw std::bad_alloc();
    b->nTexts = 1;
    if (m_pBlock)
        ReleaseBlock(reinterpret_cast<PoolBlock*>(m_pBlock));
    m_pBlock = reinterpret_cast<char*>(b);
    m_pNext = m_pBlock + sizeof(PoolBlock);
    m_pEnd = m_pBlock + m_nNextBlock;
    m_nNextBlock = std::min(m_nNextBlock * 2, kMaxPoolBlock);
}

void CString::FreeOwn() noexcept
{
    TdStringHeader* h = Header();
    if (h->nAlloc < 0)
        ReleaseBlock(BlockOf(h));
    else
        ReleaseText(h);
}

WCHAR* CString::Reserve(int nLength)
{
    if (IsOwn() && !IsPooled()) {
        TdStringHeader* h = Header();
        if (nLength <= h->nAlloc)
            return m_pchData;
        // Grows by half again, so appending is linear; a large text grows in place where it can.
        long long nAlloc = std::max<long long>(nLength, h->nAlloc + h->nAlloc / 2);
        nAlloc = std::min<long long>(std::max<long long>(nAlloc, 7), kMaxLength);
        if (nLength > nAlloc)
            throw std::bad_alloc();
        if (TextBytes(nAlloc) >= kReleasedAside)
            WaitForReleases();
        auto* n = static_cast<TdStringHeader*>(std::realloc(h, TextBytes(nAlloc)));
        if (!n)
            throw std::bad_alloc();
        n->nAlloc = static_cast<int>(nAlloc);
        m_pchData = reinterpret_cast<WCHAR*>(n + 1);
        return m_pchData;
    }
    // The empty text, a borrowed one or one in a pool's block, which has no room to grow
    // into: a text of its own, with the characters copied.
    const int nOld = GetLength();
    TdStringHeader* n = AllocateText(std::max(nLength, 7));
    WCHAR* pch = reinterpret_cast<WCHAR*>(n + 1);
    const int nKeep = std::min(nOld, nLength);
    std::memcpy(pch, m_pchData, static_cast<size_t>(nKeep) * sizeof(WCHAR));
    n->nLength = static_cast<unsigned>(nKeep);
    pch[nKeep] = 0;
    Free();
    m_pchData = pch;
    return pch;
}

void CString::SetLength(int nLength)
{
    Header()->nLength = static_cast<unsigned>(nLength);
    m_pchData[nLength] = 0;
}

void CString::Assign(const WCHAR* pch, int n)
{
    if (n <= 0) {
        Empty();
        return;
    }
    if (IsOwn() && pch >= m_pchData && pch <= m_pchData + GetLength()) {
        std::memmove(m_pchData, pch, static_cast<size_t>(n) * sizeof(WCHAR)); // a part of itself
    } else {
        if (!IsOwn() || n > Header()->nAlloc) {
            TdStringHeader* h = AllocateText(n);
            WCHAR* pNew = reinterpret_cast<WCHAR*>(h + 1);
            std::memcpy(pNew, pch, static_cast<size_t>(n) * sizeof(WCHAR));
            Free();
            m_pchData = pNew;
        } else {
            std::memcpy(m_pchData, pch, static_cast<size_t>(n) * sizeof(WCHAR));
        }
    }
    SetLength(n);
}

void CString::AppendGrowing(const WCHAR* pch, int n)
{
    if (n <= 0)
        return;
    const int nOld = GetLength();
    if (n > kMaxLength - nOld)
        throw std::bad_alloc();
    // The text may be a part of this one, which growing moves.
    const WCHAR* pOld = m_pchData;
    const bool bSelf = pch >= pOld && pch <= pOld + nOld;
    WCHAR* pNew = Reserve(nOld + n);
    if (bSelf)
        pch = pNew + (pch - pOld);
    std::memmove(pNew + nOld, pch, static_cast<size_t>(n) * sizeof(WCHAR));
    SetLength(nOld + n);
}

void CString::Empty()
{
    Free();
    m_pchData = EmptyData();
}

void CString::Preallocate(int n)
{
    if (n <= 0)
        return;
    WCHAR* p = Reserve(n);
    // A large text is made ready in one call rather than a page at a time as it is filled.
    if (static_cast<size_t>(n) * sizeof(WCHAR) >= (size_t(64) << 20))
        TdPrefault(p, static_cast<size_t>(n) * sizeof(WCHAR));
}

namespace {
// The whole pages within [p, p + nBytes), given to madvise.
void AdviseWholePages(void* p, size_t nBytes, int advice)
{
    constexpr UINT_PTR kPage = 4096;
    const UINT_PTR first = (reinterpret_cast<UINT_PTR>(p) + kPage - 1) & ~(kPage - 1);
    const UINT_PTR last = (reinterpret_cast<UINT_PTR>(p) + nBytes) & ~(kPage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, advice);
}
} // namespace

void TdPrefault(void* p, size_t nBytes)
{
    // Whole pages only; those at the ends are faulted in when they are written.
    AdviseWholePages(p, nBytes, MADV_POPULATE_WRITE);
}

void TdDiscard(void* p, size_t nBytes)
{
    // Whole pages only: the block's neighbours and its allocator's header keep theirs.
    AdviseWholePages(p, nBytes, MADV_DONTNEED);
}

CString::CString(const WCHAR* psz) : m_pchData(EmptyData())
{
    Assign(psz, static_cast<int>(Len(psz)));
}

CString::CString(const WCHAR* pch, int nLength) : m_pchData(EmptyData())
{
    if (pch)
        Assign(pch, nLength);
}

CString::CString(WCHAR ch, int nRepeat) : m_pchData(EmptyData())
{
    if (nRepeat > 0) {
        WCHAR* p = Reserve(nRepeat);
        std::fill(p, p + nRepeat, ch);
        SetLength(nRepeat);
    }
}

CString::CString(const CString& s) : m_pchData(EmptyData())
{
    Assign(s.m_pchData, s.GetLength());
}

CString::CString(CString&& s) noexcept : m_pchData(EmptyData())
{
    if (s.IsBorrowed()) {
        Assign(s.m_pchData, s.GetLength()); // a borrowed text must not leave its arena's reach
    } else {
        m_pchData = s.m_pchData;
        s.m_pchData = EmptyData();
    }
}

CString& CString::operator=(const CString& s)
{
    if (&s != this)
        Assign(s.m_pchData, s.GetLength());
    return *this;
}

CString& CString::operator=(CString&& s) noexcept
{
    if (&s == this)
        return *this;
    if (s.IsBorrowed()) {
        Assign(s.m_pchData, s.GetLength());
    } else {
        Free();
        m_pchData = s.m_pchData;
        s.m_pchData = EmptyData();
    }
    return *this;
}

CString& CString::operator=(const WCHAR* psz)
{
    Assign(psz, static_cast<int>(Len(psz)));
    return *this;
}

CString& CString::operator=(WCHAR ch)
{
    Assign(&ch, 1);
    return *this;
}

CString& CString::operator+=(const WCHAR* psz)
{
    Append(psz, static_cast<int>(Len(psz)));
    return *this;
}

void CString::AssignIn(TdArena& arena, const WCHAR* pch, int n)
{
    if (n <= 0) {
        Empty();
        return;
    }
    // Only the length goes before a borrowed text; it has no room to grow into.
    char* p = static_cast<char*>(arena.Allocate(sizeof(unsigned) + (static_cast<size_t>(n) + 1) * sizeof(WCHAR), 8));
    *reinterpret_cast<unsigned*>(p) = static_cast<unsigned>(n);
    WCHAR* pchText = reinterpret_cast<WCHAR*>(p + sizeof(unsigned));
    std::memcpy(pchText, pch, static_cast<size_t>(n) * sizeof(WCHAR));
    pchText[n] = 0;
    Free();
    m_pchData = pchText;
}

CString operator+(const CString& a, const CString& b)
{
    CString r;
    r.Reserve(a.GetLength() + b.GetLength());
    r += a;
    r += b;
    return r;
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

CString operator+(const CString& a, WCHAR b)
{
    CString r(a);
    r += b;
    return r;
}

bool operator==(const CString& a, const WCHAR* b)
{
    return a.View() == std::u16string_view(b ? b : u"");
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

#if defined(__SSE2__)
// The eight units at pch, and whether all of them are below 0x80.
bool EightAscii(const WCHAR* pch, __m128i& v)
{
    v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pch));
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128())) == 0xFFFF;
}
#endif

// Units up to the first one above 0x7F, eight at a time.
size_t AsciiRun(const WCHAR* pch, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    for (__m128i v; i + 8 <= n && EightAscii(pch + i, v);)
        i += 8;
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

size_t CString::NarrowAscii(const WCHAR* pch, size_t n, char* dst, WCHAR stop)
{
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen units at a time, then eight, as long as all are plain.
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i stops = _mm_set1_epi16(static_cast<short>(stop));
    const auto plain = [&](__m128i v) {
        return _mm_andnot_si128(_mm_cmpeq_epi16(v, stops), _mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128()));
    };
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pch + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pch + i + 8));
        if (_mm_movemask_epi8(_mm_and_si128(plain(a), plain(b))) != 0xFFFF)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(a, b));
    }
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pch + i));
        if (_mm_movemask_epi8(plain(v)) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(v, v));
    }
#endif
    for (; i < n && pch[i] < 0x80 && pch[i] != stop; ++i)
        dst[i] = static_cast<char>(pch[i]);
    return i;
}

void CString::AppendUtf8(const WCHAR* pch, size_t n, std::string& out)
{
    // Every unit takes a byte at least: room for that first, and only from the first unit beyond
    // ASCII on is the rest counted exactly, so that plain text is read once and a long text is
    // neither grown in steps nor over-reserved.
    const size_t nOld = out.size();
    out.resize(nOld + n);
    char* dst = out.data() + nOld;
    bool bCounted = false;
    for (size_t i = 0; i < n;) {
        // Plain ASCII narrowed as it is found.
        const size_t run = NarrowAscii(pch + i, n - i, dst);
        i += run;
        dst += run;
        if (i == n)
            break;
        if (!bCounted) {
            size_t nRest = 0;
            for (size_t j = i; j < n;) {
                const size_t run = AsciiRun(pch + j, n - j);
                nRest += run;
                j += run;
                if (j < n)
                    nRest += Utf8Length(NextCodePoint(pch, n, j));
            }
            const size_t nAt = static_cast<size_t>(dst - out.data());
            out.resize(nAt + nRest);
            dst = out.data() + nAt;
            bCounted = true;
        }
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
    AppendUtf8(m_pchData, static_cast<size_t>(GetLength()), out);
    return out;
}

int CString::CompareNoCase(const WCHAR* psz) const
{
    const WCHAR* b = psz ? psz : u"";
    const size_t n = static_cast<size_t>(GetLength());
    for (size_t i = 0;; ++i) {
        WCHAR ca = i < n ? TdToLower(m_pchData[i]) : 0;
        WCHAR cb = TdToLower(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

int CString::Find(WCHAR ch, int nStart) const
{
    if (nStart < 0 || nStart >= GetLength())
        return -1;
    size_t p = View().find(ch, static_cast<size_t>(nStart));
    return p == std::u16string_view::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const WCHAR* psz, int nStart) const
{
    if (nStart < 0 || nStart > GetLength())
        return -1;
    size_t p = View().find(std::u16string_view(psz ? psz : u""), static_cast<size_t>(nStart));
    return p == std::u16string_view::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(WCHAR ch) const
{
    size_t p = View().rfind(ch);
    return p == std::u16string_view::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const WCHAR* set) const
{
    size_t p = View().find_first_of(std::u16string_view(set ? set : u""));
    return p == std::u16string_view::npos ? -1 : static_cast<int>(p);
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
    return CString(m_pchData + nFirst, nCount);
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
    return CString(m_pchData + GetLength() - nCount, nCount);
}

CString& CString::MakeLower()
{
    const int n = GetLength();
    if (n) {
        WCHAR* p = MakeOwn();
        for (int i = 0; i < n; ++i)
            p[i] = TdToLower(p[i]);
    }
    return *this;
}

CString& CString::TrimLeft()
{
    const int n = GetLength();
    int i = 0;
    while (i < n && TdIsSpace(m_pchData[i]))
        ++i;
    if (i)
        Assign(m_pchData + i, n - i);
    return *this;
}

CString& CString::TrimRight()
{
    int n = GetLength();
    while (n > 0 && TdIsSpace(m_pchData[n - 1]))
        --n;
    if (n != GetLength())
        Assign(m_pchData, n);
    return *this;
}

CString& CString::Trim()
{
    TrimRight();
    return TrimLeft();
}

int CString::Replace(WCHAR oldCh, WCHAR newCh)
{
    const int n = GetLength();
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (m_pchData[i] == oldCh) {
            MakeOwn()[i] = newCh;
            ++count;
        }
    return count;
}

int CString::Replace(const WCHAR* pszOld, const WCHAR* pszNew)
{
    size_t oldLen = Len(pszOld);
    if (oldLen == 0)
        return 0;
    const std::u16string_view self = View();
    std::u16string_view oldS(pszOld, oldLen), newS(pszNew ? pszNew : u"");
    // Most calls find nothing: look for the first unit alone before building anything.
    if (self.find(oldS.front()) == std::u16string_view::npos)
        return 0;
    std::u16string out;
    int n = 0;
    size_t pos = 0;
    for (;;) {
        size_t p = self.find(oldS, pos);
        if (p == std::u16string_view::npos)
            break;
        if (n == 0)
            out.reserve(self.size());
        out.append(self.substr(pos, p - pos));
        out.append(newS);
        pos = p + oldLen;
        ++n;
    }
    if (n) {
        out.append(self.substr(pos));
        Assign(out.data(), static_cast<int>(out.size()));
    }
    return n;
}

int CString::Remove(WCHAR ch)
{
    const int n = GetLength();
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (m_pchData[i] != ch) {
            if (kept != i)
                MakeOwn()[kept] = m_pchData[i];
            ++kept;
        }
    if (kept != n)
        Assign(m_pchData, kept);
    return n - kept;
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
    Assign(out.data(), static_cast<int>(out.size()));
}

WCHAR* CString::GetBufferSetLength(int n)
{
    if (n < 0)
        n = 0;
    WCHAR* p = Reserve(n);
    if (n == 0 && !IsOwn())
        return p; // the shared empty text, which nobody writes
    SetLength(n);
    return p;
}

size_t TdStringLength(const WCHAR* psz)
{
    return Len(psz);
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
    return static_cast<int>(Len(s));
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

#include "XmlDocument.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <climits>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Every element starts with a word saying where it lives: on its own (kOwn) or in a
// document's arena, where plain delete must leave its memory (kInArena), and where an
// element so deleted is marked (kDeleted) so that the document does not destroy it again.
enum : size_t { kOwn, kInArena, kDeleted };
constexpr size_t kPrefix = 8;
static_assert(alignof(CXmlNode) <= kPrefix);

// Elements made on their own and not yet deleted, in any document. While there are none,
// every child in a tree was made by a reading, and freeing a tree need not look at them.
std::atomic<size_t> g_nOwnNodes{0};

bool IsSpace(WCHAR ch)
{
    if (ch > 0x20)
        return ch >= 0x80 && TdIsSpace(ch);
    return ch == u' ' || (ch >= 0x09 && ch <= 0x0D);
}

// Position of the next "<" or ">" at or after i, or n.
size_t NextBracket(const WCHAR* pch, size_t i, size_t n)
{
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi16(u'<');
    const __m128i gt = _mm_set1_epi16(u'>');
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pch + i));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, lt), _mm_cmpeq_epi16(v, gt)));
        if (mask)
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
    }
#endif
    for (; i < n; ++i)
        if (pch[i] == u'<' || pch[i] == u'>')
            return i;
    return n;
}

// Texts up to this length are kept once per reading however often they occur: element
// and attribute names, and short values such as "false" or a bookmark's name.
constexpr size_t kSharedUpTo = 16;

void Trim(const WCHAR* pch, size_t& nFirst, size_t& nEnd)
{
#if defined(__SSE2__)
    // The runs between tags are line breaks and indentation: passed over eight at a time.
    const __m128i blank = _mm_set1_epi16(u' ');
    const __m128i tab = _mm_set1_epi16(0x09);
    const __m128i four = _mm_set1_epi16(4);
    while (nFirst + 8 <= nEnd) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pch + nFirst));
        // 0x09 to 0x0D, or a blank
        const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(v, tab), four), _mm_setzero_si128());
        const int mask = _mm_movemask_epi8(_mm_or_si128(control, _mm_cmpeq_epi16(v, blank)));
        if (mask != 0xFFFF) {
            nFirst += static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(~mask)) >> 1);
            break;
        }
        nFirst += 8;
    }
#endif
    while (nFirst < nEnd && IsSpace(pch[nFirst]))
        ++nFirst;
    while (nEnd > nFirst && IsSpace(pch[nEnd - 1]))
        --nEnd;
}

size_t FindFrom(const WCHAR* pch, size_t n, WCHAR ch, size_t nFrom)
{
    size_t i = nFrom;
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi16(static_cast<short>(ch));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pch + i));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(v, want));
        if (mask)
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
    }
#endif
    for (; i < n; ++i)
        if (pch[i] == ch)
            return i;
    return n;
}

} // namespace

// What one reading keeps between tags: the texts kept once, and work space.
struct CXmlDocument::Reading {
    explicit Reading(TdArena& a) : arena(a), recent(size_t(2) << kSetBits) {}

    // Short texts seen lately, in sets of two of a small table that stays in the cache: a
    // text met again (a name, a common value) is shared; a new one takes the place of the
    // one of its set met less lately.
    struct Recent {
        size_t nHash = 0; // 0: a free place
        CString text;
        unsigned nLength = 0;
        UINT nKeyHash = 0; // the text's CMapStringToString::HashKey
    };
    static constexpr unsigned kSetBits = 9;
    // Their texts are all borrowed from the arena, so they are swapped as shared texts.
    static void Swap(Recent& a, Recent& b)
    {
        CString text;
        text.AssignShared(a.text);
        a.text.AssignShared(b.text);
        b.text.AssignShared(text);
        std::swap(a.nHash, b.nHash);
        std::swap(a.nLength, b.nLength);
        std::swap(a.nKeyHash, b.nKeyHash);
    }

    TdArena& arena;
    std::vector<Recent> recent;
    std::u16string tagText; // a tag whose text is not one run of the source
    std::vector<CString> names, values; // of the attributes of one tag
    std::vector<UINT> keyHashes;

    static size_t Hash(const WCHAR* pch, size_t n)
    {
        size_t h = n * 0x9E3779B97F4A7C15ull;
        size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            unsigned long long w;
            std::memcpy(&w, pch + i, sizeof w);
            h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        }
        for (; i < n; ++i)
            h = (h ^ pch[i]) * 0xC4CEB9FE1A85EC53ull;
        return (h ^ (h >> 29)) | 1; // never 0, the mark of a free slot
    }

    // Whether n units, at most kSharedUpTo, are the same: a word at a time, the last word
    // overlapping the one before it.
    static bool Same(const WCHAR* a, const WCHAR* b, size_t n)
    {
        if (n < 4) {
            for (size_t i = 0; i < n; ++i)
                if (a[i] != b[i])
                    return false;
            return true;
        }
        auto word = [](const WCHAR* p) {
            unsigned long long w;
            std::memcpy(&w, p, sizeof w);
            return w;
        };
        for (size_t i = 0; i + 4 < n; i += 4)
            if (word(a + i) != word(b + i))
                return false;
        return word(a + n - 4) == word(b + n - 4);
    }

    // s = the text, carved from the arena; a short text met lately is shared. With
    // pnKeyHash, also the text's hash as a map key.
    void Assign(CString& s, const WCHAR* pch, size_t n, UINT* pnKeyHash = nullptr)
    {
        if (n == 0) {
            s.Empty();
            if (pnKeyHash)
                *pnKeyHash = CMapStringToString::HashKey(u"");
            return;
        }
        if (n > kSharedUpTo) {
            s.AssignIn(arena, pch, static_cast<int>(n));
            if (pnKeyHash)
                *pnKeyHash = CMapStringToString::HashKey(s.GetString());
            return;
        }
        const size_t h = Hash(pch, n);
        // The set by the hash's top bits, which every unit of the text reaches.
        Recent* set = &recent[(h >> (64 - kSetBits)) * 2];
        auto holds = [&](const Recent& e) { return e.nHash == h && e.nLength == n && Same(e.text.GetString(), pch, n); };
        if (!holds(set[0])) {
            if (holds(set[1])) {
                Swap(set[0], set[1]);
            } else {
                Swap(set[0], set[1]);
                Recent& e = set[0];
                e.text.AssignIn(arena, pch, static_cast<int>(n));
                e.nHash = h;
                e.nLength = static_cast<unsigned>(n);
                e.nKeyHash = CMapStringToString::HashKey(e.text.GetString());
            }
        }
        const Recent& slot = set[0];
        s.AssignShared(slot.text);
        if (pnKeyHash)
            *pnKeyHash = slot.nKeyHash;
    }
};

CXmlNode::CXmlNode() : m_pParent(nullptr), m_posChild(nullptr) {}

void* CXmlNode::operator new(size_t nSize)
{
    char* p = static_cast<char*>(::operator new(kPrefix + nSize));
    *reinterpret_cast<size_t*>(p) = kOwn;
    g_nOwnNodes.fetch_add(1, std::memory_order_relaxed);
    return p + kPrefix;
}

void* CXmlNode::operator new(size_t nSize, CXmlDocument& doc)
{
    char* p = static_cast<char*>(doc.m_arena.Allocate(kPrefix + nSize, kPrefix));
    *reinterpret_cast<size_t*>(p) = kInArena;
    return p + kPrefix;
}

namespace {

size_t& Where(const void* p)
{
    return *reinterpret_cast<size_t*>(const_cast<char*>(static_cast<const char*>(p)) - kPrefix);
}

} // namespace

bool CXmlDocument::IsInArena(const CXmlNode* p)
{
    return Where(p) != kOwn;
}

void CXmlNode::operator delete(void* p) noexcept
{
    if (!p)
        return;
    if (Where(p) == kOwn) {
        ::operator delete(static_cast<char*>(p) - kPrefix);
        g_nOwnNodes.fetch_sub(1, std::memory_order_relaxed);
    } else
        Where(p) = kDeleted; // destroyed already; its memory goes with the arena
}

void CXmlNode::operator delete(void*, CXmlDocument&) noexcept {}

CXmlNode::~CXmlNode()
{
    if (!m_children.IsEmpty())
        DeleteChildren();
}

void CXmlNode::DeleteChildren()
{
    // Children are detached onto a stack before their node goes, so every destructor
    // finds an empty list and a tree of any depth is freed without deep recursion. They
    // are pushed last first, so elements go in document order, the order they were made.
    std::vector<CXmlNode*> pending;
    auto detach = [&pending](CXmlNode& node) {
        for (POSITION pos = node.m_children.GetTailPosition(); pos;)
            pending.push_back(static_cast<CXmlNode*>(node.m_children.GetPrev(pos)));
        node.m_children.RemoveAll();
    };
    detach(*this);
    while (!pending.empty()) {
        CXmlNode* pNode = pending.back();
        pending.pop_back();
        detach(*pNode);
        delete pNode;
    }
    m_posChild = nullptr;
}

CString CXmlNode::GetAttribute(const WCHAR* pszName) const
{
    const CString* p = m_attributes.PLookup(pszName);
    return p ? *p : CString();
}

CXmlNode* CXmlNode::GetFirstChild()
{
    m_posChild = m_children.GetHeadPosition();
    return GetNextChild();
}

CXmlNode* CXmlNode::GetNextChild()
{
    if (!m_posChild)
        return nullptr;
    return static_cast<CXmlNode*>(m_children.GetNext(m_posChild));
}

CXmlDocument::CXmlDocument() : m_pCurrent(&m_root) {}

CXmlDocument::~CXmlDocument()
{
    ReleaseTree(false);
}

// Destroys every element below the document element. The elements the reading made are
// destroyed in the order they were made, a sweep through the arena rather than a walk of the
// tree; an element put into the tree by other code is deleted with its branch.
void CXmlDocument::ReleaseTree(bool bKeepMemory)
{
    const bool bAnyOwn = g_nOwnNodes.load(std::memory_order_relaxed) > 0;
    auto release = [bAnyOwn](CXmlNode& node) {
        for (POSITION pos = bAnyOwn ? node.m_children.GetHeadPosition() : nullptr; pos;) {
            CXmlNode* pChild = static_cast<CXmlNode*>(node.m_children.GetNext(pos));
            if (!IsInArena(pChild))
                delete pChild;
        }
        node.m_children.RemoveAll();
    };
    release(m_root);
    for (CXmlNode* pNode : m_nodes) {
        if (!pNode || Where(pNode) == kDeleted)
            continue; // its making failed, or other code deleted it
        release(*pNode);
        // An element as the reading left it holds nothing beyond the arenas.
        if (pNode->m_strName.HasOwnText() || pNode->m_strAttributes.HasOwnText() ||
            pNode->m_strContent.HasOwnText() || !pNode->m_attributes.HoldsNothingOfItsOwn())
            pNode->~CXmlNode();
    }
    m_nodes.clear();
    m_root.m_posChild = nullptr;
    m_root.m_strName.Empty();
    m_root.m_strAttributes.Empty();
    m_root.m_strContent.Empty();
    m_root.m_attributes.RemoveAll();
    if (bKeepMemory) {
        m_arena.Reset();
        m_textArena.Reset();
    } else {
        m_arena.Release();
        m_textArena.Release();
        m_nodes.shrink_to_fit();
    }
}

void CXmlDocument::Clear()
{
    // The document element's attributes go too, so that nothing of an earlier site remains.
    ReleaseTree(false);
    m_root.m_pParent = nullptr;
    m_root.m_posChild = nullptr;
    m_pCurrent = &m_root;
}

namespace {

// The tag text and kind of the characters of one tag, from its "<" to its ">": a run of
// pch when no other "<" or ">" stands inside, else built in text.
CXmlDocument::TagKind ReadTagText(const WCHAR* pchTag, size_t nLength, std::u16string& text, const WCHAR*& pchText,
                                  size_t& nText)
{
    // Only "<" and ">", and what stands right after "<" or right before ">", decide
    // anything; the characters between them are copied a run at a time from nRun.
    CXmlDocument::TagKind kind = CXmlDocument::tagStart;
    size_t nRun = 0;
    const WCHAR* pchSingle = nullptr; // the only run so far, read in place
    size_t nSingle = 0;
    bool bBuilt = false;
    auto take = [&](size_t nFrom, size_t nTo) {
        if (nTo <= nFrom)
            return;
        if (bBuilt) {
            text.append(pchTag + nFrom, nTo - nFrom);
        } else if (!pchSingle) {
            pchSingle = pchTag + nFrom;
            nSingle = nTo - nFrom;
        } else {
            text.assign(pchSingle, nSingle);
            text.append(pchTag + nFrom, nTo - nFrom);
            bBuilt = true;
        }
    };
    for (size_t i = 0; (i = NextBracket(pchTag, i, nLength)) < nLength; ++i) {
        if (pchTag[i] == u'<') {
            take(nRun, i);
            nRun = i + 1;
            if (i + 1 < nLength) {
                const WCHAR next = pchTag[i + 1];
                if (next == u'!' || next == u'?')
                    return CXmlDocument::tagSkip;
                if (next == u'/') {
                    kind = CXmlDocument::tagEnd;
                    nRun = ++i + 1;
                }
            }
        } else {
            // "/>" ends an empty-element tag; its "/" was copied unless it stood right after "<".
            size_t nEnd = i;
            if (i > 0 && pchTag[i - 1] == u'/') {
                kind = CXmlDocument::tagEmpty;
                if (!(i > 1 && pchTag[i - 2] == u'<'))
                    --nEnd;
            }
            take(nRun, nEnd);
            nRun = i + 1;
        }
    }
    take(nRun, nLength);
    pchText = bBuilt ? text.data() : pchSingle ? pchSingle : pchTag;
    nText = bBuilt ? text.size() : nSingle;
    return kind;
}

} // namespace

CXmlDocument::TagKind CXmlDocument::ReadTag(const WCHAR* pchTag, size_t nLength, CString& strText)
{
    std::u16string text;
    const WCHAR* pch = nullptr;
    size_t n = 0;
    const TagKind kind = ReadTagText(pchTag, nLength, text, pch, n);
    strText = kind == tagSkip ? CString() : CString(pch, static_cast<int>(n));
    return kind;
}

// Splits a tag text at its first space into the element's name and attribute text, and
// reads name="value" pairs from the attribute text. Values in double quotes are read as the
// host writes them; single quotes work the same way; a value without its closing quote runs
// to the end of the text; a value without quotes runs to the next white space.
void CXmlDocument::ReadNameAndAttributes(Reading& r, CXmlNode& node, const WCHAR* pch, size_t n)
{
    if (!node.m_attributes.IsEmpty())
        node.m_attributes.RemoveAll();
    size_t p = 0;
    while (p < n && pch[p] != u' ')
        ++p;
    r.Assign(node.m_strName, pch, p);
    if (p == n) {
        node.m_strAttributes.Empty();
        return;
    }
    size_t nFirst = p + 1, nEnd = n;
    Trim(pch, nFirst, nEnd);
    const WCHAR* a = pch + nFirst;
    const size_t na = nEnd - nFirst;
    r.Assign(node.m_strAttributes, a, na);
    size_t nPairs = 0;
    for (size_t pos = 0; pos < na;) {
        size_t eq = pos;
        while (eq < na && a[eq] != u'=')
            ++eq;
        if (eq == na)
            break;
        size_t nName = pos, nNameEnd = eq;
        Trim(a, nName, nNameEnd);
        size_t start = eq + 1;
        while (start < na && IsSpace(a[start]))
            ++start;
        size_t nValue = start, nValueEnd;
        if (start < na && (a[start] == u'"' || a[start] == u'\'')) {
            nValue = start + 1;
            nValueEnd = FindFrom(a, na, a[start], nValue);
            pos = nValueEnd + 1;
        } else {
            nValueEnd = start;
            while (nValueEnd < na && !IsSpace(a[nValueEnd]))
                ++nValueEnd;
            pos = nValueEnd;
        }
        if (r.names.size() <= nPairs) {
            r.names.resize(nPairs * 2 + 4);
            r.values.resize(nPairs * 2 + 4);
            r.keyHashes.resize(nPairs * 2 + 4);
        }
        r.Assign(r.names[nPairs], a + nName, nNameEnd - nName, &r.keyHashes[nPairs]);
        r.Assign(r.values[nPairs], a + nValue, nValueEnd - nValue);
        ++nPairs;
    }
    if (nPairs)
        node.m_attributes.SetAllShared(m_arena, r.names.data(), r.values.data(), r.keyHashes.data(),
                                       static_cast<int>(nPairs));
}

// A tag with no "<" or ">" between its own, given by the characters between them.
void CXmlDocument::ActOnRun(Reading& r, const WCHAR* pch, size_t n)
{
    if (n == 0)
        return; // "<>"
    if (pch[0] == u'!' || pch[0] == u'?')
        return;
    if (pch[0] == u'/') {
        if (n >= 2 && pch[n - 1] == u'/')
            ActOnTag(r, tagEmpty, pch + 1, n - 2); // "</a/>" makes an element
        else if (n >= 2)
            ActOnTag(r, tagEnd, pch + 1, n - 1);
        return; // "</>" names nothing
    }
    if (pch[n - 1] == u'/')
        ActOnTag(r, tagEmpty, pch, n - 1);
    else
        ActOnTag(r, tagStart, pch, n);
}

void CXmlDocument::ActOnTag(Reading& r, TagKind kind, const WCHAR* pchText, size_t nText)
{
    if (kind == tagSkip)
        return;
    if (kind != tagEnd) {
        // "<>" and "</>" hold nothing to name an element by: they are passed over.
        if (nText == 0)
            return;
        if (m_root.m_strName.IsEmpty()) {
            ReadNameAndAttributes(r, m_root, pchText, nText);
        } else {
            m_nodes.push_back(nullptr); // room first, so that an element is never left out
            CXmlNode* pNode = new (*this) CXmlNode;
            m_nodes.back() = pNode;
            pNode->m_pParent = m_pCurrent;
            ReadNameAndAttributes(r, *pNode, pchText, nText);
            m_pCurrent->m_children.AddTail(pNode, m_arena);
            m_pCurrent = pNode;
        }
        if (kind == tagStart)
            return;
    }
    if (m_pCurrent->m_pParent)
        m_pCurrent = m_pCurrent->m_pParent;
}

int CXmlDocument::Parse(const WCHAR* pszText)
{
    const WCHAR* pchOld = m_strSource.GetString();
    if (pszText && pszText >= pchOld && pszText < pchOld + m_strSource.GetLength()) {
        const CString copy(pszText); // a text of the document's own is replaced while read
        return Parse(copy);
    }
    // As Clear, but the arena keeps its blocks for the new tree.
    ReleaseTree(true);
    m_root.m_pParent = nullptr;
    m_pCurrent = &m_root;
    const size_t n = TdStringLength(pszText);
    if (n == 0) {
        m_strSource.Empty();
        return TRUE;
    }
    if (n > static_cast<size_t>(INT_MAX))
        throw std::bad_alloc(); // no CString holds it
    // The text is read where it stands and copied a piece behind the reading, while that
    // piece is still in the cache. A tag and the text between tags are each one run of the
    // source in the usual case; only what the elements keep is carved from the arena.
    WCHAR* pchCopy = m_strSource.GetBufferSetLength(static_cast<int>(n));
    const WCHAR* pch = pszText;
    size_t nCopied = 0;
    auto copyUpTo = [&](size_t nTo) {
        if (nTo - nCopied >= (size_t(16) << 10) || nTo == n) {
            std::memcpy(pchCopy + nCopied, pch + nCopied, (nTo - nCopied) * sizeof(WCHAR));
            nCopied = nTo;
        }
    };

    Reading r(m_textArena);
    for (size_t nTextStart = 0;;) {
        // Outside a tag only "<" counts: a ">" there is an ordinary character of the text.
        const size_t lt = FindFrom(pch, n, u'<', nTextStart);
        copyUpTo(lt);
        if (lt == n)
            break;
        CString& content = m_pCurrent->m_strContent;
        size_t nFirst = nTextStart, nEnd = lt;
        Trim(pch, nFirst, nEnd);
        if (nEnd == nFirst)
            content.Empty(); // the usual case between tags: line breaks and indentation
        else
            content.AssignIn(m_textArena, pch + nFirst, static_cast<int>(nEnd - nFirst));
        // The tag runs to the first ">"; every "<" on the way counts.
        const size_t next = NextBracket(pch, lt + 1, n);
        if (next < n && pch[next] == u'>') {
            ActOnRun(r, pch + lt + 1, next - lt - 1);
            nTextStart = next + 1;
            continue;
        }
        if (next == n)
            break; // a tag cut off by the end of the text is dropped
        content.Empty(); // a "<" inside a tag empties the text
        const size_t gt = FindFrom(pch, n, u'>', next);
        if (gt == n)
            break;
        const WCHAR* pchText = nullptr;
        size_t nText = 0;
        const TagKind kind = ReadTagText(pch + lt, gt - lt + 1, r.tagText, pchText, nText);
        ActOnTag(r, kind, pchText, nText);
        nTextStart = gt + 1;
    }
    copyUpTo(n);
    return TRUE;
}

#include "XmlDocument.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <climits>
#include <cstring>
#include <new>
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

struct Attribute {
    size_t nName, nNameEnd, nValue, nValueEnd;
};

// Reads name="value" pairs from the attribute text. Values in double quotes are read as
// the host writes them; single quotes work the same way; a value without its closing
// quote runs to the end of the text; a value without quotes runs to the next white space.
void FindAttributes(const WCHAR* pch, size_t n, std::vector<Attribute>& out)
{
    out.clear();
    size_t pos = 0;
    while (pos < n) {
        const size_t eq = FindFrom(pch, n, u'=', pos);
        if (eq == n)
            break;
        Attribute a{pos, eq, 0, 0};
        Trim(pch, a.nName, a.nNameEnd);
        size_t start = eq + 1;
        while (start < n && IsSpace(pch[start]))
            ++start;
        if (start < n && (pch[start] == u'"' || pch[start] == u'\'')) {
            const size_t end = FindFrom(pch, n, pch[start], start + 1);
            a.nValue = start + 1;
            a.nValueEnd = end;
            pos = end + 1;
        } else {
            size_t end = start;
            while (end < n && !IsSpace(pch[end]))
                ++end;
            a.nValue = start;
            a.nValueEnd = end;
            pos = end;
        }
        out.push_back(a);
    }
}

} // namespace

// What one reading keeps between tags: the texts kept once, and work space.
struct CXmlDocument::Reading {
    explicit Reading(TdArena& a) : arena(a), hashes(kSlots), shared(kSlots) {}

    // Short texts kept once, in a table of fixed size that stops taking new texts when half
    // full: names and the common values come early, and lookups stay in the cache. A lookup
    // walks the hashes alone, a small array of their own, and looks at a text only when its
    // hash matches.
    struct Shared {
        size_t nLength = 0;
        CString text;
    };
    static constexpr size_t kSlots = 8192;

    TdArena& arena;
    std::vector<size_t> hashes; // 0: a free slot
    std::vector<Shared> shared;
    size_t nShared = 0;
    std::u16string tagText; // a tag whose text is not one run of the source
    std::vector<Attribute> attributes;
    std::vector<CString> names, values; // of the attributes of one tag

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

    // s = the text, carved from the arena; a short text is carved once and shared.
    void Assign(CString& s, const WCHAR* pch, size_t n)
    {
        if (n == 0) {
            s.Empty();
            return;
        }
        if (n <= kSharedUpTo) {
            const size_t h = Hash(pch, n);
            const std::u16string_view text(pch, n);
            for (size_t i = h & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
                if (hashes[i] == 0) {
                    if (nShared * 2 >= kSlots)
                        break; // full enough: this one is not kept once
                    Shared& slot = shared[i];
                    hashes[i] = h;
                    slot.nLength = n;
                    slot.text.AssignIn(arena, pch, static_cast<int>(n));
                    ++nShared;
                    s.AssignShared(slot.text);
                    return;
                }
                if (hashes[i] == h && shared[i].nLength == n && shared[i].text.View() == text) {
                    s.AssignShared(shared[i].text);
                    return;
                }
            }
        }
        s.AssignIn(arena, pch, static_cast<int>(n));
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

// Splits a tag text at its first space into the element's name and attribute text.
void CXmlDocument::ReadNameAndAttributes(Reading& r, CXmlNode& node, const WCHAR* pch, size_t n)
{
    if (!node.m_attributes.IsEmpty())
        node.m_attributes.RemoveAll();
    const size_t p = FindFrom(pch, n, u' ', 0);
    r.Assign(node.m_strName, pch, p);
    if (p == n) {
        node.m_strAttributes.Empty();
        return;
    }
    size_t nFirst = p + 1, nEnd = n;
    Trim(pch, nFirst, nEnd);
    r.Assign(node.m_strAttributes, pch + nFirst, nEnd - nFirst);
    const WCHAR* pchAttr = node.m_strAttributes.GetString();
    FindAttributes(pchAttr, static_cast<size_t>(node.m_strAttributes.GetLength()), r.attributes);
    if (r.attributes.empty())
        return;
    const size_t nPairs = r.attributes.size();
    if (r.names.size() < nPairs) {
        r.names.resize(nPairs);
        r.values.resize(nPairs);
    }
    for (size_t k = 0; k < nPairs; ++k) {
        const Attribute& a = r.attributes[k];
        r.Assign(r.names[k], pchAttr + a.nName, a.nNameEnd - a.nName);
        r.Assign(r.values[k], pchAttr + a.nValue, a.nValueEnd - a.nValue);
    }
    node.m_attributes.SetAllShared(m_arena, r.names.data(), r.values.data(), static_cast<int>(nPairs));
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
    // The text is copied a piece ahead of the reading, so that each piece is read while it
    // is still in the cache.
    WCHAR* pch = m_strSource.GetBufferSetLength(static_cast<int>(n));
    size_t nCopied = 0;
    auto copyMore = [&] {
        const size_t nTo = std::min(n, nCopied + (size_t(16) << 10));
        std::memcpy(pch + nCopied, pszText + nCopied, (nTo - nCopied) * sizeof(WCHAR));
        nCopied = nTo;
    };

    // The tag and the text between tags are each one run of the source, so they are read
    // in place; only what the elements keep is carved from the arena.
    Reading r(m_textArena);
    bool bInsideTag = false;
    size_t nTextStart = 0;
    size_t nTagStart = 0;
    for (size_t i = 0;; ++i) {
        i = NextBracket(pch, i, nCopied);
        if (i == nCopied) {
            if (nCopied == n)
                break;
            copyMore();
            --i; // look again from here
            continue;
        }
        const WCHAR ch = pch[i];
        if (ch == u'<') {
            // Inside a tag the text buffer has been empty since the tag's first "<".
            CString& content = m_pCurrent->m_strContent;
            if (bInsideTag) {
                content.Empty();
            } else {
                size_t nFirst = nTextStart, nEnd = i;
                Trim(pch, nFirst, nEnd);
                if (nEnd == nFirst)
                    content.Empty(); // the usual case between tags: line breaks and indentation
                else
                    content.AssignIn(m_textArena, pch + nFirst, static_cast<int>(nEnd - nFirst));
                nTagStart = i;
                bInsideTag = true;
            }
        } else if (ch == u'>' && bInsideTag) {
            const WCHAR* pchText = nullptr;
            size_t nText = 0;
            const TagKind kind = ReadTagText(pch + nTagStart, i - nTagStart + 1, r.tagText, pchText, nText);
            ActOnTag(r, kind, pchText, nText);
            bInsideTag = false;
            nTextStart = i + 1;
        }
        // A ">" outside any tag is an ordinary character of the text.
    }
    return TRUE;
}

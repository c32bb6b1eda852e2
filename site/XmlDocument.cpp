#include "XmlDocument.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A block of element slots. Each slot starts with a pointer back to its block; the block
// counts its live elements, plus one while its document still carves from it, and is freed
// when the count drops to zero. A site is read and dropped as a whole, so this spares the
// allocator several hundred thousand separate nodes. A document and its elements are used
// from one thread at a time, so the count is a plain one.
struct TdXmlNodeBlock {
    size_t nLive;
    size_t nUsed;
    size_t nSlots;
};

namespace {

constexpr size_t RoundUp(size_t n, size_t to)
{
    return (n + to - 1) / to * to;
}

constexpr size_t kAlign = alignof(std::max_align_t);
constexpr size_t kBlockHeader = RoundUp(sizeof(TdXmlNodeBlock), kAlign);
constexpr size_t kSlotPrefix = RoundUp(sizeof(TdXmlNodeBlock*), kAlign);
constexpr size_t kSlot = RoundUp(kSlotPrefix + sizeof(CXmlNode), kAlign);
constexpr size_t kFirstBlockSlots = 16;
constexpr size_t kMaxBlockSlots = 256;

TdXmlNodeBlock* NewBlock(size_t nSlots, size_t nSlotSize)
{
    void* p = ::operator new(kBlockHeader + nSlots * nSlotSize);
    return new (p) TdXmlNodeBlock{0, 0, nSlots};
}

void* CarveSlot(TdXmlNodeBlock* pBlock, size_t nSlotSize)
{
    char* slot = reinterpret_cast<char*>(pBlock) + kBlockHeader + nSlotSize * pBlock->nUsed++;
    ++pBlock->nLive;
    *reinterpret_cast<TdXmlNodeBlock**>(slot) = pBlock;
    return slot + kSlotPrefix;
}

void ReleaseBlock(TdXmlNodeBlock* pBlock) noexcept
{
    if (--pBlock->nLive == 0) {
        pBlock->~TdXmlNodeBlock();
        ::operator delete(pBlock);
    }
}

bool IsSpace(WCHAR ch)
{
    return ch < 0x80 ? ch == u' ' || (ch >= 0x09 && ch <= 0x0D) : TdIsSpace(ch);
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

// The tag buffer starts with room for 4096 characters and doubles its room when a tag
// outgrows it, so that appending stays linear however long the site description is.
void EnsureRoom(std::u16string& s, size_t nNeeded)
{
    size_t nRoom = s.capacity();
    if (nNeeded <= nRoom)
        return;
    if (nRoom < 4096)
        nRoom = 4096;
    while (nRoom < nNeeded)
        nRoom *= 2;
    s.reserve(nRoom);
}

// The characters [nFirst, nEnd) of pch without white space at either end.
void AssignTrimmed(std::u16string& out, const WCHAR* pch, size_t nFirst, size_t nEnd)
{
    while (nFirst < nEnd && IsSpace(pch[nFirst]))
        ++nFirst;
    while (nEnd > nFirst && IsSpace(pch[nEnd - 1]))
        --nEnd;
    if (nEnd == nFirst)
        out.clear(); // the usual case between tags: line breaks and indentation
    else
        out.assign(pch + nFirst, nEnd - nFirst);
}

size_t FindFrom(const std::u16string& s, WCHAR ch, size_t nFrom)
{
    return nFrom < s.size() ? s.find(ch, nFrom) : std::u16string::npos;
}

// Reads name="value" pairs from the attribute text. Values in double quotes are read as
// the host writes them; single quotes work the same way; a value without its closing
// quote runs to the end of the text; a value without quotes runs to the next white space.
void ReadAttributes(CXmlNode& node, std::u16string& name)
{
    const std::u16string& s = node.m_strAttributes.str();
    const WCHAR* pch = s.c_str();
    const size_t n = s.size();
    std::u16string value;
    size_t pos = 0;
    while (pos < n) {
        const size_t eq = FindFrom(s, u'=', pos);
        if (eq == std::u16string::npos)
            break;
        AssignTrimmed(name, pch, pos, eq);
        size_t start = eq + 1;
        while (start < n && IsSpace(pch[start]))
            ++start;
        if (start < n && (pch[start] == u'"' || pch[start] == u'\'')) {
            const size_t close = FindFrom(s, pch[start], start + 1);
            const size_t end = close == std::u16string::npos ? n : close;
            value.assign(pch + start + 1, end - start - 1);
            pos = end + 1;
        } else {
            size_t end = start;
            while (end < n && !IsSpace(pch[end]))
                ++end;
            value.assign(pch + start, end - start);
            pos = end;
        }
        node.m_attributes[name.c_str()].str() = value;
    }
}

// Splits a tag text at its first space into the element's name and attribute text.
void ReadNameAndAttributes(const std::u16string& text, CXmlNode& node, std::u16string& nameBuffer)
{
    if (!node.m_attributes.IsEmpty())
        node.m_attributes.RemoveAll();
    const size_t p = text.find(u' ');
    if (p == std::u16string::npos) {
        node.m_strName.str() = text;
        node.m_strAttributes.Empty();
        return;
    }
    node.m_strName.str().assign(text, 0, p);
    AssignTrimmed(node.m_strAttributes.str(), text.c_str(), p + 1, text.size());
    ReadAttributes(node, nameBuffer);
}

} // namespace

CXmlNode::CXmlNode() : m_pParent(nullptr), m_posChild(nullptr) {}

void* CXmlNode::operator new(size_t nSize)
{
    const size_t nSlot = RoundUp(kSlotPrefix + nSize, kAlign);
    return CarveSlot(NewBlock(1, nSlot), nSlot);
}

void* CXmlNode::operator new(size_t nSize, CXmlDocument& doc)
{
    if (nSize != sizeof(CXmlNode))
        return operator new(nSize);
    TdXmlNodeBlock* pBlock = doc.m_pNodeBlock;
    if (!pBlock || pBlock->nUsed == pBlock->nSlots) {
        TdXmlNodeBlock* pNew = NewBlock(doc.m_nNextBlockSlots, kSlot);
        pNew->nLive = 1; // the document's hold
        doc.ReleaseNodeBlock();
        doc.m_pNodeBlock = pBlock = pNew;
        doc.m_nNextBlockSlots = std::min(doc.m_nNextBlockSlots * 2, kMaxBlockSlots);
    }
    return CarveSlot(pBlock, kSlot);
}

void CXmlNode::operator delete(void* p) noexcept
{
    if (p)
        ReleaseBlock(*reinterpret_cast<TdXmlNodeBlock**>(static_cast<char*>(p) - kSlotPrefix));
}

void CXmlNode::operator delete(void* p, CXmlDocument&) noexcept
{
    operator delete(p);
}

CXmlNode::~CXmlNode()
{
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
    CString value;
    m_attributes.Lookup(pszName, value);
    return value;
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

CXmlDocument::CXmlDocument() : m_pCurrent(&m_root), m_nNextBlockSlots(kFirstBlockSlots) {}

CXmlDocument::~CXmlDocument()
{
    m_root.DeleteChildren();
    ReleaseNodeBlock();
}

void CXmlDocument::ReleaseNodeBlock()
{
    if (m_pNodeBlock)
        ReleaseBlock(m_pNodeBlock);
    m_pNodeBlock = nullptr;
}

void CXmlDocument::Clear()
{
    m_root.DeleteChildren();
    m_root.m_strName.Empty();
    m_root.m_strAttributes.Empty();
    m_root.m_strContent.Empty();
    // The document element's attributes go too, so that nothing of an earlier site remains.
    m_root.m_attributes.RemoveAll();
    m_root.m_pParent = nullptr;
    m_root.m_posChild = nullptr;
    m_pCurrent = &m_root;
    ReleaseNodeBlock();
    m_nNextBlockSlots = kFirstBlockSlots;
}

CXmlDocument::TagKind CXmlDocument::ReadTag(const WCHAR* pchTag, size_t nLength, CString& strText)
{
    std::u16string& out = strText.str();
    out.clear();
    EnsureRoom(out, nLength);

    // Only "<" and ">", and what stands right after "<" or right before ">", decide
    // anything; the characters between them are copied a run at a time from nRun.
    TagKind kind = tagStart;
    size_t nRun = 0;
    for (size_t i = 0; (i = NextBracket(pchTag, i, nLength)) < nLength; ++i) {
        if (pchTag[i] == u'<') {
            out.append(pchTag + nRun, i - nRun);
            nRun = i + 1;
            if (i + 1 < nLength) {
                const WCHAR next = pchTag[i + 1];
                if (next == u'!' || next == u'?')
                    return tagSkip;
                if (next == u'/') {
                    kind = tagEnd;
                    nRun = ++i + 1;
                }
            }
        } else {
            // "/>" ends an empty-element tag; its "/" was copied unless it stood right after "<".
            size_t nEnd = i;
            if (i > 0 && pchTag[i - 1] == u'/') {
                kind = tagEmpty;
                if (!(i > 1 && pchTag[i - 2] == u'<'))
                    --nEnd;
            }
            out.append(pchTag + nRun, nEnd - nRun);
            nRun = i + 1;
        }
    }
    out.append(pchTag + nRun, nLength - nRun);
    return kind;
}

void CXmlDocument::ActOnTag(TagKind kind, const CString& strText, std::u16string& nameBuffer)
{
    if (kind == tagSkip)
        return;
    if (kind != tagEnd) {
        // "<>" and "</>" hold nothing to name an element by: they are passed over.
        if (strText.IsEmpty())
            return;
        if (m_root.m_strName.IsEmpty()) {
            ReadNameAndAttributes(strText.str(), m_root, nameBuffer);
        } else {
            CXmlNode* pNode = new (*this) CXmlNode;
            pNode->m_pParent = m_pCurrent;
            ReadNameAndAttributes(strText.str(), *pNode, nameBuffer);
            m_pCurrent->m_children.AddTail(pNode);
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
    Clear();
    m_strSource = pszText ? pszText : u"";

    const WCHAR* pch = m_strSource.GetString();
    const size_t n = m_strSource.str().size();
    if (n == 0)
        return TRUE;

    // The tag and the text between tags are each one run of the source, so they are read
    // in place; only the tag text and attribute names are built, in work buffers.
    CString strTag;
    strTag.Preallocate(4096);
    std::u16string nameBuffer;
    nameBuffer.reserve(64);
    bool bInsideTag = false;
    size_t nTextStart = 0;
    size_t nTagStart = 0;
    for (size_t i = 0; (i = NextBracket(pch, i, n)) < n; ++i) {
        const WCHAR ch = pch[i];
        if (ch == u'<') {
            // Inside a tag the text buffer has been empty since the tag's first "<".
            std::u16string& content = m_pCurrent->m_strContent.str();
            if (bInsideTag) {
                content.clear();
            } else {
                AssignTrimmed(content, pch, nTextStart, i);
                nTagStart = i;
                bInsideTag = true;
            }
        } else if (ch == u'>' && bInsideTag) {
            const TagKind kind = ReadTag(pch + nTagStart, i - nTagStart + 1, strTag);
            ActOnTag(kind, strTag, nameBuffer);
            bInsideTag = false;
            nTextStart = i + 1;
        }
        // A ">" outside any tag is an ordinary character of the text.
    }
    return TRUE;
}

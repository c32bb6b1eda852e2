/*
 * Implements archiving for a string array, a string-to-string hash map and a linked list of object
 * pointers. The map keeps its entries in one block in the order they were added and links them by
 * number, so its chains survive a move of the block. Lookups hash the key and go through Find;
 * operator[] does the same and calls Add on a miss, which grows the block and keeps chains and
 * index in step. Map and list can both take memory from a TdArena, marked by a flag bit so that
 * freeing leaves it alone; that memory must outlast their use of it.
 */
#include "Collections.h"

#include "Archive.h"

#include <algorithm>
#include <iterator>
#include <new>

void CStringArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(GetSize()));
        for (const CString& s : m_data)
            ar << s;
    } else {
        DWORD n = ar.ReadCount();
        // Texts are read into a separate vector and swapped in at the end, so an exception part
        // way leaves the old contents. Nothing is reserved from n, so memory grows only with the
        // texts actually read.
        std::vector<CString> items;
        for (DWORD i = 0; i < n; ++i) {
            CString s;
            ar >> s;
            items.push_back(std::move(s));
        }
        m_data.swap(items);
    }
}

// ---- CMapStringToString ----

struct CMapStringToString::Index {
    int heads[kHashTableSize];
    std::vector<int> slots; // open addressing by hash: entry, or -1
};

namespace {

size_t SlotOf(UINT nHash, size_t nMask)
{
    // The mask works as a remainder only because table sizes are powers of two. With 64 slots
    // (mask 63), hash 1 goes to slot 49 and hash 2 to slot 34.
    return (static_cast<size_t>(nHash) * 0x9E3779B1u) & nMask;
}

} // namespace

CMapStringToString::CMapStringToString(int) {}

CMapStringToString::CMapStringToString(const CMapStringToString& src) : CObject()
{
    CopyFrom(src);
}

CMapStringToString::CMapStringToString(CMapStringToString&& src) noexcept
    : CObject(), m_pEntries(src.m_pEntries), m_pIndex(src.m_pIndex), m_nCount(src.m_nCount), m_nAlloc(src.m_nAlloc)
{
    // The source must forget the block, or both destructors would free it. The arena flag travels
    // along inside m_nAlloc.
    src.m_pEntries = nullptr;
    src.m_pIndex = nullptr;
    src.m_nCount = src.m_nAlloc = 0;
}

CMapStringToString& CMapStringToString::operator=(const CMapStringToString& src)
{
    // Assigning a map to itself would otherwise free the entries about to be copied.
    if (&src != this) {
        RemoveAll();
        CopyFrom(src);
    }
    return *this;
}

CMapStringToString& CMapStringToString::operator=(CMapStringToString&& src) noexcept
{
    if (&src != this) {
        FreeEntries();
        m_pEntries = src.m_pEntries;
        m_pIndex = src.m_pIndex;
        m_nCount = src.m_nCount;
        m_nAlloc = src.m_nAlloc;
        src.m_pEntries = nullptr;
        src.m_pIndex = nullptr;
        src.m_nCount = src.m_nAlloc = 0;
    }
    return *this;
}

CMapStringToString::~CMapStringToString()
{
    FreeEntries();
}

// Expects an empty map without a block. The copy's entries go to the heap even when the source's
// lie in an arena, since Grow allocates there.
void CMapStringToString::CopyFrom(const CMapStringToString& src)
{
    // Same entries in the same order give the same chains.
    Grow(src.m_nCount);
    for (int i = 0; i < src.m_nCount; ++i) {
        new (&m_pEntries[i]) Assoc(src.m_pEntries[i]);
        // Counted one by one, so that m_nCount covers only entries already constructed.
        ++m_nCount;
    }
    Relink();
}

void CMapStringToString::FreeEntries() noexcept
{
    // Entries are built by placement new, so their destructors are run by hand, even in an arena
    // block; only the block itself is left to the arena.
    for (int i = 0; i < m_nCount; ++i)
        m_pEntries[i].~Assoc();
    if (!(m_nAlloc & kInArena))
        ::operator delete(m_pEntries);
    delete m_pIndex;
    m_pEntries = nullptr;
    m_pIndex = nullptr;
    m_nCount = m_nAlloc = 0;
}

UINT CMapStringToString::HashKey(const WCHAR* key)
{
    // Each step is hash * 33 + character, wrapping on overflow: "ab" gives 97 * 33 + 98 = 3299,
    // which is bucket 1 of 17. A null key hashes to 0, like an empty one. Changing this changes
    // the walking and storing order.
    UINT nHash = 0;
    if (key)
        while (*key)
            nHash = (nHash << 5) + nHash + *key++;
    return nHash;
}

int CMapStringToString::Head(UINT bucket) const
{
    if (m_pIndex)
        return m_pIndex->heads[bucket];
    // Without an index, the first match from the end is the bucket's newest entry.
    for (int i = m_nCount; i-- > 0;)
        if (m_pEntries[i].nHash % kHashTableSize == bucket)
            return i;
    return -1;
}

// nHash must be HashKey(key), as entries are compared by hash before their texts. A null key is
// looked up as the empty text.
int CMapStringToString::Find(const WCHAR* key, UINT nHash) const
{
    const std::u16string_view k(key ? key : u"");
    if (m_pIndex) {
        const size_t nMask = m_pIndex->slots.size() - 1;
        // Probing ends at the first empty slot. There is one to find because Add and Relink keep
        // the table at most half full, and entries are not removed singly, so no gap can cut a
        // probe short.
        for (size_t s = SlotOf(nHash, nMask);; s = (s + 1) & nMask) {
            const int i = m_pIndex->slots[s];
            if (i < 0)
                return -1;
            if (m_pEntries[i].nHash == nHash && m_pEntries[i].key.View() == k)
                return i;
        }
    }
    for (int i = Head(nHash % kHashTableSize); i >= 0; i = m_pEntries[i].nPrev)
        if (m_pEntries[i].nHash == nHash && m_pEntries[i].key.View() == k)
            return i;
    return -1;
}

void CMapStringToString::Grow(int nAtLeast)
{
    if (nAtLeast <= Room())
        return;
    // Room goes 4, 8, 16 and so on when entries are added singly. References and pointers to
    // values handed out earlier are invalid after a move.
    const int nRoom = std::max({nAtLeast, Room() * 2, 4});
    auto* p = static_cast<Assoc*>(::operator new(static_cast<size_t>(nRoom) * sizeof(Assoc)));
    for (int i = 0; i < m_nCount; ++i) {
        new (&p[i]) Assoc(std::move(m_pEntries[i]));
        m_pEntries[i].~Assoc();
    }
    if (!(m_nAlloc & kInArena))
        ::operator delete(m_pEntries);
    m_pEntries = p;
    // Written without kInArena, since the new block is on the heap and must be deleted later.
    m_nAlloc = nRoom;
}

// A new entry at the end, linked as the newest of its bucket; its texts are still empty.
CMapStringToString::Assoc& CMapStringToString::Add(UINT nHash)
{
    // The caller has already made sure that the key is absent; no duplicate check is made here.
    // Growing comes first because it may move the block.
    Grow(m_nCount + 1);
    const UINT bucket = nHash % kHashTableSize;
    const int i = m_nCount;
    // Head is asked before m_nCount rises, so it returns the previous newest entry of the bucket,
    // not this one.
    Assoc* a = new (&m_pEntries[i]) Assoc{CString(), CString(), nHash, Head(bucket)};
    ++m_nCount;
    if (m_pIndex) {
        m_pIndex->heads[bucket] = i;
        // An index made at 32 entries has 128 slots and serves up to 64 entries; the 65th brings a
        // rebuild with 512.
        if (static_cast<size_t>(m_nCount) * 2 > m_pIndex->slots.size()) {
            Relink();
        } else {
            const size_t nMask = m_pIndex->slots.size() - 1;
            size_t s = SlotOf(nHash, nMask);
            while (m_pIndex->slots[s] >= 0)
                s = (s + 1) & nMask;
            m_pIndex->slots[s] = i;
        }
    } else if (m_nCount >= kIndexFrom) {
        Relink();
    }
    return *a;
}

// Rebuilds the chains, and the index of a large map, after entries moved.
void CMapStringToString::Relink()
{
    int heads[kHashTableSize];
    std::fill(std::begin(heads), std::end(heads), -1);
    // Going from oldest to newest leaves each head at the newest entry of its bucket.
    for (int i = 0; i < m_nCount; ++i) {
        const UINT bucket = m_pEntries[i].nHash % kHashTableSize;
        m_pEntries[i].nPrev = heads[bucket];
        heads[bucket] = i;
    }
    if (m_nCount < kIndexFrom) {
        delete m_pIndex;
        m_pIndex = nullptr;
        return;
    }
    if (!m_pIndex)
        m_pIndex = new Index;
    std::copy(std::begin(heads), std::end(heads), m_pIndex->heads);
    size_t nSlots = 64;
    // At least four slots per entry, so that many can be added before the next rebuild: 32 entries
    // take 128 slots.
    while (nSlots < static_cast<size_t>(m_nCount) * 4)
        nSlots *= 2;
    m_pIndex->slots.assign(nSlots, -1);
    const size_t nMask = nSlots - 1;
    for (int i = 0; i < m_nCount; ++i) {
        size_t s = SlotOf(m_pEntries[i].nHash, nMask);
        while (m_pIndex->slots[s] >= 0)
            s = (s + 1) & nMask;
        m_pIndex->slots[s] = i;
    }
}

BOOL CMapStringToString::Lookup(const WCHAR* key, CString& rValue) const
{
    const int i = Find(key, HashKey(key));
    if (i < 0)
        return FALSE;
    // rValue is written only on a hit; a miss leaves it as it was.
    rValue = m_pEntries[i].value;
    return TRUE;
}

const CString* CMapStringToString::PLookup(const WCHAR* key) const
{
    const int i = Find(key, HashKey(key));
    // Points into the entry block, so it holds only until the block moves or is freed.
    return i < 0 ? nullptr : &m_pEntries[i].value;
}

CString& CMapStringToString::operator[](const WCHAR* key)
{
    const UINT nHash = HashKey(key);
    const int i = Find(key, nHash);
    if (i >= 0)
        return m_pEntries[i].value;
    // A missing key is inserted with an empty value, so even reading through this operator can
    // enlarge the map.
    Assoc& a = Add(nHash);
    a.key = key;
    return a.value;
}

void CMapStringToString::SetAt(const WCHAR* key, const WCHAR* newValue)
{
    (*this)[key] = newValue;
}

void CMapStringToString::SetAllShared(TdArena& arena, const CString* pKeys, const CString* pValues, int n)
{
    std::vector<UINT> hashes(n > 0 ? static_cast<size_t>(n) : 0);
    for (int k = 0; k < n; ++k)
        hashes[static_cast<size_t>(k)] = HashKey(pKeys[k]);
    SetAllShared(arena, pKeys, pValues, hashes.data(), n);
}

void CMapStringToString::SetAllShared(TdArena& arena, const CString* pKeys, const CString* pValues,
                                      const UINT* pHashes, int n)
{
    // Fills only a map that has no block yet; otherwise, or with no pairs, it returns without a
    // change.
    if (m_nCount || m_pEntries || n <= 0)
        return;
    m_pEntries = static_cast<Assoc*>(arena.Allocate(static_cast<size_t>(n) * sizeof(Assoc), alignof(Assoc)));
    // Room for n entries suffices even if every key differs, so Add does not move the block during
    // this call. n must stay below the flag bit.
    m_nAlloc = n | kInArena;
    if (n < kIndexFrom) {
        // The few pairs of an element: duplicates and bucket chains by a look back over the
        // entries made so far, a shared key being the same text as its earlier copy.
        for (int k = 0; k < n; ++k) {
            const UINT nHash = pHashes[k];
            const CString& key = pKeys[k];
            int i = m_nCount;
            while (--i >= 0) {
                const CString& other = m_pEntries[i].key;
                if (m_pEntries[i].nHash == nHash &&
                    (other.GetString() == key.GetString() || other.View() == key.View()))
                    break;
            }
            if (i >= 0) {
                // A repeated key keeps its first place and takes the later value: keys a, b, a
                // leave two entries, with a holding the third value.
                m_pEntries[i].value.AssignShared(pValues[k]);
                continue;
            }
            const UINT bucket = nHash % kHashTableSize;
            // Ends at the newest earlier entry of the same bucket, or at -1, just what Head would
            // return.
            int nPrev = m_nCount;
            while (--nPrev >= 0 && m_pEntries[nPrev].nHash % kHashTableSize != bucket) {
            }
            Assoc* a = new (&m_pEntries[m_nCount]) Assoc{CString(), CString(), nHash, nPrev};
            ++m_nCount;
            a->key.AssignShared(key);
            a->value.AssignShared(pValues[k]);
        }
        return;
    }
    // Larger sets go through Find and Add, which builds the index once 32 different keys are in.
    for (int k = 0; k < n; ++k) {
        const UINT nHash = pHashes[k];
        const int i = Find(pKeys[k], nHash);
        if (i >= 0) {
            m_pEntries[i].value.AssignShared(pValues[k]);
            continue;
        }
        Assoc& a = Add(nHash);
        a.key.AssignShared(pKeys[k]);
        a.value.AssignShared(pValues[k]);
    }
}

void CMapStringToString::RemoveAll()
{
    FreeEntries();
}

// A position is the entry's place plus one, so that it is never null.
POSITION CMapStringToString::GetStartPosition() const
{
    // Buckets are walked in ascending order. Adding "a", "r" and "b" puts the first two in bucket
    // 12 and "b" in 13, so the walk gives r, a, b.
    for (UINT b = 0; b < kHashTableSize && m_nCount; ++b)
        if (const int head = Head(b); head >= 0)
            return reinterpret_cast<POSITION>(static_cast<UINT_PTR>(head) + 1);
    return nullptr;
}

void CMapStringToString::GetNextAssoc(POSITION& rNextPosition, CString& rKey, CString& rValue) const
{
    // The position must not be null. Being a number and not an address, it stays good when an
    // insertion moves the block.
    const int i = static_cast<int>(reinterpret_cast<UINT_PTR>(rNextPosition) - 1);
    const Assoc& a = m_pEntries[i];
    rKey = a.key;
    rValue = a.value;
    // Follows the chain to the next older entry, and at its end moves on to the head of the next
    // bucket in use.
    int next = a.nPrev;
    for (UINT b = a.nHash % kHashTableSize + 1; b < kHashTableSize && next < 0; ++b)
        next = Head(b);
    rNextPosition = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<UINT_PTR>(next) + 1);
}

void CMapStringToString::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_nCount));
        for (UINT b = 0; b < kHashTableSize; ++b)
            for (int i = Head(b); i >= 0; i = m_pEntries[i].nPrev)
                ar << m_pEntries[i].key << m_pEntries[i].value;
    } else {
        // Pairs are added to what the map already holds, replacing values of equal keys. Loaded
        // into an empty map, each bucket's chain runs opposite to the stored order, as the pair
        // read last becomes the newest.
        DWORD n = ar.ReadCount();
        for (DWORD i = 0; i < n; ++i) {
            CString key, value;
            ar >> key >> value;
            SetAt(key, value);
        }
    }
}

// ---- CObList ----

CObList::~CObList()
{
    RemoveAll();
}

void CObList::FreeNode(Node* n)
{
    // The mark in the lowest bit is free for use because nodes are aligned to more than one byte.
    if (!(n->nPrev & 1)) {
        delete n;
        --m_nHeapNodes;
    }
}

POSITION CObList::Link(Node* n, bool bAtHead)
{
    n->pNext = nullptr;
    if (!m_pHead) {
        // A single node is its own tail. Back links form a ring while forward links end in null;
        // SetPrev keeps the arena mark the caller put in nPrev.
        SetPrev(n, n);
        m_pHead = n;
    } else {
        Node* tail = Prev(m_pHead);
        if (bAtHead) {
            n->pNext = m_pHead;
            SetPrev(n, tail);
            SetPrev(m_pHead, n);
            m_pHead = n;
        } else {
            SetPrev(n, tail);
            tail->pNext = n;
            // The head's back link must follow each change of tail, as it is the only record of
            // it.
            SetPrev(m_pHead, n);
        }
    }
    ++m_nCount;
    return reinterpret_cast<POSITION>(n);
}

POSITION CObList::AddHead(CObject* p)
{
    Node* n = new Node{nullptr, 0, p};
    ++m_nHeapNodes;
    return Link(n, true);
}

POSITION CObList::AddTail(CObject* p)
{
    Node* n = new Node{nullptr, 0, p};
    ++m_nHeapNodes;
    return Link(n, false);
}

POSITION CObList::AddTail(CObject* p, TdArena& arena)
{
    Node* n = new (arena.Allocate(sizeof(Node), alignof(Node))) Node{nullptr, 1, p};
    return Link(n, false);
}

CObject*& CObList::GetHead()
{
    // The list must not be empty; this holds for GetTail, RemoveHead and RemoveTail too.
    return m_pHead->data;
}

CObject*& CObList::GetTail()
{
    return Prev(m_pHead)->data;
}

CObject* CObList::RemoveHead()
{
    Node* n = m_pHead;
    // Taken before RemoveAt, which may delete the node. The object itself is left to the caller.
    CObject* p = n->data;
    RemoveAt(reinterpret_cast<POSITION>(n));
    return p;
}

CObject* CObList::RemoveTail()
{
    Node* n = Prev(m_pHead);
    CObject* p = n->data;
    RemoveAt(reinterpret_cast<POSITION>(n));
    return p;
}

void CObList::RemoveAll()
{
    // Nodes carved from an arena go with it; only the heap's need a walk.
    for (Node* n = m_pHead; n && m_nHeapNodes > 0;) {
        // Read before the node is freed. The walk stops after the last heap node, even if arena
        // nodes follow.
        Node* next = n->pNext;
        FreeNode(n);
        n = next;
    }
    m_pHead = nullptr;
    m_nCount = 0;
}

void CObList::RemoveAt(POSITION position)
{
    Node* n = reinterpret_cast<Node*>(position);
    if (n == m_pHead) {
        // The next node becomes head and inherits the link to the tail. With two nodes that link
        // leads to itself, as a single node's must.
        m_pHead = n->pNext;
        if (m_pHead)
            SetPrev(m_pHead, Prev(n)); // the tail
    } else {
        Node* prev = Prev(n);
        prev->pNext = n->pNext;
        // Removing the tail has no next node to update, so the head's back link is set instead:
        // from A, B, C without C, A leads back to B.
        SetPrev(n->pNext ? n->pNext : m_pHead, prev);
    }
    FreeNode(n);
    --m_nCount;
}

POSITION CObList::Find(CObject* searchValue, POSITION startAfter) const
{
    // The search begins after startAfter, so passing the last result finds the next occurrence of
    // the same pointer.
    Node* n = startAfter ? reinterpret_cast<Node*>(startAfter)->pNext : m_pHead;
    for (; n; n = n->pNext)
        if (n->data == searchValue)
            return reinterpret_cast<POSITION>(n);
    return nullptr;
}

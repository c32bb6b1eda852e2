#pragma once
// The class library's collections: CArray, CStringArray, CMapStringToString, CObList.
#include "CObject.h"
#include "Arena.h"
#include "CString.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using POSITION = struct TdPosition*;

// Elements are held by value in one block. Growth is geometric and relocation moves the
// elements, so appending stays amortised constant even for elements that own branches.
template <class TYPE, class ARG_TYPE = const TYPE&, class ALLOC = std::allocator<TYPE>>
class CArray : public CObject {
public:
    CArray() = default;
    CArray(const CArray&) = default;
    CArray(CArray&&) noexcept = default;
    CArray& operator=(const CArray&) = default;
    CArray& operator=(CArray&&) noexcept = default;
    ~CArray() override; // defined below, so that the element type may still be incomplete here

    int GetSize() const { return static_cast<int>(m_data.size()); }
    bool IsEmpty() const { return m_data.empty(); }
    void SetSize(int nNewSize, int /*nGrowBy*/ = -1) { m_data.resize(nNewSize > 0 ? static_cast<size_t>(nNewSize) : 0); }
    void Reserve(int n) { if (n > 0) m_data.reserve(static_cast<size_t>(n)); }
    void RemoveAll() { m_data.clear(); }

    const TYPE& GetAt(int i) const { return m_data[static_cast<size_t>(i)]; }
    TYPE& GetAt(int i) { return m_data[static_cast<size_t>(i)]; }
    TYPE& ElementAt(int i) { return m_data[static_cast<size_t>(i)]; }
    const TYPE& ElementAt(int i) const { return m_data[static_cast<size_t>(i)]; }
    TYPE& operator[](int i) { return m_data[static_cast<size_t>(i)]; }
    const TYPE& operator[](int i) const { return m_data[static_cast<size_t>(i)]; }

    int Add(ARG_TYPE v)
    {
        m_data.push_back(v);
        return GetSize() - 1;
    }
    // Appends a new default element and returns it, for reading elements in place.
    TYPE& AddNew()
    {
        m_data.emplace_back();
        return m_data.back();
    }
    void Swap(CArray& other) noexcept { m_data.swap(other.m_data); }

    auto begin() { return m_data.begin(); }
    auto end() { return m_data.end(); }
    auto begin() const { return m_data.begin(); }
    auto end() const { return m_data.end(); }

protected:
    std::vector<TYPE, ALLOC> m_data;
};

template <class TYPE, class ARG_TYPE, class ALLOC>
CArray<TYPE, ARG_TYPE, ALLOC>::~CArray() = default;

class TDAPI CStringArray : public CArray<CString, const CString&> {
public:
    int Add(const CString& s) { return CArray::Add(s); }
    int Add(const WCHAR* s) { return CArray::Add(CString(s)); }
    void Serialize(CArchive& ar) override;
};

// Hash map of texts with the class library's fixed table of buckets: the order in which
// entries are walked (and stored) depends on the hash and the order of insertion only.
class TDAPI CMapStringToString : public CObject {
public:
    // The block size only tuned the original's allocation; entries here live in one block.
    explicit CMapStringToString(int nBlockSize = 10);
    CMapStringToString(const CMapStringToString& src);
    CMapStringToString(CMapStringToString&& src) noexcept;
    CMapStringToString& operator=(const CMapStringToString& src);
    CMapStringToString& operator=(CMapStringToString&& src) noexcept;
    ~CMapStringToString() override;

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    BOOL Lookup(const WCHAR* key, CString& rValue) const;
    const CString* PLookup(const WCHAR* key) const;
    void SetAt(const WCHAR* key, const WCHAR* newValue);
    CString& operator[](const WCHAR* key);
    void RemoveAll();

    // Iteration in bucket order, most recently added first within a bucket.
    POSITION GetStartPosition() const;
    void GetNextAssoc(POSITION& rNextPosition, CString& rKey, CString& rValue) const;

    void Serialize(CArchive& ar) override;

    static UINT HashKey(const WCHAR* key);
    static constexpr UINT kHashTableSize = 17;

    // For readers that build many small maps at once: an empty map takes n pairs as n SetAt
    // calls in order would, its entries carved from the arena (a map that outgrows them moves
    // to memory of its own) and sharing texts borrowed from an arena (CString::AssignShared).
    void SetAllShared(TdArena& arena, const CString* pKeys, const CString* pValues, int n);
    // The same with each key's HashKey already known.
    void SetAllShared(TdArena& arena, const CString* pKeys, const CString* pValues, const UINT* pHashes, int n);
    // Whether destroying the map frees nothing: its entries carved from an arena, their
    // texts empty or borrowed.
    bool HoldsNothingOfItsOwn() const
    {
        if (m_pIndex || (m_pEntries && !(m_nAlloc & kInArena)))
            return false;
        for (int i = 0; i < m_nCount; ++i)
            if (m_pEntries[i].key.HasOwnText() || m_pEntries[i].value.HasOwnText())
                return false;
        return true;
    }

private:
    struct Assoc {
        CString key;
        CString value;
        UINT nHash;
        int nPrev; // the entry added before this one in the same bucket, or -1
    };
    struct Index;
    // All entries in one block, oldest first; each bucket is a chain from its newest entry
    // back through nPrev, which is the class library's walking order. Past a few dozen
    // entries an index keeps the heads of the chains and a table from key to entry.
    Assoc* m_pEntries = nullptr;
    Index* m_pIndex = nullptr;
    int m_nCount = 0;
    int m_nAlloc = 0; // with kInArena set when the block was carved from an arena

    static constexpr int kInArena = 0x40000000;
    static constexpr int kIndexFrom = 32;
    int Room() const { return m_nAlloc & ~kInArena; }
    int Head(UINT bucket) const;
    int Find(const WCHAR* key, UINT nHash) const;
    Assoc& Add(UINT nHash);
    void Grow(int nAtLeast);
    void Relink();
    void FreeEntries() noexcept;
    void CopyFrom(const CMapStringToString& src);
};

// Doubly linked list of object pointers; the list does not own what they point to.
class TDAPI CObList : public CObject {
public:
    CObList() = default;
    CObList(const CObList&) = delete;
    CObList& operator=(const CObList&) = delete;
    ~CObList() override;

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    POSITION AddHead(CObject* p);
    POSITION AddTail(CObject* p);
    // The same, with the list's node carved from an arena that outlives the list.
    POSITION AddTail(CObject* p, TdArena& arena);
    CObject*& GetHead();
    CObject*& GetTail();
    CObject* RemoveHead();
    CObject* RemoveTail();
    void RemoveAll();
    POSITION GetHeadPosition() const { return reinterpret_cast<POSITION>(m_pHead); }
    POSITION GetTailPosition() const { return reinterpret_cast<POSITION>(m_pHead ? Prev(m_pHead) : nullptr); }
    CObject*& GetNext(POSITION& rPosition) const
    {
        Node* n = reinterpret_cast<Node*>(rPosition);
        rPosition = reinterpret_cast<POSITION>(n->pNext);
        return n->data;
    }
    CObject*& GetPrev(POSITION& rPosition) const
    {
        Node* n = reinterpret_cast<Node*>(rPosition);
        rPosition = reinterpret_cast<POSITION>(n == m_pHead ? nullptr : Prev(n));
        return n->data;
    }
    CObject*& GetAt(POSITION position) const { return reinterpret_cast<Node*>(position)->data; }
    void RemoveAt(POSITION position);
    POSITION Find(CObject* searchValue, POSITION startAfter = nullptr) const;

private:
    // The head's link back leads to the tail, so the list keeps no tail of its own. The
    // lowest bit of a link back marks a node carved from an arena.
    struct Node {
        Node* pNext;
        UINT_PTR nPrev;
        CObject* data;
    };
    static Node* Prev(const Node* n) { return reinterpret_cast<Node*>(n->nPrev & ~UINT_PTR(1)); }
    static void SetPrev(Node* n, Node* p) { n->nPrev = reinterpret_cast<UINT_PTR>(p) | (n->nPrev & 1); }
    void FreeNode(Node* n);
    POSITION Link(Node* n, bool bAtHead);
    Node* m_pHead = nullptr;
    int m_nCount = 0;
    int m_nHeapNodes = 0; // nodes not carved from an arena: while there are none, emptying walks nothing
};

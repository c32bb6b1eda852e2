#pragma once
// The class library's collections: CArray, CStringArray, CMapStringToString, CObList.
#include "CObject.h"
#include "CString.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

using POSITION = struct TdPosition*;

// Elements are held by value in one block. Growth is geometric and relocation moves the
// elements, so appending stays amortised constant even for elements that own branches.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;
    CArray(const CArray&) = default;
    CArray(CArray&&) noexcept = default;
    CArray& operator=(const CArray&) = default;
    CArray& operator=(CArray&&) noexcept = default;
    ~CArray() override; // defined below, so that the element type may still be incomplete here

    int GetSize() const { return static_cast<int>(m_data.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_data.empty(); }
    void SetSize(int nNewSize, int /*nGrowBy*/ = -1) { m_data.resize(nNewSize > 0 ? static_cast<size_t>(nNewSize) : 0); }
    void Reserve(int n) { if (n > 0) m_data.reserve(static_cast<size_t>(n)); }
    void RemoveAll() { m_data.clear(); }

    const TYPE& GetAt(int i) const { return m_data[static_cast<size_t>(i)]; }
    TYPE& GetAt(int i) { return m_data[static_cast<size_t>(i)]; }
    TYPE& ElementAt(int i) { return m_data[static_cast<size_t>(i)]; }
    const TYPE& ElementAt(int i) const { return m_data[static_cast<size_t>(i)]; }
    void SetAt(int i, ARG_TYPE v) { m_data[static_cast<size_t>(i)] = v; }
    TYPE& operator[](int i) { return m_data[static_cast<size_t>(i)]; }
    const TYPE& operator[](int i) const { return m_data[static_cast<size_t>(i)]; }
    TYPE* GetData() { return m_data.data(); }
    const TYPE* GetData() const { return m_data.data(); }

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
    void InsertAt(int nIndex, ARG_TYPE v, int nCount = 1)
    {
        if (nIndex > GetSize())
            m_data.resize(static_cast<size_t>(nIndex));
        m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), v);
    }
    void RemoveAt(int nIndex, int nCount = 1)
    {
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
    }
    void Copy(const CArray& src)
    {
        if (&src != this)
            m_data = src.m_data;
    }
    int Append(const CArray& src)
    {
        int old = GetSize();
        m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
        return old;
    }
    void Swap(CArray& other) noexcept { m_data.swap(other.m_data); }

    auto begin() { return m_data.begin(); }
    auto end() { return m_data.end(); }
    auto begin() const { return m_data.begin(); }
    auto end() const { return m_data.end(); }

protected:
    std::vector<TYPE> m_data;
};

template <class TYPE, class ARG_TYPE>
CArray<TYPE, ARG_TYPE>::~CArray() = default;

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
    // The block size only tuned the original's allocation; entries here live in one vector.
    explicit CMapStringToString(int nBlockSize = 10);
    ~CMapStringToString() override = default;

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    BOOL Lookup(const WCHAR* key, CString& rValue) const;
    const CString* PLookup(const WCHAR* key) const;
    void SetAt(const WCHAR* key, const WCHAR* newValue);
    CString& operator[](const WCHAR* key);
    BOOL RemoveKey(const WCHAR* key);
    void RemoveAll();

    // Iteration in bucket order, most recently added first within a bucket.
    POSITION GetStartPosition() const;
    void GetNextAssoc(POSITION& rNextPosition, CString& rKey, CString& rValue) const;

    void Serialize(CArchive& ar) override;

    static UINT HashKey(const WCHAR* key);
    static constexpr UINT kHashTableSize = 17;

private:
    struct Assoc {
        CString key;
        CString value;
        int nPrev; // the entry added before this one in the same bucket, or -1
    };
    // All entries in one block, oldest first; each bucket is a chain from its newest entry
    // back through nPrev, which is the class library's walking order.
    std::vector<Assoc> m_entries;
    int m_heads[kHashTableSize];
    int m_nCount = 0;

    int Find(const WCHAR* key, UINT& bucket) const;
    void Relink();

    // Seventeen buckets make lookups linear in the count; past a few dozen entries a key
    // index (key to entry) keeps them constant. It changes nothing about the order.
    struct IndexHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view s) const noexcept { return std::hash<std::u16string_view>{}(s); }
    };
    std::unordered_map<std::u16string, int, IndexHash, std::equal_to<>> m_index;
    static constexpr int kIndexFrom = 32;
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
    CObject*& GetHead();
    CObject*& GetTail();
    CObject* RemoveHead();
    CObject* RemoveTail();
    void RemoveAll();
    POSITION GetHeadPosition() const;
    POSITION GetTailPosition() const;
    CObject*& GetNext(POSITION& rPosition) const;
    CObject*& GetPrev(POSITION& rPosition) const;
    CObject*& GetAt(POSITION position) const;
    void RemoveAt(POSITION position);
    POSITION Find(CObject* searchValue, POSITION startAfter = nullptr) const;

private:
    struct Node {
        Node* pNext;
        Node* pPrev;
        CObject* data;
    };
    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    int m_nCount = 0;
};

#include "Collections.h"

#include "Archive.h"

void CStringArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(GetSize()));
        for (const CString& s : m_data)
            ar << s;
    } else {
        DWORD n = ar.ReadCount();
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

CMapStringToString::CMapStringToString(int nBlockSize) : m_nBlockSize(nBlockSize) {}

UINT CMapStringToString::HashKey(const WCHAR* key)
{
    UINT nHash = 0;
    if (key)
        while (*key)
            nHash = (nHash << 5) + nHash + *key++;
    return nHash;
}

CMapStringToString::Assoc* CMapStringToString::Find(const WCHAR* key, UINT& bucket) const
{
    bucket = HashKey(key) % kHashTableSize;
    auto& b = const_cast<std::vector<Assoc>&>(m_buckets[bucket]);
    if (!m_index.empty()) {
        auto it = m_index.find(std::u16string_view(key ? key : u""));
        return it == m_index.end() ? nullptr : &b[it->second];
    }
    for (auto& a : b)
        if (a.key == key)
            return &a;
    return nullptr;
}

void CMapStringToString::BuildIndex()
{
    m_index.reserve(static_cast<size_t>(m_nCount) * 2);
    for (const auto& b : m_buckets)
        for (size_t i = 0; i < b.size(); ++i)
            m_index.emplace(b[i].key.str(), i);
}

BOOL CMapStringToString::Lookup(const WCHAR* key, CString& rValue) const
{
    UINT bucket;
    if (const Assoc* a = Find(key, bucket)) {
        rValue = a->value;
        return TRUE;
    }
    return FALSE;
}

const CString* CMapStringToString::PLookup(const WCHAR* key) const
{
    UINT bucket;
    const Assoc* a = Find(key, bucket);
    return a ? &a->value : nullptr;
}

CString& CMapStringToString::operator[](const WCHAR* key)
{
    UINT bucket;
    if (Assoc* a = Find(key, bucket))
        return a->value;
    m_buckets[bucket].push_back(Assoc{CString(key), CString()});
    ++m_nCount;
    if (!m_index.empty())
        m_index.emplace(m_buckets[bucket].back().key.str(), m_buckets[bucket].size() - 1);
    else if (m_nCount >= kIndexFrom)
        BuildIndex();
    return m_buckets[bucket].back().value;
}

void CMapStringToString::SetAt(const WCHAR* key, const WCHAR* newValue)
{
    (*this)[key] = newValue;
}

BOOL CMapStringToString::RemoveKey(const WCHAR* key)
{
    UINT bucket;
    Assoc* a = Find(key, bucket);
    if (!a)
        return FALSE;
    auto& b = m_buckets[bucket];
    const size_t at = static_cast<size_t>(a - b.data());
    if (!m_index.empty()) {
        m_index.erase(b[at].key.str());
        for (size_t i = at + 1; i < b.size(); ++i)
            --m_index.find(b[i].key.str())->second;
    }
    b.erase(b.begin() + static_cast<std::ptrdiff_t>(at));
    --m_nCount;
    return TRUE;
}

void CMapStringToString::RemoveAll()
{
    for (auto& b : m_buckets)
        b.clear();
    m_index.clear();
    m_nCount = 0;
}

// A position encodes the bucket and the index within it, plus one so that it is never null.
POSITION CMapStringToString::Encode(UINT bucket, size_t index) const
{
    return reinterpret_cast<POSITION>((static_cast<UINT_PTR>(index) << 5 | bucket) + 1);
}

POSITION CMapStringToString::GetStartPosition() const
{
    for (UINT b = 0; b < kHashTableSize; ++b)
        if (!m_buckets[b].empty())
            return Encode(b, m_buckets[b].size() - 1);
    return nullptr;
}

void CMapStringToString::GetNextAssoc(POSITION& rNextPosition, CString& rKey, CString& rValue) const
{
    UINT_PTR v = reinterpret_cast<UINT_PTR>(rNextPosition) - 1;
    UINT bucket = static_cast<UINT>(v & 31);
    size_t index = static_cast<size_t>(v >> 5);
    const Assoc& a = m_buckets[bucket][index];
    rKey = a.key;
    rValue = a.value;
    if (index > 0) {
        rNextPosition = Encode(bucket, index - 1);
        return;
    }
    for (UINT b = bucket + 1; b < kHashTableSize; ++b)
        if (!m_buckets[b].empty()) {
            rNextPosition = Encode(b, m_buckets[b].size() - 1);
            return;
        }
    rNextPosition = nullptr;
}

void CMapStringToString::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_nCount));
        for (UINT b = 0; b < kHashTableSize; ++b)
            for (auto it = m_buckets[b].rbegin(); it != m_buckets[b].rend(); ++it)
                ar << it->key << it->value;
    } else {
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

POSITION CObList::AddHead(CObject* p)
{
    Node* n = new Node{m_pHead, nullptr, p};
    if (m_pHead)
        m_pHead->pPrev = n;
    else
        m_pTail = n;
    m_pHead = n;
    ++m_nCount;
    return reinterpret_cast<POSITION>(n);
}

POSITION CObList::AddTail(CObject* p)
{
    Node* n = new Node{nullptr, m_pTail, p};
    if (m_pTail)
        m_pTail->pNext = n;
    else
        m_pHead = n;
    m_pTail = n;
    ++m_nCount;
    return reinterpret_cast<POSITION>(n);
}

CObject*& CObList::GetHead()
{
    return m_pHead->data;
}

CObject*& CObList::GetTail()
{
    return m_pTail->data;
}

CObject* CObList::RemoveHead()
{
    Node* n = m_pHead;
    CObject* p = n->data;
    RemoveAt(reinterpret_cast<POSITION>(n));
    return p;
}

CObject* CObList::RemoveTail()
{
    Node* n = m_pTail;
    CObject* p = n->data;
    RemoveAt(reinterpret_cast<POSITION>(n));
    return p;
}

void CObList::RemoveAll()
{
    Node* n = m_pHead;
    while (n) {
        Node* next = n->pNext;
        delete n;
        n = next;
    }
    m_pHead = m_pTail = nullptr;
    m_nCount = 0;
}

POSITION CObList::GetHeadPosition() const
{
    return reinterpret_cast<POSITION>(m_pHead);
}

POSITION CObList::GetTailPosition() const
{
    return reinterpret_cast<POSITION>(m_pTail);
}

CObject*& CObList::GetNext(POSITION& rPosition) const
{
    Node* n = reinterpret_cast<Node*>(rPosition);
    rPosition = reinterpret_cast<POSITION>(n->pNext);
    return n->data;
}

CObject*& CObList::GetPrev(POSITION& rPosition) const
{
    Node* n = reinterpret_cast<Node*>(rPosition);
    rPosition = reinterpret_cast<POSITION>(n->pPrev);
    return n->data;
}

CObject*& CObList::GetAt(POSITION position) const
{
    return reinterpret_cast<Node*>(position)->data;
}

void CObList::RemoveAt(POSITION position)
{
    Node* n = reinterpret_cast<Node*>(position);
    if (n->pPrev)
        n->pPrev->pNext = n->pNext;
    else
        m_pHead = n->pNext;
    if (n->pNext)
        n->pNext->pPrev = n->pPrev;
    else
        m_pTail = n->pPrev;
    delete n;
    --m_nCount;
}

POSITION CObList::Find(CObject* searchValue, POSITION startAfter) const
{
    Node* n = startAfter ? reinterpret_cast<Node*>(startAfter)->pNext : m_pHead;
    for (; n; n = n->pNext)
        if (n->data == searchValue)
            return reinterpret_cast<POSITION>(n);
    return nullptr;
}

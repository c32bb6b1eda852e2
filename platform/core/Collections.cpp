#include "Collections.h"

#include "Archive.h"

#include <algorithm>
#include <iterator>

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

CMapStringToString::CMapStringToString(int)
{
    std::fill(std::begin(m_heads), std::end(m_heads), -1);
}

UINT CMapStringToString::HashKey(const WCHAR* key)
{
    UINT nHash = 0;
    if (key)
        while (*key)
            nHash = (nHash << 5) + nHash + *key++;
    return nHash;
}

int CMapStringToString::Find(const WCHAR* key, UINT& bucket) const
{
    bucket = HashKey(key) % kHashTableSize;
    if (!m_index.empty()) {
        auto it = m_index.find(std::u16string_view(key ? key : u""));
        return it == m_index.end() ? -1 : it->second;
    }
    for (int i = m_heads[bucket]; i >= 0; i = m_entries[static_cast<size_t>(i)].nPrev)
        if (m_entries[static_cast<size_t>(i)].key == key)
            return i;
    return -1;
}

// Rebuilds the chains and the index after entries moved.
void CMapStringToString::Relink()
{
    std::fill(std::begin(m_heads), std::end(m_heads), -1);
    m_index.clear();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        UINT bucket = HashKey(m_entries[i].key) % kHashTableSize;
        m_entries[i].nPrev = m_heads[bucket];
        m_heads[bucket] = static_cast<int>(i);
        if (m_entries.size() >= static_cast<size_t>(kIndexFrom))
            m_index.emplace(m_entries[i].key.str(), static_cast<int>(i));
    }
}

BOOL CMapStringToString::Lookup(const WCHAR* key, CString& rValue) const
{
    UINT bucket;
    int i = Find(key, bucket);
    if (i < 0)
        return FALSE;
    rValue = m_entries[static_cast<size_t>(i)].value;
    return TRUE;
}

const CString* CMapStringToString::PLookup(const WCHAR* key) const
{
    UINT bucket;
    int i = Find(key, bucket);
    return i < 0 ? nullptr : &m_entries[static_cast<size_t>(i)].value;
}

CString& CMapStringToString::operator[](const WCHAR* key)
{
    UINT bucket;
    int i = Find(key, bucket);
    if (i >= 0)
        return m_entries[static_cast<size_t>(i)].value;
    if (m_entries.empty())
        m_entries.reserve(4);
    i = static_cast<int>(m_entries.size());
    m_entries.push_back(Assoc{CString(key), CString(), m_heads[bucket]});
    m_heads[bucket] = i;
    ++m_nCount;
    if (!m_index.empty())
        m_index.emplace(m_entries.back().key.str(), i);
    else if (m_nCount >= kIndexFrom)
        Relink();
    return m_entries.back().value;
}

void CMapStringToString::SetAt(const WCHAR* key, const WCHAR* newValue)
{
    (*this)[key] = newValue;
}

BOOL CMapStringToString::RemoveKey(const WCHAR* key)
{
    UINT bucket;
    int i = Find(key, bucket);
    if (i < 0)
        return FALSE;
    m_entries.erase(m_entries.begin() + i);
    --m_nCount;
    Relink();
    return TRUE;
}

void CMapStringToString::RemoveAll()
{
    m_entries.clear();
    m_index.clear();
    std::fill(std::begin(m_heads), std::end(m_heads), -1);
    m_nCount = 0;
}

// A position is the entry's place plus one, so that it is never null.
POSITION CMapStringToString::GetStartPosition() const
{
    for (int head : m_heads)
        if (head >= 0)
            return reinterpret_cast<POSITION>(static_cast<UINT_PTR>(head) + 1);
    return nullptr;
}

void CMapStringToString::GetNextAssoc(POSITION& rNextPosition, CString& rKey, CString& rValue) const
{
    const int i = static_cast<int>(reinterpret_cast<UINT_PTR>(rNextPosition) - 1);
    const Assoc& a = m_entries[static_cast<size_t>(i)];
    rKey = a.key;
    rValue = a.value;
    int next = a.nPrev;
    if (next < 0)
        for (UINT b = HashKey(a.key) % kHashTableSize + 1; b < kHashTableSize && next < 0; ++b)
            next = m_heads[b];
    rNextPosition = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<UINT_PTR>(next) + 1);
}

void CMapStringToString::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_nCount));
        for (int head : m_heads)
            for (int i = head; i >= 0; i = m_entries[static_cast<size_t>(i)].nPrev)
                ar << m_entries[static_cast<size_t>(i)].key << m_entries[static_cast<size_t>(i)].value;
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

#pragma once
// A small, forgiving reader of the host's site description.
#include "Afx.h"

class CXmlDocument;
struct TdXmlNodeBlock;

class CXmlNode : public CObject {
public:
    CXmlNode();
    ~CXmlNode() override;
    CXmlNode(const CXmlNode&) = delete;
    CXmlNode& operator=(const CXmlNode&) = delete;

    CString GetAttribute(const WCHAR* pszName) const;
    CXmlNode* GetFirstChild();
    CXmlNode* GetNextChild();

    // Deletes every element below this one, without recursing once per level.
    void DeleteChildren();

    // A document carves its elements from blocks; an element made on its own gets its own.
    // Either way plain delete frees it.
    static void* operator new(size_t nSize);
    static void* operator new(size_t nSize, CXmlDocument& doc);
    static void operator delete(void* p) noexcept;
    static void operator delete(void* p, CXmlDocument& doc) noexcept;

    CString m_strName;
    CString m_strAttributes;
    CObList m_children;
    CMapStringToString m_attributes;
    CXmlNode* m_pParent;
    POSITION m_posChild;
    CString m_strContent;
};

class CXmlDocument {
public:
    CXmlDocument();
    virtual ~CXmlDocument();
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    int Parse(const WCHAR* pszText);
    void Clear();

    enum TagKind { tagStart, tagEnd, tagEmpty, tagSkip };
    // Turns the characters of one tag, from its "<" to its ">", into the tag text and kind.
    static TagKind ReadTag(const WCHAR* pchTag, size_t nLength, CString& strText);

    CString m_strSource;
    CXmlNode m_root;
    CXmlNode* m_pCurrent;

private:
    friend class CXmlNode;
    void ActOnTag(TagKind kind, const CString& strText, std::u16string& nameBuffer);
    void ReleaseNodeBlock();

    TdXmlNodeBlock* m_pNodeBlock = nullptr; // the block new elements are carved from
    size_t m_nNextBlockSlots;
};

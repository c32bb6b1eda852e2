#pragma once
// A small, forgiving reader of the host's site description.
#include "Afx.h"

class CXmlDocument;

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

    // A document carves its elements, and their texts, list nodes and attribute entries,
    // from its arena and frees them together; an element made on its own is allocated on
    // its own. Either way plain delete destroys it.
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
    struct Reading;
    void ActOnTag(Reading& r, TagKind kind, const WCHAR* pchText, size_t nText);
    void ActOnRun(Reading& r, const WCHAR* pch, size_t n);
    void ReadNameAndAttributes(Reading& r, CXmlNode& node, const WCHAR* pchText, size_t nText);
    void ReleaseTree(bool bKeepMemory);
    static bool IsInArena(const CXmlNode* p);

    // Elements, list nodes and attribute entries in one arena, texts in the other, so that
    // destroying the elements sweeps through the first only.
    TdArena m_arena;
    TdArena m_textArena;
    std::vector<CXmlNode*> m_nodes; // the elements carved from the arena, in the order made
};

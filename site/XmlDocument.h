#pragma once
// A small, forgiving reader of the host's site description.
#include "Afx.h"

class CXmlNode : public CObject {
public:
    CXmlNode();
    ~CXmlNode() override;
    CXmlNode(const CXmlNode&) = delete;
    CXmlNode& operator=(const CXmlNode&) = delete;

    CString GetAttribute(const WCHAR* pszName) const;
    CXmlNode* GetFirstChild();
    CXmlNode* GetNextChild();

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

    CString m_strSource;
    CXmlNode m_root;
    CXmlNode* m_pCurrent;
};

#include "XmlDocument.h"

// Placeholder until the reader lands: keeps the text, builds no elements.

CXmlNode::CXmlNode() : m_pParent(nullptr), m_posChild(nullptr) {}

CXmlNode::~CXmlNode()
{
    for (POSITION pos = m_children.GetHeadPosition(); pos;)
        delete m_children.GetNext(pos);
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

CXmlDocument::CXmlDocument() : m_pCurrent(&m_root) {}

CXmlDocument::~CXmlDocument() = default;

void CXmlDocument::Clear()
{
    for (POSITION pos = m_root.m_children.GetHeadPosition(); pos;)
        delete m_root.m_children.GetNext(pos);
    m_root.m_children.RemoveAll();
    m_root.m_strName.Empty();
    m_root.m_strAttributes.Empty();
    m_root.m_strContent.Empty();
    m_root.m_pParent = nullptr;
    m_root.m_posChild = nullptr;
    m_pCurrent = &m_root;
}

int CXmlDocument::Parse(const WCHAR* pszText)
{
    Clear();
    m_strSource = pszText;
    return TRUE;
}

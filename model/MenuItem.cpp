#include "MenuItem.h"

IMPLEMENT_SERIAL(CMenuItem, CObject, 1)

CMenuItem::CMenuItem() : m_bExpanded(1) {}

CMenuItem::CMenuItem(const CMenuItem& src) : CObject(), m_bExpanded(1)
{
    *this = src;
}

CMenuItem::CMenuItem(CMenuItem&& src) noexcept
    : CObject(),
      m_strText(std::move(src.m_strText)),
      m_strUrl(std::move(src.m_strUrl)),
      m_strTarget(std::move(src.m_strTarget)),
      m_strReserved(std::move(src.m_strReserved)),
      m_strTextCopy(std::move(src.m_strTextCopy)),
      m_bExpanded(src.m_bExpanded),
      m_arrChildren(std::move(src.m_arrChildren))
{
}

CMenuItem& CMenuItem::operator=(const CMenuItem& src)
{
    if (&src == this)
        return *this;
    m_strText = src.m_strText;
    m_strUrl = src.m_strUrl;
    m_strTarget = src.m_strTarget;
    m_strReserved = src.m_strReserved;
    m_strTextCopy = src.m_strTextCopy;
    m_bExpanded = src.m_bExpanded;
    m_arrChildren.SetSize(src.m_arrChildren.GetSize());
    for (int i = 0; i < src.m_arrChildren.GetSize(); ++i)
        m_arrChildren[i] = src.m_arrChildren[i];
    return *this;
}

CMenuItem& CMenuItem::operator=(CMenuItem&& src) noexcept
{
    if (&src == this)
        return *this;
    m_strText = std::move(src.m_strText);
    m_strUrl = std::move(src.m_strUrl);
    m_strTarget = std::move(src.m_strTarget);
    m_strReserved = std::move(src.m_strReserved);
    m_strTextCopy = std::move(src.m_strTextCopy);
    m_bExpanded = src.m_bExpanded;
    m_arrChildren = std::move(src.m_arrChildren);
    return *this;
}

CMenuItem::~CMenuItem() = default;

void CMenuItem::Serialize(CArchive& ar)
{
    CArchive::Nesting level(ar);
    if (ar.IsStoring()) {
        ar << m_strText << m_strUrl << m_strTarget << m_strReserved << m_strTextCopy << m_bExpanded;
    } else {
        ar >> m_strText >> m_strUrl >> m_strTarget >> m_strReserved >> m_strTextCopy >> m_bExpanded;
    }
    m_arrChildren.Serialize(ar);
}

void CMenuItemArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(GetSize()));
        for (CMenuItem& item : m_data)
            item.Serialize(ar);
        return;
    }
    // Items are appended as they are read, so a count the data cannot hold fails on the
    // first missing item instead of allocating the claimed number up front.
    DWORD n = ar.ReadCount();
    RemoveAll();
    for (DWORD i = 0; i < n; ++i)
        AddNew().Serialize(ar);
}

#include "MenuItem.h"

IMPLEMENT_SERIAL(CMenuItem, CObject, 1)

CMenuItem::CMenuItem() = default;
CMenuItem::CMenuItem(const CMenuItem&) = default;
CMenuItem::CMenuItem(CMenuItem&&) noexcept = default;
CMenuItem& CMenuItem::operator=(const CMenuItem&) = default;
CMenuItem& CMenuItem::operator=(CMenuItem&&) noexcept = default;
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

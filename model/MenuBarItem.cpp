#include "MenuBarItem.h"

IMPLEMENT_SERIAL(CMenuBarItem, CObject, 1)

CMenuBarItem::CMenuBarItem() = default;
CMenuBarItem::CMenuBarItem(const CMenuBarItem&) = default;
CMenuBarItem::CMenuBarItem(CMenuBarItem&&) noexcept = default;
CMenuBarItem& CMenuBarItem::operator=(const CMenuBarItem&) = default;
CMenuBarItem& CMenuBarItem::operator=(CMenuBarItem&&) noexcept = default;
CMenuBarItem::~CMenuBarItem() = default;

void CMenuBarItem::Serialize(CArchive& ar)
{
    CArchive::Nesting level(ar);
    SerializeTexts(ar);
    m_arrChildren.Serialize(ar);
}

void CMenuBarItemArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(GetSize()));
        for (CMenuBarItem& item : m_data)
            item.Serialize(ar);
        return;
    }
    // Read into a fresh array so that a block that fails half-way leaves the caller's
    // menu alone; appending as we go means a count the data cannot hold fails at the
    // end of the data rather than allocating the claimed number up front.
    DWORD n = ar.ReadCount();
    CMenuBarItemArray fresh;
    for (DWORD i = 0; i < n; ++i)
        fresh.AddNew().Serialize(ar);
    Swap(fresh);
}

namespace {
// The five texts travel one to one; the expanded flag stays behind (a new item is expanded).
template <class From, class To>
void CopyBranch(const From& from, To& to);

template <class From, class To>
void CopyItem(const From& from, To& to)
{
    static_cast<CMenuEntry&>(to) = from;
    CopyBranch(from, to);
}

template <class From, class To>
void CopyBranch(const From& from, To& to)
{
    for (const auto& child : from.m_arrChildren)
        CopyItem(child, to.m_arrChildren.AddNew());
}

template <class ToArray, class FromArray>
ToArray CopyMenu(const FromArray& items)
{
    ToArray out;
    for (const auto& item : items)
        CopyItem(item, out.AddNew());
    return out;
}
} // namespace

void CopyChildren(const CMenuItem& from, CMenuBarItem& to)
{
    CopyBranch(from, to);
}

void CopyChildren(const CMenuBarItem& from, CMenuItem& to)
{
    CopyBranch(from, to);
}

CMenuBarItemArray ToBarItems(const CMenuItemArray& items)
{
    return CopyMenu<CMenuBarItemArray>(items);
}

CMenuItemArray ToMenuItems(const CMenuBarItemArray& bars)
{
    return CopyMenu<CMenuItemArray>(bars);
}

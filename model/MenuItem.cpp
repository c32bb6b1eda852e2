#include "MenuItem.h"

#include <algorithm>
#include <atomic>

IMPLEMENT_SERIAL(CMenuItem, CObject, 1)

namespace {
std::atomic<ULONGLONG> g_nMenuTreeStamp{0};
}

ULONGLONG MenuTreeStamp()
{
    return g_nMenuTreeStamp.load(std::memory_order_relaxed);
}

void MenuTreeChanged()
{
    // A load and a store rather than a locked addition, which waits for every store before it
    // (a large menu is built and destroyed a list at a time). Two trees changed on two threads
    // at once may count once, which still moves the count on.
    g_nMenuTreeStamp.store(g_nMenuTreeStamp.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

CMenuItem::CMenuItem() = default;
CMenuItem::CMenuItem(const CMenuItem&) = default;
CMenuItem::CMenuItem(CMenuItem&&) noexcept = default;
CMenuItem& CMenuItem::operator=(const CMenuItem&) = default;
CMenuItem& CMenuItem::operator=(CMenuItem&&) noexcept = default;
CMenuItem::~CMenuItem() = default;

void CMenuItem::Serialize(CArchive& ar)
{
    CArchive::Nesting level(ar);
    SerializeTexts(ar);
    if (ar.IsStoring())
        ar << m_bExpanded;
    else
        ar >> m_bExpanded;
    m_arrChildren.Serialize(ar);
}

// Every item holds its sub-item list, and every change of shape makes, destroys, copies or
// moves a list (an item's own copies and moves are those of its members), so the lists alone
// count the changes.
CMenuItemArray::CMenuItemArray()
{
    MenuTreeChanged();
}

CMenuItemArray::CMenuItemArray(const CMenuItemArray& src) : CArray(src)
{
    MenuTreeChanged();
}

CMenuItemArray::~CMenuItemArray()
{
    MenuTreeChanged();
}

CMenuItemArray& CMenuItemArray::operator=(const CMenuItemArray& src)
{
    CArray::operator=(src);
    MenuTreeChanged();
    return *this;
}

CMenuItemArray::CMenuItemArray(CMenuItemArray&& src) noexcept : CArray(std::move(src))
{
    MenuTreeChanged();
}

CMenuItemArray& CMenuItemArray::operator=(CMenuItemArray&& src) noexcept
{
    CArray::operator=(std::move(src));
    MenuTreeChanged();
    return *this;
}

void CMenuItemArray::Swap(CMenuItemArray& other) noexcept
{
    CArray::Swap(other);
    MenuTreeChanged();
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
    // Room for what the rest of the data can hold at most (an item takes at least ten
    // bytes), so that a long list is not moved as it grows. Short lists need not ask.
    Reserve(static_cast<int>(n <= 64 ? n : std::min<ULONGLONG>(n, ar.GetBytesLeft() / 10)));
    for (DWORD i = 0; i < n; ++i)
        AddNew().Serialize(ar);
}

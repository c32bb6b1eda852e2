#include "MenuItem.h"

#include <algorithm>
#include <atomic>
#include <sys/mman.h>

IMPLEMENT_SERIAL(CMenuItem, CObject, 1)

namespace {
std::atomic<ULONGLONG> g_nMenuTreeStamp{0};
constexpr size_t kPreparedBytes = size_t(8) << 20; // about 95,000 items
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

void CMenuItem::SerializeFields(CArchive& ar)
{
    SerializeTexts(ar);
    if (ar.IsStoring())
        ar << m_bExpanded;
    else
        ar >> m_bExpanded;
}

void CMenuItem::Serialize(CArchive& ar)
{
    CArchive::Nesting level(ar);
    SerializeFields(ar);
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

DWORD CMenuItemArray::LoadCount(CArchive& ar)
{
    // Items are appended as they are read, so a count the data cannot hold fails on the
    // first missing item instead of allocating the claimed number up front.
    const DWORD n = ar.ReadCount();
    RemoveAll();
    // Room for what the rest of the data can hold at most (an item takes at least ten
    // bytes), so that a long list is not moved as it grows. Short lists need not ask.
    Reserve(static_cast<int>(n <= 64 ? n : std::min<ULONGLONG>(n, ar.GetBytesLeft() / 10)));
    // The room of a long list is made ready in one call rather than a page at a time as its
    // items are read in: the kernel does the pages in bulk for much less. Room from the load
    // region is made ready by the region's own threads.
    const size_t nBytes = m_data.capacity() * sizeof(CMenuItem);
    if (nBytes >= kPreparedBytes && !TdLoadRegion::Owns(m_data.data())) {
        constexpr UINT_PTR kPage = 4096;
        const auto start = reinterpret_cast<UINT_PTR>(m_data.data());
        const UINT_PTR first = (start + kPage - 1) & ~(kPage - 1), last = (start + nBytes) & ~(kPage - 1);
        if (last > first)
            ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
    }
    return n;
}

// The tree is walked with a stack of its own, in the order a recursive walk takes: a branch
// deep as the archive allows would otherwise take two frames per level, and returns deeper
// than the processor predicts are costly on a menu of long chains.
void CMenuItemArray::Serialize(CArchive& ar)
{
    CArchive::NestingLevels levels(ar); // one level per item whose children are being walked
    if (ar.IsStoring()) {
        struct Level {
            CMenuItem* next;
            CMenuItem* end;
        };
        std::vector<Level> stack;
        ar.WriteCount(static_cast<DWORD>(GetSize()));
        stack.push_back({m_data.data(), m_data.data() + m_data.size()});
        for (;;) {
            Level& top = stack.back();
            if (top.next == top.end) {
                stack.pop_back();
                if (stack.empty())
                    return;
                levels.Leave();
                continue;
            }
            CMenuItem& item = *top.next++;
            levels.Enter();
            item.SerializeFields(ar);
            auto& children = item.m_arrChildren.m_data;
            ar.WriteCount(static_cast<DWORD>(children.size()));
            if (children.empty())
                levels.Leave();
            else
                stack.push_back({children.data(), children.data() + children.size()});
        }
    }
    TdLoadRegion::Reading reading; // the lists read may come from the load region
    struct Level {
        CMenuItemArray* list; // stays in place: its parent list gets no items until it is done
        DWORD left;
    };
    std::vector<Level> stack;
    stack.push_back({this, LoadCount(ar)});
    for (;;) {
        Level& top = stack.back();
        if (top.left == 0) {
            stack.pop_back();
            if (stack.empty())
                return;
            levels.Leave();
            continue;
        }
        --top.left;
        CMenuItem& item = top.list->AddNew();
        levels.Enter();
        item.SerializeFields(ar);
        if (const DWORD n = item.m_arrChildren.LoadCount(ar))
            stack.push_back({&item.m_arrChildren, n});
        else
            levels.Leave();
    }
}

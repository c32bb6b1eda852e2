// A menu read inside a load scope is carved from the region, reads and stores the same bytes as
// one read from the heap, and may be destroyed like any other; outside a scope, and on other
// threads, lists come from the heap as before.
#include "ArchiveBytes.h"
#include "MenuItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sys/mman.h>
#include <thread>

namespace {

// A flat list long enough to be one large piece, a chain, and texts short and long.
CMenuItemArray Sample()
{
    CMenuItemArray menu;
    for (int i = 0; i < 15000; ++i) {
        CMenuItem& item = menu.AddNew();
        item.m_strText.Format(u"Item %d", i);
        if (i % 7 == 0)
            item.m_strUrl = CString(u'u', 300 + i % 50); // past the pooled length
    }
    CMenuItemArray* list = &menu;
    for (int depth = 0; depth < 300; ++depth) {
        CMenuItem& item = list->AddNew();
        item.m_strText.Format(u"Level %d", depth);
        item.m_strTarget = u"_blank";
        list = &item.m_arrChildren;
    }
    return menu;
}

Bytes StoreMenu(CMenuItemArray& menu)
{
    return Store([&](CArchive& ar) { menu.Serialize(ar); });
}

class LoadRegion : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TdLoadRegion::kAvailable)
            GTEST_SKIP() << "the region is off under the address sanitizer, which must see every piece";
        CMenuItemArray source = Sample();
        bytes = StoreMenu(source);
    }

    Bytes bytes;
};

TEST_F(LoadRegion, MenuReadInAScopeIsCarvedThereAndStoresTheSameBytes)
{
    CMenuItemArray fromHeap;
    Load(bytes, [&](CArchive& ar) { fromHeap.Serialize(ar); });
    EXPECT_FALSE(TdLoadRegion::Owns(&fromHeap[0]));

    auto* fromRegion = new CMenuItemArray;
    {
        TdLoadRegion::Scope scope(std::max<size_t>(bytes.size(), 1 << 20));
        const size_t before = TdLoadRegion::CarvedBytes();
        Load(bytes, [&](CArchive& ar) { fromRegion->Serialize(ar); });
        EXPECT_GT(TdLoadRegion::CarvedBytes() - before, 15000 * sizeof(CMenuItem));
        // What is made outside a read stays on the heap, where it is reused when replaced.
        CMenuItemArray made;
        made.AddNew();
        EXPECT_FALSE(TdLoadRegion::Owns(&made[0]));
        TdLoadRegion::Reading reading;
        EXPECT_NE(TdLoadRegion::Allocate(64), nullptr);
        EXPECT_EQ(TdLoadRegion::Allocate(size_t(1) << 60), nullptr); // past the room: the heap's
        // Another thread, and a scope inside this one, take nothing from the region.
        std::thread([] {
            TdLoadRegion::Scope other(size_t(16) << 20);
            TdLoadRegion::Reading alsoReading;
            EXPECT_EQ(TdLoadRegion::Allocate(64), nullptr);
        }).join();
        {
            TdLoadRegion::Scope inner(size_t(16) << 20);
        }
        EXPECT_NE(TdLoadRegion::Allocate(64), nullptr); // still open after the inner one
    }
    CMenuItemArray& loaded = *fromRegion;
    ASSERT_EQ(loaded.GetSize(), 15001);
    EXPECT_TRUE(TdLoadRegion::Owns(&loaded[0]));        // the large piece, from the top end
    EXPECT_TRUE(TdLoadRegion::Owns(loaded[0].m_strText.GetString())); // a pooled text
    EXPECT_FALSE(TdLoadRegion::Owns(loaded[7].m_strUrl.GetString())); // a long text has its own
    const CMenuItemArray* chain = &loaded[15000].m_arrChildren;
    EXPECT_TRUE(TdLoadRegion::Owns(&(*chain)[0]));      // a small piece, from the bottom
    EXPECT_EQ(StoreMenu(loaded), bytes);
    EXPECT_EQ(StoreMenu(fromHeap), bytes);

    // Changed and copied after the scope, a loaded menu goes on as one from the heap.
    loaded[0].m_strText += u" changed";
    loaded[15000].m_arrChildren.AddNew().m_strText = u"added";
    CMenuItemArray copy = loaded;
    EXPECT_FALSE(TdLoadRegion::Owns(&copy[0]));
    EXPECT_EQ(StoreMenu(copy), StoreMenu(loaded));
    delete fromRegion; // frees nothing of the region and harms nothing
    CMenuItemArray after;
    Load(bytes, [&](CArchive& ar) { after.Serialize(ar); });
    EXPECT_FALSE(TdLoadRegion::Owns(&after[0]));
    EXPECT_EQ(StoreMenu(after), bytes);
}

TEST_F(LoadRegion, PagesAreGivenBackBeforeExit)
{
    EXPECT_EXIT(
        {
            auto* menu = new CMenuItemArray; // kept, as a command keeps its project
            {
                TdLoadRegion::Scope scope(std::max<size_t>(bytes.size(), 1 << 20));
                Load(bytes, [&](CArchive& ar) { menu->Serialize(ar); });
                TdLoadRegion::GiveBackBeforeExit(); // not while a load may still carve
            }
            const UINT_PTR first = reinterpret_cast<UINT_PTR>(&(*menu)[0]);
            const UINT_PTR last = reinterpret_cast<UINT_PTR>(&(*menu)[14999]);
            auto resident = [](UINT_PTR p) {
                unsigned char v = 0;
                ::mincore(reinterpret_cast<void*>(p & ~UINT_PTR(4095)), 1, &v);
                return (v & 1) != 0;
            };
            if (!TdLoadRegion::Owns(&(*menu)[0]) || !resident(first) || !resident(last))
                std::exit(2);
            TdLoadRegion::GiveBackBeforeExit();
            // The threads run on their own: wait for the pages, and give up long after.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (resident(first) || resident(last)) {
                if (std::chrono::steady_clock::now() > until)
                    std::exit(3);
                std::this_thread::yield();
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

// A menu read inside a load scope is carved from the region, reads and stores the same bytes as
// one read from the heap, and may be destroyed like any other; outside a scope, and on other
// threads, lists come from the heap as before.
#include "ArchiveBytes.h"
#include "MenuItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define TD_TEST_REGION_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TD_TEST_REGION_OFF 1
#endif
#endif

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

TEST(LoadRegion, MenuReadInAScopeIsCarvedThereAndStoresTheSameBytes)
{
#if defined(TD_TEST_REGION_OFF)
    GTEST_SKIP() << "the region is off under the address sanitizer, which must see every piece";
#else
    CMenuItemArray source = Sample();
    const Bytes bytes = StoreMenu(source);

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
#endif
}

} // namespace

// CObList keeps no tail of its own (the head's link back leads there) and may take nodes
// from an arena: every operation must keep both directions and the ends right.
#include "Afx.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <random>
#include <vector>

namespace {

struct Item : CObject {
    explicit Item(int v) : value(v) {}
    int value;
};

std::vector<int> Forward(const CObList& list)
{
    std::vector<int> out;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(static_cast<Item*>(list.GetNext(pos))->value);
    return out;
}

std::vector<int> Backward(const CObList& list)
{
    std::vector<int> out;
    for (POSITION pos = list.GetTailPosition(); pos;)
        out.insert(out.begin(), static_cast<Item*>(list.GetPrev(pos))->value);
    return out;
}

} // namespace

TEST(ObList, EveryOperationKeepsBothDirections)
{
    std::vector<std::unique_ptr<Item>> items;
    for (int i = 0; i < 64; ++i)
        items.push_back(std::make_unique<Item>(i));
    for (unsigned seed = 1; seed <= 20; ++seed) {
        TdArena arena;
        CObList list;
        std::list<int> ref;
        std::mt19937 random(seed);
        for (int step = 0; step < 300; ++step) {
            const int v = static_cast<int>(random() % items.size());
            switch (random() % 6) {
            case 0: list.AddHead(items[v].get()); ref.push_front(v); break;
            case 1: list.AddTail(items[v].get()); ref.push_back(v); break;
            case 2: list.AddTail(items[v].get(), arena); ref.push_back(v); break;
            case 3:
                if (!ref.empty()) {
                    EXPECT_EQ(static_cast<Item*>(list.RemoveHead())->value, ref.front());
                    ref.pop_front();
                }
                break;
            case 4:
                if (!ref.empty()) {
                    EXPECT_EQ(static_cast<Item*>(list.RemoveTail())->value, ref.back());
                    ref.pop_back();
                }
                break;
            default:
                // The first node holding v, wherever it stands.
                if (POSITION pos = list.Find(items[v].get())) {
                    list.RemoveAt(pos);
                    ref.erase(std::find(ref.begin(), ref.end(), v));
                }
                break;
            }
            const std::vector<int> expected(ref.begin(), ref.end());
            ASSERT_EQ(list.GetCount(), static_cast<int>(expected.size())) << seed << " " << step;
            ASSERT_EQ(Forward(list), expected) << seed << " " << step;
            ASSERT_EQ(Backward(list), expected) << seed << " " << step;
            if (!ref.empty()) {
                ASSERT_EQ(static_cast<Item*>(list.GetHead())->value, ref.front());
                ASSERT_EQ(static_cast<Item*>(list.GetTail())->value, ref.back());
            }
        }
        list.RemoveAll(); // before the arena goes
        EXPECT_TRUE(list.IsEmpty());
        EXPECT_EQ(list.GetTailPosition(), nullptr);
    }
}

TEST(Arena, CarvesAlignedPiecesAndKnowsItsOwn)
{
    TdArena arena;
    std::vector<char*> pieces;
    for (size_t n : {1, 3, 8, 100, 5000, 70000, 2, 16}) {
        for (size_t align : {1, 2, 4, 8, 16}) {
            char* p = static_cast<char*>(arena.Allocate(n, align));
            EXPECT_EQ(reinterpret_cast<UINT_PTR>(p) % align, 0u) << n << " " << align;
            std::fill(p, p + n, 'x'); // the sanitizers see any overlap or overrun
            pieces.push_back(p);
        }
    }
    for (char* p : pieces)
        EXPECT_TRUE(arena.Owns(p));
    int onStack = 0;
    auto heap = std::make_unique<int>(0);
    EXPECT_FALSE(arena.Owns(&onStack));
    EXPECT_FALSE(arena.Owns(heap.get()));
    // Reset keeps blocks to carve from again; Release gives everything back.
    const size_t reserved = arena.GetReservedBytes();
    arena.Reset();
    const size_t kept = arena.GetReservedBytes();
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, reserved); // the blocks of the 70000-byte pieces went
    // Carving again reuses them, also for pieces larger than the smallest block.
    for (size_t done = 0; done < kept / 4; done += 3000)
        std::fill_n(static_cast<char*>(arena.Allocate(3000)), 3000, 'y');
    EXPECT_EQ(arena.GetReservedBytes(), kept);
    arena.Release();
    EXPECT_EQ(arena.GetReservedBytes(), 0u);
    EXPECT_FALSE(arena.Owns(pieces.front()));
}

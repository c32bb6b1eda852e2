// CMapStringToString keeps a key index once it is large; the walk order and the stored
// bytes must stay those of the seventeen buckets alone.
#include "Afx.h"
#include "ArchiveBytes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::u16string, std::u16string>>;

std::u16string Key(int i)
{
    return u"k" + CString::FromUtf8(std::to_string(i * 7919 % 100003)).str();
}

// The order the buckets give: bucket by bucket, the newest entry of a bucket first.
Entries ExpectedWalk(const Entries& inserted)
{
    std::vector<Entries> buckets(CMapStringToString::kHashTableSize);
    for (const auto& e : inserted)
        buckets[CMapStringToString::HashKey(e.first.c_str()) % CMapStringToString::kHashTableSize].push_back(e);
    Entries out;
    for (auto& b : buckets)
        for (auto it = b.rbegin(); it != b.rend(); ++it)
            out.push_back(*it);
    return out;
}

Entries Walk(const CMapStringToString& map)
{
    Entries out;
    CString k, v;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        map.GetNextAssoc(pos, k, v);
        out.emplace_back(k.str(), v.str());
    }
    return out;
}

} // namespace

TEST(MapIndex, LargeMapWalksAndStoresInBucketOrder)
{
    for (int n : {5, 31, 32, 33, 2000}) {
        CMapStringToString map;
        Entries inserted;
        for (int i = 0; i < n; ++i) {
            inserted.emplace_back(Key(i), u"v" + Key(i));
            map.SetAt(inserted.back().first.c_str(), inserted.back().second.c_str());
        }
        // Replacing a value keeps the entry where it was.
        map.SetAt(inserted[n / 2].first.c_str(), u"changed");
        inserted[n / 2].second = u"changed";

        const Entries expected = ExpectedWalk(inserted);
        ASSERT_EQ(Walk(map), expected) << n << " entries";
        EXPECT_EQ(map.GetCount(), n);

        Bytes bytes;
        PutCount(bytes, static_cast<unsigned long>(n));
        for (const auto& e : expected) {
            PutString(bytes, e.first);
            PutString(bytes, e.second);
        }
        EXPECT_EQ(Store([&](CArchive& ar) { map.Serialize(ar); }), bytes) << n << " entries";

        CMapStringToString loaded;
        Load(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
        // Loading inserts in the stored order, which reverses each bucket.
        EXPECT_EQ(Walk(loaded).size(), expected.size());
        for (const auto& e : inserted) {
            CString v;
            ASSERT_TRUE(loaded.Lookup(e.first.c_str(), v));
            EXPECT_EQ(v.str(), e.second);
        }
    }
}

TEST(MapIndex, CopiesAndResetsKeepLookupsRight)
{
    CMapStringToString map;
    Entries kept;
    for (int i = 0; i < 500; ++i) {
        kept.emplace_back(Key(i), Key(i + 1));
        map.SetAt(kept.back().first.c_str(), kept.back().second.c_str());
    }

    // A copy has its own entries and index.
    CMapStringToString copy(map);
    copy.SetAt(u"only-in-copy", u"1");
    copy.SetAt(kept[0].first.c_str(), u"changed");
    EXPECT_EQ(map.PLookup(u"only-in-copy"), nullptr);
    ASSERT_NE(map.PLookup(kept[0].first.c_str()), nullptr);
    EXPECT_EQ(map.PLookup(kept[0].first.c_str())->str(), kept[0].second);
    ASSERT_NE(copy.PLookup(u"only-in-copy"), nullptr);
    EXPECT_EQ(copy.PLookup(kept[0].first.c_str())->str(), u"changed");
    EXPECT_EQ(Walk(map), ExpectedWalk(kept));

    // Emptied, it starts small again and still finds what it holds.
    map.RemoveAll();
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    EXPECT_EQ(map.PLookup(kept[1].first.c_str()), nullptr);
    map[u"a"] = u"1";
    map[u"b"] = u"2";
    EXPECT_EQ(Walk(map), ExpectedWalk({{u"a", u"1"}, {u"b", u"2"}}));
}

// A reader's map takes its pairs at once, entries in an arena and texts shared: it walks,
// finds and stores as SetAt calls in the same order would, and a copy or growth beyond the
// arena's entries makes texts of their own.
TEST(MapIndex, PairsTakenAtOnceMatchSetAtInOrder)
{
    for (int n : {1, 3, 31, 40}) {
        CMapStringToString byPairs, bySetAt, copy;
        {
            TdArena arena;
            std::vector<CString> keys, values;
            for (int i = 0; i < n; ++i) {
                keys.emplace_back();
                values.emplace_back();
                const std::u16string k = i % 4 == 3 ? Key(i - 1) : Key(i); // some names twice
                const std::u16string v = Key(i + 1000);
                keys.back().AssignIn(arena, k.data(), static_cast<int>(k.size()));
                values.back().AssignIn(arena, v.data(), static_cast<int>(v.size()));
                bySetAt.SetAt(k.c_str(), v.c_str());
            }
            byPairs.SetAllShared(arena, keys.data(), values.data(), n);
            EXPECT_EQ(Walk(byPairs), Walk(bySetAt)) << n;
            EXPECT_EQ(byPairs.GetCount(), bySetAt.GetCount());
            for (int i = 0; i < n; ++i) {
                CString a, b;
                EXPECT_EQ(byPairs.Lookup(keys[i], a), TRUE);
                bySetAt.Lookup(keys[i], b);
                EXPECT_EQ(a, b);
            }
            copy = byPairs;
            byPairs.SetAt(u"grown", u"1"); // past the arena's entries
            bySetAt.SetAt(u"grown", u"1");
            EXPECT_EQ(Walk(byPairs), Walk(bySetAt)) << n;
            byPairs.RemoveAll(); // before the arena goes
        }
        EXPECT_EQ(copy.GetCount(), bySetAt.GetCount() - 1);
        EXPECT_EQ(Walk(copy).size(), static_cast<size_t>(copy.GetCount()));
        CMapStringToString moved(std::move(copy));
        EXPECT_EQ(copy.GetCount(), 0);
        EXPECT_NE(moved.PLookup(Key(0).c_str()), nullptr);
    }
}

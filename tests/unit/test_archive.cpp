/*
 * Checks the archive's byte format in both directions, and the order in which a string map is
 * stored. Expected bytes are written by hand or with the Put functions, compared with what Store
 * yields, and often passed to Load so that reading is tested apart from writing. Failures are told
 * apart by the exception's cause and, for a short read, its offset.
 */
#include <gtest/gtest.h>

#include "ArchiveBytes.h"

TEST(Archive, IntegersAreLittleEndian)
{
    Bytes got = Store([](CArchive& ar) { ar << 0x11223344 << -2 << BYTE(0xAB) << WORD(0x0102) << DWORD(0xA0B0C0D0); });
    Bytes want = {0x44, 0x33, 0x22, 0x11, 0xFE, 0xFF, 0xFF, 0xFF, 0xAB, 0x02, 0x01, 0xD0, 0xC0, 0xB0, 0xA0};
    EXPECT_EQ(got, want);
}

TEST(Archive, CountFormsAtTheirEdges)
{
    // The values sit on both sides of the change from two bytes to six, which falls between 0xFFFE
    // and 0xFFFF.
    for (DWORD n : {0u, 1u, 0xFFFEu, 0xFFFFu, 0x10000u, 0xFFFFFFFFu}) {
        Bytes want;
        PutCount(want, n);
        EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteCount(n); }), want) << n;
        Load(want, [&](CArchive& ar) { EXPECT_EQ(ar.ReadCount(), n); });
    }
    Bytes edge = Store([](CArchive& ar) { ar.WriteCount(0xFFFF); });
    EXPECT_EQ(edge, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}));
}

TEST(Archive, StringFormsAtTheirLengthEdges)
{
    // Every length up to 20 as well: short texts are copied in pieces that depend on the length.
    std::vector<size_t> lengths = {254, 255, 0xFFFD, 0xFFFE, 0x10001};
    for (size_t n = 0; n <= 20; ++n)
        lengths.push_back(n);
    for (size_t n : lengths) {
        std::u16string text(n, u'\u00E9');
        // The units run from U+00E0 to U+00FE and repeat after 31, so a piece copied to the wrong
        // place shows up as a difference.
        for (size_t k = 0; k < n; ++k)
            text[k] = static_cast<char16_t>(u'\u00E0' + k % 31);
        if (n)
            text[0] = u'a';
        Bytes want;
        PutString(want, text);
        EXPECT_EQ(Store([&](CArchive& ar) { ar << CString(text); }), want) << n;
        Load(want, [&](CArchive& ar) {
            // Starting with text proves that loading replaces the string, also when the stored
            // length is 0.
            CString s(u"what was there before");
            ar >> s;
            EXPECT_EQ(s.str(), text) << n;
        });
    }
    EXPECT_EQ(Store([](CArchive& ar) { ar << CString(); }), (Bytes{0xFF, 0xFE, 0xFF, 0x00}));
    // Four bytes of markers, two for the WORD length, then 255 units of two bytes.
    EXPECT_EQ(Store([](CArchive& ar) { ar << CString(std::u16string(255, u'x')); }).size(), 4u + 2u + 510u);
}

TEST(Archive, ReadsSingleByteStringsAsWindows1252)
{
    // "A", 0x80 (euro sign), 0xE9 (e acute), then a 300-byte string in the WORD length form.
    Bytes b = {0x03, 'A', 0x80, 0xE9, 0xFF, 0x2C, 0x01};
    // The length bytes 0x2C, 0x01 above are 300 in little-endian order and must match this count.
    b.insert(b.end(), 300, 'z');
    Load(b, [](CArchive& ar) {
        CString s, t;
        ar >> s >> t;
        EXPECT_EQ(s, u"A\u20AC\u00E9");
        EXPECT_EQ(t.GetLength(), 300);
    });
}

TEST(Archive, ReadingPastTheEndRaisesWithTheOffset)
{
    Bytes b = {0x01, 0x02, 0x03};
    try {
        Load(b, [](CArchive& ar) {
            WORD w;
            int i;
            // The WORD takes two bytes and leaves one for a four-byte int. The reported offset is
            // 3, the end of the data, not 2, where the int began.
            ar >> w >> i;
        });
        FAIL() << "no error";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        EXPECT_EQ(e.m_lOffset, 3u);
    }
}

TEST(Archive, AClaimedLengthBeyondTheDataFailsAfterReadingIt)
{
    // A string that claims 0xFFFFFFF0 units but holds three.
    Bytes b = {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF, 'a', 0, 'b', 0, 'c', 0};
    // The length is reached through both escapes: FF for a WORD, FFFF for a DWORD, then
    // 0xFFFFFFF0.
    EXPECT_THROW(Load(b, [](CArchive& ar) {
        CString s;
        ar >> s;
    }),
                 CArchiveException);
}

TEST(Archive, NestingBeyondTheLimitIsRefused)
{
    CMemFile f;
    CArchive ar(&f, CArchive::store);
    std::function<void(int)> nest = [&](int depth) {
        // Each guard lives until the deeper calls return, so depth guards are held at once at the
        // innermost call.
        CArchive::Nesting level(ar);
        if (depth > 1)
            nest(depth - 1);
    };
    EXPECT_NO_THROW(nest(CArchive::kMaxDepth));
    try {
        nest(CArchive::kMaxDepth + 1);
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::tooDeep);
    }
    EXPECT_NO_THROW(nest(3)); // the guard unwinds with the exception
}

TEST(MapStringToString, StoresInTheLibrarysBucketOrder)
{
    // "0" and "A" share bucket 48 % 17 == 65 % 17 == 14; "B" is in bucket 15 and "1" in bucket 15 too,
    // "-1" hashes to 45*33+49 = 1534, bucket 4.
    EXPECT_EQ(CMapStringToString::HashKey(u"-1"), 1534u);
    CMapStringToString map(10);
    map.SetAt(u"0", u"a");
    map.SetAt(u"B", u"b");
    map.SetAt(u"A", u"c");
    map.SetAt(u"-1", u"d");
    map.SetAt(u"1", u"e");
    map.SetAt(u"0", u"f"); // replacing keeps the place
    Bytes want;
    PutCount(want, 5);
    // Buckets come out in rising order: 4, 14, 15. Within a bucket the key added last comes first,
    // so "A" precedes "0" and "1" precedes "B".
    for (auto [k, v] : {std::pair{u"-1", u"d"}, {u"A", u"c"}, {u"0", u"f"}, {u"1", u"e"}, {u"B", u"b"}}) {
        PutString(want, k);
        PutString(want, v);
    }
    EXPECT_EQ(Store([&](CArchive& ar) { map.Serialize(ar); }), want);

    // Loading adds to what is there, in the order read.
    CMapStringToString loaded(10);
    loaded.SetAt(u"7", u"x");
    Load(want, [&](CArchive& ar) { loaded.Serialize(ar); });
    // Five entries read plus the "7" already there.
    EXPECT_EQ(loaded.GetCount(), 6);
    CString v;
    EXPECT_TRUE(loaded.Lookup(u"0", v));
    EXPECT_EQ(v, u"f");
    EXPECT_TRUE(loaded.Lookup(u"7", v));
}

#include <gtest/gtest.h>

#include "Afx.h"

#include <algorithm>
#include <cstring>
#include <vector>

TEST(CString, FormatCasesCallersUse)
{
    struct Case {
        CString got;
        const char16_t* want;
    };
    auto f = [](const WCHAR* fmt, auto... args) {
        CString s;
        s.Format(fmt, args...);
        return s;
    };
    const Case cases[] = {
        {f(u"%d", 0), u"0"},
        {f(u"%d", -2147483647 - 1), u"-2147483648"},
        {f(u"%d|%s", 12, u"ab"), u"12|ab"},
        {f(u"&#%lu;", 233UL), u"&#233;"},
        {f(u"#%02X%02X%02X", 0x12, 0xA, 0xFF), u"#120AFF"},
        {f(u"%5d|%-3d|%03d", 42, 7, 5), u"   42|7  |005"},
        {f(u"100%%"), u"100%"},
        {f(u"%x %u", 255u, 4000000000u), u"ff 4000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(CString, SearchAndSlicesAtTheirEdges)
{
    CString s(u"a.b.c");
    EXPECT_EQ(s.Find(u'.'), 1);
    EXPECT_EQ(s.Find(u'.', 2), 3);
    EXPECT_EQ(s.Find(u'.', 5), -1);
    EXPECT_EQ(s.Find(u"b.c"), 2);
    EXPECT_EQ(s.Find(u"x"), -1);
    EXPECT_EQ(s.ReverseFind(u'.'), 3);
    EXPECT_EQ(s.Mid(4), u"c");
    EXPECT_EQ(s.Mid(9), u"");
    EXPECT_EQ(s.Mid(1, 100), u".b.c");
    EXPECT_EQ(s.Left(-1), u"");
    EXPECT_EQ(s.Right(2), u".c");
    EXPECT_EQ(s.Right(99), u"a.b.c");
}

TEST(CString, TrimCaseAndReplace)
{
    CString s(u" \t x y \r\n");
    s.TrimRight();
    EXPECT_EQ(s, u" \t x y");
    s.TrimLeft();
    EXPECT_EQ(s, u"x y");
    EXPECT_EQ(CString(u"ABC\u00C9").MakeLower(), u"abc\u00E9");
    EXPECT_EQ(CString(u"Http://").CompareNoCase(u"hTTP://"), 0);
    EXPECT_NE(CString(u"http:/").CompareNoCase(u"http://"), 0);
    CString r(u"a b  c");
    EXPECT_EQ(r.Replace(u" ", u"&nbsp;"), 3);
    EXPECT_EQ(r, u"a&nbsp;b&nbsp;&nbsp;c");
    CString same(u"aaa");
    same.Replace(u"a", u"aa"); // replacement text is not searched again
    EXPECT_EQ(same, u"aaaaaa");
    EXPECT_EQ(CString(u"x.y.z").Remove(u'.'), 2);
}

TEST(CString, Utf8AtTheEdges)
{
    const CString s(u"A\u00E9\u20AC\U0001F600");
    EXPECT_EQ(s.GetLength(), 5); // the emoji is a surrogate pair
    EXPECT_EQ(s.ToUtf8(), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(CString::FromUtf8(s.ToUtf8()), s);
    EXPECT_EQ(CString::FromUtf8("a\xC3"), u"a\uFFFD"); // cut short
    EXPECT_EQ(CString::FromUtf8("\xFF" "b"), u"\uFFFDb");
}

// The encoder skips ASCII sixteen and eight units at a time and counts the rest exactly from
// the first unit beyond it: whatever stands at any place of a block, a surrogate pair across two
// blocks, and what follows beyond ASCII later must come out as the plain unit-by-unit form.
TEST(CString, Utf8EncoderAroundItsAsciiBlocks)
{
    const std::vector<std::pair<std::u16string, std::string>> specials = {
        {u"\u00E9", "\xC3\xA9"},     {u"\u0080", "\xC2\x80"},         {u"\u07FF", "\xDF\xBF"},
        {u"\u0800", "\xE0\xA0\x80"}, {u"\uFFFF", "\xEF\xBF\xBF"},     {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {u"\xD800", "\xEF\xBF\xBD"}, {u"\xDC00", "\xEF\xBF\xBD"},     {u"\x7F", "\x7F"},
    };
    for (const auto& [unit, bytes] : specials) {
        for (size_t at = 0; at < 35; ++at) {
            const std::u16string text = std::u16string(at, u'a') + unit + std::u16string(35 - at, u'b') + u"\u20AC";
            const std::string expected = std::string(at, 'a') + bytes + std::string(35 - at, 'b') + "\xE2\x82\xAC";
            EXPECT_EQ(CString(text).ToUtf8(), expected) << at << " " << bytes;
            std::string pieces = "x";
            CString::AppendUtf8(text.data(), at, pieces); // cut before the special unit
            CString::AppendUtf8(text.data() + at, text.size() - at, pieces);
            EXPECT_EQ(pieces, "x" + expected) << at;
        }
    }
    EXPECT_EQ(CString(u"\xD800\xD800\xDC00").ToUtf8(), "\xEF\xBF\xBD\xF0\x90\x80\x80");
    EXPECT_EQ(CString().ToUtf8(), "");
}

// Only well-formed UTF-8 decodes: a fault is refused at its byte offset, or becomes one U+FFFD
// for each longest ill-formed start.
TEST(CString, Utf8DecoderIsStrict)
{
    struct Case {
        std::string_view bytes;
        size_t badOffset; // npos: well formed
        std::u16string_view lenient;
    };
    constexpr size_t ok = std::string_view::npos;
    const Case cases[] = {
        // the edges of every range of well-formed sequences
        {"\x7F", ok, u"\x7F"},
        {"\xC2\x80", ok, u"\u0080"},
        {"\xDF\xBF", ok, u"\u07FF"},
        {"\xE0\xA0\x80", ok, u"\u0800"},
        {"\xED\x9F\xBF", ok, u"\uD7FF"},
        {"\xEE\x80\x80", ok, u"\uE000"},
        {"\xEF\xBF\xBF", ok, u"\uFFFF"},
        {"\xF0\x90\x80\x80", ok, u"\U00010000"},
        {"\xF4\x8F\xBF\xBF", ok, u"\U0010FFFF"},
        {std::string_view("a\0b", 3), ok, std::u16string_view(u"a\0b", 3)},
        // overlong dots and slashes
        {"\xC0\xAE", 0, u"\uFFFD\uFFFD"},
        {"\xC0\xAF", 0, u"\uFFFD\uFFFD"},
        {"\xC1\xBF", 0, u"\uFFFD\uFFFD"},
        {"\xE0\x80\xAE", 0, u"\uFFFD\uFFFD\uFFFD"},
        {"\xE0\x9F\xBF", 0, u"\uFFFD\uFFFD\uFFFD"},
        {"\xF0\x80\x80\xAF", 0, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xF0\x8F\xBF\xBF", 0, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"js|\xC0\xAE\xC0\xAE/escape", 3, u"js|\uFFFD\uFFFD\uFFFD\uFFFD/escape"},
        // encoded surrogates, alone and as a pair
        {"\xED\xA0\x80", 0, u"\uFFFD\uFFFD\uFFFD"},
        {"x\xED\xBF\xBF", 1, u"x\uFFFD\uFFFD\uFFFD"},
        {"\xED\xA0\xBD\xED\xB8\x80", 0, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        // above U+10FFFF, and lead bytes that no longer exist
        {"\xF4\x90\x80\x80", 0, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xF5\x80\x80\x80", 0, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xF8\x88\x80\x80\x80", 0, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xFE\xFF", 0, u"\uFFFD\uFFFD"},
        // cut short, at the end or by the next character
        {"ab\xE2\x82", 2, u"ab\uFFFD"},
        {"\xF0\x9F\x98", 0, u"\uFFFD"},
        {"\xF0\x9F\x98z", 0, u"\uFFFDz"},
        {"\xC3(", 0, u"\uFFFD("},
        {"\x80", 0, u"\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        CString strict(u"unchanged");
        size_t offset = 0;
        EXPECT_EQ(CString::TryFromUtf8(c.bytes, strict, &offset), c.badOffset == ok);
        EXPECT_EQ(offset, c.badOffset);
        EXPECT_EQ(strict.str(), c.badOffset == ok ? c.lenient : u"unchanged");
        EXPECT_EQ(CString::FromUtf8(c.bytes).str(), c.lenient);
    }
}

// A text borrowed from an arena is read like any other, shared by AssignShared, and never
// changed nor kept past the arena: copies, moves and every change make a text of their own.
TEST(CString, BorrowedTextsAreCopiedBeforeAnyChange)
{
    using Change = void (*)(CString&);
    const std::vector<std::pair<const char*, Change>> changes = {
        {"append", [](CString& s) { s += u"!"; }},
        {"lower", [](CString& s) { s.MakeLower(); }},
        {"set a unit", [](CString& s) { s.SetAt(0, u'X'); }},
        {"trim", [](CString& s) { s.TrimLeft(); }},
        {"replace", [](CString& s) { s.Replace(u'e', u'E'); }},
        {"remove", [](CString& s) { s.Remove(u'e'); }},
        {"buffer", [](CString& s) { s.GetBufferSetLength(20)[0] = u'B'; }},
        {"format", [](CString& s) { s.Format(u"%s=%d", s.GetString(), 1); }},
    };
    for (const auto& [what, change] : changes) {
        CString kept, changed, copied, moved;
        {
            TdArena arena;
            CString borrowed;
            borrowed.AssignIn(arena, u" free text", 10);
            EXPECT_TRUE(borrowed.IsBorrowed());
            kept.AssignShared(borrowed);
            EXPECT_EQ(kept.GetString(), borrowed.GetString()); // the same text, not a copy
            changed.AssignShared(borrowed);
            change(changed);
            EXPECT_FALSE(changed.IsBorrowed()) << what;
            EXPECT_EQ(kept, u" free text") << what; // the sharer still reads the old text
            copied = borrowed;
            moved = std::move(borrowed);
            EXPECT_FALSE(copied.IsBorrowed());
            EXPECT_FALSE(moved.IsBorrowed());
            kept.Empty(); // before the arena goes
        }
        EXPECT_EQ(copied, u" free text") << what; // read after the arena is gone
        EXPECT_EQ(moved, u" free text") << what;
    }
    // A text of its own is copied by AssignShared, not shared.
    CString own(u"own"), other;
    other.AssignShared(own);
    EXPECT_NE(other.GetString(), own.GetString());
    EXPECT_EQ(other, u"own");
}

// Texts carved from a pool belong each to its one string: every change, copy and move works as
// on a text of its own, in whatever order the strings and the pool go (the sanitizer build sees
// a block freed early or never).
TEST(CString, PooledTextsChangeAndOutliveTheirPool)
{
    using Change = void (*)(CString&);
    const std::vector<std::pair<const char*, Change>> changes = {
        {"append", [](CString& s) { s += u"!"; }},
        {"append itself", [](CString& s) { s += s; }},
        {"lower", [](CString& s) { s.MakeLower(); }},
        {"set a unit", [](CString& s) { s.SetAt(0, u'X'); }},
        {"trim", [](CString& s) { s.TrimLeft(); }},
        {"tail of itself", [](CString& s) { s = s.GetString() + 2; }},
        {"buffer", [](CString& s) { s.GetBufferSetLength(4)[0] = u'B'; }},
        {"empty", [](CString& s) { s.Empty(); }},
    };
    const std::u16string text = u" Free text";
    for (const auto& [what, change] : changes) {
        std::vector<CString> strings;
        CString changed, copied, moved;
        std::u16string expected;
        {
            TdTextPool pool;
            // Enough texts for several blocks, so that some blocks go before the pool does.
            for (int i = 0; i < 400; ++i)
                std::memcpy(strings.emplace_back().SetLengthIn(pool, 10), text.data(), 20);
            changed = strings[7];
            EXPECT_NE(changed.GetString(), strings[7].GetString()) << what; // a copy is a text of its own
            moved = std::move(strings[8]);
            copied = moved;
            change(strings[9]);
            CString refString(text);
            change(refString);
            expected = refString.str();
            strings.erase(strings.begin(), strings.begin() + 5);
        }
        EXPECT_EQ(strings[4].str(), expected) << what; // strings[9] before the erase
        EXPECT_EQ(moved.str(), text) << what;
        EXPECT_EQ(copied.str(), text) << what;
        EXPECT_EQ(changed.str(), text) << what;
        EXPECT_EQ(strings.back().str(), text) << what;
        strings.resize(100); // the later blocks go first
    }
    // Only short texts are pooled; a long one, or none, is a text as any other.
    TdTextPool pool;
    CString longText, none(u"x");
    longText.SetLengthIn(pool, TdTextPool::kMaxPooled + 1)[0] = u'L';
    none.SetLengthIn(pool, 0);
    EXPECT_EQ(longText.GetLength(), TdTextPool::kMaxPooled + 1);
    EXPECT_TRUE(none.IsEmpty());
}

// Appending and assigning a part of the string itself, across the growth of its room.
TEST(CString, PartsOfItselfAcrossGrowth)
{
    CString s(u"ab");
    std::u16string ref = u"ab";
    for (int i = 0; i < 18; ++i) {
        s += s;
        ref += ref;
        s.Append(s.GetString() + 1, 3);
        ref.append(ref, 1, 3);
        ASSERT_EQ(s.View(), ref) << i;
    }
    s = s.GetString() + 5; // the tail of itself
    ref.erase(0, 5);
    EXPECT_EQ(s.View(), ref);
    s = s.Mid(3, 4);
    EXPECT_EQ(s.View(), ref.substr(3, 4));
    CString big;
    for (int i = 0; i < 100000; ++i)
        big += static_cast<WCHAR>(u'a' + i % 26);
    EXPECT_EQ(big.GetLength(), 100000);
    EXPECT_EQ(big[99999], u'a' + 99999 % 26);
    EXPECT_EQ(big.GetString()[100000], 0);
    WCHAR* p = big.GetBufferSetLength(3);
    EXPECT_EQ(std::u16string_view(p, 3), u"abc");
    EXPECT_EQ(big, u"abc");
    EXPECT_EQ(TdStringLength(big), 3u);
    EXPECT_EQ(TdStringLength(nullptr), 0u);
}

// Texts of 64 MiB and more are given back on a thread of their own; the next one made waits for
// that, whether it is made new, grown from a small text or grown from a large one.
TEST(CString, LargeTextsOneAfterAnother)
{
    constexpr int kLarge = 40 << 20; // units: 80 MB
    for (int i = 0; i < 3; ++i) {
        CString made;
        WCHAR* p = made.GetBufferSetLength(kLarge);
        p[0] = u'a';
        p[kLarge - 1] = u'z';
        CString grown(u"b");
        grown.Preallocate(kLarge);
        grown.Append(p + kLarge - 1, 1);
        EXPECT_EQ(grown, u"bz");
        CString copy = made; // a second large text while the first is held
        EXPECT_EQ(copy[0], u'a');
        EXPECT_EQ(copy[kLarge - 1], u'z');
        copy.GetBufferSetLength(kLarge + kLarge / 2)[kLarge] = u'c'; // grows in place or moves
        EXPECT_EQ(copy[kLarge - 1], u'z');
        EXPECT_EQ(copy[kLarge], u'c');
    }
}

// Pages given back from within a text read as zeros; the bytes around them, the text's own length
// and its freeing are untouched.
TEST(CString, DiscardedPagesOfALargeText)
{
    constexpr int kUnits = 1 << 20;
    CString text;
    WCHAR* p = text.GetBufferSetLength(kUnits);
    std::fill(p, p + kUnits, u'x');
    TdDiscard(p + 1, 16 * 4096); // from just past the start: the first page is only partly inside
    EXPECT_EQ(text.GetLength(), kUnits);
    EXPECT_EQ(p[0], u'x');
    EXPECT_EQ(p[1], u'x');
    EXPECT_EQ(p[8 * 4096 / 2], 0); // a whole page within
    EXPECT_EQ(p[kUnits - 1], u'x');
    p[8 * 4096 / 2] = u'y'; // still the text's to write
    EXPECT_EQ(text[8 * 4096 / 2], u'y');
}

TEST(CString, ExtractSubString)
{
    CString s;
    EXPECT_TRUE(AfxExtractSubString(s, u"js|scripts|x", 1, u'|'));
    EXPECT_EQ(s, u"scripts");
    EXPECT_TRUE(AfxExtractSubString(s, u"js", 0, u'|'));
    EXPECT_EQ(s, u"js");
    EXPECT_TRUE(AfxExtractSubString(s, u"js|", 1, u'|'));
    EXPECT_EQ(s, u"");
    EXPECT_FALSE(AfxExtractSubString(s, u"js", 1, u'|'));
    EXPECT_EQ(s, u"");
}

TEST(CString, CopyNAlwaysTerminates)
{
    WCHAR buf[4] = {u'x', u'x', u'x', u'x'};
    lstrcpynW(buf, u"Tierdrop", 4);
    EXPECT_EQ(CString(buf), u"Tie");
    lstrcpynW(buf, u"Tierdrop", 1);
    EXPECT_EQ(buf[0], 0);
    buf[0] = u'q';
    lstrcpynW(buf, u"Tierdrop", 0); // nothing written
    EXPECT_EQ(buf[0], u'q');
}

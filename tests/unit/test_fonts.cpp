// Font enumeration over the font database, with fonts made for the test.
#include <gtest/gtest.h>

#include "Fonts.h"
#include "TestFonts.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// Copies of what one callback call was given, so a test can inspect them after EnumFontsW has
// returned without relying on the pointers it passed.
struct Seen {
    LOGFONTW lf;
    TEXTMETRICW tm;
    DWORD type;
};

// Files a report under its face name. A second report of an equal name overwrites the first, so
// the map keeps the last style and hides duplicates; CollectNames is used where repeats matter.
int Collect(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM data)
{
    auto* seen = reinterpret_cast<std::map<CString, Seen>*>(data);
    (*seen)[CString(lf->lfFaceName)] = Seen{*lf, *tm, type};
    // Nonzero asks for the next font. EnumFontsW returns the callback's last value, hence the 1
    // expected after a full run.
    return 1;
}

// Counts its calls and returns 0, which ends the enumeration, so the counter shows whether another
// call was made after the stop.
int StopAtOnce(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM data)
{
    ++*reinterpret_cast<int*>(data);
    return 0;
}

class FontsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Qt reads the platform variable when the application is created, so it is set first, and
        // its final argument 0 keeps a value already in the environment. The application in turn
        // has to exist before fonts are added.
        ASSERT_TRUE(TdEnsureGuiApplication());
        ASSERT_EQ(TdTest::AddFont(TdTest::MakeOutlineFont(QStringLiteral("Tierdrop Test"))).size(), 1);
        // By Windows convention a leading @ marks a face for vertical text. Here it is a family of
        // its own, beside the name without it.
        ASSERT_EQ(TdTest::AddFont(TdTest::MakeOutlineFont(QStringLiteral("@Tierdrop Test"))).size(), 1);
        ASSERT_EQ(TdTest::AddFont(TdTest::MakeOutlineFont(QStringLiteral("Tierdrop Symbol"), true)).size(), 1);
        ASSERT_EQ(TdTest::AddFont(TdTest::MakeBitmapFont(QStringLiteral("Tierdrop Bitmap"))).size(), 1);
        // One family from two foundries, as the system's own fonts often come.
        for (const char* vendor : {"TDTA", "TDTB"})
            ASSERT_EQ(TdTest::AddFont(TdTest::MakeOutlineFont(QStringLiteral("Tierdrop Twin"), false, vendor)).size(), 1);
    }
};

// Keeps the names in the order reported, repeats included.
int CollectNames(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM data)
{
    reinterpret_cast<std::vector<CString>*>(data)->push_back(CString(lf->lfFaceName));
    return 1;
}

} // namespace

TEST_F(FontsTest, OneFontPerFamilyWithTypeAndCharacterSet)
{
    std::map<CString, Seen> seen;
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(EnumFontsW(dc, nullptr, &Collect, reinterpret_cast<LPARAM>(&seen)), 1);
    ReleaseDC(nullptr, dc);

    const struct {
        const char16_t* face;
        DWORD type;
        BYTE charset;
    } cases[] = {
        {u"Tierdrop Test", TRUETYPE_FONTTYPE, ANSI_CHARSET},
        {u"@Tierdrop Test", TRUETYPE_FONTTYPE, ANSI_CHARSET}, // reported; choosing is the caller's
        {u"Tierdrop Symbol", TRUETYPE_FONTTYPE, SYMBOL_CHARSET},
        {u"Tierdrop Bitmap", RASTER_FONTTYPE, ANSI_CHARSET},
        {u"Liberation Sans", TRUETYPE_FONTTYPE, ANSI_CHARSET},
    };
    // Only the listed faces are looked up, so further fonts on the machine do no harm, but
    // Liberation Sans must be installed.
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.face).ToUtf8());
        auto it = seen.find(c.face);
        // Fatal, because the iterator is dereferenced next.
        ASSERT_NE(it, seen.end());
        const Seen& s = it->second;
        EXPECT_EQ(s.type, c.type);
        EXPECT_EQ(s.lf.lfCharSet, c.charset);
        EXPECT_EQ(s.tm.tmCharSet, c.charset);
        EXPECT_EQ(s.lf.lfWeight, FW_NORMAL);
        EXPECT_GT(s.lf.lfHeight, 0);
        const bool trueType = c.type == TRUETYPE_FONTTYPE;
        EXPECT_EQ(s.lf.lfOutPrecision, trueType ? OUT_STROKE_PRECIS : OUT_STRING_PRECIS);
        EXPECT_EQ((s.tm.tmPitchAndFamily & TMPF_TRUETYPE) != 0, trueType);
    }
    // The low two bits hold the pitch and the higher ones the family, so the mask leaves just the
    // pitch to compare.
    EXPECT_EQ(seen.at(u"Liberation Sans").lf.lfPitchAndFamily & 3, VARIABLE_PITCH);
    // Faces drawn with metric-compatible stand-ins are listed under their own names.
    for (const char16_t* alias : {u"Arial", u"Times New Roman", u"Courier New"}) {
        auto it = seen.find(alias);
        ASSERT_NE(it, seen.end()) << CString(alias).ToUtf8();
        EXPECT_EQ(it->second.type, TRUETYPE_FONTTYPE);
        EXPECT_EQ(it->second.lf.lfCharSet, ANSI_CHARSET);
    }
    EXPECT_EQ(seen.at(u"Liberation Mono").lf.lfPitchAndFamily & 3, FIXED_PITCH);
}

TEST_F(FontsTest, TheCallbackEndsTheEnumeration)
{
    int calls = 0;
    EXPECT_EQ(EnumFontsW(nullptr, nullptr, &StopAtOnce, reinterpret_cast<LPARAM>(&calls)), 0);
    EXPECT_EQ(calls, 1);

    std::map<CString, Seen> seen;
    // The face is matched without regard to case but reported in the family's own spelling. The
    // "@" face is a different name and stays out.
    EXPECT_EQ(EnumFontsW(nullptr, u"tierdrop TEST", &Collect, reinterpret_cast<LPARAM>(&seen)), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.begin()->first, u"Tierdrop Test");
    // No font matches, so the callback never runs and -1 is returned, distinct from the 0 of a
    // callback that stopped.
    EXPECT_EQ(EnumFontsW(nullptr, u"No Such Face", &Collect, reinterpret_cast<LPARAM>(&seen)), -1);
    // Without this the entry from the earlier call would make the size 2.
    seen.clear();
    EXPECT_EQ(EnumFontsW(nullptr, u"arial", &Collect, reinterpret_cast<LPARAM>(&seen)), 1);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen.count(u"Arial")); // the alias's name, the stand-in's styles
    EXPECT_EQ(EnumFontsW(nullptr, nullptr, nullptr, 0), -1);
}

// A browser matches a family by its name alone: each family comes once, under that name,
// however many foundries make it.
TEST_F(FontsTest, EachFamilyOnceUnderItsOwnName)
{
    std::vector<CString> names;
    EnumFontsW(nullptr, nullptr, &CollectNames, reinterpret_cast<LPARAM>(&names));
    std::map<std::string, int> seen; // without regard to case, as face names are matched
    for (const CString& name : names) {
        std::string key = name.ToUtf8();
        for (char& ch : key)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // The increment gives 1 at the first sight of a name and 2 at a repeat, even one spelled
        // in another case.
        EXPECT_EQ(++seen[key], 1) << name.ToUtf8() << " reported twice";
        // Qt tells foundries apart by a suffix, as in "Tierdrop Twin [TDTA]", which must not reach
        // the caller.
        EXPECT_EQ(name.Find(u'['), -1) << name.ToUtf8();
    }
    EXPECT_EQ(seen.count("tierdrop twin"), 1u);

    // Asked by that name, the family's styles come under it.
    names.clear();
    EXPECT_EQ(EnumFontsW(nullptr, u"Tierdrop Twin", &CollectNames, reinterpret_cast<LPARAM>(&names)), 1);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(names.empty());
    for (const CString& name : names)
        EXPECT_EQ(name, u"Tierdrop Twin");
}

// The font name box with fonts made for the test: which fonts it lists, in which order, the
// data it keeps per item, and its owner-drawn form.
#include <gtest/gtest.h>

#include "ControlsTest.h"
#include "FontComboBox.h"
#include "SysParams.h"
#include "TestFonts.h"

#include <set>

using namespace tdtest;

namespace {

const char* const kFontDialog = R"(DIALOG  200 120
CAPTION "Fonts"
FONT    8 "MS Sans Serif"
STYLE   WS_POPUP WS_CAPTION DS_SETFONT
CONTROL 5043 COMBOBOX "" 10 10 85 99 CBS_DROPDOWNLIST CBS_SORT WS_VSCROLL WS_TABSTOP
CONTROL 5044 COMBOBOX "" 10 30 85 99 CBS_DROPDOWNLIST CBS_SORT CBS_OWNERDRAWFIXED CBS_HASSTRINGS WS_VSCROLL WS_TABSTOP
)";
constexpr UINT kFontDialogId = 30003;

class FontComboBoxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        AddTemplatesOnce(kFontDialogId, kFontDialog);
        const std::pair<const char*, bool> outlines[] = {
            {"Tierdrop Test", false}, {"@Tierdrop Test", false}, {"aardvark Test", false}, {"Tierdrop Symbol", true}};
        for (auto [family, symbol] : outlines)
            ASSERT_EQ(TdTest::AddFont(TdTest::MakeOutlineFont(QString::fromLatin1(family), symbol)).size(), 1);
        ASSERT_EQ(TdTest::AddFont(TdTest::MakeBitmapFont(QStringLiteral("Tierdrop Bitmap"))).size(), 1);
    }

    void SetUp() override
    {
        dialog.m_exchange = [this](CDataExchange* pDX) {
            DDX_Control(pDX, 5043, plain);
            DDX_Control(pDX, 5044, drawn);
        };
        ASSERT_TRUE(dialog.Create(kFontDialogId));
    }
    void TearDown() override { dialog.DestroyWindow(); }

    CRecordingDialog dialog;
    CFontComboBox plain;
    CFontComboBox drawn;
};

QStringList Items(CComboBox& box)
{
    QStringList items;
    for (int i = 0; i < box.GetCount(); ++i) {
        CString s;
        box.GetLBText(i, s);
        items << QString::fromStdU16String(s.str());
    }
    return items;
}

int CountFonts(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM data)
{
    ++*reinterpret_cast<int*>(data);
    return 1;
}

} // namespace

TEST_F(FontComboBoxTest, ListsTrueTypeFacesInTheListsOwnOrder)
{
    const QStringList items = Items(plain);
    EXPECT_TRUE(items.contains(QStringLiteral("Tierdrop Test")));
    EXPECT_TRUE(items.contains(QStringLiteral("aardvark Test")));
    EXPECT_TRUE(items.contains(QStringLiteral("Liberation Sans")));
    EXPECT_TRUE(items.contains(QStringLiteral("Arial")));            // drawn with its stand-in
    EXPECT_FALSE(items.contains(QStringLiteral("@Tierdrop Test")));  // a vertical form
    EXPECT_FALSE(items.contains(QStringLiteral("Tierdrop Symbol"))); // the symbol character set
    EXPECT_FALSE(items.contains(QStringLiteral("Tierdrop Bitmap"))); // raster

    // Sorted as the list sorts, without regard to case: "aardvark" first, although the font
    // database reports it after the names in capitals.
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.front(), QStringLiteral("aardvark Test"));
    for (int i = 1; i < items.size(); ++i)
        EXPECT_LE(items[i - 1].compare(items[i], Qt::CaseInsensitive), 0) << items[i].toStdString();
    int enumerated = 0;
    EnumFontsW(nullptr, nullptr, &CountFonts, reinterpret_cast<LPARAM>(&enumerated));
    EXPECT_LT(items.size(), enumerated);

    // Every item keeps its own copy of the font's description.
    std::set<void*> copies;
    for (int i = 0; i < plain.GetCount(); ++i) {
        auto* lf = static_cast<LOGFONTW*>(plain.GetItemDataPtr(i));
        ASSERT_NE(lf, nullptr);
        EXPECT_EQ(QString::fromUtf16(lf->lfFaceName), items[i]);
        EXPECT_EQ(lf->lfCharSet, ANSI_CHARSET);
        copies.insert(lf);
    }
    EXPECT_EQ(static_cast<int>(copies.size()), plain.GetCount());
    EXPECT_EQ(Items(drawn), items);
}

TEST_F(FontComboBoxTest, OwnerDrawnItems)
{
    MEASUREITEMSTRUCT mis{ODT_COMBOBOX, 5044, 0, 0, 0, 0};
    drawn.MeasureItem(&mis);
    EXPECT_EQ(mis.itemHeight, 14u);

    const int index = drawn.FindStringExact(-1, u"Liberation Serif");
    ASSERT_GE(index, 0);
    auto* lf = static_cast<LOGFONTW*>(drawn.GetItemDataPtr(index));
    const struct {
        UINT item;
        UINT state;
        QRgb fill;
    } cases[] = {
        {UINT(index), ODS_SELECTED, Rgb(GetSysColor(COLOR_HIGHLIGHT))},
        {UINT(index), 0, Rgb(GetSysColor(COLOR_WINDOW))},
        {UINT(-1), 0, Rgb(GetSysColor(COLOR_WINDOW))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item == UINT(-1) ? "no item" : c.state ? "selected" : "plain");
        QImage image(120, 14, QImage::Format_RGB32);
        image.fill(qRgb(1, 2, 3));
        HDC dc = TdCreateImageDC(&image);
        DRAWITEMSTRUCT dis{ODT_COMBOBOX, 5044, c.item, ODA_DRAWENTIRE, c.state, drawn.GetSafeHwnd(), dc,
                           {0, 0, 120, 14}, reinterpret_cast<ULONG_PTR>(lf)};
        drawn.DrawItem(&dis);
        DeleteDC(dc);
        EXPECT_EQ(image.pixel(119, 0), c.fill);
        if (c.item == UINT(-1)) {
            // Only a focus rectangle on the filled item.
            const QRgb inverted = qRgb(255 - qRed(c.fill), 255 - qGreen(c.fill), 255 - qBlue(c.fill));
            EXPECT_EQ(image.pixel(0, 0), inverted);
            EXPECT_EQ(image.pixel(1, 0), c.fill);
            EXPECT_EQ(image.pixel(5, 7), c.fill);
            continue;
        }
        // The name in its own face at 9 points, at the left; nothing at the right.
        int ink = 0, right = 0;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 120; ++x)
                if (image.pixel(x, y) != c.fill)
                    (x < 100 ? ink : right)++;
        EXPECT_GT(ink, 20);
        EXPECT_EQ(right, 0);
        EXPECT_EQ(lf->lfHeight, 90); // set in the stored copy itself
        EXPECT_EQ(lf->lfWidth, 0);
    }
    // The list paints its items through the same request.
    const QImage shown = Grab(&drawn);
    EXPECT_FALSE(shown.isNull());
}

TEST_F(FontComboBoxTest, DestroyingTheWindowFreesTheCopies)
{
    // Each copy is freed once (the sanitizer run checks for leaks and double frees).
    ASSERT_GT(plain.GetCount(), 0);
    EXPECT_TRUE(plain.DestroyWindow());
    EXPECT_EQ(plain.GetSafeHwnd(), nullptr);
}

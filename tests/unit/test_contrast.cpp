// Contrast ratios against values worked out by hand, and the note that tells them.
#include "Contrast.h"

#include <gtest/gtest.h>

// Feeds fixed colour pairs to TdContrastRatio and TdContrastNote; swapping the two colours must
// change neither result.
TEST(Contrast, RatiosAndNotes)
{
    // Notes cut the ratio to one decimal instead of rounding: 4.48 reads 4.4, and red on white,
    // just under 4, reads 3.9. Greys 0x77 and 0x76 straddle the 4.5 limit.
    const struct {
        COLORREF a, b;
        double ratio;
        const char* note;
    } cases[] = {
        {RGB(0, 0, 0), RGB(255, 255, 255), 21.0, "T: 21:1"},
        {RGB(255, 255, 255), RGB(0, 0, 0), 21.0, "T: 21:1"},
        {RGB(0x77, 0x77, 0x77), RGB(255, 255, 255), 4.48, "T: 4.4:1, hard to read; at least 4.5:1 is recommended"},
        {RGB(0x76, 0x76, 0x76), RGB(255, 255, 255), 4.54, "T: 4.5:1"},
        {RGB(12, 34, 56), RGB(12, 34, 56), 1.0, "T: 1:1, hard to read; at least 4.5:1 is recommended"},
        {RGB(255, 0, 0), RGB(255, 255, 255), 4.0, "T: 3.9:1, hard to read; at least 4.5:1 is recommended"},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(TdContrastRatio(c.a, c.b), c.ratio, 0.01) << c.note;
        EXPECT_EQ(TdContrastNote(u"T", c.a, c.b).ToUtf8(), c.note);
    }
}

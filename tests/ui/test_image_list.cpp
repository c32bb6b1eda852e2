// Icons from the module's resources and the image lists that hold them.
#include "UiTest.h"

#include <gtest/gtest.h>

#include <QImage>

// Loads five icon resources by id and checks that each gives a 16 by 16 image with a transparent
// corner, and that a new image list takes it at index 0.
TEST(Icons, OurIconsAreSixteenSquareWithAMask)
{
    for (UINT id : {235u, 236u, 31717u, 31718u, 131u}) {
        SCOPED_TRACE(id);
        HICON icon = AfxGetApp()->LoadIcon(id);
        ASSERT_NE(icon, nullptr);
        const QImage* image = TdIconImage(icon);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->size(), QSize(16, 16));
        EXPECT_EQ(qAlpha(image->pixel(0, 0)), 0); // the corner is masked
        // More than 40 of the 256 pixels must be fully opaque, so an icon that came out blank
        // fails.
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                opaque += qAlpha(image->pixel(x, y)) == 255;
        EXPECT_GT(opaque, 40);
        CImageList list;
        ASSERT_TRUE(list.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1));
        EXPECT_EQ(list.Add(icon), 0);
        EXPECT_EQ(list.GetImageCount(), 1);
        DestroyIcon(icon);
    }
    EXPECT_EQ(AfxGetApp()->LoadIcon(4242), nullptr);
}

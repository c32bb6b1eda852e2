/*
 * Constructs an extension and checks that it reports a URL count of 32.
 */
#include <gtest/gtest.h>
#include "SitewrightExtension.h"
TEST(Smoke, Builds) { CSitewrightExtension e; EXPECT_EQ(e.GetURLCount(), 32); }

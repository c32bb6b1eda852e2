// The host's own rules for every menu of the page.
#include "host/PageStyle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PageStyle, HostRulesCoverEveryMenuOfThePage)
{
    EXPECT_EQ(HostMenuStylesheet({}), "");
    const std::string one = HostMenuStylesheet({"tdmenu-1"});
    // rfind with start position 0 can only match at the very beginning, so this asks whether the
    // text starts with the bare id selector.
    EXPECT_EQ(one.rfind("#tdmenu-1\r\n{\r\n", 0), 0u);
    const std::string two = HostMenuStylesheet({"tdmenu-1", "tdmenu-2"});
    EXPECT_EQ(two.rfind(":is(#tdmenu-1, #tdmenu-2)\r\n{\r\n", 0), 0u);
    // From the first line break on, both texts must be equal: a second menu changes the selector
    // alone.
    EXPECT_EQ(two.substr(two.find("\r\n")), one.substr(one.find("\r\n")));
    for (const char* rule : {":focus-visible", "overflow-wrap: anywhere;", "overflow-x: clip;", "overflow-y: auto;",
                             "overscroll-behavior: contain;", "z-index:", ".no-js &.dl-menuwrapper"})
        EXPECT_NE(one.find(rule), std::string::npos) << rule;
}

} // namespace

// Declarations turned for a right-to-left page.
#include "host/CssMirror.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Passes CSS text through MirroredDeclarations and compares the whole result, so spacing,
// declaration order and everything that has no left or right must come back unchanged.
TEST(CssMirror, MirroringTurnsSidesAndSidewaysMoves)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Four-value shorthands swap their second and fourth values, while two-value ones are already
    // symmetric. Horizontal offsets and the angles of rotate and rotateY change sign, but a zero
    // stays as written, never "-0px". A perspective-origin percentage is taken from 100, so 25%
    // becomes 75% and 50% stays. Each comma-separated shadow is turned separately, after "inset"
    // if present. Quoted text and text-indent are left alone.
    const Case cases[] = {
        {"float: left;", "float: right;"},
        {"left: 16%; right: 10px;", "right: 16%; left: 10px;"},
        {"padding: 15px 20px 15px 30px;", "padding: 15px 30px 15px 20px;"},
        {"margin: 5px 0 0 1px;", "margin: 5px 1px 0 0;"},
        {"margin: 0 1px;", "margin: 0 1px;"},
        {"padding-left: 30px; margin-right: 6px;", "padding-right: 30px; margin-left: 6px;"},
        {"border-left: 6px solid #FFF; border-right: 0 dotted;", "border-right: 6px solid #FFF; border-left: 0 dotted;"},
        {"border-left-color: #000;", "border-right-color: #000;"},
        {"-webkit-transform: translateX(50%) rotateY(30deg) translateZ(-5px);",
         "-webkit-transform: translateX(-50%) rotateY(-30deg) translateZ(-5px);"},
        {"transform: translateX(0px) rotate(180deg) translate(-10px, 5px) scale(2) rotateX(9deg);",
         "transform: translateX(0px) rotate(-180deg) translate(10px, 5px) scale(2) rotateX(9deg);"},
        {"transform: translateY(-40%);", "transform: translateY(-40%);"},
        {"box-shadow: 0 10px 0 #FFF, 2px 1px red, inset -3px 0 blue;",
         "box-shadow: 0 10px 0 #FFF, -2px 1px red, inset 3px 0 blue;"},
        {"perspective-origin: 25% 200%; -webkit-perspective-origin: 50% 200%;",
         "perspective-origin: 75% 200%; -webkit-perspective-origin: 50% 200%;"},
        {"content: \"left\"; text-align: left; text-indent: -900em;", "content: \"left\"; text-align: right; text-indent: -900em;"},
        {"   50% { -webkit-transform: translateX(-100%);  }", "   50% { -webkit-transform: translateX(100%);  }"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MirroredDeclarations(c.in), c.out) << c.in;
}

} // namespace

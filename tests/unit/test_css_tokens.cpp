// Strings and comments read as a browser reads them, and what a piece leaves open closed after it.
#include "host/CssTokens.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CssTokens, StringsEndAtTheirQuoteOrAnUnescapedLineEnd)
{
    struct Case {
        std::string text;
        size_t end;            // where SkipQuoted leaves the string or comment at 0
        std::string contained; // the text with what it leaves open closed
    };
    const Case cases[] = {
        {"\"ab\"c", 4, "\"ab\"c"},
        {"'a\"b'", 5, "'a\"b'"},
        // A line end ends a string and is not part of it: nothing is left open.
        {"\"ab\nc", 3, "\"ab\nc"},
        {"\"ab\r\nc", 3, "\"ab\r\nc"},
        {"\"ab\fc", 3, "\"ab\fc"},
        // An escaped line end goes on with the string, a CR LF as one.
        {"\"a\\\nb\"", 6, "\"a\\\nb\""},
        {"\"a\\\r\nb", 6, "\"a\\\r\nb\""},
        // A hex escape takes one blank after it, and a line end is a blank.
        {"\"\\41\nb", 6, "\"\\41\nb\""},
        {"\"\\41\r\nb\"", 8, "\"\\41\r\nb\""},
        {"\"\\41 \nb", 5, "\"\\41 \nb"},
        {"\"\\0000411\nb", 9, "\"\\0000411\nb"},
        {"\"\\41", 4, "\"\\41\""},
        // A backslash at the end would escape the quote that closes the string.
        {"\"end\\", 5, "\"end\""},
        {"/* x */y", 7, "/* x */y"},
        {"/* x", 4, "/* x*/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(css::SkipQuoted(c.text, 0), c.end) << c.text;
        EXPECT_EQ(css::Contained(c.text), c.contained) << c.text;
    }
}

} // namespace

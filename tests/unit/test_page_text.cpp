// Texts written into the page where markup or a script reads them: none can end what holds it.
#include "host/PageText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PageText, HtmlTextCannotEndAnAttributeOrATag)
{
    EXPECT_EQ(HtmlText("A&B \"x\" <i>it's</i>"), "A&amp;B &quot;x&quot; &lt;i&gt;it's&lt;/i&gt;");
    EXPECT_EQ(HtmlText("\xD7\x90 plain"), "\xD7\x90 plain");
}

TEST(PageText, ScriptStringsCannotEndTheScript)
{
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"back", "\"back\""},
        {"", "\"\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"</script><!--&", "\"\\u003C/script\\u003E\\u003C!--\\u0026\""},
        {"line\nnext\t\x7F", "\"line\\u000Anext\\u0009\\u007F\""},
        {"\xE2\x80\xA8\xE2\x80\xA9", "\"\\u2028\\u2029\""},
        {"\xD7\x97\xD7\x96\xD7\xA8\xD7\x94 \xF0\x9F\x98\x80", "\"\xD7\x97\xD7\x96\xD7\xA8\xD7\x94 \xF0\x9F\x98\x80\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptString(c.in), c.out) << c.in;
}

} // namespace

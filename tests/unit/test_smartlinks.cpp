// Smartlinks at publish: every action, in the host's flat site and in a nested one, at the
// ends of the page order, and the addresses that are not smartlinks the host knows.
#include "host/Smartlinks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<std::string> kPages{"home", "index", "about", "A&B \"x\""};

// index > (about > team, blog), and a folder between a page and its first page below.
const char* kNested = R"(<site>
<page name="index" url="./index.html">
  <page name="about" url="./about.html"><page name="team" url="./team.html"/></page>
  <folder name="f"><page name="blog" url="./f/blog.html" current_page="%s"/></folder>
</page>
</site>)";

std::string Nested(bool aboutCurrent)
{
    std::string s = kNested;
    if (aboutCurrent) {
        s.replace(s.find(R"(current_page="%s")"), 17, "");
        s.replace(s.find(R"(url="./about.html")"), 18, R"(url="./about.html" current_page="TRUE")");
    } else {
        s.replace(s.find("%s"), 2, "true");
    }
    return s;
}

std::string Flat(size_t current)
{
    std::string s = "<site>";
    for (size_t i = 0; i < kPages.size(); ++i)
        s += "<page name=\"p\" url=\"./" + std::to_string(i) + ".html\"" +
             (i == current ? " current_page=\"true\"" : "") + "/>";
    return s + "</site>";
}

TEST(Smartlinks, ResolvesEachAction)
{
    struct Case {
        const char* url;
        size_t current;
        std::string site;
        std::string want;
    } cases[] = {
        {"smartlink://back", 0, Flat(0), "javascript:history.back()"},
        {"smartlink://close", 0, Flat(0), "javascript:window.close()"},
        {"smartlink://print", 0, Flat(0), "javascript:window.print()"},
        {"smartlink://reload", 0, Flat(0), "javascript:location.reload()"},
        {"smartlink://next", 1, Flat(1), "./about.html"},
        {"smartlink://previous", 1, Flat(1), "./home.html"},
        // No page after the last or before the first: the index page, escaped for the attribute.
        {"smartlink://next", 2, Flat(2), "./A&amp;B &quot;x&quot;.html"},
        {"smartlink://next", 3, Flat(3), "./index.html"},
        {"smartlink://previous", 0, Flat(0), "./index.html"},
        // The host's own site is flat: nothing above, nothing below.
        {"smartlink://parent", 2, Flat(2), "./index.html"},
        {"smartlink://child", 2, Flat(2), "./index.html"},
        // A nested site: the page above, past folders; the first page below, in document order.
        {"smartlink://parent", 2, Nested(false), "./index.html"},
        {"smartlink://parent", 2, Nested(true), "./index.html"},
        {"smartlink://child", 2, Nested(true), "./team.html"},
        {"smartlink://child", 2, Nested(false), "./index.html"},
        {"smartlink://child", 0,
         "<site><page url=\"./up.html\" current_page=\"true\"><folder><page url=\"./first.html\"/></folder>"
         "<page url=\"./second.html\"/></page></site>",
         "./first.html"},
        {"smartlink://parent", 2, "<site><page url=\"./up.html\"><folder><page current_page=\"true\"/></folder></page></site>",
         "./up.html"},
        // A site without a current page.
        {"smartlink://child", 2, "<site><page url=\"./x.html\"/></site>", "./index.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveSmartlink(c.url, kPages, c.current, c.site), c.want) << c.url << " on page " << c.current
                                                                              << " of " << c.site;
}

// A site nested far deeper than the call stack could follow: parent and child are found through
// 100,000 levels of folders and pages.
TEST(Smartlinks, DeepSitesAreWalkedWithoutRecursion)
{
    // A page under 100,000 folders, and 100,000 levels below it before the next page with an
    // address: below holds the element between each level and the next.
    const auto deep = [](const char* below) {
        std::string site = "<site><page url=\"./top.html\">";
        for (int i = 0; i < 100000; ++i)
            site += "<folder>";
        site += "<page current_page=\"true\">";
        for (int i = 0; i < 100000; ++i)
            site += below;
        return site + "<page url=\"./bottom.html\"/>";
    };
    EXPECT_EQ(ResolveSmartlink("smartlink://parent", kPages, 0, deep("<folder>")), "./top.html");
    EXPECT_EQ(ResolveSmartlink("smartlink://child", kPages, 0, deep("<folder>")), "./bottom.html");
    // The first page below has no address: the link leads home.
    EXPECT_EQ(ResolveSmartlink("smartlink://child", kPages, 0, deep("<page>")), "./index.html");
}

TEST(Smartlinks, LeavesOtherAddressesAlone)
{
    for (const char* url : {"", "smartlink://", "smartlink://Back", "smartlink://home", "SMARTLINK://back",
                            "http://smartlink://back", "./about.html", "javascript:history.back()"})
        EXPECT_EQ(ResolveSmartlink(url, kPages, 0, Flat(0)), "") << url;
    EXPECT_EQ(ResolveSmartlink("smartlink://next", {}, 0, "<site/>"), "");
}

TEST(Smartlinks, FirstPageIsHomeWithoutAnIndexPage)
{
    EXPECT_EQ(ResolveSmartlink("smartlink://previous", {"start", "end"}, 0, "<site/>"), "./start.html");
}

} // namespace

namespace {

// "parent" climbs past every folder between the page and the page above it, however many.
TEST(Smartlinks, ParentPastTwoNestedFolders)
{
    const char* site = R"(<site><page name="top" url="./top.html">
<page name="up" url="./up.html"><folder name="a"><folder name="b">
<page name="here" url="./here.html" current_page="true"/>
</folder></folder></page></page></site>)";
    EXPECT_EQ(ResolveSmartlink("smartlink://parent", kPages, 1, site), "./up.html");
}

} // namespace

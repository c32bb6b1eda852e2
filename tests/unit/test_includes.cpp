/*
 * Checks which scripts, resources and fonts the extension asks a page to include.
 * SetPublishFolders changes the script paths that a later GetHeaderHtml returns, while the ready
 * script stays the same whatever is set. IncludeResource and IncludeFonts add to a list the caller
 * passes in, so several extensions can share one list and must not repeat each other's entries.
 * List and Items convert between literals and CStringArray so that whole lists can be compared.
 */
#include <gtest/gtest.h>

#include "SitewrightExtension.h"

namespace {

CStringArray List(std::initializer_list<const char16_t*> items)
{
    CStringArray a;
    for (const char16_t* s : items)
        a.Add(s);
    return a;
}

std::vector<std::u16string> Items(const CStringArray& a)
{
    std::vector<std::u16string> out;
    for (int i = 0; i < a.GetSize(); ++i)
        out.push_back(a[i].str());
    return out;
}

} // namespace

TEST(Includes, HeaderScriptTags)
{
    CSitewrightExtension o;
    EXPECT_EQ(o.GetHeaderHtml(), u"<script type=\"text/javascript\" src=\"modernizr.custom.js\"></script>\r\n"
                                 u"<script type=\"text/javascript\" src=\"jquery.dlmenu.js\"></script>\r\n");

    // Entries read "extension|folder". The extension matches in any letter case, the last match
    // wins over "JS|Old", the folder is written in lower case and text after a second "|" is
    // dropped, so "Js|Scripts|ignored" gives "scripts/".
    CStringArray folders = List({u"JS|Old", u"css|styles", u"Js|Scripts|ignored"});
    o.SetPublishFolders(folders);
    EXPECT_EQ(o.GetHeaderHtml(), u"<script type=\"text/javascript\" src=\"scripts/modernizr.custom.js\"></script>\r\n"
                                 u"<script type=\"text/javascript\" src=\"scripts/jquery.dlmenu.js\"></script>\r\n");

    CSitewrightExtension plain;
    CStringArray none = List({u"js"}); // an entry without "|" maps to no sub-folder
    // A new list replaces the old mapping, so "scripts/" must be gone.
    o.SetPublishFolders(none);
    EXPECT_EQ(o.GetHeaderHtml(), plain.GetHeaderHtml());
}

TEST(Includes, ReadyScriptIsTheSameForEverySetting)
{
    const CString expected = u"   $('#$ID$').dlmenu({\r\n"
                             u"      animationClasses : { classin : 'dl-animate-in', classout : 'dl-animate-out' }\r\n"
                             u"   });\r\n";
    CSitewrightExtension o;
    EXPECT_EQ(o.GetDocumentReadyScript(), expected);
    o.m_nAnimation = 3;
    o.m_strFontName = u"Verdana";
    CStringArray folders = List({u"js|scripts"});
    o.SetPublishFolders(folders);
    EXPECT_EQ(o.GetDocumentReadyScript(), expected);
}

TEST(Includes, ListsKeepOneOfEachText)
{
    CSitewrightExtension a, b;
    CStringArray resources = List({u"other.js"});
    a.IncludeResource(resources);
    b.IncludeResource(resources);
    EXPECT_EQ(Items(resources), (std::vector<std::u16string>{u"other.js", u"jquery-1.11.1.min.js"}));

    // Fonts compare with letter case; an empty family is an entry of its own.
    CSitewrightExtension c;
    b.m_strFontName = u"arial";
    c.m_strFontName = u"";
    CStringArray fonts;
    a.IncludeFonts(fonts);
    b.IncludeFonts(fonts);
    c.IncludeFonts(fonts);
    // These repeated calls must add nothing: "Arial", the default family, and the empty one are
    // already listed.
    a.IncludeFonts(fonts);
    c.IncludeFonts(fonts);
    EXPECT_EQ(Items(fonts), (std::vector<std::u16string>{u"Arial", u"arial", u""}));
}

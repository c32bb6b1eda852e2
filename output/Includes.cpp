/*
 * Supplies the text and list entries a page needs around the menu: script tags, start-up call,
 * library and font names.
 */
#include "Includes.h"

#include "OutputText.h"
#include "Publish.h"

CString GetMenuHeaderHtml(const CStringArray& publishFolders)
{
    CString strFolder = GetPublishSubFolder(publishFolders, u"x.js");
    // The slash is added only to a real folder: "js" gives "js/modernizr.custom.js", while an
    // empty folder must not give "/modernizr.custom.js", which would point to the site root.
    if (!strFolder.IsEmpty())
        strFolder += u"/";

    CString out;
    out += u"<script type=\"text/javascript\" src=\"";
    out += strFolder;
    out += u"modernizr.custom.js\"></script>\r\n";
    out += u"<script type=\"text/javascript\" src=\"";
    out += strFolder;
    out += u"jquery.dlmenu.js\"></script>\r\n";
    return out;
}

CString GetMenuReadyScript()
{
    // The two class names must match the selectors in kRuleSelectors, or no effect runs.
    return CString(u"   $('#$ID$').dlmenu({\r\n"
                   u"      animationClasses : { classin : 'dl-animate-in', classout : 'dl-animate-out' }\r\n"
                   u"   });\r\n");
}

void IncludeMenuResources(CStringArray& list)
{
    AddUnique(list, u"jquery-1.11.1.min.js");
}

void IncludeMenuFonts(CStringArray& list, const CMenuStyle& style)
{
    AddUnique(list, style.m_strFontName);
}

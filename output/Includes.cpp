#include "SitewrightExtension.h"

CString CSitewrightExtension::GetHeaderHtml()
{
    CString strFolder = GetPublishSubFolder(u"x.js");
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

CString CSitewrightExtension::GetDocumentReadyScript()
{
    return CString(u"   $('#$ID$').dlmenu({\r\n"
                   u"      animationClasses : { classin : 'dl-animate-in', classout : 'dl-animate-out' }\r\n"
                   u"   });\r\n");
}

void CSitewrightExtension::IncludeResource(CStringArray& list)
{
    AddUnique(list, u"jquery-1.11.1.min.js");
}

void CSitewrightExtension::IncludeFonts(CStringArray& list)
{
    AddUnique(list, m_strFontName);
}

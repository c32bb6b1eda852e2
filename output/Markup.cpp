#include "Markup.h"

#include "OutputText.h"
#include "Publish.h"

CString MakeIndent(int nDepth)
{
    CString s;
    for (int i = 0; i < nDepth; ++i)
        s += u"   ";
    return s;
}

CString EncodeText(const WCHAR* pszText, BOOL bEncodeQuotes)
{
    CString out;
    if (!pszText)
        return out;
    for (const WCHAR* p = pszText; *p; ++p) {
        switch (*p) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'"':
            out += bEncodeQuotes ? u"&quot;" : u"\"";
            break;
        case u'\'':
            out += bEncodeQuotes ? u"&apos;" : u"'";
            break;
        default:
            if (*p <= 0x7F) {
                out += *p;
            } else {
                // A surrogate pair is one character: one reference with its code point. Half a
                // pair names no character, so it becomes the replacement character.
                unsigned long nCode = *p;
                if (nCode >= 0xD800 && nCode <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF)
                    nCode = 0x10000 + ((nCode - 0xD800) << 10) + (*++p - 0xDC00);
                else if (nCode >= 0xD800 && nCode <= 0xDFFF)
                    nCode = 0xFFFD;
                CString ref;
                ref.Format(u"&#%lu;", nCode);
                out += ref;
            }
            break;
        }
    }
    return out;
}

// An address or target goes between double quotes: only what could end the attribute or open
// markup is escaped, so every address that worked before is written as before.
static CString AttributeText(const CString& str)
{
    CString out = str;
    out.Replace(u"\"", u"&quot;");
    out.Replace(u"<", u"&lt;");
    out.Replace(u">", u"&gt;");
    return out;
}

CString GetMenuHtml(const CMenuItemArray& items, const CMenuStyle& style, const CStringArray& publishFolders)
{
    CString out;
    out += u"<div id=\"$ID$\" class=\"dl-menuwrapper\">\r\n";
    out += u"<button class=\"dl-trigger\">";
    out += style.m_strTriggerText;
    out += u"</button>\r\n";
    out += u"<ul class=\"dl-menu\">\r\n";
    for (const CMenuItem& item : items)
        BuildMenu(item, out, 0, publishFolders);
    out += u"</ul>\r\n";
    out += u"</div>\r\n";
    return out;
}

void BuildMenu(const CMenuItem& item, CString& strOutput, int nDepth, const CStringArray& publishFolders)
{
    const CString strIndent = MakeIndent(nDepth);
    const bool bHasChildren = item.m_arrChildren.GetSize() != 0;

    CString strDisplay = EncodeText(item.m_strText, FALSE);
    strDisplay.Replace(u" ", u"&nbsp;");

    strOutput += strIndent;
    strOutput += u"<li>";
    if (bHasChildren) {
        strOutput += u"\r\n";
        strOutput += strIndent;
    }

    if (!item.m_strUrl.IsEmpty() && item.m_strUrl.CompareNoCase(u"http://") != 0) {
        CString strHref = item.m_strUrl;
        int p = strHref.Find(u"file://");
        if (p >= 0) {
            // The folder part of a linked local file points into the published site.
            const int q = ReverseFindSeparator(strHref);
            if (q >= p) {
                CString strPart = strHref.Mid(p, q - p + 1);
                CString strReplacement = u"./";
                CString strSub = GetPublishSubFolder(publishFolders, item.m_strUrl);
                if (!strSub.IsEmpty())
                    strReplacement += strSub + u"/";
                strHref.Replace(strPart, strReplacement);
            }
        }
        strOutput += u"<a href=\"";
        strOutput += AttributeText(strHref);
        strOutput += u"\"";
        if (!item.m_strTarget.IsEmpty()) {
            strOutput += u" target=\"";
            strOutput += AttributeText(item.m_strTarget);
            strOutput += u"\"";
        }
        strOutput += u">";
        strOutput += strDisplay;
        strOutput += u"</a>\r\n";
    } else {
        strOutput += u"<a href=\"#\">";
        strOutput += strDisplay;
        strOutput += u"</a>\r\n";
    }

    if (bHasChildren) {
        strOutput += strIndent;
        strOutput += u"<ul class=\"dl-submenu\">\r\n";
        for (const CMenuItem& child : item.m_arrChildren)
            BuildMenu(child, strOutput, nDepth + 1, publishFolders);
        strOutput += strIndent;
        strOutput += u"</ul>\r\n";
        strOutput += strIndent;
    } else {
        // Only the end is trimmed, so a leaf closes on its own line in constant time.
        strOutput.TrimRight();
    }
    strOutput += u"</li>\r\n";
}

#include "Markup.h"

#include "OutputText.h"
#include "Publish.h"

#include <algorithm>
#include <stdexcept>
#include <string>

CString MakeIndent(int nDepth)
{
    return nDepth > 0 ? CString(u' ', 3 * nDepth) : CString();
}

namespace {

bool IsPlain(WCHAR ch, bool bNoBreakSpaces)
{
    return ch <= 0x7F && ch != u'&' && ch != u'<' && ch != u'>' && ch != u'"' && ch != u'\'' &&
           !(bNoBreakSpaces && ch == u' ');
}

// The text with markup characters as references; spaces as no-break spaces when asked.
void AppendEncoded(CString& out, const WCHAR* pszText, BOOL bEncodeQuotes, bool bNoBreakSpaces)
{
    if (!pszText)
        return;
    for (const WCHAR* p = pszText; *p; ++p) {
        // Plain characters go in runs.
        const WCHAR* run = p;
        while (*p && IsPlain(*p, bNoBreakSpaces))
            ++p;
        out.Append(run, static_cast<int>(p - run));
        if (!*p)
            break;
        switch (*p) {
        case u' ':
            out += u"&nbsp;";
            break;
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
        default: {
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
            break;
        }
        }
    }
}

// An address or target goes between double quotes: only what could end the attribute or open
// markup is escaped, so every address that worked before is written as before.
void AppendAttribute(CString& out, const CString& str)
{
    const WCHAR* p = str.GetString();
    const WCHAR* const end = p + str.GetLength();
    while (p < end) {
        const WCHAR* run = p;
        while (p < end && *p != u'"' && *p != u'<' && *p != u'>')
            ++p;
        out.Append(run, static_cast<int>(p - run));
        if (p == end)
            break;
        out += *p == u'"' ? u"&quot;" : *p == u'<' ? u"&lt;" : u"&gt;";
        ++p;
    }
}

// What the markup of a menu needs at the least, counted before it is made: the lines'
// indentation, the tags and the texts.
struct MarkupSize {
    unsigned long long nAtLeast = 0; // units
    unsigned long long nAddresses = 0;
    unsigned long long nItems = 0;
    int nDeepest = 0;
};

void CountMarkup(const CMenuItemArray& items, int nDepth, MarkupSize& size)
{
    for (const CMenuItem& item : items) {
        const bool bParent = item.m_arrChildren.GetSize() != 0;
        // A leaf is one line, a parent five, each indented three spaces a level.
        size.nAtLeast += (bParent ? 5ull : 1ull) * 3ull * static_cast<unsigned>(nDepth) +
                         (bParent ? 63ull : 27ull) + static_cast<unsigned>(item.m_strText.GetLength());
        size.nAddresses += static_cast<unsigned>(item.m_strUrl.GetLength() + item.m_strTarget.GetLength());
        ++size.nItems;
        size.nDeepest = std::max(size.nDeepest, nDepth + 1);
        if (bParent)
            CountMarkup(item.m_arrChildren, nDepth + 1, size);
    }
}

std::string Grouped(unsigned long long n)
{
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// The spaces every line of a branch starts with: three a level, all from one text of spaces
// made for the deepest level, so no level makes a text of its own.
class CIndent {
public:
    explicit CIndent(int nDeepest) : m_strSpaces(MakeIndent(std::max(nDeepest, 1))) {}
    void AppendTo(CString& out, int nDepth)
    {
        if (3 * nDepth > m_strSpaces.GetLength())
            m_strSpaces = MakeIndent(2 * nDepth);
        out.Append(m_strSpaces.GetString(), 3 * nDepth);
    }

private:
    CString m_strSpaces;
};

void AppendItem(const CMenuItem& item, CString& strOutput, CIndent& indent, int nDepth,
                const CStringArray& publishFolders)
{
    const bool bHasChildren = item.m_arrChildren.GetSize() != 0;

    indent.AppendTo(strOutput, nDepth);
    strOutput += u"<li>";
    if (bHasChildren) {
        strOutput += u"\r\n";
        indent.AppendTo(strOutput, nDepth);
    }

    if (!item.m_strUrl.IsEmpty() && item.m_strUrl.CompareNoCase(u"http://") != 0) {
        strOutput += u"<a href=\"";
        int p = item.m_strUrl.Find(u"file://");
        const int q = p >= 0 ? ReverseFindSeparator(item.m_strUrl) : -1;
        if (q >= p && p >= 0) {
            // The folder part of a linked local file points into the published site.
            CString strHref = item.m_strUrl;
            CString strPart = strHref.Mid(p, q - p + 1);
            CString strReplacement = u"./";
            CString strSub = GetPublishSubFolder(publishFolders, item.m_strUrl);
            if (!strSub.IsEmpty())
                strReplacement += strSub + u"/";
            strHref.Replace(strPart, strReplacement);
            AppendAttribute(strOutput, strHref);
        } else {
            AppendAttribute(strOutput, item.m_strUrl);
        }
        strOutput += u"\"";
        if (!item.m_strTarget.IsEmpty()) {
            strOutput += u" target=\"";
            AppendAttribute(strOutput, item.m_strTarget);
            strOutput += u"\"";
        }
        strOutput += u">";
    } else {
        strOutput += u"<a href=\"#\">";
    }
    AppendEncoded(strOutput, item.m_strText, FALSE, true);
    strOutput += u"</a>";

    if (bHasChildren) {
        strOutput += u"\r\n";
        indent.AppendTo(strOutput, nDepth);
        strOutput += u"<ul class=\"dl-submenu\">\r\n";
        for (const CMenuItem& child : item.m_arrChildren)
            AppendItem(child, strOutput, indent, nDepth + 1, publishFolders);
        indent.AppendTo(strOutput, nDepth);
        strOutput += u"</ul>\r\n";
        indent.AppendTo(strOutput, nDepth);
    }
    // A leaf closes on its own line.
    strOutput += u"</li>\r\n";
}

} // namespace

CString EncodeText(const WCHAR* pszText, BOOL bEncodeQuotes)
{
    CString out;
    AppendEncoded(out, pszText, bEncodeQuotes, false);
    return out;
}

CString GetMenuHtml(const CMenuItemArray& items, const CMenuStyle& style, const CStringArray& publishFolders)
{
    // A text holds at most CString::kMaxLength units: a menu whose markup cannot fit is
    // refused in words before any of it is made.
    MarkupSize size;
    CountMarkup(items, 0, size);
    size.nAtLeast += 80 + static_cast<unsigned>(style.m_strTriggerText.GetLength());
    const auto describe = [&] {
        return Grouped(size.nItems) + " items nested up to " + Grouped(static_cast<unsigned>(size.nDeepest)) +
               " levels deep (each level indents its lines by three more spaces)";
    };
    if (size.nAtLeast > static_cast<unsigned long long>(CString::kMaxLength))
        throw std::length_error("the menu is too large to publish: its markup would take at least " +
                                Grouped(size.nAtLeast) + " characters, more than the " +
                                Grouped(CString::kMaxLength) + " a page's text can hold; it has " + describe() +
                                ". Make it shallower or split it into several menus");
    CString out;
    try {
        out.Preallocate(static_cast<int>(
            std::min<unsigned long long>(size.nAtLeast + size.nAddresses, CString::kMaxLength)));
        out += u"<div id=\"$ID$\" class=\"dl-menuwrapper\">\r\n";
        out += u"<button class=\"dl-trigger\">";
        out += style.m_strTriggerText;
        out += u"</button>\r\n";
        out += u"<ul class=\"dl-menu\">\r\n";
        CIndent indent(size.nDeepest);
        for (const CMenuItem& item : items)
            AppendItem(item, out, indent, 0, publishFolders);
        out += u"</ul>\r\n";
        out += u"</div>\r\n";
    } catch (const std::bad_alloc&) {
        throw std::length_error("the menu is too large to publish: its markup of at least " +
                                Grouped(size.nAtLeast) + " characters could not be held in memory; it has " +
                                describe());
    }
    return out;
}

void BuildMenu(const CMenuItem& item, CString& strOutput, int nDepth, const CStringArray& publishFolders)
{
    CIndent indent(nDepth + 1);
    AppendItem(item, strOutput, indent, std::max(nDepth, 0), publishFolders);
}

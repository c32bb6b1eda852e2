#include "SitewrightExtension.h"

CSitewrightExtension::CSitewrightExtension() : m_rcPosition{}, m_mapBreakpointData(10)
{
    m_nBreakpoint = -1;
    SetDefaults();
}

CSitewrightExtension::~CSitewrightExtension() = default;

void CSitewrightExtension::SetDefaults()
{
    m_nID = 0;
    m_strFontName = u"Arial";
    m_nFontSize = 10;
    m_nReserved1 = 0;
    m_clrText = 0xFFFFFF;
    m_clrBackground = 0x424242;
    m_clrTextHover = 0x000000;
    m_clrBackgroundHover = 0xA9A9A9;
    m_strTriggerText = u"Menu";
    m_nReserved2 = 38;
    m_nReserved3 = 2;
    m_nFontStyle = 0;
    m_nPaddingLeft = 20;
    m_nPaddingTop = 15;
    m_nPaddingRight = 20;
    m_nPaddingBottom = 15;
    m_nAnimation = 0;
    m_nPreviewIconSize = 32;
    m_nIconSize = 24;
    m_nBorderRadius = 0;
    m_nBorderWidth = 0;
    m_clrIcon = 0xFFFFFF;
    m_clrBorder = 0x424242;
    m_clrTriggerBackground = 0x424242;
    m_nReserved4 = 0;

    // One scratch item per level; each is emptied before it is reused so that no branch
    // inherits the sub-items of the branch before it.
    CMenuItem top, second, third;
    auto addBranch = [&](const WCHAR* pszText) {
        second.m_arrChildren.RemoveAll();
        second.m_strText = pszText;
        for (const WCHAR* sub : {u"Sub Menu 1", u"Sub Menu 2", u"Sub Menu 3"}) {
            third.m_strText = sub;
            second.m_arrChildren.Add(third);
        }
        top.m_arrChildren.Add(second);
    };

    top.m_strText = u"Home";
    m_arrMenuItems.Add(top);

    top.m_strText = u"Blog";
    for (const WCHAR* text : {u"Design", u"HTML", u"CSS", u"JavaScript"})
        addBranch(text);
    m_arrMenuItems.Add(top);

    top.m_arrChildren.RemoveAll();
    top.m_strText = u"Work";
    for (const WCHAR* text : {u"Web Design", u"Typography", u"Applications"})
        addBranch(text);
    m_arrMenuItems.Add(top);

    top.m_arrChildren.RemoveAll();
    top.m_strText = u"About";
    m_arrMenuItems.Add(top);

    StoreBreakpointData();
}

void CSitewrightExtension::StoreBreakpointData()
{
    m_mapBreakpointData.SetAt(IntToText(m_nBreakpoint), IntToText(m_nFontSize));
}

// ---- trivial operations ----

int CSitewrightExtension::GetVersion() { return 10; }
int CSitewrightExtension::UseDIV() { return 1; }
int CSitewrightExtension::IncludePngFix() { return 0; }
int CSitewrightExtension::GetAssetCount() { return 0; }
int CSitewrightExtension::GetDisplayMode() { return 0; }
CString CSitewrightExtension::GetBkColor() { return CString(); }
CString CSitewrightExtension::GetBkImage() { return CString(); }
CString CSitewrightExtension::GetUniqueName() { return CString(); }
CString CSitewrightExtension::GetStartofPageHTML() { return CString(); }
CString CSitewrightExtension::GetAssetFileName(int) { return CString(); }
CString CSitewrightExtension::GetTheme() { return CString(); }
CString CSitewrightExtension::GetBeginOfBodyHTML() { return CString(); }
CString CSitewrightExtension::GetEndOfBodyHTML() { return CString(); }
void CSitewrightExtension::SetUniqueName(const WCHAR*) {}
void CSitewrightExtension::SetAssetFileName(int, const WCHAR*) {}
void CSitewrightExtension::SetRootFolder(const WCHAR*) {}
void CSitewrightExtension::SetSharedFolder(const WCHAR*) {}
void CSitewrightExtension::SetStyleSheet(const WCHAR*) {}

void CSitewrightExtension::SetID(int nID)
{
    m_nID = nID;
}

void CSitewrightExtension::Move(const RECT* pRect)
{
    if (pRect)
        m_rcPosition = *pRect;
}

void CSitewrightExtension::SetSiteStructure(const WCHAR* pszXml)
{
    m_siteRoot.Parse(pszXml);
}

void CSitewrightExtension::SetPublishFolders(CStringArray& list)
{
    m_arrPublishFolders.RemoveAll();
    for (int i = 0; i < list.GetSize(); ++i)
        m_arrPublishFolders.Add(list[i]);
}

CString CSitewrightExtension::GetPublishSubFolder(const WCHAR* pszName)
{
    WCHAR ext[_MAX_EXT];
    _wsplitpath(pszName, nullptr, nullptr, nullptr, ext);
    CString strExt(ext);
    if (strExt.IsEmpty())
        return CString();
    strExt.MakeLower();
    strExt.Remove(u'.');

    CString result;
    for (int i = 0; i < m_arrPublishFolders.GetSize(); ++i) {
        CString& entry = m_arrPublishFolders[i];
        entry.MakeLower(); // the list keeps the lower-case form
        CString field;
        AfxExtractSubString(field, entry, 0, u'|');
        if (field == strExt)
            AfxExtractSubString(result, entry, 1, u'|');
    }
    return result;
}

// ---- the menu tree by index ----

int CSitewrightExtension::GetURLCount()
{
    int n = m_arrMenuItems.GetSize();
    for (int i = 0; i < m_arrMenuItems.GetSize(); ++i)
        n += GetURLCountMenu(&m_arrMenuItems[i]);
    return n;
}

int CSitewrightExtension::GetURLCountMenu(CMenuItem* pItem)
{
    int n = pItem->m_arrChildren.GetSize();
    for (int i = 0; i < pItem->m_arrChildren.GetSize(); ++i)
        n += GetURLCountMenu(&pItem->m_arrChildren[i]);
    return n;
}

CMenuItem* CSitewrightExtension::GetMenuItem(int nIndex, int& nCounter, CMenuItem* pParent)
{
    CMenuItemArray& list = pParent ? pParent->m_arrChildren : m_arrMenuItems;
    for (int i = 0; i < list.GetSize(); ++i) {
        ++nCounter;
        if (nCounter == nIndex)
            return &list[i];
        if (CMenuItem* pFound = GetMenuItem(nIndex, nCounter, &list[i]))
            return pFound;
    }
    return nullptr;
}

CString CSitewrightExtension::GetURL(int nIndex)
{
    int nCounter = -1;
    CMenuItem* pItem = GetMenuItem(nIndex, nCounter, nullptr);
    return pItem ? pItem->m_strUrl : CString();
}

void CSitewrightExtension::SetURL(int nIndex, const WCHAR* pszUrl)
{
    int nCounter = -1;
    if (CMenuItem* pItem = GetMenuItem(nIndex, nCounter, nullptr))
        pItem->m_strUrl = pszUrl;
}

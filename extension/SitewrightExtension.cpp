#include "SitewrightExtension.h"

#include "Breakpoints.h"
#include "Includes.h"
#include "Markup.h"
#include "OutputText.h"
#include "Preview.h"
#include "Properties.h"
#include "Publish.h"
#include "Stylesheet.h"

#include "Arena.h"

#include <initializer_list>
#include <mutex>
#include <optional>
#include <utility>

CSitewrightExtension::CSitewrightExtension() : m_rcPosition{}, m_mapBreakpointData(10)
{
    m_nBreakpoint = -1;
    SetDefaults();
}

CSitewrightExtension::~CSitewrightExtension() = default;

namespace {

enum DefaultText {
    home, blog, work, about, design, html, css, javascript, webDesign, typography, applications, subMenu1,
    defaultTextCount = subMenu1 + 3
};

// The default menu's texts, made once and shared by the items of every new object: most new
// objects are loaded at once, which replaces their menu, so it is made without texts of its own.
// An item's text is copied only when it is changed.
struct CDefaultTexts {
    TdArena arena;
    CString texts[defaultTextCount];
    CDefaultTexts()
    {
        static const WCHAR* const kTexts[defaultTextCount] = {
            u"Home",       u"Blog",       u"Work",         u"About",      u"Design",     u"HTML",      u"CSS",
            u"JavaScript", u"Web Design", u"Typography",   u"Applications", u"Sub Menu 1", u"Sub Menu 2",
            u"Sub Menu 3"};
        for (int i = 0; i < defaultTextCount; ++i)
            texts[i].AssignIn(arena, kTexts[i], static_cast<int>(TdStringLength(kTexts[i])));
    }
};

CMenuItem& AddDefaultItem(CMenuItemArray& list, DefaultText text)
{
    static const CDefaultTexts defaults;
    CMenuItem& item = list.AddNew();
    item.m_strText.AssignShared(defaults.texts[text]);
    return item;
}

// Branches of three sub-items each.
void AddDefaultBranches(CMenuItem& top, std::initializer_list<DefaultText> branches)
{
    top.m_arrChildren.Reserve(static_cast<int>(branches.size()));
    for (DefaultText text : branches) {
        CMenuItem& branch = AddDefaultItem(top.m_arrChildren, text);
        branch.m_arrChildren.Reserve(3);
        for (int k = 0; k < 3; ++k)
            AddDefaultItem(branch.m_arrChildren, static_cast<DefaultText>(subMenu1 + k));
    }
}

} // namespace

void CSitewrightExtension::SetDefaults()
{
    m_nID = 0;
    static_cast<CMenuStyle&>(*this) = CMenuStyle();

    // Built in place, each item once.
    m_arrMenuItems.RemoveAll();
    m_arrMenuItems.Reserve(4);
    AddDefaultItem(m_arrMenuItems, home);
    AddDefaultBranches(AddDefaultItem(m_arrMenuItems, blog), {design, html, css, javascript});
    AddDefaultBranches(AddDefaultItem(m_arrMenuItems, work), {webDesign, typography, applications});
    AddDefaultItem(m_arrMenuItems, about);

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

// ---- publishing and drawing: calls into output/ and view/ ----

CString CSitewrightExtension::GetPublishSubFolder(const WCHAR* pszName)
{
    return ::GetPublishSubFolder(m_arrPublishFolders, pszName);
}

CString CSitewrightExtension::GetHtml(const WCHAR*)
{
    return GetMenuHtml(m_arrMenuItems, *this, m_arrPublishFolders);
}

void CSitewrightExtension::BuildMenu(CMenuItem* pItem, CString& strOutput, int nDepth)
{
    ::BuildMenu(*pItem, strOutput, nDepth, m_arrPublishFolders);
}

CString CSitewrightExtension::GetCSS()
{
    // The pages of a site mostly carry menus of one style: the last stylesheet made is given
    // again to the next object of the same settings.
    static std::mutex mutex;
    static std::optional<std::pair<CMenuStyle, CString>> last;
    const CMenuStyle& style = *this;
    const std::lock_guard<std::mutex> lock(mutex);
    bool bSame = last.has_value();
    if (bSame)
        ForEachSetting([&](auto, auto field) { bSame = bSame && field(last->first) == field(style); });
    if (!bSame)
        last.emplace(style, GetMenuCSS(style));
    return last->second;
}

void CSitewrightExtension::LoadBreakpointData(int nBreakpoint, int)
{
    m_nBreakpoint = nBreakpoint;
    int nSize = 0;
    if (GetStoredFontSize(m_mapBreakpointData, nBreakpoint, nSize))
        m_nFontSize = nSize; // 0 included: the stylesheet then writes the smallest size
}

CString CSitewrightExtension::GetBreakPointCSS(int, int, int nBreakpoint, int)
{
    return GetBreakpointCSS(m_mapBreakpointData, nBreakpoint, m_nFontSize);
}

CString CSitewrightExtension::GetHeaderHtml()
{
    return GetMenuHeaderHtml(m_arrPublishFolders);
}

CString CSitewrightExtension::GetDocumentReadyScript()
{
    return GetMenuReadyScript();
}

void CSitewrightExtension::IncludeResource(CStringArray& list)
{
    IncludeMenuResources(list);
}

void CSitewrightExtension::IncludeFonts(CStringArray& list)
{
    IncludeMenuFonts(list, *this);
}

int CSitewrightExtension::CopyFiles(const WCHAR* pszFolder, const WCHAR*)
{
    return CopyMenuFiles(m_arrMenuItems, m_arrPublishFolders, pszFolder);
}

CString CSitewrightExtension::PrepareImagesFolder(const WCHAR* pszFolder, const WCHAR* pszName)
{
    return ::PrepareImagesFolder(m_arrPublishFolders, pszFolder, pszName);
}

void CSitewrightExtension::CopyLinkedFiles(const WCHAR* pszFolder, CMenuItem* pItem)
{
    ::CopyLinkedFiles(m_arrPublishFolders, pszFolder, *pItem);
}

void CSitewrightExtension::Draw(HDC hDC, const RECT* pRect)
{
    DrawPlaceholder(hDC, pRect, *this);
}

void CSitewrightExtension::GetMinimumSize(int& nWidth, int& nHeight)
{
    GetMenuMinimumSize(*this, nWidth, nHeight);
}

// ---- editing: a call into editor/ ----

void CSitewrightExtension::Properties(HWND hParent)
{
    if (EditProperties(hParent, m_arrMenuItems, *this, m_siteRoot))
        StoreBreakpointData();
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

// The item at the given index in pre-order, found from the cursor: the same item that
// GetMenuItem finds from the root, without walking from the root for every index.
CMenuItem* CSitewrightExtension::FindLinkItem(int nIndex)
{
    LinkCursor& c = m_linkCursor;
    if (nIndex < 0)
        return nullptr;
    if (!c.path.empty() && c.nStamp != MenuTreeStamp())
        c.path.clear();
    // Going back is as dear as walking from the first item; walk from whichever is nearer.
    if (c.path.empty() || (nIndex < c.nIndex && nIndex <= c.nIndex - nIndex)) {
        c.path.clear();
        if (m_arrMenuItems.IsEmpty())
            return nullptr;
        c.path.emplace_back(&m_arrMenuItems, 0);
        c.nIndex = 0;
        c.nStamp = MenuTreeStamp();
    }
    while (c.nIndex < nIndex)
        if (!LinkCursorForward())
            return nullptr; // past the last item; the cursor stays on it
    while (c.nIndex > nIndex)
        LinkCursorBack();
    auto [pList, i] = c.path.back();
    return &pList->ElementAt(i);
}

// To the next item in pre-order: the first sub-item, else the next item of the nearest
// level that has one. False, with the cursor unchanged, at the last item.
bool CSitewrightExtension::LinkCursorForward()
{
    auto& path = m_linkCursor.path;
    CMenuItem& item = path.back().first->ElementAt(path.back().second);
    if (!item.m_arrChildren.IsEmpty()) {
        path.emplace_back(&item.m_arrChildren, 0);
    } else {
        size_t k = path.size();
        while (k > 0 && path[k - 1].second + 1 >= path[k - 1].first->GetSize())
            --k;
        if (k == 0)
            return false;
        path.resize(k);
        ++path.back().second;
    }
    ++m_linkCursor.nIndex;
    return true;
}

// To the item before in pre-order: the last item of the previous sibling's branch, else
// the parent. Only called above index 0.
void CSitewrightExtension::LinkCursorBack()
{
    auto& path = m_linkCursor.path;
    if (path.back().second == 0) {
        path.pop_back();
    } else {
        --path.back().second;
        for (;;) {
            CMenuItem& item = path.back().first->ElementAt(path.back().second);
            if (item.m_arrChildren.IsEmpty())
                break;
            path.emplace_back(&item.m_arrChildren, item.m_arrChildren.GetSize() - 1);
        }
    }
    --m_linkCursor.nIndex;
}

CString CSitewrightExtension::GetURL(int nIndex)
{
    CMenuItem* pItem = FindLinkItem(nIndex);
    return pItem ? pItem->m_strUrl : CString();
}

void CSitewrightExtension::SetURL(int nIndex, const WCHAR* pszUrl)
{
    if (CMenuItem* pItem = FindLinkItem(nIndex))
        pItem->m_strUrl = pszUrl;
}

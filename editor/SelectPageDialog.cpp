/*
 * Shows the site's folders and pages as a tree and gives the caller the element of the page
 * chosen. OnInitDialog fills the tree through InsertChildren, which stores each element's address
 * as item data; OnSelChanged and OnOK read it back to tell a page from a folder. The items point
 * into the caller's m_pSiteTree, so that document must outlive the open dialog. m_pSiteTree and
 * m_strPage are read during initialisation and have to be set before the dialog starts.
 */
#include "SelectPageDialog.h"
#include "31716-select-page.h"

#include "SiteWalk.h"

#include <vector>

namespace {

constexpr UINT IDI_WEB_SITE = 31718;
constexpr UINT IDI_PAGE = 31717;
constexpr UINT IDI_FOLDER = 131;
constexpr int kImageWebSite = 0;
constexpr int kImagePage = 1;
constexpr int kImageFolder = 2;

HICON LoadModuleIcon(UINT nID)
{
    // LoadIconW finds an icon through its group resource, so the module is searched for
    // RT_GROUP_ICON.
    return LoadIconW(AfxFindResourceHandle(MAKEINTRESOURCEW(nID), RT_GROUP_ICON), MAKEINTRESOURCEW(nID));
}

bool IsFolder(const CXmlNode* pNode)
{
    return pNode && pNode->m_strName.CompareNoCase(u"folder") == 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CSelectPageDialog, CResizableDialog)
    ON_NOTIFY(NM_DBLCLK, IDC_PAGE_TREE, OnDblClk)
    ON_NOTIFY(TVN_ITEMEXPANDED, IDC_PAGE_TREE, OnItemExpanded)
    ON_NOTIFY(TVN_SELCHANGED, IDC_PAGE_TREE, OnSelChanged)
END_MESSAGE_MAP()

BEGIN_LAYOUT_MAP(CSelectPageDialog)
    LAYOUT_CONTROL(IDC_PAGE_TREE, LAYOUT_GROW_X | LAYOUT_GROW_Y)
    LAYOUT_CONTROL(IDOK, LAYOUT_MOVE_X | LAYOUT_MOVE_Y)
    LAYOUT_CONTROL(IDCANCEL, LAYOUT_MOVE_X | LAYOUT_MOVE_Y)
END_LAYOUT_MAP()

CSelectPageDialog::CSelectPageDialog() : CResizableDialog(IDD_SELECT_PAGE, nullptr)
{
    m_hIcon = LoadModuleIcon(IDI_WEB_SITE);
}

CSelectPageDialog::~CSelectPageDialog()
{
    if (m_hWnd)
        DestroyWindow(); // the icon may not go while the window shows it
    DestroyIcon(m_hIcon);
}

void CSelectPageDialog::DoDataExchange(CDataExchange* pDX)
{
    CResizableDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PAGE_TREE, m_tree);
}

BOOL CSelectPageDialog::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    InitLayout(TRUE, TRUE, WS_CLIPCHILDREN | WS_THICKFRAME);

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    m_imageList.DeleteImageList();
    m_imageList.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    // The image list numbers images from 0 as they are added, so this order must match
    // kImageWebSite, kImagePage and kImageFolder.
    for (UINT id : {IDI_WEB_SITE, IDI_PAGE, IDI_FOLDER}) {
        HICON icon = LoadModuleIcon(id);
        m_imageList.Add(icon);
        DestroyIcon(icon);
    }
    m_tree.SetImageList(&m_imageList, TVSIL_NORMAL);

    // Inserted without item data, so the handlers read a null element for it. m_hRoot has to be
    // set before the Expand below, because OnItemExpanded compares with it.
    m_hRoot = m_tree.InsertItem(u"Web Site", kImageWebSite, kImageWebSite);
    const bool bCut = m_pSiteTree && InsertChildren(&m_pSiteTree->m_root, m_hRoot);
    m_tree.Expand(m_hRoot, TVE_EXPAND);

    // The remembered folder is looked up only when no page was given, not when a given page is
    // missing from the tree.
    if (!m_strPage.IsEmpty() && m_strPage != kSelectPagePrompt) {
        if (HTREEITEM h = FindItemByText(m_strPage))
            m_tree.SelectItem(h);
    } else if (CWinApp* app = AfxGetApp()) {
        const CString last = app->GetProfileString(u"Settings", u"LastExpanded", u"");
        if (!last.IsEmpty())
            if (HTREEITEM h = FindItemByText(last)) {
                m_tree.EnsureVisible(h);
                m_tree.Expand(h, TVE_EXPAND);
            }
    }
    if (bCut) {
        CString text;
        text.Format(u"The site's folders and pages are nested more than %d levels deep. Only the first %d levels "
                    u"are listed here; a page further down can be linked as an external web address.",
                    kMaxSiteLevels, kMaxSiteLevels);
        AfxMessageBox(text, MB_ICONINFORMATION);
    }
    // The keyboard starts in the tree, so that typing a name finds the page at once.
    m_tree.SetFocus();
    // FALSE keeps the focus just set; TRUE would let the dialog manager give it to the first
    // control.
    return FALSE;
}


bool CSelectPageDialog::InsertChildren(CXmlNode* pElement, HTREEITEM hParent)
{
    // items[d] is the tree item of the element last listed at depth d.
    std::vector<HTREEITEM> items{hParent};
    bool bCut = false;
    // The walk keeps its place in each element's own child cursor, so this callback must not step
    // through children itself.
    WalkSiteBelow(pElement, [&](CXmlNode* child, int depth) {
        const bool folder = IsFolder(child);
        if (!folder && child->m_strName.CompareNoCase(u"page") != 0)
            return SiteStep::Skip; // bookmarks and anything else, with all below them
        // Children of pElement have depth 1, so with a limit of 1000 an element at depth 1000 is
        // listed and its children are dropped. The result is true once anything was dropped.
        if (depth > kMaxSiteLevels) {
            bCut = true;
            return SiteStep::Skip;
        }
        const int image = folder ? kImageFolder : kImagePage;
        // Forgets the branches already finished. After an item at depth 4, a page at depth 2 cuts
        // the list to two entries: items[1] is its parent and the page itself becomes items[2].
        items.resize(depth);
        items.push_back(m_tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM,
                                          child->GetAttribute(u"name"), image, image, 0, 0,
                                          reinterpret_cast<LPARAM>(child), items[depth - 1], TVI_LAST));
        return SiteStep::Descend;
    });
    return bCut;
}

HTREEITEM CSelectPageDialog::FindItemByText(const CString& strText)
{
    if (strText.IsEmpty())
        return nullptr;
    // Pre-order over the whole tree, whatever is open.
    HTREEITEM h = m_tree.GetRootItem();
    while (h) {
        // Names need not be unique: the first match in tree order wins, be it folder or page.
        if (m_tree.GetItemText(h).CompareNoCase(strText) == 0)
            return h;
        if (HTREEITEM child = m_tree.GetChildItem(h)) {
            h = child;
            continue;
        }
        // At the end of a branch, climb until an ancestor has a next sibling; climbing past the
        // root makes h null and ends the search.
        while (h && !m_tree.GetNextSiblingItem(h))
            h = m_tree.GetParentItem(h);
        if (h)
            h = m_tree.GetNextSiblingItem(h);
    }
    return nullptr;
}

void CSelectPageDialog::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    auto* node = reinterpret_cast<CXmlNode*>(nm->itemNew.hItem ? m_tree.GetItemData(nm->itemNew.hItem) : 0);
    if (node)
        if (CWnd* ok = GetDlgItem(IDOK))
            ok->EnableWindow(!IsFolder(node));
    *pResult = 0;
}

void CSelectPageDialog::OnOK()
{
    HTREEITEM h = m_tree.GetSelectedItem();
    auto* node = reinterpret_cast<CXmlNode*>(h ? m_tree.GetItemData(h) : 0);
    if (!node)
        return; // nothing chosen, or "Web Site"
    m_pSelected = node;
    // Returning without the base OnOK keeps the dialog open on a folder.
    if (IsFolder(node))
        return;
    CResizableDialog::OnOK();
}

void CSelectPageDialog::OnDblClk(NMHDR*, LRESULT* pResult)
{
    OnOK();
    *pResult = 0; // a folder still opens or closes
}

void CSelectPageDialog::OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult)
{
    // Every opening by the user is remembered, also of a folder opened before.
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    // Closing a folder and opening "Web Site" are not recorded. Only the name is stored, so the
    // next run opens the first item bearing it.
    if (nm->action == TVE_EXPAND && nm->itemNew.hItem && nm->itemNew.hItem != m_hRoot &&
        (nm->itemNew.state & TVIS_EXPANDED))
        if (CWinApp* app = AfxGetApp())
            app->WriteProfileString(u"Settings", u"LastExpanded", m_tree.GetItemText(nm->itemNew.hItem));
    *pResult = 0;
}

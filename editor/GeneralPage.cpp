#include "GeneralPage.h"
#include "31782-general.h"

#include "MenuBarItem.h"
#include "MenuClipboard.h"
#include "KeyState.h"
#include "MenuItemDialog.h"
#include "ShellApi.h"
#include "XmlDocument.h"

namespace {

constexpr int IDI_MENU = 235;
constexpr int IDI_ITEM = 236;
constexpr WPARAM kKeyF2 = 0x71;

// A tree entry's data is the menu item it stands for, its texts and link only: the tree holds
// its branch and whether it is open, and the fourth text is not kept.
DWORD_PTR NewEntryData(const CMenuItem& from)
{
    auto* data = new CMenuItem;
    data->m_strText = from.m_strText;
    data->m_strTextCopy = from.m_strTextCopy;
    data->m_strUrl = from.m_strUrl;
    data->m_strTarget = from.m_strTarget;
    return reinterpret_cast<DWORD_PTR>(data);
}

CMenuItem& EntryData(const CTreeCtrl& tree, HTREEITEM hItem)
{
    return *reinterpret_cast<CMenuItem*>(tree.GetItemData(hItem));
}

void DeleteEntryData(LPARAM lParam)
{
    delete reinterpret_cast<CMenuItem*>(lParam);
}

void CloseBranch(CTreeCtrl& tree, HTREEITEM hItem)
{
    tree.Expand(hItem, TVE_COLLAPSE);
    for (HTREEITEM h = tree.GetChildItem(hItem); h; h = tree.GetNextSiblingItem(h))
        CloseBranch(tree, h);
}

// What the link dialog gave; the copy of the text follows the text.
void TakeLink(CMenuItem& data, const CMenuItemDialog& dlg)
{
    data.m_strText = dlg.m_strText;
    data.m_strTextCopy = dlg.m_strText;
    data.m_strUrl = dlg.m_strUrl;
    data.m_strTarget = dlg.m_strTarget;
}

} // namespace

BEGIN_MESSAGE_MAP(CGeneralPage, CPropertyPage)
    ON_BN_CLICKED(IDC_ADD, OnAdd)
    ON_BN_CLICKED(IDC_EDIT, OnEdit)
    ON_BN_CLICKED(IDC_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_COPY, OnCopy)
    ON_BN_CLICKED(IDC_PASTE, OnPaste)
    ON_BN_CLICKED(IDC_MOVE_UP, OnMoveUp)
    ON_BN_CLICKED(IDC_MOVE_DOWN, OnMoveDown)
    ON_BN_CLICKED(IDC_MOVE_LEFT, OnMoveLeft)
    ON_BN_CLICKED(IDC_MOVE_RIGHT, OnMoveRight)
    ON_NOTIFY(NM_DBLCLK, IDC_TREE, OnDblClk)
    ON_NOTIFY(TVN_ITEMEXPANDING, IDC_TREE, OnItemExpanding)
    ON_NOTIFY(TVN_DELETEITEM, IDC_TREE, OnTreeDeleteItem)
    ON_NOTIFY(TVN_SELCHANGED, IDC_TREE, OnSelChanged)
    ON_NOTIFY(TVN_BEGINDRAG, IDC_TREE, OnBeginDrag)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_CAPTURECHANGED()
    ON_WM_CLIPBOARDUPDATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CGeneralPage::CGeneralPage() : CPropertyPage(IDD) {}

CGeneralPage::~CGeneralPage()
{
    delete m_pDragImage;
}

void CGeneralPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TREE, m_tree);
}

BOOL CGeneralPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_imageList.Create(16, 16, ILC_COLORDDB | ILC_MASK, 1, 1);
    for (int nIcon : {IDI_MENU, IDI_ITEM}) {
        HINSTANCE h = AfxFindResourceHandle(MAKEINTRESOURCEW(nIcon), RT_GROUP_ICON);
        HICON hIcon = LoadIconW(h, MAKEINTRESOURCEW(nIcon));
        m_imageList.Add(hIcon);
        DestroyIcon(hIcon);
    }
    m_tree.SetImageList(&m_imageList, TVSIL_NORMAL);
    ShowMenu(m_arrItems);
    UpdatePasteButton(this);
    // Another program, or another sheet, may put a menu on the clipboard or take it away.
    AddClipboardFormatListener(m_hWnd);
    return TRUE;
}

void CGeneralPage::OnClipboardUpdate()
{
    UpdatePasteButton(this);
}

void CGeneralPage::OnDestroy()
{
    RemoveClipboardFormatListener(m_hWnd);
    CPropertyPage::OnDestroy();
}

void CGeneralPage::ShowMenu(const CMenuItemArray& items)
{
    m_tree.DeleteAllItems();
    m_hRoot = m_tree.InsertItem(u"Menu", 0, 0, TVI_ROOT, TVI_LAST);
    FillTree(items);
    m_tree.Expand(m_hRoot, TVE_EXPAND);
    UpdateButtons(); // nothing is selected now
}

void CGeneralPage::FillTree(const CMenuItemArray& items)
{
    // The whole menu in one step below "Menu", in order, each entry after its parent.
    std::vector<TVFILLITEM> fill;
    std::vector<std::pair<const CMenuItemArray*, INT_PTR>> path{{&items, 0}};
    while (!path.empty()) {
        auto& [list, next] = path.back();
        if (next == list->GetSize()) {
            path.pop_back();
            continue;
        }
        const CMenuItem& item = (*list)[next++];
        fill.push_back({item.m_strText, 1, 1, static_cast<LPARAM>(NewEntryData(item)), static_cast<int>(path.size()) - 1,
                        item.m_bExpanded ? TRUE : FALSE});
        if (item.m_arrChildren.GetSize())
            path.emplace_back(&item.m_arrChildren, 0);
    }
    m_tree.InsertItems(m_hRoot, fill.data(), static_cast<int>(fill.size()));
}

void CGeneralPage::TreeToItems(HTREEITEM hParent, CMenuItemArray& items)
{
    // The branch read in one step, each entry after its parent; filled in place, as a copy
    // made first would copy its whole branch once more per level.
    std::vector<TVFILLITEM> tree;
    m_tree.GetItems(hParent, tree);
    std::vector<CMenuItemArray*> path{&items}; // the list of each level being filled
    for (const TVFILLITEM& entry : tree) {
        path.resize(static_cast<size_t>(entry.nLevel) + 1);
        CMenuItem& item = path.back()->AddNew();
        item = *reinterpret_cast<const CMenuItem*>(entry.lParam);
        item.m_bExpanded = entry.bExpanded ? 1 : 0;
        path.push_back(&item.m_arrChildren);
    }
}

void CGeneralPage::OnOK()
{
    m_arrItems.RemoveAll();
    TreeToItems(m_hRoot, m_arrItems);
    CPropertyPage::OnOK();
}

BOOL CGeneralPage::TextExists(const CString& strText, HTREEITEM hItem)
{
    for (HTREEITEM h = m_tree.GetChildItem(hItem); h; h = m_tree.GetNextSiblingItem(h))
        if (m_tree.GetItemText(h).CompareNoCase(strText) == 0 || TextExists(strText, h))
            return TRUE;
    return FALSE;
}

CString CGeneralPage::MakeUniqueText()
{
    CString strText;
    for (int n = 1;; ++n) {
        strText.Format(u"Item%d", n);
        if (!TextExists(strText, m_hRoot))
            return strText;
    }
}

void CGeneralPage::OnAdd()
{
    CMenuItemDialog dlg;
    dlg.m_pSiteTree = m_pSiteTree;
    dlg.m_strText = MakeUniqueText();
    if (dlg.DoModal() != IDOK)
        return;
    HTREEITEM hParent = m_tree.GetSelectedItem();
    if (!hParent)
        hParent = m_hRoot;
    HTREEITEM hItem = m_tree.InsertItem(dlg.m_strText, 1, 1, hParent, TVI_LAST);
    CMenuItem fields;
    TakeLink(fields, dlg);
    m_tree.SetItemData(hItem, NewEntryData(fields));
    m_tree.Expand(hParent, TVE_EXPAND);
    m_tree.EnsureVisible(hItem); // also when it lands below the part of the tree shown
}

void CGeneralPage::OnEdit()
{
    HTREEITEM hItem = SelectedEntry();
    if (!hItem)
        return;
    CMenuItem& data = EntryData(m_tree, hItem);
    CMenuItemDialog dlg;
    dlg.m_bAdd = FALSE;
    dlg.m_pSiteTree = m_pSiteTree;
    dlg.m_strText = data.m_strText;
    dlg.m_strUrl = data.m_strUrl;
    dlg.m_strTarget = data.m_strTarget;
    if (dlg.DoModal() != IDOK)
        return;
    m_tree.SetItemText(hItem, dlg.m_strText);
    TakeLink(data, dlg);
}

void CGeneralPage::OnDblClk(NMHDR*, LRESULT* pResult)
{
    // The item under the cursor is selected first, then edited.
    CPoint point;
    GetCursorPos(&point);
    m_tree.ScreenToClient(&point);
    UINT flags = 0;
    if (HTREEITEM hItem = m_tree.HitTest(point, &flags); hItem && (flags & TVHT_ONITEM))
        m_tree.SelectItem(hItem);
    OnEdit();
    *pResult = 0;
}

void CGeneralPage::OnDelete()
{
    if (HTREEITEM hItem = SelectedEntry())
        m_tree.DeleteItem(hItem);
}

void CGeneralPage::OnTreeDeleteItem(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* pNMTreeView = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    DeleteEntryData(pNMTreeView->itemOld.lParam);
    *pResult = 0;
}

void CGeneralPage::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* pNMTreeView = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    // "Menu" stays open.
    *pResult = (pNMTreeView->itemNew.hItem == m_hRoot && pNMTreeView->action == TVE_COLLAPSE) ? 1 : 0;
}

void CGeneralPage::OnSelChanged(NMHDR*, LRESULT* pResult)
{
    UpdateButtons();
    *pResult = 0;
}

void CGeneralPage::OnCopy()
{
    CMenuItemArray items;
    TreeToItems(m_hRoot, items);
    CMenuBarItemArray bars = ToBarItems(items);
    CopyMenuToClipboard(bars);
    UpdatePasteButton(this);
}

void CGeneralPage::OnPaste()
{
    // The pasted menu is read whole before anything of the current one goes, so that damaged
    // clipboard data leaves the tree as it was.
    CMenuBarItemArray bar;
    if (!PasteMenuFromClipboard(bar))
        return;
    ShowMenu(ToMenuItems(bar));
}

HTREEITEM CGeneralPage::MoveItem(HTREEITEM hItem, HTREEITEM hNewParent, HTREEITEM hAfter, BOOL bDropped)
{
    if (!hItem || !hNewParent)
        return nullptr;
    if (hNewParent == hItem)
        return hItem;
    if (bDropped && m_tree.GetParentItem(hItem) == hNewParent)
        hAfter = TVI_FIRST;
    for (HTREEITEM h = hNewParent; h; h = m_tree.GetParentItem(h))
        if (h == hItem)
            return nullptr; // not into its own subtree

    // The branch goes whole, its entries' data with it; it arrives closed, every entry of it.
    if (!m_tree.MoveItem(hItem, hNewParent, hAfter))
        return nullptr;
    CloseBranch(m_tree, hItem);
    UpdateButtons(); // a selection that went with the branch is told of no change
    return hItem;
}

HTREEITEM CGeneralPage::SelectedEntry() const
{
    HTREEITEM hItem = m_tree.GetSelectedItem();
    return hItem == m_hRoot ? nullptr : hItem;
}

CGeneralPage::MoveTarget CGeneralPage::TargetOf(HTREEITEM hItem, int nButton) const
{
    if (!hItem)
        return {};
    HTREEITEM hParent = m_tree.GetParentItem(hItem);
    HTREEITEM hPrev = m_tree.GetPrevSiblingItem(hItem);
    switch (nButton) {
    case IDC_MOVE_UP: // before the entry above
        if (!hPrev)
            return {};
        if (HTREEITEM hAfter = m_tree.GetPrevSiblingItem(hPrev))
            return {hParent, hAfter};
        return {hParent, TVI_FIRST};
    case IDC_MOVE_DOWN: // after the entry below
        if (HTREEITEM hNext = m_tree.GetNextSiblingItem(hItem))
            return {hParent, hNext};
        return {};
    case IDC_MOVE_LEFT: // out of its parent, to just after it
        if (!hParent || hParent == m_hRoot)
            return {};
        return {m_tree.GetParentItem(hParent), hParent};
    case IDC_MOVE_RIGHT: // into the entry above, as its last child
        if (!hPrev)
            return {};
        return {hPrev, TVI_LAST};
    default:
        return {};
    }
}

void CGeneralPage::MoveSelected(int nButton)
{
    HTREEITEM hItem = SelectedEntry();
    if (const MoveTarget target = TargetOf(hItem, nButton); target.hParent)
        if (HTREEITEM hNew = MoveItem(hItem, target.hParent, target.hAfter, FALSE))
            m_tree.SelectItem(hNew);
}

void CGeneralPage::OnMoveUp()
{
    MoveSelected(IDC_MOVE_UP);
}

void CGeneralPage::OnMoveDown()
{
    MoveSelected(IDC_MOVE_DOWN);
}

void CGeneralPage::OnMoveLeft()
{
    MoveSelected(IDC_MOVE_LEFT);
}

void CGeneralPage::OnMoveRight()
{
    MoveSelected(IDC_MOVE_RIGHT);
}

void CGeneralPage::UpdateButtons()
{
    // A move button is on exactly where its move applies, so none is without a selection.
    HTREEITEM hItem = SelectedEntry();
    for (int nButton : {IDC_MOVE_UP, IDC_MOVE_DOWN, IDC_MOVE_LEFT, IDC_MOVE_RIGHT})
        if (CWnd* p = GetDlgItem(nButton))
            p->EnableWindow(TargetOf(hItem, nButton).hParent != nullptr);
}

BOOL CGeneralPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (reinterpret_cast<NMHDR*>(lParam)->code == PSN_HELP)
        OpenHelpFile();
    return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

CString CGeneralPage::HelpFilePath(const CString& strModulePath)
{
    // ".swx64" first, so that no "64" is left behind.
    CString strPath = strModulePath;
    strPath.Replace(u".swx64", u".pdf");
    strPath.Replace(u".swx", u".pdf");
    strPath.Replace(u".uswx", u".pdf");
    return strPath;
}

void CGeneralPage::OpenHelpFile()
{
    WCHAR szPath[MAX_PATH] = {};
    GetModuleFileNameW(TdModuleFromAddress(reinterpret_cast<const void*>(&CGeneralPage::OpenHelpFile)), szPath,
                       MAX_PATH);
    ShellExecuteW(nullptr, u"open", HelpFilePath(szPath), nullptr, nullptr, SW_SHOWNORMAL);
}

BOOL CGeneralPage::PreTranslateMessage(MSG* pMsg)
{
    // The keys a tree editor offers, as the commands of the buttons they stand for: on the
    // tree's selection, or on the whole menu.
    if (pMsg->message == WM_KEYDOWN) {
        const bool bCtrl = GetKeyState(VK_CONTROL) < 0;
        const bool bInTree = pMsg->hwnd == m_tree.GetSafeHwnd();
        int nCommand = 0;
        switch (pMsg->wParam) {
        case VK_DELETE: nCommand = bInTree && !bCtrl ? IDC_DELETE : 0; break;
        case kKeyF2: nCommand = bInTree ? IDC_EDIT : 0; break;
        case VK_INSERT: nCommand = bInTree && !bCtrl ? IDC_ADD : 0; break;
        case 'C': nCommand = bCtrl ? IDC_COPY : 0; break;
        case 'V': nCommand = bCtrl ? IDC_PASTE : 0; break;
        default: break;
        }
        if (nCommand) {
            CWnd* pButton = GetDlgItem(nCommand);
            SendMessage(WM_COMMAND, MAKEWPARAM(nCommand, BN_CLICKED),
                        reinterpret_cast<LPARAM>(pButton ? pButton->GetSafeHwnd() : nullptr));
            return TRUE;
        }
    }
    return CPropertyPage::PreTranslateMessage(pMsg);
}

// ---- dragging ----

void CGeneralPage::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* pNMTreeView = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    *pResult = 0;
    m_hDragItem = pNMTreeView->itemNew.hItem;
    delete m_pDragImage;
    m_pDragImage = nullptr;
    if (m_hDragItem == m_hRoot)
        return;
    m_pDragImage = m_tree.CreateDragImage(m_hDragItem);
    if (!m_pDragImage)
        return;
    m_pDragImage->BeginDrag(0, CPoint(8, 8));
    CPoint point = pNMTreeView->ptDrag;
    m_tree.ClientToScreen(&point);
    m_pDragImage->DragEnter(nullptr, point);
    m_bDragging = TRUE;
    m_hDropTarget = nullptr;
    SetCapture();
}

void CGeneralPage::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_bDragging) {
        CPoint screen = point;
        ClientToScreen(&screen);
        CImageList::DragMove(screen);
        CImageList::DragShowNolock(FALSE);
        // Over no window of ours there is no window at all.
        CWnd* pOver = WindowFromPoint(screen);
        if (!pOver || pOver->GetSafeHwnd() != m_tree.GetSafeHwnd()) {
            if (m_hDropTarget) {
                m_tree.SelectDropTarget(nullptr);
                m_hDropTarget = nullptr;
            }
            SetCursor(LoadCursor(nullptr, IDC_NO));
        } else {
            CPoint local = screen;
            m_tree.ScreenToClient(&local);
            UINT flags = 0;
            m_hDropTarget = m_tree.HitTest(local, &flags);
            m_tree.SelectDropTarget(m_hDropTarget);
            SetCursor(LoadCursor(nullptr, IDC_ARROW));
        }
        CImageList::DragShowNolock(TRUE);
    }
    CPropertyPage::OnMouseMove(nFlags, point);
}

void CGeneralPage::EndDrag()
{
    CImageList::DragLeave(nullptr);
    CImageList::EndDrag();
    m_bDragging = FALSE;
    ReleaseCapture();
    m_tree.SelectDropTarget(nullptr);
}

void CGeneralPage::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bDragging) {
        EndDrag();
        if (m_hDropTarget == m_hDragItem)
            return;
        CPoint screen = point;
        ClientToScreen(&screen);
        CWnd* pOver = WindowFromPoint(screen);
        if (pOver && pOver->GetSafeHwnd() == m_tree.GetSafeHwnd())
            if (HTREEITEM hNew = MoveItem(m_hDragItem, m_hDropTarget, TVI_LAST, TRUE))
                m_tree.SelectItem(hNew);
    }
    CPropertyPage::OnLButtonUp(nFlags, point);
}

// Another window took the mouse: the drag ends where it is, without a move.
void CGeneralPage::OnCaptureChanged(CWnd* pWnd)
{
    if (m_bDragging && pWnd != this)
        EndDrag();
    CPropertyPage::OnCaptureChanged(pWnd);
}

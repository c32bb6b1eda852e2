#pragma once
// Tree controls over QTreeWidget.
//
// Styles: TVS_HASBUTTONS, TVS_HASLINES, TVS_LINESATROOT (top items get expand buttons),
// TVS_SHOWSELALWAYS, TVS_FULLROWSELECT, TVS_DISABLEDRAGDROP; TVS_EDITLABELS is not offered.
// Notifications to the parent (WM_NOTIFY with NMTREEVIEW):
//   TVN_SELCHANGED   after every change of the selection, also by SelectItem and by deleting
//                    the selected item (which selects its next sibling, else its previous
//                    sibling, else its parent); action TVC_BYMOUSE, TVC_BYKEYBOARD or TVC_UNKNOWN.
//   TVN_ITEMEXPANDING / TVN_ITEMEXPANDED   when the user opens or closes an item (button,
//                    double-click, keys); a nonzero result of TVN_ITEMEXPANDING refuses it.
//                    Expand() itself sends neither, as on the original platform.
//   TVN_DELETEITEM   for every item deleted, children first, also when the tree is destroyed;
//                    itemOld holds the item and its lParam.
//   TVN_BEGINDRAG    when the left button is pressed on an item and the mouse moves beyond the
//                    drag distance (not with TVS_DISABLEDRAGDROP); itemNew and ptDrag.
//   NM_DBLCLK        on a double-click; a zero result lets the tree open or close the item.
// Handles of deleted items are refused by every operation. Client coordinates are those of the
// tree's visible area.
#include "Wnd.h"

#include <vector>

class CImageList;

// One item of a filling in one step (CTreeCtrl::InsertItems).
struct TVFILLITEM {
    LPCWSTR pszText;
    int iImage;
    int iSelectedImage;
    LPARAM lParam;
    int nLevel;     // 0: a child of the parent filled; n + 1: a child of the last item of level n before it
    BOOL bExpanded; // as after Expand(TVE_EXPAND)
};

class TDAPI CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    CTreeCtrl() = default;

    HTREEITEM InsertItem(UINT nMask, LPCWSTR lpszItem, int nImage, int nSelectedImage, UINT nState, UINT nStateMask,
                         LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
    HTREEITEM InsertItem(LPCWSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST);
    HTREEITEM InsertItem(LPCWSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
    // Many items after the parent's last child, in one step and without notifications, as
    // the same InsertItem and Expand calls item by item would leave them. FALSE, with nothing
    // inserted, for an unknown parent or levels that do not follow one another.
    BOOL InsertItems(HTREEITEM hParent, const TVFILLITEM* pItems, int nCount);
    // The reverse: every item below the parent in the same order and form, read in one walk
    // (pszText is left null). FALSE, with nothing read, for an unknown parent.
    BOOL GetItems(HTREEITEM hParent, std::vector<TVFILLITEM>& items) const;
    // The item with its whole branch to a new place, found as InsertItem finds it with the
    // item still where it was; handles, texts, images, data and each item's open state go with
    // it, and the selection stays on its item. Nothing is deleted or told. FALSE, with nothing
    // moved, for an unknown item or parent, or a parent inside the branch.
    BOOL MoveItem(HTREEITEM hItem, HTREEITEM hNewParent, HTREEITEM hInsertAfter);
    BOOL DeleteItem(HTREEITEM hItem);
    BOOL DeleteAllItems();

    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    CString GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, LPCWSTR lpszItem);
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
    BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;

    BOOL Expand(HTREEITEM hItem, UINT nCode); // TVE_EXPAND, TVE_COLLAPSE, TVE_TOGGLE
    BOOL Select(HTREEITEM hItem, UINT nCode);  // TVGN_CARET, TVGN_DROPHILITE
    BOOL SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }
    BOOL SelectDropTarget(HTREEITEM hItem) { return Select(hItem, TVGN_DROPHILITE); }
    BOOL EnsureVisible(HTREEITEM hItem); // opens the parents (without notifications) and scrolls
    HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;

    CImageList* SetImageList(CImageList* pImageList, int nImageListType); // the list stays the caller's
    // A picture of the item (its image and text) for dragging; the caller deletes it.
    CImageList* CreateDragImage(HTREEITEM hItem);

private:
    HTREEITEM InsertItem(LPTVINSERTSTRUCT lpInsertStruct);
    HTREEITEM HitTest(TVHITTESTINFO* pHitTestInfo) const;
};

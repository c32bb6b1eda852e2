// The tree's items walked, read and changed one at a time, opened and selected.
#include "TreeWidget.h"

#include "QtText.h"

using namespace tdtree;

namespace {

// Starts at the parent, so the item's own open state is untouched. The quiet flag ends false
// whatever it was before: a caller that needs quiet must set it after this call.
void ExpandParentsQuietly(Tree* t, QTreeWidgetItem* item)
{
    t->quiet = true;
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        if (!p->isExpanded())
            p->setExpanded(true);
    t->quiet = false;
}

} // namespace

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
    Tree* t = TreeOf(m_hWnd);
    if (!t)
        return nullptr;
    // A null handle, TVI_ROOT and a handle that is gone all leave item null, so the code below
    // looks at hItem itself where the difference matters.
    QTreeWidgetItem* item = (hItem && hItem != TVI_ROOT) ? ItemOf(t, hItem) : nullptr;
    switch (nCode) {
    case TVGN_ROOT: return HandleOf(t->topLevelItem(0));
    // The remembered pointer may outlast its item, so it is checked against the live items before
    // use.
    case TVGN_CARET: return t->IsLive(t->selected) ? HandleOf(t->selected) : nullptr;
    case TVGN_CHILD:
        // Null and TVI_ROOT mean the top level here, while a handle that is gone gets null, not
        // the first top item.
        if (!hItem || hItem == TVI_ROOT)
            return HandleOf(t->topLevelItem(0));
        return item ? HandleOf(item->child(0)) : nullptr;
    default: break;
    }
    if (!item)
        return nullptr;
    switch (nCode) {
    case TVGN_NEXT: return HandleOf(Sibling(t, item, 1));
    case TVGN_PREVIOUS: return HandleOf(Sibling(t, item, -1));
    case TVGN_PARENT: return HandleOf(item->parent());
    default: return nullptr;
    }
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    QTreeWidgetItem* item = ItemOf(TreeOf(m_hWnd), hItem);
    return item ? TdFromQString(item->text(0)) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCWSTR lpszItem)
{
    QTreeWidgetItem* item = ItemOf(TreeOf(m_hWnd), hItem);
    if (!item)
        return FALSE;
    item->setText(0, TdToQString(lpszItem));
    return TRUE;
}

// A result of 0 can mean an unknown item as well as stored data of 0.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    QTreeWidgetItem* item = ItemOf(TreeOf(m_hWnd), hItem);
    return item ? static_cast<DWORD_PTR>(item->data(0, kDataRole).toLongLong()) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    QTreeWidgetItem* item = ItemOf(TreeOf(m_hWnd), hItem);
    if (!item)
        return FALSE;
    item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(static_cast<qlonglong>(dwData)));
    return TRUE;
}

// On FALSE both outputs keep the values the caller gave them.
BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const
{
    QTreeWidgetItem* item = ItemOf(TreeOf(m_hWnd), hItem);
    if (!item)
        return FALSE;
    nImage = item->data(0, kImageRole).toInt();
    nSelectedImage = item->data(0, kSelectedImageRole).toInt();
    return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
    Tree* t = TreeOf(m_hWnd);
    QTreeWidgetItem* item = ItemOf(t, hItem);
    if (!item)
        return FALSE;
    bool expand = nCode == TVE_EXPAND || (nCode == TVE_TOGGLE && !item->isExpanded());
    // An unknown code is refused before anything in the tree changes.
    if (nCode != TVE_EXPAND && nCode != TVE_COLLAPSE && nCode != TVE_TOGGLE)
        return FALSE;
    t->quiet = true;
    item->setExpanded(expand);
    // Closing the item does not take this mark away again.
    if (expand)
        item->setData(0, kExpandedOnceRole, true);
    t->quiet = false;
    return TRUE;
}

BOOL CTreeCtrl::Select(HTREEITEM hItem, UINT nCode)
{
    Tree* t = TreeOf(m_hWnd);
    if (!t)
        return FALSE;
    QTreeWidgetItem* item = ItemOf(t, hItem);
    // A null handle is valid and clears the selection or the drop target; a handle that is gone is
    // refused.
    if (hItem && !item)
        return FALSE;
    switch (nCode) {
    case TVGN_CARET:
        if (item) {
            // The parents are opened quietly first because scrollToItem would otherwise open them
            // itself, with the quiet flag off. This happens even when the item is already
            // selected.
            ExpandParentsQuietly(t, item);
            t->scrollToItem(item);
        }
        // A selected item that is no longer live counts as no selection. Selecting the same item
        // again changes nothing, so no notification follows.
        if ((t->IsLive(t->selected) ? t->selected : nullptr) != item) {
            if (item) {
                t->setCurrentItem(item); // TVN_SELCHANGED through the signal
                item->setSelected(true);
            } else {
                // Qt's current item stays where it was; only the selection goes.
                t->clearSelection();
            }
        }
        return TRUE;
    case TVGN_DROPHILITE: {
        // The old target gets its normal look back before the new one is marked, so at most one
        // item is highlighted. A deleted one must not be touched.
        if (t->IsLive(t->dropItem)) {
            t->dropItem->setData(0, kDropRole, false);
            t->dropItem->setBackground(0, QBrush());
            t->dropItem->setForeground(0, QBrush());
        }
        t->dropItem = item;
        if (item) {
            item->setData(0, kDropRole, true);
            item->setBackground(0, t->palette().brush(QPalette::Highlight));
            item->setForeground(0, t->palette().brush(QPalette::HighlightedText));
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
    Tree* t = TreeOf(m_hWnd);
    QTreeWidgetItem* item = ItemOf(t, hItem);
    if (!item)
        return FALSE;
    // Same order as in Select: with the parents already open, scrolling has none left to open.
    ExpandParentsQuietly(t, item);
    t->scrollToItem(item);
    return TRUE;
}

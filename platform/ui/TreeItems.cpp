// The tree's items made, moved and deleted: one at a time, a whole filling in one step (and
// read back so), a branch moved whole, and the deletion notifications, children first.
#include "TreeWidget.h"

#include "QtText.h"

#include <QPointer>
#include <QSignalBlocker>

#include <algorithm>
#include <map>
#include <vector>

using namespace tdtree;

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace {

// The item that holds the children of a handle: the invisible root for none or TVI_ROOT,
// null for a handle gone.
QTreeWidgetItem* ContainerOf(const Tree* t, HTREEITEM h)
{
    return !h || h == TVI_ROOT ? t->invisibleRootItem() : ItemOf(t, h);
}

// The row an item inserted into the container takes: first, in text order, just after a child
// of the container, else last.
int InsertionRow(const Tree* t, QTreeWidgetItem* container, HTREEITEM hInsertAfter, const QString& text)
{
    const int count = container->childCount();
    if (hInsertAfter == TVI_FIRST)
        return 0;
    if (hInsertAfter == TVI_SORT) {
        int at = 0;
        while (at < count && QString::compare(container->child(at)->text(0), text, Qt::CaseInsensitive) <= 0)
            ++at;
        return at;
    }
    if (hInsertAfter && hInsertAfter != TVI_LAST)
        if (QTreeWidgetItem* after = ItemOf(t, hInsertAfter); after && t->Container(after) == container)
            return t->Row(after) + 1;
    return count;
}

// The items of the branch that are open, each asked by an index made from its parent's.
void OpenItems(const Tree* t, QTreeWidgetItem* top, std::vector<QTreeWidgetItem*>& open)
{
    const QModelIndex parent = top->parent() ? t->IndexOfItem(top->parent()) : QModelIndex();
    std::vector<std::pair<QTreeWidgetItem*, QModelIndex>> stack{{top, t->model()->index(t->Row(top), 0, parent)}};
    while (!stack.empty()) {
        const auto [item, index] = stack.back();
        stack.pop_back();
        if (t->isExpanded(index))
            open.push_back(item);
        for (int i = 0; i < item->childCount(); ++i)
            stack.emplace_back(item->child(i), t->model()->index(i, 0, index));
    }
}

void Collect(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& out)
{
    for (int i = 0; i < item->childCount(); ++i)
        Collect(item->child(i), out);
    out.push_back(item); // children first
}

// TVN_DELETEITEM for each item (children first), while the tree still has them. Told as
// TdNotifyParent tells, with the id and the parent looked up once for the whole batch: each
// look-up searches the widget's properties by name.
void NotifyDeleted(const QPointer<Tree>& tree, const std::vector<QTreeWidgetItem*>& doomed, HWND hWnd)
{
    const auto id = static_cast<UINT_PTR>(GetDlgCtrlID(hWnd));
    HWND parent = GetParent(hWnd);
    for (QTreeWidgetItem* d : doomed) {
        if (!tree || !tree->IsLive(d) || !IsWindow(hWnd))
            continue;
        // As on the original platform, only the handle and the item's data are told.
        NMTREEVIEWW nm{};
        nm.hdr = {hWnd, id, TVN_DELETEITEM};
        nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
        nm.itemOld.hItem = HandleOf(d);
        nm.itemOld.lParam = static_cast<LPARAM>(d->data(0, kDataRole).toLongLong());
        if (!IsWindow(parent))
            parent = GetParent(hWnd); // gone meanwhile: asked again, as each notification would
        TdDispatchScope scope(hWnd->widget);
        if (IsWindow(parent)) {
            TdDispatch(parent, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&nm.hdr));
        } else if (CWnd* self = hWnd->permanent) {
            LRESULT r = 0;
            self->OnChildNotify(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&nm.hdr), &r);
        }
    }
}

} // namespace

void TdTreeDestroyItems(HWND h)
{
    // A stand-in object: the handle may have no tree object of its own.
    CTreeCtrl tree;
    tree.m_hWnd = h;
    tree.DeleteAllItems();
    tree.m_hWnd = nullptr;
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT is)
{
    Tree* t = TreeOf(m_hWnd);
    if (!t || !is)
        return nullptr;
    QTreeWidgetItem* parent = nullptr;
    if (is->hParent && is->hParent != TVI_ROOT) {
        parent = ItemOf(t, is->hParent);
        if (!parent)
            return nullptr;
    }
    const TVITEMW& tv = is->item;
    const QString text = (tv.mask & TVIF_TEXT) ? TdToQString(tv.pszText) : QString();
    const int at = InsertionRow(t, parent ? parent : t->invisibleRootItem(), is->hInsertAfter, text);
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setData(0, kDataRole, QVariant::fromValue<qlonglong>((tv.mask & TVIF_PARAM) ? tv.lParam : 0));
    item->setData(0, kImageRole, (tv.mask & TVIF_IMAGE) ? tv.iImage : 0);
    item->setData(0, kSelectedImageRole, (tv.mask & TVIF_SELECTEDIMAGE) ? tv.iSelectedImage : 0);
    t->live.emplace(item, at);
    t->quiet = true;
    if (parent)
        parent->insertChild(at, item);
    else
        t->insertTopLevelItem(at, item);
    t->quiet = false;
    t->RefreshIcon(item);
    if ((tv.mask & TVIF_STATE) && (tv.stateMask & TVIS_EXPANDED) && (tv.state & TVIS_EXPANDED)) {
        t->quiet = true;
        item->setExpanded(true);
        t->quiet = false;
    }
    return HandleOf(item);
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCWSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCTW is{};
    is.hParent = hParent;
    is.hInsertAfter = hInsertAfter;
    is.item.mask = nMask;
    is.item.pszText = const_cast<LPWSTR>(lpszItem);
    is.item.iImage = nImage;
    is.item.iSelectedImage = nSelectedImage;
    is.item.state = nState;
    is.item.stateMask = nStateMask;
    is.item.lParam = lParam;
    return InsertItem(&is);
}

HTREEITEM CTreeCtrl::InsertItem(LPCWSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
                      hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCWSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

BOOL CTreeCtrl::InsertItems(HTREEITEM hParent, const TVFILLITEM* pItems, int nCount)
{
    Tree* t = TreeOf(m_hWnd);
    if (!t || nCount < 0 || (nCount > 0 && !pItems))
        return FALSE;
    QTreeWidgetItem* parent = ContainerOf(t, hParent);
    if (!parent)
        return FALSE;
    for (int i = 0, nMax = 0; i < nCount; nMax = pItems[i++].nLevel + 1)
        if (pItems[i].nLevel < 0 || pItems[i].nLevel > nMax)
            return FALSE;
    // The items are built outside the tree, each below its parent, and the tree takes the
    // top ones in one step: the view hears of one insertion, not one per item.
    std::map<std::pair<int, int>, QIcon> icons;
    QList<QTreeWidgetItem*> tops;
    std::vector<QTreeWidgetItem*> made(static_cast<size_t>(nCount));
    std::vector<QTreeWidgetItem*> path; // the last item of each level so far
    const int first = parent->childCount();
    t->live.reserve(t->live.size() + static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        const TVFILLITEM& fill = pItems[i];
        auto* item = new QTreeWidgetItem;
        item->setText(0, TdToQString(fill.pszText));
        item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(fill.lParam));
        item->setData(0, kImageRole, fill.iImage);
        item->setData(0, kSelectedImageRole, fill.iSelectedImage);
        if (fill.bExpanded)
            item->setData(0, kExpandedOnceRole, true);
        auto icon = icons.find({fill.iImage, fill.iSelectedImage});
        if (icon == icons.end()) {
            t->RefreshIcon(item);
            icons.emplace(std::pair(fill.iImage, fill.iSelectedImage), item->icon(0));
        } else {
            item->setIcon(0, icon->second);
        }
        path.resize(static_cast<size_t>(fill.nLevel));
        if (path.empty()) {
            t->live.emplace(item, first + static_cast<int>(tops.size()));
            tops.append(item);
        } else {
            t->live.emplace(item, path.back()->childCount());
            path.back()->addChild(item);
        }
        path.push_back(item);
        made[static_cast<size_t>(i)] = item;
    }
    const QSignalBlocker blocker(t);
    t->quiet = true;
    parent->addChildren(tops);
    // Opened by index, each index made from its parent's: no search for any row.
    std::vector<QModelIndex> indexes;
    const QModelIndex base = parent == t->invisibleRootItem() ? QModelIndex() : t->IndexOfItem(parent);
    for (int i = 0; i < nCount; ++i) {
        const auto level = static_cast<size_t>(pItems[i].nLevel);
        indexes.resize(level);
        QTreeWidgetItem* item = made[static_cast<size_t>(i)];
        indexes.push_back(t->model()->index(t->live[item], 0, level ? indexes.back() : base));
        if (pItems[i].bExpanded)
            t->setExpanded(indexes.back(), true);
    }
    t->quiet = false;
    return TRUE;
}

BOOL CTreeCtrl::GetItems(HTREEITEM hParent, std::vector<TVFILLITEM>& items) const
{
    items.clear();
    Tree* t = TreeOf(m_hWnd);
    if (!t)
        return FALSE;
    QTreeWidgetItem* parent = ContainerOf(t, hParent);
    if (!parent)
        return FALSE;
    // Each index made from its parent's and the row walked: no search for any row.
    struct Level {
        QTreeWidgetItem* item;
        QModelIndex index;
        int next;
    };
    std::vector<Level> path{{parent, parent == t->invisibleRootItem() ? QModelIndex() : t->IndexOfItem(parent), 0}};
    while (!path.empty()) {
        Level& level = path.back();
        if (level.next == level.item->childCount()) {
            path.pop_back();
            continue;
        }
        const int row = level.next++;
        QTreeWidgetItem* item = level.item->child(row);
        const QModelIndex index = t->model()->index(row, 0, level.index);
        items.push_back({nullptr, item->data(0, kImageRole).toInt(), item->data(0, kSelectedImageRole).toInt(),
                         static_cast<LPARAM>(item->data(0, kDataRole).toLongLong()), static_cast<int>(path.size()) - 1,
                         t->isExpanded(index) ? TRUE : FALSE});
        if (item->childCount())
            path.push_back({item, index, 0});
    }
    return TRUE;
}

BOOL CTreeCtrl::MoveItem(HTREEITEM hItem, HTREEITEM hNewParent, HTREEITEM hInsertAfter)
{
    Tree* t = TreeOf(m_hWnd);
    QTreeWidgetItem* item = ItemOf(t, hItem);
    QTreeWidgetItem* to = item ? ContainerOf(t, hNewParent) : nullptr;
    if (!to)
        return FALSE;
    for (QTreeWidgetItem* p = to; p; p = p->parent())
        if (p == item)
            return FALSE;
    QTreeWidgetItem* from = t->Container(item);
    const int row = t->Row(item);
    int at = InsertionRow(t, to, hInsertAfter, item->text(0));
    if (from == to && row < at)
        --at; // the place was found with the item still before it
    // The view forgets what was open in rows that leave it: put back. Qt would make a
    // neighbour current and selected in place of a current row it takes: the current item
    // is left unset while it moves.
    std::vector<QTreeWidgetItem*> open;
    OpenItems(t, item, open);
    QTreeWidgetItem* current = t->currentItem();
    bool currentMoves = false;
    for (QTreeWidgetItem* p = current; p && !currentMoves; p = p->parent())
        currentMoves = p == item;
    QTreeWidgetItem* selected = t->IsLive(t->selected) ? t->selected : nullptr;
    t->quiet = true;
    if (currentMoves)
        t->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
    from->takeChild(row);
    to->insertChild(at, item);
    t->LearnRow(item, at);
    for (QTreeWidgetItem* o : open)
        o->setExpanded(true);
    if (currentMoves) {
        // Not scrolled to, which would open its parents.
        const bool scrolls = t->hasAutoScroll();
        t->setAutoScroll(false);
        t->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
        t->setAutoScroll(scrolls);
    }
    if (t->selected != selected || (selected && !selected->isSelected())) {
        t->clearSelection();
        if (selected)
            selected->setSelected(true);
    }
    t->selected = selected;
    t->quiet = false;
    return TRUE;
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem)
{
    Tree* t = TreeOf(m_hWnd);
    if (!t)
        return FALSE;
    if (hItem == TVI_ROOT || !hItem)
        return DeleteAllItems();
    QTreeWidgetItem* item = ItemOf(t, hItem);
    if (!item)
        return FALSE;
    QPointer<Tree> self(t);
    std::vector<QTreeWidgetItem*> doomed;
    Collect(item, doomed);
    QTreeWidgetItem* current = t->IsLive(t->selected) ? t->selected : nullptr;
    const bool losesSelection = current && std::find(doomed.begin(), doomed.end(), current) != doomed.end();
    QTreeWidgetItem* next = nullptr;
    if (losesSelection) {
        next = Sibling(t, item, 1);
        if (!next)
            next = Sibling(t, item, -1);
        if (!next)
            next = item->parent();
    }
    NotifyDeleted(self, doomed, m_hWnd);
    if (!self || !t->IsLive(item))
        return FALSE;
    t->quiet = true;
    for (QTreeWidgetItem* d : doomed) {
        t->live.erase(d);
        if (t->dropItem == d)
            t->dropItem = nullptr;
    }
    delete item;
    if (losesSelection) {
        if (t->IsLive(next)) {
            t->setCurrentItem(next);
        } else {
            t->setCurrentItem(nullptr);
            t->clearSelection();
        }
        t->selected = t->IsLive(next) ? next : nullptr;
    }
    t->quiet = false;
    if (losesSelection)
        t->NotifySelChanged(nullptr, t->IsLive(next) ? next : nullptr, TVC_UNKNOWN);
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    Tree* t = TreeOf(m_hWnd);
    if (!t)
        return FALSE;
    QPointer<Tree> self(t);
    while (self && t->topLevelItemCount() > 0) {
        std::vector<QTreeWidgetItem*> tops, doomed;
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            tops.push_back(t->topLevelItem(i));
            t->LearnRow(tops.back(), i);
            Collect(tops.back(), doomed);
        }
        NotifyDeleted(self, doomed, m_hWnd);
        if (!self)
            break;
        t->quiet = true;
        // Unless a handler changed the top items meanwhile, the view is emptied in one
        // reset, not told of each removal, and nothing of the tree stays live.
        bool same = t->topLevelItemCount() == static_cast<int>(tops.size());
        for (int i = 0; same && i < t->topLevelItemCount(); ++i)
            same = t->topLevelItem(i) == tops[static_cast<size_t>(i)];
        if (same) {
            t->clear();
            t->live.clear();
            t->selected = nullptr;
        } else {
            for (QTreeWidgetItem* d : doomed) {
                t->live.erase(d);
                if (t->selected == d)
                    t->selected = nullptr;
            }
            for (QTreeWidgetItem* top : tops)
                if (t->indexOfTopLevelItem(top) >= 0)
                    delete top;
        }
        t->dropItem = nullptr;
        t->quiet = false;
    }
    return TRUE;
}

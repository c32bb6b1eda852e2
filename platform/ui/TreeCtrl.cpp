/*
 * Puts the calls and notifications of a classic tree control on top of a QTreeWidget. A handle is
 * the address of an item, and the tree's live map holds the items that exist: a handle is looked
 * up there before it is used, so an item must enter the map when it is made and leave it when it
 * is deleted. Qt's signals become notifications to the parent, except while the quiet flag is set,
 * which methods raise around changes of their own. A handler may delete items or the whole tree,
 * so code with work left after a notification must test both again.
 */
#include "TreeCtrl.h"

#include "ImageList.h"
#include "QtText.h"
#include "WndImpl.h"

#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace {

// What the control knows of an item beyond its text is stored in the item itself, in column 0,
// under these roles.
constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
constexpr int kSelectedImageRole = Qt::UserRole + 3;
constexpr int kDropRole = Qt::UserRole + 4;
constexpr int kExpandedOnceRole = Qt::UserRole + 5;

class Tree : public QTreeWidget {
public:
    Tree(DWORD style, QWidget* parent) : QTreeWidget(parent)
    {
        setHeaderHidden(true);
        setColumnCount(1);
        setSelectionMode(QAbstractItemView::SingleSelection);
        // Root decoration gives the top items their expander, which takes both styles.
        // drawBranches reads the same setting to learn whether the top level has a column of its
        // own.
        setRootIsDecorated((style & TVS_LINESATROOT) && (style & TVS_HASBUTTONS));
        setItemsExpandable(true);
        setExpandsOnDoubleClick(true);
        setAllColumnsShowFocus((style & TVS_FULLROWSELECT) != 0);
        setDragEnabled(false);
        setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
        setIconSize(QSize(16, 16));
        // Lets the view take one row's height for all rows instead of measuring each.
        setUniformRowHeights(true);
        // The selection is the selected item, not Qt's current one (focus alone sets that).
        connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
            QTreeWidgetItem* now = selectedItems().value(0);
            // The remembered item may have been deleted since; it then counts as none and is not
            // passed on.
            QTreeWidgetItem* old = IsLive(selected) ? selected : nullptr;
            if (now == old)
                return;
            // Stored even while quiet, so that the next change is compared with the true
            // selection, and before the notification, so that a handler asking for the selected
            // item gets the new one.
            selected = now;
            if (!quiet)
                NotifySelChanged(old, now, action);
        });
        connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { Expanded(item, true); });
        connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { Expanded(item, false); });
    }

    HWND Handle() const { return TdWindowOfWidget(const_cast<Tree*>(this)); }

    // Compares the address only and never reads the item, so it may be asked about an item that is
    // already deleted.
    bool IsLive(const QTreeWidgetItem* item) const { return item && live.count(item); }

    QModelIndex IndexOfItem(const QTreeWidgetItem* item) const { return indexFromItem(item); }

    QTreeWidgetItem* Container(const QTreeWidgetItem* item) const
    {
        // parent() is null for a top item, whose siblings are the children of the invisible root.
        return item->parent() ? item->parent() : invisibleRootItem();
    }

    // The item's row among its siblings: the guess when it still holds, else a search that
    // becomes the new guess.
    int Row(const QTreeWidgetItem* item) const
    {
        QTreeWidgetItem* container = Container(item);
        auto it = live.find(item);
        // An outdated guess shows itself by another item, or none, at that row. After an insertion
        // at row 0 the former first item still guesses 0, finds the new item there, and is
        // searched for once to learn row 1.
        if (it != live.end() && container->child(it->second) == item)
            return it->second;
        const int row = container->indexOfChild(const_cast<QTreeWidgetItem*>(item));
        if (it != live.end())
            it->second = row;
        return row;
    }

    // Takes over a row the caller has just established, which spares the next Row call its search.
    void LearnRow(const QTreeWidgetItem* item, int row) const
    {
        if (auto it = live.find(item); it != live.end())
            it->second = row;
    }

    // Whether the item is open, asked of the view by its index made from the known row: Qt's
    // own lookup of an item's index searches its siblings once their rows have moved.
    bool IsOpen(const QTreeWidgetItem* item) const
    {
        const QModelIndex parent = item->parent() ? indexFromItem(item->parent()) : QModelIndex();
        return isExpanded(model()->index(Row(item), 0, parent));
    }

    void FillItem(TVITEMW& tv, QTreeWidgetItem* item) const
    {
        // A null item leaves the whole structure zero, handle included; that is how a notification
        // says that there is no old or new item.
        tv = TVITEMW{};
        if (!item)
            return;
        // The text is not filled in, so the mask does not announce it.
        tv.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        tv.hItem = reinterpret_cast<HTREEITEM>(item);
        tv.lParam = static_cast<LPARAM>(item->data(0, kDataRole).toLongLong());
        tv.iImage = item->data(0, kImageRole).toInt();
        tv.iSelectedImage = item->data(0, kSelectedImageRole).toInt();
        tv.state = State(item);
        tv.stateMask = 0xFFFF;
        tv.cChildren = item->childCount() ? 1 : 0;
    }

    // The states of the mask only: each costs a look-up.
    UINT State(QTreeWidgetItem* item, UINT mask = ~0u) const
    {
        UINT s = 0;
        if ((mask & TVIS_EXPANDED) && IsOpen(item))
            s |= TVIS_EXPANDED;
        if ((mask & TVIS_SELECTED) && item->isSelected())
            s |= TVIS_SELECTED;
        if ((mask & TVIS_DROPHILITED) && item->data(0, kDropRole).toBool())
            s |= TVIS_DROPHILITED;
        if ((mask & TVIS_EXPANDEDONCE) && item->data(0, kExpandedOnceRole).toBool())
            s |= TVIS_EXPANDEDONCE;
        return s;
    }

    void NotifySelChanged(QTreeWidgetItem* old, QTreeWidgetItem* now, UINT how)
    {
        HWND h = Handle();
        if (!h)
            return;
        NMTREEVIEWW nm{};
        nm.hdr.code = TVN_SELCHANGED;
        nm.action = how;
        // Either item may be gone by now; its half of the notification is then empty.
        FillItem(nm.itemOld, IsLive(old) ? old : nullptr);
        FillItem(nm.itemNew, IsLive(now) ? now : nullptr);
        TdNotifyParent(h, &nm.hdr);
    }

    // Qt reports the change once it has happened, so the parent's permission is asked late: the
    // notification carries the state from before, and a refusal turns the item back.
    void Expanded(QTreeWidgetItem* item, bool expanded)
    {
        if (quiet || !IsLive(item))
            return;
        HWND h = Handle();
        if (!h)
            return;
        NMTREEVIEWW nm{};
        nm.hdr.code = TVN_ITEMEXPANDING;
        nm.action = expanded ? TVE_EXPAND : TVE_COLLAPSE;
        FillItem(nm.itemNew, item);
        nm.itemNew.state &= ~TVIS_EXPANDED;
        if (!expanded)
            nm.itemNew.state |= TVIS_EXPANDED; // the state before the change
        // The handler may destroy the tree or the item. The pointer to the tree is tested first
        // each time, because IsLive reads the tree.
        QPointer<Tree> self(this);
        if (TdNotifyParent(h, &nm.hdr)) {
            if (self && IsLive(item)) {
                // Keeps the turning back from arriving here as a new change.
                quiet = true;
                item->setExpanded(!expanded); // refused
                quiet = false;
            }
            return;
        }
        if (!self || !IsLive(item))
            return;
        nm.hdr.code = TVN_ITEMEXPANDED;
        FillItem(nm.itemNew, item);
        TdNotifyParent(h, &nm.hdr);
        // Set only after both notifications, so that a handler can tell the first expansion by the
        // missing TVIS_EXPANDEDONCE.
        if (self && IsLive(item) && expanded)
            item->setData(0, kExpandedOnceRole, true);
    }

    void RefreshIcon(QTreeWidgetItem* item)
    {
        // Stays empty without an image list or when the indexes give no image; setting it then
        // removes an earlier picture.
        QIcon icon;
        if (imageList) {
            QImage normal = TdImageListImage(imageList->GetSafeHandle(), item->data(0, kImageRole).toInt());
            QImage selected = TdImageListImage(imageList->GetSafeHandle(), item->data(0, kSelectedImageRole).toInt());
            if (!normal.isNull())
                icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
            if (!selected.isNull())
                icon.addPixmap(QPixmap::fromImage(selected), QIcon::Selected);
        }
        item->setIcon(0, icon);
    }

    void RefreshIcons()
    {
        for (const auto& [item, row] : live)
            RefreshIcon(const_cast<QTreeWidgetItem*>(item));
    }

    // Every item of the tree, with a guess at its row: walks along siblings keep the guesses
    // true, so that a step to the next sibling costs no search.
    mutable std::unordered_map<const QTreeWidgetItem*, int> live;
    CImageList* imageList = nullptr;
    QTreeWidgetItem* dropItem = nullptr;
    // The item last taken as selected. It can outlive its item, so it is tested with IsLive before
    // it is used.
    QTreeWidgetItem* selected = nullptr;
    // Raised while a method changes the tree itself, so that the signals raised by it send
    // nothing. It is a plain flag, not a count: a quiet section inside another would end the outer
    // one too.
    bool quiet = false;
    // The cause told with TVN_SELCHANGED. The mouse and key handlers set it just while Qt handles
    // the event, since the selection signal comes from within that call.
    UINT action = TVC_UNKNOWN;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        pressPos = e->position().toPoint();
        // Remembered for a drag that may follow; other buttons start none.
        pressItem = e->button() == Qt::LeftButton ? itemAt(pressPos) : nullptr;
        dragStarted = false;
        action = TVC_BYMOUSE;
        QTreeWidget::mousePressEvent(e);
        action = TVC_UNKNOWN;
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        HWND h = Handle();
        // Each press gives at most one TVN_BEGINDRAG. The distance is the sum of both directions:
        // with a start distance of 10, a move by 6 across and 4 down is enough. The item may have
        // been deleted since the press, hence the IsLive.
        if ((e->buttons() & Qt::LeftButton) && IsLive(pressItem) && !dragStarted && h &&
            !(h->style & TVS_DISABLEDRAGDROP) &&
            (e->position().toPoint() - pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            dragStarted = true;
            NMTREEVIEWW nm{};
            nm.hdr.code = TVN_BEGINDRAG;
            nm.action = 0;
            FillItem(nm.itemNew, pressItem);
            // The drag is told to begin where the button went down, not where the mouse is by now.
            nm.ptDrag = {pressPos.x(), pressPos.y()};
            TdNotifyParent(h, &nm.hdr);
            return;
        }
        if (dragStarted)
            return; // the drag is the page's now
        QTreeWidget::mouseMoveEvent(e);
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        pressItem = nullptr;
        // The release that ends a drag is not passed to Qt as the end of a click.
        if (dragStarted) {
            dragStarted = false;
            return;
        }
        QTreeWidget::mouseReleaseEvent(e);
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        HWND h = Handle();
        NMHDR hdr{};
        hdr.code = NM_DBLCLK;
        // The handler may close the window that holds the tree. A nonzero answer keeps Qt from its
        // own double-click handling, which would open or close the item.
        QPointer<Tree> self(this);
        if (h && TdNotifyParent(h, &hdr))
            return;
        if (self)
            QTreeWidget::mouseDoubleClickEvent(e);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        action = TVC_BYKEYBOARD;
        QTreeWidget::keyPressEvent(e);
        action = TVC_UNKNOWN;
    }

    // TVS_HASLINES: dotted lines join each item to its parent and its siblings, over the
    // branch area the running style has painted; the expander of an item keeps its square.
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override
    {
        QTreeWidget::drawBranches(painter, rect, index);
        HWND h = Handle();
        if (!h || !(h->style & TVS_HASLINES) || !index.isValid())
            return;
        int level = 0;
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            ++level;
        // Without root decoration the top items have no column, so the lines stop at level 1.
        const int outer = rootIsDecorated() ? 0 : 1;
        const int indent = indentation();
        const bool rtl = isRightToLeft();
        const int gap = std::min(indent, rect.height()) / 3; // half the expander's square
        painter->save();
        QPen pen(palette().color(QPalette::Mid));
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        QModelIndex current = index;
        // Goes from the item's own column outwards, one ancestor at a time; current is the item or
        // ancestor that belongs to level l.
        for (int l = level; l >= outer; --l, current = current.parent()) {
            const int steps = level - l;
            // Columns are counted from the item's side. With a rectangle from 0 to 59 and an
            // indent of 20, step 0 covers 40 to 59 and step 1 covers 20 to 39; right to left they
            // are counted from the left edge.
            const QRect col = rtl ? QRect(rect.left() + steps * indent, rect.top(), indent, rect.height())
                                  : QRect(rect.right() + 1 - (steps + 1) * indent, rect.top(), indent, rect.height());
            const int cx = col.left() + indent / 2;
            const int cy = col.top() + col.height() / 2;
            const bool more = current.sibling(current.row() + 1, 0).isValid();
            if (l != level) {
                // An ancestor's column only carries the line on to that ancestor's next sibling;
                // after its last sibling the column stays blank.
                if (more)
                    painter->drawLine(cx, col.top(), cx, col.bottom());
                continue;
            }
            const bool box = model()->hasChildren(index);
            // Lines keep clear of the expander: an indent of 20 and a row height of 18 give a gap
            // of 6, so the vertical line stops 6 above the middle and goes on 6 below it. An item
            // without children gets unbroken lines.
            const int skip = box ? gap : 0;
            // The first item of all comes from nowhere above.
            if (l > 0 || current.row() > 0)
                painter->drawLine(cx, col.top(), cx, cy - skip);
            if (more)
                painter->drawLine(cx, cy + skip, cx, col.bottom());
            if (rtl)
                painter->drawLine(col.left(), cy, cx - skip, cy);
            else
                painter->drawLine(cx + skip, cy, col.right(), cy);
        }
        painter->restore();
    }

private:
    QPoint pressPos;
    QTreeWidgetItem* pressItem = nullptr;
    bool dragStarted = false;
};

// Null when the window's widget is not a tree of this kind, so the methods can refuse a foreign
// handle.
Tree* TreeOf(HWND h)
{
    return dynamic_cast<Tree*>(TdWidgetFromHandle(h));
}

// Turns a caller's handle into an item pointer. A null tree, a null handle and a deleted item all
// give null, and so do special values such as TVI_ROOT, which are not in the live map.
QTreeWidgetItem* ItemOf(const Tree* t, HTREEITEM h)
{
    auto* item = reinterpret_cast<QTreeWidgetItem*>(h);
    return t && t->IsLive(item) ? item : nullptr;
}

// The item that holds the children of a handle: the invisible root for none or TVI_ROOT,
// null for a handle gone.
QTreeWidgetItem* ContainerOf(const Tree* t, HTREEITEM h)
{
    // The tree itself must not be null here, unlike in ItemOf.
    return !h || h == TVI_ROOT ? t->invisibleRootItem() : ItemOf(t, h);
}

HTREEITEM HandleOf(QTreeWidgetItem* item)
{
    return reinterpret_cast<HTREEITEM>(item);
}

// An item A with children B and C gives B, C, A, so a parent is announced as deleted only after
// everything below it.
void Collect(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& out)
{
    for (int i = 0; i < item->childCount(); ++i)
        Collect(item->child(i), out);
    out.push_back(item); // children first
}

// Null before the first and after the last sibling. The sibling learns its row from this step, so
// a walk along many siblings searches at most for the first one.
QTreeWidgetItem* Sibling(const Tree* t, QTreeWidgetItem* item, int delta)
{
    const int j = t->Row(item) + delta;
    QTreeWidgetItem* sibling = j >= 0 ? t->Container(item)->child(j) : nullptr;
    if (sibling)
        t->LearnRow(sibling, j);
    return sibling;
}

// TVN_DELETEITEM for each item (children first), while the tree still has them. Told as
// TdNotifyParent tells, with the id and the parent looked up once for the whole batch: each
// look-up searches the widget's properties by name.
void NotifyDeleted(const QPointer<Tree>& tree, const std::vector<QTreeWidgetItem*>& doomed, HWND hWnd)
{
    const auto id = static_cast<UINT_PTR>(GetDlgCtrlID(hWnd));
    HWND parent = GetParent(hWnd);
    for (QTreeWidgetItem* d : doomed) {
        // A handler told of an earlier item may have deleted this one, or the window with all of
        // them.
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
            // With no parent window to tell, the notification goes to the control's own permanent
            // object, if it has one.
            LRESULT r = 0;
            self->OnChildNotify(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&nm.hdr), &r);
        }
    }
}

// Opens each closed ancestor without telling the parent window; the item itself stays as it is.
void ExpandParentsQuietly(Tree* t, QTreeWidgetItem* item)
{
    t->quiet = true;
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        if (!p->isExpanded())
            p->setExpanded(true);
    t->quiet = false;
}

} // namespace

QWidget* TdMakeTreeWidget(DWORD style, QWidget* parent)
{
    return new Tree(style, parent);
}

void TdTreeDestroyItems(HWND h)
{
    // A stand-in object: the handle may have no tree object of its own.
    CTreeCtrl tree;
    // The handle is only lent to the object for the call and is taken back below, so that the
    // object's destructor finds no window.
    tree.m_hWnd = h;
    tree.DeleteAllItems();
    tree.m_hWnd = nullptr;
}

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(WC_TREEVIEW, u"", dwStyle, rect, pParentWnd, nID);
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT is)
{
    Tree* t = TreeOf(m_hWnd);
    if (!t || !is)
        return nullptr;
    QTreeWidgetItem* parent = nullptr;
    // A parent that is gone makes the insertion fail. A sibling to insert after that is gone, or
    // sits under another parent, does not: the item then goes to the end.
    if (is->hParent && is->hParent != TVI_ROOT) {
        parent = ItemOf(t, is->hParent);
        if (!parent)
            return nullptr;
    }
    const int count = parent ? parent->childCount() : t->topLevelItemCount();
    int at = count;
    const TVITEMW& tv = is->item;
    const QString text = (tv.mask & TVIF_TEXT) ? TdToQString(tv.pszText) : QString();
    if (is->hInsertAfter == TVI_FIRST) {
        at = 0;
    } else if (is->hInsertAfter == TVI_SORT) {
        // Passes all siblings that compare less or equal, ignoring case, so equal texts keep their
        // order of insertion: c goes to row 2 among a, C, d. The siblings must be sorted already,
        // because the search stops at the first larger text.
        at = 0;
        while (at < count &&
               QString::compare((parent ? parent->child(at) : t->topLevelItem(at))->text(0), text, Qt::CaseInsensitive) <= 0)
            ++at;
    } else if (is->hInsertAfter && is->hInsertAfter != TVI_LAST) {
        QTreeWidgetItem* after = ItemOf(t, is->hInsertAfter);
        if (after && after->parent() == parent)
            at = (parent ? parent->indexOfChild(after) : t->indexOfTopLevelItem(after)) + 1;
    }
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    // A field the mask does not name is not read and counts as 0.
    item->setData(0, kDataRole, QVariant::fromValue<qlonglong>((tv.mask & TVIF_PARAM) ? tv.lParam : 0));
    item->setData(0, kImageRole, (tv.mask & TVIF_IMAGE) ? tv.iImage : 0);
    item->setData(0, kSelectedImageRole, (tv.mask & TVIF_SELECTEDIMAGE) ? tv.iSelectedImage : 0);
    // The row it is about to take. Siblings further down keep their old guesses; Row corrects one
    // when it is next asked for.
    t->live.emplace(item, at);
    t->quiet = true;
    if (parent)
        parent->insertChild(at, item);
    else
        t->insertTopLevelItem(at, item);
    t->quiet = false;
    t->RefreshIcon(item);
    // Of the states only TVIS_EXPANDED has an effect on insertion, and it takes both the mask bit
    // and the state bit.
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
    // The mask decides which arguments count: an lParam passed without TVIF_PARAM is stored as 0.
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

// Inserts a whole outline in one go, given in reading order with a level for each entry: the
// levels 0, 1, 1, 0 make a top item with two children and a second top item. The checks all come
// before the first item is made, so a bad list changes nothing.
BOOL CTreeCtrl::InsertItems(HTREEITEM hParent, const TVFILLITEM* pItems, int nCount)
{
    Tree* t = TreeOf(m_hWnd);
    if (!t || nCount < 0 || (nCount > 0 && !pItems))
        return FALSE;
    QTreeWidgetItem* parent = ContainerOf(t, hParent);
    if (!parent)
        return FALSE;
    // The first entry must have level 0, and each later one may be at most one deeper than the
    // entry before it: 0, 1, 2, 0 passes, 0, 2 fails.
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
        // Marked here, because opening the item below is done quietly and would not set it.
        if (fill.bExpanded)
            item->setData(0, kExpandedOnceRole, true);
        // Each pair of image numbers is turned into an icon once; later entries with the same pair
        // share it.
        auto icon = icons.find({fill.iImage, fill.iSelectedImage});
        if (icon == icons.end()) {
            t->RefreshIcon(item);
            icons.emplace(std::pair(fill.iImage, fill.iSelectedImage), item->icon(0));
        } else {
            item->setIcon(0, icon->second);
        }
        // Cuts the path back to the ancestors of this entry: after the levels 0, 1, 2, an entry of
        // level 1 leaves only the level 0 item, which is its parent. An empty path means a top
        // entry.
        path.resize(static_cast<size_t>(fill.nLevel));
        if (path.empty()) {
            // The rows are known before the insertion: top entries follow the children already
            // there, lower ones follow those their parent has so far.
            t->live.emplace(item, first + static_cast<int>(tops.size()));
            tops.append(item);
        } else {
            t->live.emplace(item, path.back()->childCount());
            path.back()->addChild(item);
        }
        path.push_back(item);
        made[static_cast<size_t>(i)] = item;
    }
    // Silences the signals of the tree widget itself. Those of its model still reach the view,
    // which needs them to take in the new rows.
    const QSignalBlocker blocker(t);
    t->quiet = true;
    parent->addChildren(tops);
    // Opened by index, each index made from its parent's: no search for any row.
    std::vector<QModelIndex> indexes;
    const QModelIndex base = parent == t->invisibleRootItem() ? QModelIndex() : t->IndexOfItem(parent);
    for (int i = 0; i < nCount; ++i) {
        const auto level = static_cast<size_t>(pItems[i].nLevel);
        // Works as the path above: what is left at the end is the index of the parent, and at
        // level 0 nothing is left, so the base is used.
        indexes.resize(level);
        QTreeWidgetItem* item = made[static_cast<size_t>(i)];
        indexes.push_back(t->model()->index(t->live[item], 0, level ? indexes.back() : base));
        if (pItems[i].bExpanded)
            t->setExpanded(indexes.back(), true);
    }
    t->quiet = false;
    return TRUE;
}

// Lists all that lies below the parent in the order and with the levels that InsertItems takes,
// but with null for the texts. The list is emptied first, even if the call then fails.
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
    // A stack of open levels takes the place of recursion; each entry remembers which child comes
    // next.
    std::vector<Level> path{{parent, parent == t->invisibleRootItem() ? QModelIndex() : t->IndexOfItem(parent), 0}};
    while (!path.empty()) {
        Level& level = path.back();
        if (level.next == level.item->childCount()) {
            path.pop_back();
            continue;
        }
        // Advanced before the push at the end of the loop, which may move the vector's contents
        // and leave the reference to this level invalid.
        const int row = level.next++;
        QTreeWidgetItem* item = level.item->child(row);
        const QModelIndex index = t->model()->index(row, 0, level.index);
        // The path holds one entry for a child of hParent, so its level is 0, that of a grandchild
        // 1, and so on.
        items.push_back({nullptr, item->data(0, kImageRole).toInt(), item->data(0, kSelectedImageRole).toInt(),
                         static_cast<LPARAM>(item->data(0, kDataRole).toLongLong()), static_cast<int>(path.size()) - 1,
                         t->isExpanded(index) ? TRUE : FALSE});
        if (item->childCount())
            path.push_back({item, index, 0});
    }
    return TRUE;
}

// The order of steps counts: the heir of the selection is chosen while the item is still in its
// place, the parent is told while the items still exist, and the live map is cleared of them
// before they are deleted.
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
    // The selection is lost also when it lies somewhere below the item. The next sibling inherits
    // it, else the previous one, else the parent; a lone top item leaves none.
    if (losesSelection) {
        next = Sibling(t, item, 1);
        if (!next)
            next = Sibling(t, item, -1);
        if (!next)
            next = item->parent();
    }
    NotifyDeleted(self, doomed, m_hWnd);
    // A handler may have deleted the item or the whole tree already, and then there is nothing
    // left to delete.
    if (!self || !t->IsLive(item))
        return FALSE;
    t->quiet = true;
    for (QTreeWidgetItem* d : doomed) {
        // After the delete these addresses mean nothing, so the map must no longer hold them.
        t->live.erase(d);
        if (t->dropItem == d)
            t->dropItem = nullptr;
    }
    // Takes the item out of its tree and deletes everything below it as well.
    delete item;
    if (losesSelection) {
        // A handler may have deleted the heir too; the selection is then empty.
        if (t->IsLive(next)) {
            t->setCurrentItem(next);
        } else {
            t->setCurrentItem(nullptr);
            t->clearSelection();
        }
        t->selected = t->IsLive(next) ? next : nullptr;
    }
    t->quiet = false;
    // The change above was made quietly, so it is told here, once and with the tree in its final
    // state. The old item no longer exists and is sent as none.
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
    // A handler may insert items while it is told of the deletions; another round announces and
    // removes those too.
    while (self && t->topLevelItemCount() > 0) {
        std::vector<QTreeWidgetItem*> tops, doomed;
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            tops.push_back(t->topLevelItem(i));
            t->LearnRow(tops.back(), i);
            Collect(tops.back(), doomed);
        }
        NotifyDeleted(self, doomed, m_hWnd);
        // The tree went away in a handler, so not even its flags may be touched.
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
            // Something changed meanwhile, so just the items announced are taken out. A top item
            // added by a handler stays for the next round, which announces it in turn.
            for (QTreeWidgetItem* d : doomed) {
                t->live.erase(d);
                if (t->selected == d)
                    t->selected = nullptr;
            }
            // A handler may have deleted a top item itself, so only those still in the tree are
            // deleted here.
            for (QTreeWidgetItem* top : tops)
                if (t->indexOfTopLevelItem(top) >= 0)
                    delete top;
        }
        t->dropItem = nullptr;
        t->quiet = false;
    }
    return TRUE;
}

UINT CTreeCtrl::GetCount() const
{
    Tree* t = TreeOf(m_hWnd);
    // The live map has one entry for each item of any level, so its size is the count.
    return t ? static_cast<UINT>(t->live.size()) : 0;
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
    Tree* t = TreeOf(m_hWnd);
    if (!t)
        return nullptr;
    // A handle that is gone gives null here, just as no handle does; the codes below that need an
    // item then fail.
    QTreeWidgetItem* item = (hItem && hItem != TVI_ROOT) ? ItemOf(t, hItem) : nullptr;
    // These codes can be answered without an item. Those that start from one come in the second
    // switch, after the test.
    switch (nCode) {
    case TVGN_ROOT: return HandleOf(t->topLevelItem(0));
    case TVGN_CARET: return t->IsLive(t->selected) ? HandleOf(t->selected) : nullptr;
    case TVGN_DROPHILITE: return t->IsLive(t->dropItem) ? HandleOf(t->dropItem) : nullptr;
    case TVGN_FIRSTVISIBLE: return HandleOf(t->itemAt(QPoint(1, 1)));
    // The last item that no closed branch hides, whether or not it is scrolled into view: from the
    // last top item down through last children as long as they are open. An empty tree gives null.
    case TVGN_LASTVISIBLE: {
        QTreeWidgetItem* last = t->topLevelItem(t->topLevelItemCount() - 1);
        while (last && last->isExpanded() && last->childCount())
            last = last->child(last->childCount() - 1);
        return HandleOf(last);
    }
    case TVGN_CHILD:
        // For the root the first child is the first top item; a handle that is gone must not be
        // taken for the root and gives null below.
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
    case TVGN_NEXTVISIBLE: return HandleOf(t->itemBelow(item));
    case TVGN_PREVIOUSVISIBLE: return HandleOf(t->itemAbove(item));
    default: return nullptr;
    }
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    QTreeWidgetItem* item = ItemOf(TreeOf(m_hWnd), hItem);
    return item && item->childCount() > 0 ? TRUE : FALSE;
}

BOOL CTreeCtrl::GetItem(TVITEM* pItem) const
{
    Tree* t = TreeOf(m_hWnd);
    QTreeWidgetItem* item = pItem ? ItemOf(t, pItem->hItem) : nullptr;
    if (!item)
        return FALSE;
    TVITEMW full{};
    t->FillItem(full, item);
    // Only the fields named in the mask are written; the rest of the caller's structure stays as
    // it was.
    const UINT mask = pItem->mask;
    if (mask & TVIF_TEXT) {
        CString text = TdFromQString(item->text(0));
        // Copies into the caller's buffer and cuts the text to fit; cchTextMax counts the
        // terminating null as well.
        if (pItem->pszText && pItem->cchTextMax > 0)
            lstrcpynW(pItem->pszText, text, pItem->cchTextMax);
    }
    if (mask & TVIF_PARAM)
        pItem->lParam = full.lParam;
    if (mask & TVIF_IMAGE)
        pItem->iImage = full.iImage;
    if (mask & TVIF_SELECTEDIMAGE)
        pItem->iSelectedImage = full.iSelectedImage;
    // A state mask of 0 asks for all states.
    if (mask & TVIF_STATE)
        pItem->state = full.state & (pItem->stateMask ? pItem->stateMask : 0xFFFF);
    if (mask & TVIF_CHILDREN)
        pItem->cChildren = full.cChildren;
    return TRUE;
}

BOOL CTreeCtrl::SetItem(TVITEM* pItem)
{
    Tree* t = TreeOf(m_hWnd);
    QTreeWidgetItem* item = pItem ? ItemOf(t, pItem->hItem) : nullptr;
    if (!item)
        return FALSE;
    if (pItem->mask & TVIF_TEXT)
        item->setText(0, TdToQString(pItem->pszText));
    if (pItem->mask & TVIF_PARAM)
        item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(pItem->lParam));
    if (pItem->mask & TVIF_IMAGE)
        item->setData(0, kImageRole, pItem->iImage);
    if (pItem->mask & TVIF_SELECTEDIMAGE)
        item->setData(0, kSelectedImageRole, pItem->iSelectedImage);
    // The icon is built from both image numbers, so a change of either needs a new one.
    if (pItem->mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE))
        t->RefreshIcon(item);
    // Comes last because a change of selection tells the parent, whose handler may delete the
    // item.
    if (pItem->mask & TVIF_STATE)
        SetItemState(pItem->hItem, pItem->state, pItem->stateMask);
    return TRUE;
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
    // Stored as a signed 64-bit number and cast back in GetItemData, so the value comes back
    // unchanged.
    item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(static_cast<qlonglong>(dwData)));
    return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const
{
    QTreeWidgetItem* item = ItemOf(TreeOf(m_hWnd), hItem);
    if (!item)
        return FALSE;
    nImage = item->data(0, kImageRole).toInt();
    nSelectedImage = item->data(0, kSelectedImageRole).toInt();
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage)
{
    Tree* t = TreeOf(m_hWnd);
    QTreeWidgetItem* item = ItemOf(t, hItem);
    if (!item)
        return FALSE;
    item->setData(0, kImageRole, nImage);
    item->setData(0, kSelectedImageRole, nSelectedImage);
    t->RefreshIcon(item);
    return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    Tree* t = TreeOf(m_hWnd);
    QTreeWidgetItem* item = ItemOf(t, hItem);
    return item ? t->State(item, nStateMask) & nStateMask : 0;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    Tree* t = TreeOf(m_hWnd);
    QTreeWidgetItem* item = ItemOf(t, hItem);
    if (!item)
        return FALSE;
    if (nStateMask & TVIS_EXPANDED)
        Expand(hItem, (nState & TVIS_EXPANDED) ? TVE_EXPAND : TVE_COLLAPSE);
    if (nStateMask & TVIS_SELECTED) {
        // Taking the state away clears the selection only if this item has it; another item's
        // selection stays.
        if (nState & TVIS_SELECTED)
            SelectItem(hItem);
        else if (t->selected == item)
            SelectItem(nullptr);
    }
    if (nStateMask & TVIS_DROPHILITED)
        Select((nState & TVIS_DROPHILITED) ? hItem : nullptr, TVGN_DROPHILITE);
    return TRUE;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const
{
    Tree* t = TreeOf(m_hWnd);
    QTreeWidgetItem* item = ItemOf(t, hItem);
    if (!item || !lpRect)
        return FALSE;
    QRect r = t->visualItemRect(item);
    // An item hidden in a closed branch has no rectangle.
    if (r.isEmpty())
        return FALSE;
    // The whole row reaches across the view; the item's own rectangle starts after the
    // indentation.
    if (!bTextOnly)
        r = QRect(0, r.top(), t->viewport()->width(), r.height());
    *lpRect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
    Tree* t = TreeOf(m_hWnd);
    QTreeWidgetItem* item = ItemOf(t, hItem);
    if (!item)
        return FALSE;
    bool expand = nCode == TVE_EXPAND || (nCode == TVE_TOGGLE && !item->isExpanded());
    if (nCode != TVE_EXPAND && nCode != TVE_COLLAPSE && nCode != TVE_TOGGLE)
        return FALSE;
    // Quiet, so the parent gets neither TVN_ITEMEXPANDING nor TVN_ITEMEXPANDED. Expanded therefore
    // returns early too, and the mark for a first expansion has to be set here.
    t->quiet = true;
    item->setExpanded(expand);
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
    // A null handle is a valid request to clear the selection or the drop highlight; a handle that
    // is gone is an error.
    if (hItem && !item)
        return FALSE;
    switch (nCode) {
    case TVGN_CARET:
        if (item) {
            // Opened and scrolled to even if the item is selected already.
            ExpandParentsQuietly(t, item);
            t->scrollToItem(item);
        }
        // Selecting the selected item again changes nothing and sends no notification.
        if ((t->IsLive(t->selected) ? t->selected : nullptr) != item) {
            if (item) {
                t->setCurrentItem(item); // TVN_SELCHANGED through the signal
                item->setSelected(true);
            } else {
                t->clearSelection();
            }
        }
        return TRUE;
    case TVGN_DROPHILITE: {
        // At most one item carries the drop highlight. Empty brushes give the former one its
        // default colours back.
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
    case TVGN_FIRSTVISIBLE:
        if (item)
            t->scrollToItem(item, QAbstractItemView::PositionAtTop);
        return TRUE;
    default: return FALSE;
    }
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
    Tree* t = TreeOf(m_hWnd);
    QTreeWidgetItem* item = ItemOf(t, hItem);
    if (!item)
        return FALSE;
    // The ancestors are opened before scrolling, because a row in a closed branch has no place in
    // the view.
    ExpandParentsQuietly(t, item);
    t->scrollToItem(item);
    return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    TVHITTESTINFO info{pt, 0, nullptr};
    HTREEITEM h = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return h;
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* pInfo) const
{
    Tree* t = TreeOf(m_hWnd);
    if (!t || !pInfo)
        return nullptr;
    const QPoint p(pInfo->pt.x, pInfo->pt.y);
    QRect area = t->viewport()->rect();
    pInfo->hItem = nullptr;
    if (!area.contains(p)) {
        // Above and below are tested before left and right, so a point beyond a corner, such as
        // (-5, -5), counts as above.
        pInfo->flags = p.y() < 0 ? TVHT_ABOVE : p.y() >= area.height() ? TVHT_BELOW : p.x() < 0 ? TVHT_TOLEFT : TVHT_TORIGHT;
        return nullptr;
    }
    QTreeWidgetItem* item = t->itemAt(p);
    if (!item) {
        pInfo->flags = TVHT_NOWHERE;
        return nullptr;
    }
    QRect r = t->visualItemRect(item);
    // The label's end is reckoned from its parts: an item starting at 20 with a 16 pixel icon and
    // a text of 50 ends at 20 + 16 + 4 + 50 + 6 = 96. The icon zone then runs up to 37, the label
    // from 38 to 96, and from 97 the point is right of the item.
    const int textEnd = r.left() + t->iconSize().width() + 4 + t->fontMetrics().horizontalAdvance(item->text(0)) + 6;
    if (p.x() < r.left())
        pInfo->flags = TVHT_ONITEMINDENT;
    else if (p.x() < r.left() + t->iconSize().width() + 2)
        pInfo->flags = TVHT_ONITEMICON;
    else if (p.x() <= textEnd)
        pInfo->flags = TVHT_ONITEMLABEL;
    else
        pInfo->flags = TVHT_ONITEMRIGHT;
    // Set for the indent and the space to the right as well; a caller that wants the item itself
    // must look at the flags.
    pInfo->hItem = HandleOf(item);
    return pInfo->hItem;
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    Tree* t = TreeOf(m_hWnd);
    if (!t || nImageListType != TVSIL_NORMAL)
        return nullptr;
    CImageList* previous = t->imageList;
    // The tree only points to the list and does not own it, so the list must outlive its use here.
    // The former one goes back to the caller.
    t->imageList = pImageList;
    if (pImageList) {
        SIZE s = pImageList->GetImageSize();
        t->setIconSize(QSize(s.cx, s.cy));
    }
    // The icons are pictures made from the list, so each item needs a new one; with no list they
    // are cleared.
    t->RefreshIcons();
    return previous;
}

CImageList* CTreeCtrl::GetImageList(int nImageListType) const
{
    Tree* t = TreeOf(m_hWnd);
    return t && nImageListType == TVSIL_NORMAL ? t->imageList : nullptr;
}

// Paints the icon and the text of the item into a picture of its own and returns it as a new image
// list, which the caller then owns.
CImageList* CTreeCtrl::CreateDragImage(HTREEITEM hItem)
{
    Tree* t = TreeOf(m_hWnd);
    QTreeWidgetItem* item = ItemOf(t, hItem);
    if (!item)
        return nullptr;
    const QSize iconSize = t->iconSize();
    const QFontMetrics fm = t->fontMetrics();
    const int textWidth = fm.horizontalAdvance(item->text(0));
    // Room for the taller of icon and text plus 2 pixels; the width is made up in the same way, so
    // a 16 pixel icon and a text of 50 give 16 + 4 + 50 + 4 = 74.
    const int height = std::max(iconSize.height(), fm.height()) + 2;
    QImage picture(iconSize.width() + 4 + textWidth + 4, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(t->palette().color(QPalette::Base));
    {
        // The painter lives in a block of its own, so that it has finished with the picture before
        // the picture is added to the list.
        QPainter p(&picture);
        if (t->imageList) {
            QImage icon = TdImageListImage(t->imageList->GetSafeHandle(), item->data(0, kImageRole).toInt());
            if (!icon.isNull())
                p.drawImage(0, (height - icon.height()) / 2, icon);
        }
        p.setFont(t->font());
        p.setPen(t->palette().color(QPalette::Text));
        p.drawText(QRect(iconSize.width() + 4, 0, textWidth + 4, height), Qt::AlignLeft | Qt::AlignVCenter, item->text(0));
    }
    auto* list = new CImageList;
    list->Create(picture.width(), picture.height(), ILC_COLOR32 | ILC_MASK, 1, 1);
    TdImageListAdd(list->GetSafeHandle(), picture);
    return list;
}

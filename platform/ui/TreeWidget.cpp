// The tree control's widget: its items' rows and states, and what it tells its parent of the
// user's selecting, opening, dragging and double-clicking.
#include "TreeWidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

namespace tdtree {

// Style bits are read once here to set up the view. The two kinds of signal connected below carry
// a change made by mouse, key or program alike: selection ends in NotifySelChanged, opening and
// closing in Expanded. Both look at quiet, so a change the parent must not hear of is made with
// that flag raised.
Tree::Tree(DWORD style, QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Both bits are required; with either one alone the top-level items get no expander.
    setRootIsDecorated((style & TVS_LINESATROOT) && (style & TVS_HASBUTTONS));
    setItemsExpandable(true);
    setExpandsOnDoubleClick(true);
    setAllColumnsShowFocus((style & TVS_FULLROWSELECT) != 0);
    // Qt's own dragging stays off because mouseMoveEvent reports the drag to the parent instead.
    setDragEnabled(false);
    setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
    setIconSize(QSize(16, 16));
    setUniformRowHeights(true);
    // The selection is the selected item, not Qt's current one (focus alone sets that).
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        QTreeWidgetItem* now = selectedItems().value(0);
        // The remembered item may have been deleted since, so it is looked up in live before use,
        // and a dead one counts as no earlier selection.
        QTreeWidgetItem* old = IsLive(selected) ? selected : nullptr;
        if (now == old)
            return;
        // Stored even while quiet, so that the next notification names the right old item, and
        // before the parent is told, since its handler may select again.
        selected = now;
        if (!quiet)
            NotifySelChanged(old, now, action);
    });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { Expanded(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { Expanded(item, false); });
}

int Tree::Row(const QTreeWidgetItem* item) const
{
    QTreeWidgetItem* container = Container(item);
    auto it = live.find(item);
    // A guess past the end is harmless, as child() then gives null. If the guess is 4 and an
    // insertion moved the item to 5, child(4) is another item, the search finds 5, and 5 is
    // stored.
    if (it != live.end() && container->child(it->second) == item)
        return it->second;
    const int row = container->indexOfChild(const_cast<QTreeWidgetItem*>(item));
    if (it != live.end())
        it->second = row;
    return row;
}

bool Tree::IsOpen(const QTreeWidgetItem* item) const
{
    const QModelIndex parent = item->parent() ? indexFromItem(item->parent()) : QModelIndex();
    return isExpanded(model()->index(Row(item), 0, parent));
}

// Text is not carried: the mask omits TVIF_TEXT and pszText stays null. A null item leaves the
// record all zero, which is how a notification shows that there is no old or new item.
void Tree::FillItem(TVITEMW& tv, QTreeWidgetItem* item) const
{
    tv = TVITEMW{};
    if (!item)
        return;
    tv.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    tv.hItem = reinterpret_cast<HTREEITEM>(item);
    tv.lParam = static_cast<LPARAM>(item->data(0, kDataRole).toLongLong());
    tv.iImage = item->data(0, kImageRole).toInt();
    tv.iSelectedImage = item->data(0, kSelectedImageRole).toInt();
    tv.state = State(item);
    tv.stateMask = 0xFFFF;
    tv.cChildren = item->childCount() ? 1 : 0;
}

// The item must not be null. Open and selected are asked of the view, while the other two are
// flags kept in the item's own data.
UINT Tree::State(QTreeWidgetItem* item, UINT mask) const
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

void Tree::NotifySelChanged(QTreeWidgetItem* old, QTreeWidgetItem* now, UINT how)
{
    HWND h = Handle();
    if (!h)
        return;
    NMTREEVIEWW nm{};
    nm.hdr.code = TVN_SELCHANGED;
    nm.action = how;
    // A null or deleted item becomes an empty record instead of being read.
    FillItem(nm.itemOld, IsLive(old) ? old : nullptr);
    FillItem(nm.itemNew, IsLive(now) ? now : nullptr);
    TdNotifyParent(h, &nm.hdr);
}

// Runs after Qt has already switched the item. A nonzero answer to the first notification switches
// it back; otherwise the second one follows. The parent may delete the item or the whole widget
// while it handles either, so both are checked before they are touched again.
void Tree::Expanded(QTreeWidgetItem* item, bool expanded)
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
    // FillItem reads the view, which has already switched, so the bit is set by hand: clear when
    // opening, set when closing.
    nm.itemNew.state &= ~TVIS_EXPANDED;
    if (!expanded)
        nm.itemNew.state |= TVIS_EXPANDED; // the state before the change
    QPointer<Tree> self(this);
    if (TdNotifyParent(h, &nm.hdr)) {
        if (self && IsLive(item)) {
            // setExpanded emits its signal at once and re-enters this method; quiet makes that
            // inner call return early, so the refusal is not announced as a new change.
            quiet = true;
            item->setExpanded(!expanded); // refused
            quiet = false;
        }
        return;
    }
    if (!self || !IsLive(item))
        return;
    nm.hdr.code = TVN_ITEMEXPANDED;
    // Read afresh, because the parent may have added children or changed the item's data
    // meanwhile, and the state must now be the one after the change.
    FillItem(nm.itemNew, item);
    TdNotifyParent(h, &nm.hdr);
    if (self && IsLive(item) && expanded)
        item->setData(0, kExpandedOnceRole, true);
}

void Tree::mousePressEvent(QMouseEvent* e)
{
    pressPos = e->position().toPoint();
    pressItem = e->button() == Qt::LeftButton ? itemAt(pressPos) : nullptr;
    dragStarted = false;
    // The reason is set only around Qt's handling, since the selection changes inside that call
    // and the selection handler passes action on.
    action = TVC_BYMOUSE;
    QTreeWidget::mousePressEvent(e);
    action = TVC_UNKNOWN;
}

void Tree::mouseMoveEvent(QMouseEvent* e)
{
    HWND h = Handle();
    // Distance is the sum of both axes: with a start distance of 10, moving 6 right and 4 down
    // begins the drag. The style is read from the window on each move, so a later change of
    // TVS_DISABLEDRAGDROP counts.
    if ((e->buttons() & Qt::LeftButton) && IsLive(pressItem) && !dragStarted && h &&
        !(h->style & TVS_DISABLEDRAGDROP) &&
        (e->position().toPoint() - pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // Set before the parent is told, so that moves arriving while it handles the drag do not
        // announce it again.
        dragStarted = true;
        NMTREEVIEWW nm{};
        nm.hdr.code = TVN_BEGINDRAG;
        nm.action = 0;
        FillItem(nm.itemNew, pressItem);
        // The point of the press is reported, not the present one, to match the item that was
        // pressed.
        nm.ptDrag = {pressPos.x(), pressPos.y()};
        TdNotifyParent(h, &nm.hdr);
        return;
    }
    if (dragStarted)
        return; // the drag is the page's now
    QTreeWidget::mouseMoveEvent(e);
}

void Tree::mouseReleaseEvent(QMouseEvent* e)
{
    pressItem = nullptr;
    // The release that ends a drag is kept from Qt, as were the moves before it.
    if (dragStarted) {
        dragStarted = false;
        return;
    }
    QTreeWidget::mouseReleaseEvent(e);
}

void Tree::mouseDoubleClickEvent(QMouseEvent* e)
{
    HWND h = Handle();
    NMHDR hdr{};
    hdr.code = NM_DBLCLK;
    QPointer<Tree> self(this);
    // The parent is asked first; a nonzero answer also prevents Qt's own opening or closing of the
    // item.
    if (h && TdNotifyParent(h, &hdr))
        return;
    if (self)
        QTreeWidget::mouseDoubleClickEvent(e);
}

void Tree::keyPressEvent(QKeyEvent* e)
{
    action = TVC_BYKEYBOARD;
    QTreeWidget::keyPressEvent(e);
    action = TVC_UNKNOWN;
}

QTreeWidgetItem* Sibling(const Tree* t, QTreeWidgetItem* item, int delta)
{
    // A negative row is caught here and one past the end by child(). Recording the row found means
    // a walk along siblings does not search again at each step.
    const int j = t->Row(item) + delta;
    QTreeWidgetItem* sibling = j >= 0 ? t->Container(item)->child(j) : nullptr;
    if (sibling)
        t->LearnRow(sibling, j);
    return sibling;
}

} // namespace tdtree

QWidget* TdMakeTreeWidget(DWORD style, QWidget* parent)
{
    return new tdtree::Tree(style, parent);
}

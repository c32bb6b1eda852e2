// The tree's drawing: its lines, its items' icons, hit testing and the picture of a dragged item.
#include "TreeWidget.h"

#include "ImageList.h"

#include <QPainter>

#include <algorithm>

using namespace tdtree;

namespace tdtree {

// Builds the icon from the two image numbers kept in the item's data. Without an image list the
// empty icon is set all the same, which takes away a picture left from an earlier list.
void Tree::RefreshIcon(QTreeWidgetItem* item)
{
    QIcon icon;
    if (imageList) {
        QImage normal = TdImageListImage(imageList->GetSafeHandle(), item->data(0, kImageRole).toInt());
        QImage selected = TdImageListImage(imageList->GetSafeHandle(), item->data(0, kSelectedImageRole).toInt());
        // A number the list has no picture for leaves its mode unset. If just the selected picture
        // is missing, Qt makes the selected look from the normal one.
        if (!normal.isNull())
            icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
        if (!selected.isNull())
            icon.addPixmap(QPixmap::fromImage(selected), QIcon::Selected);
    }
    item->setIcon(0, icon);
}

void Tree::RefreshIcons()
{
    // RefreshIcon must not add to or erase from the live map while this loop walks it. The map's
    // const keys are cast because setting an icon changes the item.
    for (const auto& [item, row] : live)
        RefreshIcon(const_cast<QTreeWidgetItem*>(item));
}

void Tree::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    QTreeWidget::drawBranches(painter, rect, index);
    // Qt's own branch drawing, done above, stays as it is for a tree without TVS_HASLINES.
    HWND h = Handle();
    if (!h || !(h->style & TVS_HASLINES) || !index.isValid())
        return;
    // Level 0 is a top item; each parent adds one.
    int level = 0;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        ++level;
    // Without root decoration the top items have no column of their own, so the walk outward ends
    // at level 1.
    const int outer = rootIsDecorated() ? 0 : 1;
    const int indent = indentation();
    const bool rtl = isRightToLeft();
    const int gap = std::min(indent, rect.height()) / 3; // half the expander's square
    painter->save();
    QPen pen(palette().color(QPalette::Mid));
    pen.setStyle(Qt::DotLine);
    painter->setPen(pen);
    QModelIndex current = index;
    // Walks from the item's own column out to the outermost one, with current climbing in step, so
    // that current is the ancestor whose column is drawn.
    for (int l = level; l >= outer; --l, current = current.parent()) {
        const int steps = level - l;
        // With level 2, an indent of 20 and a rect from x 0 to 59, the columns start at 40, 20 and
        // 0. The 1 is added because QRect::right() is the last pixel inside. Right to left, they
        // are counted from the left edge instead.
        const QRect col = rtl ? QRect(rect.left() + steps * indent, rect.top(), indent, rect.height())
                              : QRect(rect.right() + 1 - (steps + 1) * indent, rect.top(), indent, rect.height());
        const int cx = col.left() + indent / 2;
        const int cy = col.top() + col.height() / 2;
        const bool more = current.sibling(current.row() + 1, 0).isValid();
        // An ancestor's column just carries its line past this row, and only if that ancestor has
        // a later sibling to lead to.
        if (l != level) {
            if (more)
                painter->drawLine(cx, col.top(), cx, col.bottom());
            continue;
        }
        const bool box = model()->hasChildren(index);
        // Lines stop short of the centre where the expander sits. A last child gets no lower half,
        // so its line ends in a corner.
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

} // namespace tdtree

// The flags are 0 when there is no tree to ask.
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
        // Above and below are tested before the sides, so a point both above and to the left gives
        // TVHT_ABOVE.
        pInfo->flags = p.y() < 0 ? TVHT_ABOVE : p.y() >= area.height() ? TVHT_BELOW : p.x() < 0 ? TVHT_TOLEFT : TVHT_TORIGHT;
        return nullptr;
    }
    QTreeWidgetItem* item = t->itemAt(p);
    if (!item) {
        pInfo->flags = TVHT_NOWHERE;
        return nullptr;
    }
    QRect r = t->visualItemRect(item);
    // With r.left() 40, icons 16 wide and a text of 50, the icon zone is x 40 to 57, the label 58
    // to 116, and the rest is TVHT_ONITEMRIGHT. The icon's width counts even for an item without a
    // picture.
    const int textEnd = r.left() + t->iconSize().width() + 4 + t->fontMetrics().horizontalAdvance(item->text(0)) + 6;
    if (p.x() < r.left())
        pInfo->flags = TVHT_ONITEMINDENT;
    else if (p.x() < r.left() + t->iconSize().width() + 2)
        pInfo->flags = TVHT_ONITEMICON;
    else if (p.x() <= textEnd)
        pInfo->flags = TVHT_ONITEMLABEL;
    else
        pInfo->flags = TVHT_ONITEMRIGHT;
    pInfo->hItem = HandleOf(item);
    return pInfo->hItem;
}

// The tree keeps the bare pointer and reads the list again for later icons and drag pictures, so
// the list must live as long as it is set here. Null is returned both for a refusal and when no
// list was set before.
CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    Tree* t = TreeOf(m_hWnd);
    if (!t || nImageListType != TVSIL_NORMAL)
        return nullptr;
    CImageList* previous = t->imageList;
    t->imageList = pImageList;
    if (pImageList) {
        SIZE s = pImageList->GetImageSize();
        t->setIconSize(QSize(s.cx, s.cy));
    }
    // Items hold finished pixmaps, not references to the list, so each must be made anew. With a
    // null list the icons go but the icon size stays.
    t->RefreshIcons();
    return previous;
}

CImageList* CTreeCtrl::CreateDragImage(HTREEITEM hItem)
{
    Tree* t = TreeOf(m_hWnd);
    QTreeWidgetItem* item = ItemOf(t, hItem);
    if (!item)
        return nullptr;
    const QSize iconSize = t->iconSize();
    const QFontMetrics fm = t->fontMetrics();
    const int textWidth = fm.horizontalAdvance(item->text(0));
    const int height = std::max(iconSize.height(), fm.height()) + 2;
    // Icons 16 by 16 and a text 50 wide and 15 high give a picture of 74 by 18. Room for the icon
    // is kept even if none is drawn.
    QImage picture(iconSize.width() + 4 + textWidth + 4, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(t->palette().color(QPalette::Base));
    {
        // The painter lives in its own block so that it has finished with the picture before the
        // list reads it.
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
    // The list takes its image size from the picture, so the whole picture goes in as one image.
    list->Create(picture.width(), picture.height(), ILC_COLOR32 | ILC_MASK, 1, 1);
    TdImageListAdd(list->GetSafeHandle(), picture);
    return list;
}

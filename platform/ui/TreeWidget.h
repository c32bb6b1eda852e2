#pragma once
// The tree control's widget and what its parts share; for platform/ui sources only. The
// widget keeps every live item with a guess at its row, and tells the parent what the user
// did (TreeWidget.cpp); items are made and deleted in TreeItems.cpp, walked, read, opened and
// selected in TreeItemAccess.cpp, drawn and hit in TreeDrawing.cpp.
#include "TreeCtrl.h"
#include "WndImpl.h"

#include <QTreeWidget>

#include <unordered_map>

namespace tdtree {

constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
constexpr int kSelectedImageRole = Qt::UserRole + 3;
constexpr int kDropRole = Qt::UserRole + 4;
constexpr int kExpandedOnceRole = Qt::UserRole + 5;

class Tree : public QTreeWidget {
public:
    Tree(DWORD style, QWidget* parent);

    HWND Handle() const { return TdWindowOfWidget(const_cast<Tree*>(this)); }

    bool IsLive(const QTreeWidgetItem* item) const { return item && live.count(item); }

    QModelIndex IndexOfItem(const QTreeWidgetItem* item) const { return indexFromItem(item); }

    QTreeWidgetItem* Container(const QTreeWidgetItem* item) const
    {
        return item->parent() ? item->parent() : invisibleRootItem();
    }

    // The item's row among its siblings: the guess when it still holds, else a search that
    // becomes the new guess.
    int Row(const QTreeWidgetItem* item) const;

    void LearnRow(const QTreeWidgetItem* item, int row) const
    {
        if (auto it = live.find(item); it != live.end())
            it->second = row;
    }

    // Whether the item is open, asked of the view by its index made from the known row: Qt's
    // own lookup of an item's index searches its siblings once their rows have moved.
    bool IsOpen(const QTreeWidgetItem* item) const;

    void FillItem(TVITEMW& tv, QTreeWidgetItem* item) const;

    // The states of the mask only: each costs a look-up.
    UINT State(QTreeWidgetItem* item, UINT mask = ~0u) const;

    void NotifySelChanged(QTreeWidgetItem* old, QTreeWidgetItem* now, UINT how);

    void Expanded(QTreeWidgetItem* item, bool expanded);

    // The item's icon from the image list, and every item's (TreeDrawing.cpp).
    void RefreshIcon(QTreeWidgetItem* item);
    void RefreshIcons();

    // Every item of the tree, with a guess at its row: walks along siblings keep the guesses
    // true, so that a step to the next sibling costs no search.
    mutable std::unordered_map<const QTreeWidgetItem*, int> live;
    CImageList* imageList = nullptr;
    QTreeWidgetItem* dropItem = nullptr;
    QTreeWidgetItem* selected = nullptr;
    bool quiet = false;
    UINT action = TVC_UNKNOWN;

protected:
    void mousePressEvent(QMouseEvent* e) override;

    void mouseMoveEvent(QMouseEvent* e) override;

    void mouseReleaseEvent(QMouseEvent* e) override;

    void mouseDoubleClickEvent(QMouseEvent* e) override;

    void keyPressEvent(QKeyEvent* e) override;

    // TVS_HASLINES: dotted lines join each item to its parent and its siblings, over the
    // branch area the running style has painted; the expander of an item keeps its square.
    // (TreeDrawing.cpp)
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

private:
    QPoint pressPos;
    QTreeWidgetItem* pressItem = nullptr;
    bool dragStarted = false;
};

inline Tree* TreeOf(HWND h)
{
    return dynamic_cast<Tree*>(TdWidgetFromHandle(h));
}

inline QTreeWidgetItem* ItemOf(const Tree* t, HTREEITEM h)
{
    auto* item = reinterpret_cast<QTreeWidgetItem*>(h);
    return t && t->IsLive(item) ? item : nullptr;
}

inline HTREEITEM HandleOf(QTreeWidgetItem* item)
{
    return reinterpret_cast<HTREEITEM>(item);
}

// The sibling delta rows away (1 the next, -1 the previous), or null.
QTreeWidgetItem* Sibling(const Tree* t, QTreeWidgetItem* item, int delta);

} // namespace tdtree

// Tree controls: items inserted, filled in one step, walked, read back, moved with their
// branches, deleted with their notifications; selection, opening, dragging and the lines.
#include "TestResources.h"
#include "UiTest.h"
#include "WindowTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace tdtest;

namespace {

// Drives a tree control inside a modal dialog and compares it with expected texts. The dialog's
// handlers turn notifications into strings in a shared log, which the tests clear before a step
// and compare after it. Items are put in either by a callback during the dialog's initialisation
// or by a step running in the modal loop, which ends the dialog with Escape. Where a whole tree
// must be compared, a recursive walk writes it as one line, so that structure, open state, data
// and images are checked together.
const char kTreeDialog[] = R"(DIALOG 160 120
CAPTION "Tree"
FONT 8 "MS Sans Serif"
STYLE WS_POPUP WS_CAPTION WS_SYSMENU WS_THICKFRAME
CONTROL 20 SysTreeView32 "" 5 5 150 90 WS_BORDER WS_TABSTOP TVS_HASBUTTONS TVS_HASLINES TVS_SHOWSELALWAYS
CONTROL 1  BUTTON "OK" 50 100 50 14 BS_DEFPUSHBUTTON WS_TABSTOP
CONTROL 2  BUTTON "Cancel" 105 100 50 14 WS_TABSTOP
)";

struct Register {
    Register() { AddTestTemplates({{931, kTreeDialog}}); }
} g_register;

class CTreeDialog : public CDialog {
public:
    CTreeDialog() : CDialog(931) {}
    CTreeCtrl m_tree;
    std::vector<std::string> log;
    // Read by OnExpanding: while it is set, a collapse is refused and an expand still goes
    // through.
    bool m_bRefuseCollapse = false;
    // Runs at the end of OnInitDialog, when m_tree is already bound to its control and can take
    // items.
    std::function<void()> m_onInit;
    // Called from inside the delete notification, so a test can change the tree in the middle of a
    // deletion. What it captures must still exist whenever an item can be deleted, the closing of
    // the dialog included.
    std::function<void(HTREEITEM)> m_onDelete;

    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 20, m_tree); }
    BOOL OnInitDialog() override
    {
        // The base call runs DoDataExchange, which attaches m_tree to control 20; a callback run
        // before it would have no control to fill.
        CDialog::OnInitDialog();
        if (m_onInit)
            m_onInit();
        return TRUE;
    }
    std::string Text(HTREEITEM h) { return h ? m_tree.GetItemText(h).ToUtf8() : std::string("-"); }
    // A nonzero result refuses the change. The expression gives 1 for a collapse while
    // m_bRefuseCollapse is set, and 0 otherwise.
    void OnExpanding(NMHDR* p, LRESULT* r)
    {
        auto* nm = reinterpret_cast<NMTREEVIEW*>(p);
        log.push_back((nm->action == TVE_EXPAND ? "expanding " : "collapsing ") + Text(nm->itemNew.hItem));
        *r = m_bRefuseCollapse && nm->action == TVE_COLLAPSE;
    }
    void OnExpanded(NMHDR* p, LRESULT*) { log.push_back("expanded " + Text(reinterpret_cast<NMTREEVIEW*>(p)->itemNew.hItem)); }
    void OnSelChanged(NMHDR* p, LRESULT*) { log.push_back("sel " + Text(reinterpret_cast<NMTREEVIEW*>(p)->itemNew.hItem)); }
    // The item comes in itemOld, not in itemNew as in the other tree handlers. Its text can still
    // be read here, as the notification is sent before the item is gone.
    void OnDeleteItem(NMHDR* p, LRESULT*)
    {
        auto* nm = reinterpret_cast<NMTREEVIEW*>(p);
        log.push_back("delete " + Text(nm->itemOld.hItem) + " " + std::to_string(nm->itemOld.lParam));
        if (m_onDelete)
            m_onDelete(nm->itemOld.hItem);
    }
    void OnBeginDrag(NMHDR* p, LRESULT*) { log.push_back("drag " + Text(reinterpret_cast<NMTREEVIEW*>(p)->itemNew.hItem)); }
    void OnDblClk(NMHDR*, LRESULT* r) { log.push_back("dblclk"); *r = 0; }
    void OnMouseMove(UINT, CPoint pt) { log.push_back("move " + std::to_string(pt.x) + "," + std::to_string(pt.y)); }
    void OnLButtonUp(UINT, CPoint) { log.push_back("up"); ReleaseCapture(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTreeDialog, CDialog)
    ON_NOTIFY(TVN_ITEMEXPANDING, 20, OnExpanding)
    ON_NOTIFY(TVN_ITEMEXPANDED, 20, OnExpanded)
    ON_NOTIFY(TVN_SELCHANGED, 20, OnSelChanged)
    ON_NOTIFY(TVN_DELETEITEM, 20, OnDeleteItem)
    ON_NOTIFY(TVN_BEGINDRAG, 20, OnBeginDrag)
    ON_NOTIFY(NM_DBLCLK, 20, OnDblClk)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

} // namespace

TEST(Tree, InsertWalkAndNotify)
{
    CTreeDialog dlg;
    HTREEITEM a = nullptr, b = nullptr, c = nullptr, a1 = nullptr, a2 = nullptr;
    // b goes in first, a in front of it and c after it, which gives a b c. Under a, a2 goes in and
    // then a1 in front, which gives a1 a2.
    dlg.m_onInit = [&] {
        CTreeCtrl& t = dlg.m_tree;
        b = t.InsertItem(u"b");
        a = t.InsertItem(u"a", TVI_ROOT, TVI_FIRST);
        c = t.InsertItem(u"c", TVI_ROOT, b);
        a2 = t.InsertItem(u"a2", a);
        a1 = t.InsertItem(u"a1", a, TVI_FIRST);
        t.SetItemData(a1, 11);
        t.SetItemData(a2, 12);
        t.SetItemData(a, 10);
    };
    OnNextModal([&](QWidget* w) {
        CTreeCtrl& t = dlg.m_tree;
        auto* tree = ControlAs<QTreeWidget>(w, 20);
        // itemBelow() goes by visible rows, so the answer tells whether the item is open: below a
        // comes b while a is closed, and a1 once it is open.
        const auto below = [&](int top) { // the row shown below a top item
            QTreeWidgetItem* next = tree->itemBelow(tree->topLevelItem(top));
            return next ? next->text(0) : QString();
        };
        // The walks.
        EXPECT_EQ(t.GetRootItem(), a);
        EXPECT_EQ(t.GetNextSiblingItem(a), b);
        EXPECT_EQ(t.GetNextSiblingItem(b), c);
        EXPECT_EQ(t.GetNextSiblingItem(c), nullptr);
        EXPECT_EQ(t.GetPrevSiblingItem(b), a);
        EXPECT_EQ(t.GetChildItem(a), a1);
        EXPECT_EQ(t.GetParentItem(a2), a);
        EXPECT_EQ(t.GetParentItem(a), nullptr);
        EXPECT_EQ(TreeItemCount(t), 5u);
        EXPECT_EQ(below(0), QStringLiteral("b")); // a is closed
        // Expand() itself tells nobody; the user's expanding does, and can be refused.
        t.Expand(a, TVE_EXPAND);
        EXPECT_TRUE(dlg.log.empty());
        EXPECT_TRUE(TreeItemOpen(t, a));
        EXPECT_EQ(below(0), QStringLiteral("a1"));
        dlg.m_bRefuseCollapse = true;
        tree->collapseItem(tree->topLevelItem(0)); // as the user's click on its button
        EXPECT_TRUE(Has(dlg.log, "collapsing a")) << (dlg.log.empty() ? std::string("(none)") : dlg.log.back());
        EXPECT_FALSE(Has(dlg.log, "expanded a"));
        EXPECT_TRUE(TreeItemOpen(t, a));
        dlg.m_bRefuseCollapse = false;
        // The collapse has to succeed this time, or expandItem() would find the item open and have
        // nothing to tell.
        tree->collapseItem(tree->topLevelItem(0));
        tree->expandItem(tree->topLevelItem(0));
        EXPECT_TRUE(Has(dlg.log, "expanding a"));
        EXPECT_TRUE(Has(dlg.log, "expanded a"));
        // Selection, by program and by deleting the selected item.
        dlg.log.clear();
        t.SelectItem(a2);
        EXPECT_EQ(dlg.log, std::vector<std::string>{"sel a2"});
        EXPECT_EQ(t.GetSelectedItem(), a2);
        dlg.log.clear();
        t.DeleteItem(a2);
        // The deletion is told first, with the item's data, and the new selection after it. a2 was
        // the last child, so the choice falls on a1 in front of it.
        EXPECT_EQ(dlg.log, (std::vector<std::string>{"delete a2 12", "sel a1"})); // previous sibling
        dlg.log.clear();
        t.DeleteItem(a); // children first
        // The selected a1 goes with its parent. Nothing stands before a at the top, so the
        // selection moves to b, and it is told once, after both deletions.
        EXPECT_EQ(dlg.log, (std::vector<std::string>{"delete a1 11", "delete a 10", "sel b"}));
        EXPECT_EQ(t.GetItemText(a), CString()); // a gone handle is refused
        EXPECT_FALSE(t.SetItemText(a, u"x"));
        // Hit test, drop target, double-click.
        const QRect r = tree->visualItemRect(tree->topLevelItem(1)); // c
        ASSERT_FALSE(r.isEmpty());
        // A RECT's right and bottom lie one past the last pixel, while QRect::right() is the last
        // pixel itself; adding width and height gives the RECT form.
        const RECT rc{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        UINT flags = 0;
        EXPECT_EQ(t.HitTest(CPoint(rc.left + 2, (rc.top + rc.bottom) / 2), &flags), c);
        EXPECT_TRUE(flags & TVHT_ONITEM);
        // Two rows are left, so a point two pixels above the viewport's bottom lies below them and
        // hits no item.
        EXPECT_EQ(t.HitTest(CPoint(5, tree->viewport()->height() - 2), &flags), nullptr);
        t.SelectDropTarget(c);
        EXPECT_EQ(TreeDropTarget(t), QStringLiteral("c"));
        t.SelectDropTarget(nullptr);
        EXPECT_TRUE(TreeDropTarget(t).isNull());
        QPoint centre(rc.left + 4, (rc.top + rc.bottom) / 2);
        DoubleClick(tree->viewport(), centre);
        EXPECT_TRUE(Has(dlg.log, "dblclk"));
        // A drag from an item, then the mouse held by the dialog: its moves arrive there.
        dlg.log.clear();
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, centre);
        // No button caused the move, hence NoButton; the held left button appears in the buttons
        // state.
        QMouseEvent move(QEvent::MouseMove, QPointF(centre + QPoint(0, 20)),
                         QPointF(tree->viewport()->mapToGlobal(centre + QPoint(0, 20))), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &move);
        EXPECT_TRUE(Has(dlg.log, "drag c"));
        dlg.SetCapture();
        EXPECT_EQ(CWnd::GetCapture(), &dlg);
        // Sent to the tree's viewport, yet the dialog's OnMouseMove has to get it, because the
        // dialog now holds the capture.
        QMouseEvent move2(QEvent::MouseMove, QPointF(centre + QPoint(3, 25)),
                          QPointF(tree->viewport()->mapToGlobal(centre + QPoint(3, 25))), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &move2);
        // The handler gets the point in the dialog's client coordinates, so the expected one is
        // taken from the tree to the screen and from there to the dialog.
        POINT expect{centre.x() + 3, centre.y() + 25};
        ::ClientToScreen(t.m_hWnd, &expect);
        ::ScreenToClient(dlg.m_hWnd, &expect);
        EXPECT_TRUE(Has(dlg.log, "move " + std::to_string(expect.x) + "," + std::to_string(expect.y)));
        // The release reaches the dialog too, whose OnLButtonUp logs it and gives up the capture.
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, centre + QPoint(3, 25));
        EXPECT_TRUE(Has(dlg.log, "up"));
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
        // The tree's own window is what lies under its items on the screen.
        POINT sp{centre.x(), centre.y()};
        ::ClientToScreen(t.m_hWnd, &sp);
        EXPECT_EQ(CWnd::WindowFromPoint(sp), CWnd::FromHandle(t.m_hWnd));
        // A drag picture that follows the cursor.
        CImageList* drag = t.CreateDragImage(c);
        ASSERT_NE(drag, nullptr);
        // The hot spot (8, 8) is the cursor's place in the picture, so the window's corner is the
        // cursor minus 8 both ways: 100 - 8 = 92 and 120 - 8 = 112, and after the move 150 - 8 =
        // 142 and 160 - 8 = 152.
        EXPECT_TRUE(drag->BeginDrag(0, CPoint(8, 8)));
        EXPECT_TRUE(CImageList::DragEnter(nullptr, CPoint(100, 120)));
        ASSERT_NE(CImageList::TdDragWindow(), nullptr);
        EXPECT_EQ(CImageList::TdDragWindow()->pos(), QPoint(92, 112));
        CImageList::DragMove(CPoint(150, 160));
        EXPECT_EQ(CImageList::TdDragWindow()->pos(), QPoint(142, 152));
        CImageList::DragLeave(nullptr);
        CImageList::EndDrag();
        EXPECT_EQ(CImageList::TdDragWindow(), nullptr);
        // The caller owns the list from CreateDragImage, and deletes it once EndDrag() has taken
        // the window away.
        delete drag;
        dlg.log.clear();
        Key(w, Qt::Key_Escape);
    });
    dlg.DoModal();
    // Destroying the tree deleted what was left, each with its notification.
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"delete b 0", "delete c 0"}));
}

// A tree as text: "a(b -c(d))", '-' before an item that is closed; each item's data and
// images follow it as ":data/image/selected".
std::string Outline(CTreeCtrl& t, HTREEITEM hParent)
{
    // The parent itself is not written, so two branches with different names can be compared. The
    // children of closed items are written too, as the walk goes by handles and not by visible
    // rows.
    std::string out;
    for (HTREEITEM h = t.GetChildItem(hParent); h; h = t.GetNextSiblingItem(h)) {
        if (!out.empty())
            out += ' ';
        if (!TreeItemOpen(t, h))
            out += '-';
        int image = 0, selected = 0;
        t.GetItemImage(h, image, selected);
        // Appended piece by piece: operator+ on a literal draws a false overlap warning from GCC 12.
        out.append(t.GetItemText(h).ToUtf8()).append(":").append(std::to_string(t.GetItemData(h)));
        out.append("/").append(std::to_string(image)).append("/").append(std::to_string(selected));
        if (t.GetChildItem(h))
            out.append("(").append(Outline(t, h)).append(")");
    }
    return out;
}

TEST(Tree, FillInOneStepAsItemByItem)
{
    // Level, text, expanded: what one filling puts in and the same made item by item.
    struct Entry {
        // 0 is a direct child of the branch being filled; an item may be at most one level deeper
        // than the one before it.
        int level;
        const char16_t* text;
        bool expanded;
    };
    const std::vector<Entry> entries{{0, u"a", true}, {1, u"a1", false}, {2, u"a11", true}, {1, u"a2", true},
                                     {0, u"b", false}, {1, u"b1", false}, {0, u"c", true}};
    CTreeDialog dlg;
    std::string oneStep, byItem, refused, walked;
    dlg.m_onInit = [&] {
        CTreeCtrl& t = dlg.m_tree;
        HTREEITEM filled = t.InsertItem(u"filled");
        HTREEITEM made = t.InsertItem(u"made");
        // A child that is there before the filling shows that InsertItems() adds behind it. The
        // other branch gets its own after the loop, put in front.
        t.InsertItem(u"before", filled);
        std::vector<TVFILLITEM> fill;
        std::vector<HTREEITEM> path;
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            // The selected image is the opposite of the plain one, so mixing up the two would
            // show: entry 3 gets image 1, selected image 0 and data 103.
            const int image = static_cast<int>(i % 2), data = static_cast<int>(100 + i);
            fill.push_back({e.text, image, 1 - image, data, e.level, e.expanded ? TRUE : FALSE});
            // path holds the chain of items down to the one made last. Cutting it to the new level
            // drops finished branches: before a2 at level 1 it is a, a1, a11 and becomes a, so a2
            // goes under a. At level 0 it is empty and the parent is the branch head.
            path.resize(static_cast<size_t>(e.level));
            HTREEITEM h = t.InsertItem(e.text, image, 1 - image, path.empty() ? made : path.back());
            t.SetItemData(h, static_cast<DWORD_PTR>(data));
            // The item has no children yet, so the open state must be kept without them; a11 never
            // gets a child and is still expected open.
            t.Expand(h, e.expanded ? TVE_EXPAND : TVE_COLLAPSE);
            path.push_back(h);
        }
        t.InsertItem(u"before", made, TVI_FIRST);
        // Eleven so far: the two branch heads, a "before" in each and the seven entries made
        // singly. The filling must bring it to 18.
        const size_t count = TreeItemCount(t);
        EXPECT_TRUE(t.InsertItems(filled, fill.data(), static_cast<int>(fill.size())));
        EXPECT_EQ(TreeItemCount(t), count + fill.size());
        oneStep = Outline(t, filled);
        byItem = Outline(t, made);
        // Read back in one step, in the filling's own form.
        const auto read = [&](HTREEITEM h) {
            // The stale entry must not show up in the result: GetItems() has to replace the
            // vector's contents, also when it refuses.
            std::vector<TVFILLITEM> items{{u"stale", 0, 0, 0, 0, FALSE}};
            std::string out = t.GetItems(h, items) ? "" : "refused";
            // A text pointer that is set would add "!", and none is expected: the reading gives
            // levels, open state, data and images, but no texts.
            for (const TVFILLITEM& i : items)
                out.append(" ").append(std::to_string(i.nLevel)).append(i.bExpanded ? "+" : "-")
                    .append(std::to_string(i.lParam)).append("/").append(std::to_string(i.iImage))
                    .append("/").append(std::to_string(i.iSelectedImage)).append(i.pszText ? "!" : "");
            return out;
        };
        EXPECT_EQ(read(filled), " 0-0/0/0 0+100/0/1 1-101/1/0 2+102/0/1 1+103/1/0 0-104/0/1 1-105/1/0 0+106/0/1");
        EXPECT_EQ(read(made), read(filled));
        // The first 17 characters cover the filled branch's head at level 0 and its first child at
        // level 1, both closed, and the blank after them.
        EXPECT_EQ(read(TVI_ROOT).substr(0, 17), " 0-0/0/0 1-0/0/0 ");
        EXPECT_EQ(read(t.GetChildItem(filled)), ""); // a leaf
        // A level that skips one is refused whole.
        const TVFILLITEM bad[] = {{u"x", 0, 0, 0, 0, FALSE}, {u"y", 0, 0, 0, 2, FALSE}};
        EXPECT_FALSE(t.InsertItems(made, bad, 2));
        EXPECT_EQ(TreeItemCount(t), count + fill.size());
        // Rows shift under items already walked: the walk still sees the tree as it is now.
        HTREEITEM a = t.GetChildItem(filled);
        a = t.GetNextSiblingItem(a);
        t.InsertItem(u"new", filled, TVI_FIRST);
        HTREEITEM b = t.GetNextSiblingItem(a);
        t.DeleteItem(b);
        walked = Outline(t, filled);
        EXPECT_EQ(read(a), " 0-101/1/0 1+102/0/1 0+103/1/0");
        EXPECT_EQ(read(b), "refused");
        refused = Outline(t, made);
    };
    OnNextModal([&](QWidget* w) { Key(w, Qt::Key_Escape); });
    dlg.DoModal();
    EXPECT_EQ(oneStep, "-before:0/0/0 a:100/0/1(-a1:101/1/0(a11:102/0/1) a2:103/1/0) -b:104/0/1(-b1:105/1/0) c:106/0/1");
    EXPECT_EQ(byItem, oneStep);
    EXPECT_EQ(refused, byItem);
    EXPECT_EQ(walked, "-new:0/0/0 -before:0/0/0 a:100/0/1(-a1:101/1/0(a11:102/0/1) a2:103/1/0) c:106/0/1");
}

TEST(Tree, MoveTakesTheBranchWhole)
{
    // "a(a1(a11) a2) -b(b1) c": the item moved, its new parent and place, and the tree after.
    struct Case {
        const char* item;
        const char* parent; // null: the top
        // Used when afterItem is null. Handles of items exist only once the tree is filled, so
        // those are named by text instead.
        HTREEITEM after;
        const char* afterItem;
        const char* want;
    } cases[] = {
        {"a1", "a", nullptr, "a2", "a:1(-a2:4 a1:2(a11:3)) -b:5(-b1:6) -c:7"},
        {"a", nullptr, nullptr, "b", "-b:5(-b1:6) a:1(a1:2(a11:3) -a2:4) -c:7"},
        {"c", "a", TVI_FIRST, nullptr, "a:1(-c:7 a1:2(a11:3) -a2:4) -b:5(-b1:6)"},
        {"a1", "b", TVI_LAST, nullptr, "a:1(-a2:4) -b:5(-b1:6 a1:2(a11:3)) -c:7"}, // open inside a closed one
        {"a2", nullptr, TVI_SORT, nullptr, "a:1(a1:2(a11:3)) -a2:4 -b:5(-b1:6) -c:7"},
        {"a11", nullptr, TVI_LAST, nullptr, "a:1(a1:2 -a2:4) -b:5(-b1:6) -c:7 a11:3"}, // a1 stays open, as after a delete
        {"b", nullptr, nullptr, "b", "a:1(a1:2(a11:3) -a2:4) -b:5(-b1:6) -c:7"}, // after itself: stays
        {"a", "a11", TVI_LAST, nullptr, "refused"},                                 // into its own branch
        {"a", "a", TVI_LAST, nullptr, "refused"},
    };
    // The tree as filled for each case; a refused move must leave exactly this.
    const std::string whole = "a:1(a1:2(a11:3) -a2:4) -b:5(-b1:6) -c:7";
    CTreeDialog dlg;
    OnNextModal([&](QWidget* w) {
        CTreeCtrl& t = dlg.m_tree;
        auto* tree = ControlAs<QTreeWidget>(w, 20);
        for (const Case& c : cases) {
            t.DeleteAllItems();
            const TVFILLITEM fill[] = {{u"a", 0, 0, 1, 0, TRUE},  {u"a1", 0, 0, 2, 1, TRUE}, {u"a11", 0, 0, 3, 2, TRUE},
                                       {u"a2", 0, 0, 4, 1, FALSE}, {u"b", 0, 0, 5, 0, FALSE}, {u"b1", 0, 0, 6, 1, FALSE},
                                       {u"c", 0, 0, 7, 0, FALSE}};
            ASSERT_TRUE(t.InsertItems(TVI_ROOT, fill, 7));
            std::map<std::string, HTREEITEM> items;
            // A std::function, since the lambda calls itself to go down the branches. The texts
            // are unique, so they can serve as keys.
            const std::function<void(HTREEITEM)> index = [&](HTREEITEM parent) {
                for (HTREEITEM h = t.GetChildItem(parent); h; h = t.GetNextSiblingItem(h)) {
                    items[dlg.Text(h)] = h;
                    index(h);
                }
            };
            index(TVI_ROOT);
            // With a1 selected, the cases move the selected item itself, its parent a and its
            // child a11, and the selection must survive them all.
            t.SelectItem(items["a1"]);
            // Drops what deleting, filling and selecting sent, so that an empty log afterwards
            // speaks for the move alone.
            dlg.log.clear();
            HTREEITEM moved = items[c.item];
            const BOOL done = t.MoveItem(moved, c.parent ? items[c.parent] : nullptr,
                                         c.afterItem ? items[c.afterItem] : c.after);
            std::string got = Outline(t, TVI_ROOT);
            // The images are all 0 here, so cutting these four characters loses nothing: "a:1/0/0"
            // becomes "a:1".
            for (size_t at; (at = got.find("/0/0")) != std::string::npos;)
                got.erase(at, 4);
            // A failed move counts as refused if the tree is unchanged; otherwise the text starts
            // with "changed: " and matches no case.
            EXPECT_EQ(done ? got : got == whole ? "refused" : "changed: " + got, c.want) << c.item;
            // The same handles, nothing deleted or told; the selection stays on its item.
            EXPECT_EQ(dlg.Text(moved), c.item);
            EXPECT_EQ(TreeItemCount(t), 7u);
            EXPECT_TRUE(dlg.log.empty()) << c.item << ": " << dlg.log.front();
            EXPECT_EQ(t.GetSelectedItem(), items["a1"]) << c.item;
            // Qt keeps the current item apart from the selected ones, so the two are compared to
            // show that the move left them together.
            EXPECT_EQ(tree->currentItem(), tree->selectedItems().value(0)) << c.item;
        }
        EXPECT_FALSE(t.MoveItem(reinterpret_cast<HTREEITEM>(tree), TVI_ROOT, TVI_LAST)); // not an item
        dlg.log.clear();
        Key(w, Qt::Key_Escape);
    });
    dlg.DoModal();
}

TEST(Tree, LinesJoinItemsWhileTheStyleAsksForThem)
{
    CTreeDialog dlg; // buttons and lines, none at the root
    dlg.m_onInit = [&] {
        CTreeCtrl& t = dlg.m_tree;
        HTREEITEM a = t.InsertItem(u"a");
        t.InsertItem(u"a1", a);
        t.InsertItem(u"a2", a);
        t.InsertItem(u"b");
        // Open, so that a1 and a2 have visible rows for marks() to measure between.
        t.Expand(a, TVE_EXPAND);
    };
    OnNextModal([&](QWidget* w) {
        auto* tree = ControlAs<QTreeWidget>(w, 20);
        ASSERT_NE(tree, nullptr);
        // What is drawn in the children's branch column from the middle of a1 to that of a2.
        auto marks = [&] {
            // Grabbing paints the viewport anew, so a style changed just before is already in the
            // picture.
            const QImage shot = tree->viewport()->grab().toImage();
            const QRect r1 = tree->visualItemRect(tree->topLevelItem(0)->child(0));
            const QRect r2 = tree->visualItemRect(tree->topLevelItem(0)->child(1));
            // The branch column is one indentation wide and ends where the row's rectangle begins,
            // so half an indentation to the left is its middle.
            const int x = r1.left() - tree->indentation() / 2;
            const QColor background = tree->palette().color(QPalette::Base);
            int n = 0;
            for (int y = r1.center().y(); y <= r2.center().y(); ++y)
                n += shot.pixelColor(x, y) != background;
            return n;
        };
        // A lower bound, since the number of coloured pixels depends on the row height and on how
        // the line is drawn.
        EXPECT_GT(marks(), 3);
        dlg.m_tree.ModifyStyle(TVS_HASLINES, 0);
        EXPECT_EQ(marks(), 0);
        Key(w, Qt::Key_Escape);
    });
    dlg.DoModal();
}

TEST(Tree, AnItemAddedWhileAllAreDeletedGoesWithThem)
{
    CTreeDialog dlg;
    OnNextModal([&](QWidget* w) {
        CTreeCtrl& t = dlg.m_tree;
        HTREEITEM a = t.InsertItem(u"a");
        HTREEITEM b = t.InsertItem(u"b");
        HTREEITEM added = nullptr;
        // While a is being deleted, an item goes in under b, which is about to go as well.
        // Checking for a keeps the later notifications from inserting again.
        dlg.m_onDelete = [&](HTREEITEM h) {
            if (h == a)
                added = t.InsertItem(u"late", b);
        };
        t.DeleteAllItems();
        // The callback refers to locals of this step, which end before the dialog does.
        dlg.m_onDelete = nullptr;
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(TreeItemCount(t), 0u);
        EXPECT_EQ(t.GetRootItem(), nullptr);
        EXPECT_FALSE(t.SetItemText(added, u"x")); // gone with the view, refused
        Key(w, Qt::Key_Escape);
    });
    dlg.DoModal();
}

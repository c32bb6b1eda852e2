// The page picker over a site of folders, pages and bookmarks.
#include "31716-select-page.h"
#include "SelectPageDialog.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace tdtest;

namespace {

const char16_t kSite[] =
    u"<site>"
    u"<folder name=\"Products\"><page name=\"Widgets\" url=\"./widgets.html\"><bookmark name=\"specs\"/></page>"
    u"<Page name=\"Gadgets\" url=\"./gadgets.html\"/></folder>"
    u"<FOLDER name=\"About\"><page name=\"Team\" url=\"./team.html\"/></FOLDER>"
    u"<page name=\"Home\" url=\"./index.html\" current_page=\"true\"/>"
    u"</site>";

struct Picker {
    CXmlDocument site;
    CSelectPageDialog dlg;
    explicit Picker(const char16_t* text = kSite)
    {
        site.Parse(text);
        dlg.m_pSiteTree = &site;
    }
    QTreeWidget* Tree(QWidget* w) { return ControlAs<QTreeWidget>(w, IDC_PAGE_TREE); }
    HTREEITEM Find(const char16_t* text)
    {
        for (HTREEITEM h = dlg.m_tree.GetRootItem(); h;) {
            if (dlg.m_tree.GetItemText(h) == CString(text))
                return h;
            HTREEITEM next = dlg.m_tree.GetChildItem(h);
            while (!next && h) {
                next = dlg.m_tree.GetNextSiblingItem(h);
                if (!next)
                    h = dlg.m_tree.GetParentItem(h);
            }
            h = next;
        }
        return nullptr;
    }
    // The widget item of a tree item, for clicking it as a user.
    QTreeWidgetItem* Item(HTREEITEM h) { return reinterpret_cast<QTreeWidgetItem*>(h); }
    bool OkEnabled(QWidget* w) { return Control(w, IDOK)->isEnabled(); }
    CString Last() { return AfxGetApp()->GetProfileString(u"Settings", u"LastExpanded", u""); }
};

} // namespace

TEST(SelectPage, GeometryAndPicture)
{
    Picker p;
    OnNextModal([&](QWidget* w) {
        ExpectTemplateGeometry(w, IDD_SELECT_PAGE);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Select Page"));
        // The grip in the lower right corner, and the tree named for the dialog.
        QWidget* grip = Control(w, ID_SIZE_GRIP);
        ASSERT_NE(grip, nullptr);
        EXPECT_EQ(grip->geometry().bottomRight(), QPoint(w->width() - 1, w->height() - 1));
        EXPECT_EQ(Control(w, IDC_PAGE_TREE)->accessibleName(), QStringLiteral("Select Page"));
        p.dlg.m_tree.Expand(p.Find(u"Products"), TVE_EXPAND);
        SavePicture(w, QStringLiteral("select-page"));
        Key(w, Qt::Key_Escape);
    });
    EXPECT_EQ(p.dlg.DoModal(), IDCANCEL);
}

TEST(SelectPage, TreeOfFoldersAndPages)
{
    Picker p;
    p.dlg.m_strPage = u"widgets"; // in a closed folder, any case
    OnNextModal([&](QWidget* w) {
        CTreeCtrl& t = p.dlg.m_tree;
        HTREEITEM root = t.GetRootItem();
        EXPECT_EQ(t.GetItemText(root), CString(u"Web Site"));
        EXPECT_EQ(t.GetNextSiblingItem(root), nullptr);
        EXPECT_EQ(t.GetItemData(root), 0u);
        const struct {
            const char16_t* text;
            int image;
            const char16_t* parent;
        } items[] = {{u"Products", 2, u"Web Site"}, {u"Widgets", 1, u"Products"}, {u"Gadgets", 1, u"Products"},
                     {u"About", 2, u"Web Site"},    {u"Team", 1, u"About"},        {u"Home", 1, u"Web Site"}};
        for (const auto& it : items) {
            HTREEITEM h = p.Find(it.text);
            ASSERT_NE(h, nullptr) << CString(it.text).ToUtf8();
            int image = -1, selected = -1;
            t.GetItemImage(h, image, selected);
            EXPECT_EQ(image, it.image);
            EXPECT_EQ(selected, it.image);
            EXPECT_EQ(t.GetItemText(t.GetParentItem(h)), CString(it.parent));
            EXPECT_NE(t.GetItemData(h), 0u);
        }
        EXPECT_EQ(TreeItemCount(t), 7u); // no bookmark
        EXPECT_EQ(p.Find(u"specs"), nullptr);
        // Preselected, its folder opened, OK enabled.
        EXPECT_EQ(t.GetSelectedItem(), p.Find(u"Widgets"));
        EXPECT_TRUE(TreeItemOpen(t, p.Find(u"Products")));
        EXPECT_TRUE(p.OkEnabled(w));
        Key(w, Qt::Key_Return);
    });
    EXPECT_EQ(p.dlg.DoModal(), IDOK);
    ASSERT_NE(p.dlg.m_pSelected, nullptr);
    EXPECT_EQ(p.dlg.m_pSelected->GetAttribute(u"url"), CString(u"./widgets.html"));
}

TEST(SelectPage, FoldersCannotBeChosen)
{
    // No folder remembered: About starts closed, so the double-click opens it.
    AfxGetApp()->WriteProfileString(u"Settings", u"LastExpanded", nullptr);
    Picker p;
    OnNextModal([&](QWidget* w) {
        QTreeWidget* tree = p.Tree(w);
        CTreeCtrl& t = p.dlg.m_tree;
        // Clicking a folder, as a user, disables OK; Enter then does nothing.
        tree->setCurrentItem(p.Item(p.Find(u"About")));
        EXPECT_FALSE(p.OkEnabled(w));
        tree->setFocus();
        Key(w, Qt::Key_Return);
        EXPECT_TRUE(w->isVisible());
        // "Web Site" leaves OK as it was; a page enables it.
        t.SelectItem(t.GetRootItem());
        EXPECT_FALSE(p.OkEnabled(w));
        t.SelectItem(p.Find(u"Home"));
        EXPECT_TRUE(p.OkEnabled(w));
        // A double-click on a folder only opens it; on a page it chooses the page.
        HTREEITEM about = p.Find(u"About");
        t.SelectItem(about);
        const QRect r = tree->visualItemRect(p.Item(about));
        DoubleClick(tree->viewport(), r.center());
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(TreeItemOpen(t, about));
        const QRect team = tree->visualItemRect(p.Item(p.Find(u"Team")));
        DoubleClick(tree->viewport(), team.center());
    });
    EXPECT_EQ(p.dlg.DoModal(), IDOK);
    ASSERT_NE(p.dlg.m_pSelected, nullptr);
    EXPECT_EQ(p.dlg.m_pSelected->GetAttribute(u"name"), CString(u"Team"));
    EXPECT_EQ(p.dlg.m_pSelected->GetAttribute(u"url"), CString(u"./team.html"));
}

TEST(SelectPage, RemembersTheLastFolderOpened)
{
    AfxGetApp()->WriteProfileString(u"Settings", u"LastExpanded", nullptr);
    {
        Picker p;
        OnNextModal([&](QWidget* w) {
            QTreeWidget* tree = p.Tree(w);
            tree->expandItem(p.Item(p.Find(u"Products"))); // as the user's click on its button
            EXPECT_EQ(p.Last(), CString(u"Products"));
            tree->expandItem(p.Item(p.Find(u"About")));
            tree->collapseItem(p.Item(p.Find(u"About"))); // closing writes nothing
            EXPECT_EQ(p.Last(), CString(u"About"));
            // Opened again, or while it is selected, a folder is remembered all the same.
            tree->collapseItem(p.Item(p.Find(u"Products")));
            p.dlg.m_tree.SelectItem(p.Find(u"Products"));
            tree->expandItem(p.Item(p.Find(u"Products")));
            EXPECT_EQ(p.Last(), CString(u"Products"));
            tree->expandItem(p.Item(p.Find(u"About")));
            EXPECT_EQ(p.Last(), CString(u"About"));
            Key(w, Qt::Key_Escape);
        });
        p.dlg.DoModal();
    }
    // The next run, with the prompt as page, opens that folder and selects nothing.
    Picker p;
    p.dlg.m_strPage = kSelectPagePrompt;
    OnNextModal([&](QWidget* w) {
        EXPECT_TRUE(TreeItemOpen(p.dlg.m_tree, p.Find(u"About")));
        EXPECT_FALSE(TreeItemOpen(p.dlg.m_tree, p.Find(u"Products")));
        EXPECT_EQ(p.dlg.m_tree.GetSelectedItem(), nullptr);
        Key(w, Qt::Key_Escape);
    });
    EXPECT_EQ(p.dlg.DoModal(), IDCANCEL);
}

TEST(SelectPage, ResizesAndKeepsItsMinimum)
{
    Picker p;
    OnNextModal([&](QWidget* w) {
        QWidget* tree = Control(w, IDC_PAGE_TREE);
        QWidget* ok = Control(w, IDOK);
        QWidget* cancel = Control(w, IDCANCEL);
        const QRect t0 = tree->geometry(), o0 = ok->geometry(), c0 = cancel->geometry();
        const QSize start = w->size();
        w->resize(start + QSize(50, 30));
        ASSERT_TRUE(WaitFor([&] { return tree->width() == t0.width() + 50; }));
        EXPECT_EQ(tree->geometry(), t0.adjusted(0, 0, 50, 30));
        EXPECT_EQ(ok->geometry(), o0.translated(50, 30));
        EXPECT_EQ(cancel->geometry(), c0.translated(50, 30));
        w->resize(start - QSize(20, 20));
        EXPECT_EQ(w->size(), start);
        Key(w, Qt::Key_Escape);
    });
    p.dlg.DoModal();
}

TEST(SelectPage, EmptySiteShowsOnlyTheTop)
{
    Picker p(u"<site/>");
    OnNextModal([&](QWidget* w) {
        EXPECT_EQ(TreeItemCount(p.dlg.m_tree), 1u);
        p.dlg.m_tree.SelectItem(p.dlg.m_tree.GetRootItem());
        Key(w, Qt::Key_Return); // nothing to choose
        EXPECT_TRUE(w->isVisible());
        Click(w, IDCANCEL);
    });
    EXPECT_EQ(p.dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(p.dlg.m_pSelected, nullptr);
}

// The keyboard starts in the tree: typing a page's first letters selects it, Enter takes it.
TEST(SelectPage, KeyboardStartsInTheTree)
{
    Picker p;
    OnNextModal([&](QWidget* w) {
        QTreeWidget* tree = p.Tree(w);
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == tree; }));
        QTest::keyClicks(tree, QStringLiteral("ho"));
        EXPECT_EQ(p.dlg.m_tree.GetSelectedItem(), p.Find(u"Home"));
        EXPECT_TRUE(p.OkEnabled(w));
        Key(w, Qt::Key_Return);
    });
    EXPECT_EQ(p.dlg.DoModal(), IDOK);
    ASSERT_NE(p.dlg.m_pSelected, nullptr);
    EXPECT_EQ(p.dlg.m_pSelected->GetAttribute(u"url"), CString(u"./index.html"));
}

namespace {

// The dialog's result as it stands, read before anything else can end the dialog.
class CResultProbe : public CSelectPageDialog {
public:
    using CSelectPageDialog::m_nModalResult;
};

// A folder is never the dialog's result: double-clicked or chosen with Enter, the dialog does
// not end, and closing it then is a Cancel.
TEST(SelectPage, AFolderDoubleClickedOrEnteredIsNoResult)
{
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Enter" : "double-click");
        CXmlDocument site;
        site.Parse(kSite);
        CResultProbe dlg;
        dlg.m_pSiteTree = &site;
        int result = 0;
        OnNextModal([&](QWidget* w) {
            auto* tree = ControlAs<QTreeWidget>(w, IDC_PAGE_TREE);
            QTreeWidgetItem* folder = tree->findItems(QStringLiteral("Products"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
            ASSERT_NE(folder, nullptr);
            if (byKey) {
                tree->setCurrentItem(folder);
                tree->setFocus();
                Key(w, Qt::Key_Return);
            } else {
                DoubleClick(tree->viewport(), tree->visualItemRect(folder).center());
            }
            result = dlg.m_nModalResult;
            Key(w, Qt::Key_Escape);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(result, -1); // not ended
    }
}

// "Web Site" closed and opened again is no folder of the user's: the one opened before it is
// still what the next run opens.
TEST(SelectPage, ReopeningTheTopKeepsTheRememberedFolder)
{
    AfxGetApp()->WriteProfileString(u"Settings", u"LastExpanded", nullptr);
    {
        Picker p;
        OnNextModal([&](QWidget* w) {
            QTreeWidget* tree = p.Tree(w);
            tree->expandItem(p.Item(p.Find(u"About")));
            tree->collapseItem(tree->topLevelItem(0));
            tree->expandItem(tree->topLevelItem(0));
            Key(w, Qt::Key_Escape);
        });
        p.dlg.DoModal();
        EXPECT_EQ(p.Last(), CString(u"About"));
    }
    Picker p;
    bool opened = false;
    OnNextModal([&](QWidget* w) {
        opened = TreeItemOpen(p.dlg.m_tree, p.Find(u"About"));
        Key(w, Qt::Key_Escape);
    });
    p.dlg.DoModal();
    EXPECT_TRUE(opened);
}

} // namespace

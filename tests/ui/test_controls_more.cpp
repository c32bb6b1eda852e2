// Trees, capture, owner drawing, icons and the settings store.
#include "TestResources.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace tdtest;

namespace {

class CTreeDialog : public CDialog {
public:
    CTreeDialog() : CDialog(901) {}
    CTreeCtrl m_tree;
    std::vector<std::string> log;
    bool m_bRefuseCollapse = false;
    std::function<void()> m_onInit;

    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 20, m_tree); }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (m_onInit)
            m_onInit();
        return TRUE;
    }
    std::string Text(HTREEITEM h) { return h ? m_tree.GetItemText(h).ToUtf8() : std::string("-"); }
    void OnExpanding(NMHDR* p, LRESULT* r)
    {
        auto* nm = reinterpret_cast<NMTREEVIEW*>(p);
        log.push_back((nm->action == TVE_EXPAND ? "expanding " : "collapsing ") + Text(nm->itemNew.hItem));
        *r = m_bRefuseCollapse && nm->action == TVE_COLLAPSE;
    }
    void OnExpanded(NMHDR* p, LRESULT*) { log.push_back("expanded " + Text(reinterpret_cast<NMTREEVIEW*>(p)->itemNew.hItem)); }
    void OnSelChanged(NMHDR* p, LRESULT*) { log.push_back("sel " + Text(reinterpret_cast<NMTREEVIEW*>(p)->itemNew.hItem)); }
    void OnDeleteItem(NMHDR* p, LRESULT*)
    {
        auto* nm = reinterpret_cast<NMTREEVIEW*>(p);
        log.push_back("delete " + Text(nm->itemOld.hItem) + " " + std::to_string(nm->itemOld.lParam));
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

bool Has(const std::vector<std::string>& log, const std::string& s)
{
    return std::find(log.begin(), log.end(), s) != log.end();
}

} // namespace

TEST(Tree, InsertWalkAndNotify)
{
    CTreeDialog dlg;
    HTREEITEM a = nullptr, b = nullptr, c = nullptr, a1 = nullptr, a2 = nullptr;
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
        // The walks.
        EXPECT_EQ(t.GetRootItem(), a);
        EXPECT_EQ(t.GetNextSiblingItem(a), b);
        EXPECT_EQ(t.GetNextSiblingItem(b), c);
        EXPECT_EQ(t.GetNextSiblingItem(c), nullptr);
        EXPECT_EQ(t.GetPrevSiblingItem(b), a);
        EXPECT_EQ(t.GetChildItem(a), a1);
        EXPECT_EQ(t.GetParentItem(a2), a);
        EXPECT_EQ(t.GetParentItem(a), nullptr);
        EXPECT_EQ(t.GetCount(), 5u);
        EXPECT_EQ(t.GetNextVisibleItem(a), b); // a is closed
        // Expand() itself tells nobody; the user's expanding does, and can be refused.
        t.Expand(a, TVE_EXPAND);
        EXPECT_TRUE(dlg.log.empty());
        EXPECT_EQ(t.GetItemState(a, TVIS_EXPANDED), TVIS_EXPANDED);
        EXPECT_EQ(t.GetNextVisibleItem(a), a1);
        auto* tree = ControlAs<QTreeWidget>(w, 20);
        dlg.m_bRefuseCollapse = true;
        tree->collapseItem(tree->topLevelItem(0)); // as the user's click on its button
        EXPECT_TRUE(Has(dlg.log, "collapsing a")) << (dlg.log.empty() ? std::string("(none)") : dlg.log.back());
        EXPECT_FALSE(Has(dlg.log, "expanded a"));
        EXPECT_EQ(t.GetItemState(a, TVIS_EXPANDED), TVIS_EXPANDED);
        dlg.m_bRefuseCollapse = false;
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
        EXPECT_EQ(dlg.log, (std::vector<std::string>{"delete a2 12", "sel a1"})); // previous sibling
        dlg.log.clear();
        t.DeleteItem(a); // children first
        EXPECT_EQ(dlg.log, (std::vector<std::string>{"delete a1 11", "delete a 10", "sel b"}));
        EXPECT_EQ(t.GetItemText(a), CString()); // a gone handle is refused
        EXPECT_FALSE(t.SetItemText(a, u"x"));
        // Hit test, drop target, double-click.
        RECT rc{};
        ASSERT_TRUE(t.GetItemRect(c, &rc, TRUE));
        UINT flags = 0;
        EXPECT_EQ(t.HitTest(CPoint(rc.left + 2, (rc.top + rc.bottom) / 2), &flags), c);
        EXPECT_TRUE(flags & TVHT_ONITEM);
        EXPECT_EQ(t.HitTest(CPoint(5, tree->viewport()->height() - 2), &flags), nullptr);
        t.SelectDropTarget(c);
        EXPECT_EQ(t.GetDropHilightItem(), c);
        EXPECT_EQ(t.GetItemState(c, TVIS_DROPHILITED), TVIS_DROPHILITED);
        t.SelectDropTarget(nullptr);
        EXPECT_EQ(t.GetDropHilightItem(), nullptr);
        QPoint centre(rc.left + 4, (rc.top + rc.bottom) / 2);
        DoubleClick(tree->viewport(), centre);
        EXPECT_TRUE(Has(dlg.log, "dblclk"));
        // A drag from an item, then the mouse held by the dialog: its moves arrive there.
        dlg.log.clear();
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, centre);
        QMouseEvent move(QEvent::MouseMove, QPointF(centre + QPoint(0, 20)),
                         QPointF(tree->viewport()->mapToGlobal(centre + QPoint(0, 20))), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &move);
        EXPECT_TRUE(Has(dlg.log, "drag c"));
        dlg.SetCapture();
        EXPECT_EQ(CWnd::GetCapture(), &dlg);
        QMouseEvent move2(QEvent::MouseMove, QPointF(centre + QPoint(3, 25)),
                          QPointF(tree->viewport()->mapToGlobal(centre + QPoint(3, 25))), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &move2);
        POINT expect{centre.x() + 3, centre.y() + 25};
        ::ClientToScreen(t.m_hWnd, &expect);
        ::ScreenToClient(dlg.m_hWnd, &expect);
        EXPECT_TRUE(Has(dlg.log, "move " + std::to_string(expect.x) + "," + std::to_string(expect.y)));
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
        EXPECT_TRUE(drag->BeginDrag(0, CPoint(8, 8)));
        EXPECT_TRUE(CImageList::DragEnter(nullptr, CPoint(100, 120)));
        ASSERT_NE(CImageList::TdDragWindow(), nullptr);
        EXPECT_EQ(CImageList::TdDragWindow()->pos(), QPoint(92, 112));
        CImageList::DragMove(CPoint(150, 160));
        EXPECT_EQ(CImageList::TdDragWindow()->pos(), QPoint(142, 152));
        CImageList::DragLeave(nullptr);
        CImageList::EndDrag();
        EXPECT_EQ(CImageList::TdDragWindow(), nullptr);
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
    std::string out;
    for (HTREEITEM h = t.GetChildItem(hParent); h; h = t.GetNextSiblingItem(h)) {
        if (!out.empty())
            out += ' ';
        if (!(t.GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED))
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
        t.InsertItem(u"before", filled);
        std::vector<TVFILLITEM> fill;
        std::vector<HTREEITEM> path;
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            const int image = static_cast<int>(i % 2), data = static_cast<int>(100 + i);
            fill.push_back({e.text, image, 1 - image, data, e.level, e.expanded ? TRUE : FALSE});
            path.resize(static_cast<size_t>(e.level));
            HTREEITEM h = t.InsertItem(e.text, image, 1 - image, path.empty() ? made : path.back());
            t.SetItemData(h, static_cast<DWORD_PTR>(data));
            t.Expand(h, e.expanded ? TVE_EXPAND : TVE_COLLAPSE);
            path.push_back(h);
        }
        t.InsertItem(u"before", made, TVI_FIRST);
        const UINT count = t.GetCount();
        EXPECT_TRUE(t.InsertItems(filled, fill.data(), static_cast<int>(fill.size())));
        EXPECT_EQ(t.GetCount(), count + fill.size());
        oneStep = Outline(t, filled);
        byItem = Outline(t, made);
        // Read back in one step, in the filling's own form.
        const auto read = [&](HTREEITEM h) {
            std::vector<TVFILLITEM> items{{u"stale", 0, 0, 0, 0, FALSE}};
            std::string out = t.GetItems(h, items) ? "" : "refused";
            for (const TVFILLITEM& i : items)
                out.append(" ").append(std::to_string(i.nLevel)).append(i.bExpanded ? "+" : "-")
                    .append(std::to_string(i.lParam)).append("/").append(std::to_string(i.iImage))
                    .append("/").append(std::to_string(i.iSelectedImage)).append(i.pszText ? "!" : "");
            return out;
        };
        EXPECT_EQ(read(filled), " 0-0/0/0 0+100/0/1 1-101/1/0 2+102/0/1 1+103/1/0 0-104/0/1 1-105/1/0 0+106/0/1");
        EXPECT_EQ(read(made), read(filled));
        EXPECT_EQ(read(TVI_ROOT).substr(0, 17), " 0-0/0/0 1-0/0/0 ");
        EXPECT_EQ(read(t.GetChildItem(filled)), ""); // a leaf
        // A level that skips one is refused whole.
        const TVFILLITEM bad[] = {{u"x", 0, 0, 0, 0, FALSE}, {u"y", 0, 0, 0, 2, FALSE}};
        EXPECT_FALSE(t.InsertItems(made, bad, 2));
        EXPECT_EQ(t.GetCount(), count + fill.size());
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

TEST(Tree, LinesJoinItemsWhileTheStyleAsksForThem)
{
    CTreeDialog dlg; // buttons and lines, none at the root
    dlg.m_onInit = [&] {
        CTreeCtrl& t = dlg.m_tree;
        HTREEITEM a = t.InsertItem(u"a");
        t.InsertItem(u"a1", a);
        t.InsertItem(u"a2", a);
        t.InsertItem(u"b");
        t.Expand(a, TVE_EXPAND);
    };
    OnNextModal([&](QWidget* w) {
        auto* tree = ControlAs<QTreeWidget>(w, 20);
        ASSERT_NE(tree, nullptr);
        // What is drawn in the children's branch column from the middle of a1 to that of a2.
        auto marks = [&] {
            const QImage shot = tree->viewport()->grab().toImage();
            const QRect r1 = tree->visualItemRect(tree->topLevelItem(0)->child(0));
            const QRect r2 = tree->visualItemRect(tree->topLevelItem(0)->child(1));
            const int x = r1.left() - tree->indentation() / 2;
            const QColor background = tree->palette().color(QPalette::Base);
            int n = 0;
            for (int y = r1.center().y(); y <= r2.center().y(); ++y)
                n += shot.pixelColor(x, y) != background;
            return n;
        };
        EXPECT_GT(marks(), 3);
        dlg.m_tree.ModifyStyle(TVS_HASLINES, 0);
        EXPECT_EQ(marks(), 0);
        Key(w, Qt::Key_Escape);
    });
    dlg.DoModal();
}

namespace {

// An owner-drawn button: its owner paints it through the platform's device context.
class COwnerButton : public CButton {
public:
    int m_nDrawn = 0;
    UINT m_nLastState = 0;
    void PreSubclassWindow() override { ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW); }
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        ++m_nDrawn;
        m_nLastState = dis->itemState;
        CDC dc;
        dc.Attach(dis->hDC);
        dc.FillSolidRect(&dis->rcItem, RGB(10, 200, 30));
        dc.Detach();
    }
    void OnClicked() { m_bClicked = true; }
    bool m_bClicked = false;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COwnerButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

class COwnerDialog : public CTreeDialog {
public:
    COwnerButton m_button;
    bool m_bParentSawClick = false;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1, m_button); }
    void OnOkClicked() { m_bParentSawClick = true; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COwnerDialog, CTreeDialog)
    ON_BN_CLICKED(1, OnOkClicked)
END_MESSAGE_MAP()

} // namespace

TEST(Controls, OwnerDrawnButtonAndReflectedClick)
{
    COwnerDialog dlg;
    OnNextModal([&](QWidget* w) {
        QWidget* b = Control(w, 1);
        QImage shot = b->grab().toImage();
        EXPECT_GT(dlg.m_button.m_nDrawn, 0);
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(10, 200, 30));
        EXPECT_EQ(dlg.m_button.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
        Control(w, 1)->setEnabled(false);
        b->grab();
        EXPECT_TRUE(dlg.m_button.m_nLastState & ODS_DISABLED);
        Control(w, 1)->setEnabled(true);
        // The button takes its own click; the parent never sees it.
        Click(w, 1);
        EXPECT_TRUE(dlg.m_button.m_bClicked);
        EXPECT_FALSE(dlg.m_bParentSawClick);
        Key(w, Qt::Key_Escape);
    });
    dlg.DoModal();
}

TEST(Icons, OurIconsAreSixteenSquareWithAMask)
{
    for (UINT id : {235u, 236u, 31717u, 31718u, 131u}) {
        SCOPED_TRACE(id);
        HICON icon = AfxGetApp()->LoadIcon(id);
        ASSERT_NE(icon, nullptr);
        const QImage* image = TdIconImage(icon);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->size(), QSize(16, 16));
        EXPECT_EQ(qAlpha(image->pixel(0, 0)), 0); // the corner is masked
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                opaque += qAlpha(image->pixel(x, y)) == 255;
        EXPECT_GT(opaque, 40);
        CImageList list;
        ASSERT_TRUE(list.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1));
        EXPECT_EQ(list.Add(icon), 0);
        EXPECT_EQ(list.GetImageCount(), 1);
        DestroyIcon(icon);
    }
    EXPECT_EQ(AfxGetApp()->LoadIcon(4242), nullptr);
}

// ---- the settings store ----

namespace {

QString StorePath()
{
    return QString::fromStdString(TdSettingsFilePath().ToUtf8());
}

} // namespace

TEST(Settings, ProfileRoundTripAndDamage)
{
    CWinApp* app = AfxGetApp();
    QFile::remove(StorePath());
    EXPECT_EQ(app->GetProfileString(u"Settings", u"LastExpanded", u"none"), CString(u"none"));
    EXPECT_TRUE(app->WriteProfileString(u"Settings", u"LastExpanded", u"Folder | with, commas = and \u00e9"));
    EXPECT_EQ(app->GetProfileString(u"Settings", u"LastExpanded"), CString(u"Folder | with, commas = and \u00e9"));
    EXPECT_TRUE(app->WriteProfileInt(u"Settings", u"Count", -3));
    EXPECT_EQ(static_cast<int>(app->GetProfileInt(u"Settings", u"Count", 0)), -3);
    // Stored under the host's key and profile, one group per key path.
    QFile f(StorePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("TierdropHost"));
    f.close();

    // Damaged stores read as empty and never crash.
    const QByteArray damaged[] = {QByteArray("\xff\xfe\x00[[[\x01\x02", 9), QByteArray("[Software\n=\n\\\\\\"),
                                  QByteArray(5 * 1024 * 1024, 'x')};
    for (const QByteArray& bytes : damaged) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        EXPECT_EQ(app->GetProfileString(u"Settings", u"LastExpanded", u"d"), CString(u"d"));
    }

    // A store that is not well-formed UTF-8 (here an overlong "..") is damaged too.
    QFile::remove(StorePath());
    ASSERT_TRUE(app->WriteProfileString(u"Settings", u"LastExpanded", u"PLACEHOLDER"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    ASSERT_TRUE(text.contains("PLACEHOLDER"));
    text.replace("PLACEHOLDER", "\xc0\xae\xc0\xae");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    EXPECT_EQ(app->GetProfileString(u"Settings", u"LastExpanded", u"d"), CString(u"d"));
    EXPECT_FALSE(app->WriteProfileString(u"Settings", u"LastExpanded", u"x")); // and never rewritten
}

namespace {

// Sets or clears the file's immutable flag; false where the file system or the rights refuse.
bool SetImmutable(const QString& path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// A file nobody may write while this lives: read-only, and immutable as well for a user whom
// permissions do not stop (tests often run as root).
class UnwritableFile {
public:
    explicit UnwritableFile(const QString& path) : m_path(path)
    {
        QFile::setPermissions(m_path, QFile::ReadOwner);
        if (QFileInfo(m_path).isWritable())
            m_bImmutable = SetImmutable(m_path, true);
    }
    ~UnwritableFile()
    {
        if (m_bImmutable)
            SetImmutable(m_path, false);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }
    UnwritableFile(const UnwritableFile&) = delete;
    UnwritableFile& operator=(const UnwritableFile&) = delete;
    bool Holds() const { return m_bImmutable || !QFileInfo(m_path).isWritable(); }

private:
    QString m_path;
    bool m_bImmutable = false;
};

QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Settings, UnwritableStoreKeepsWhatItHad)
{
    CWinApp* app = AfxGetApp();
    QFile::remove(StorePath());
    ASSERT_TRUE(app->WriteProfileString(u"Settings", u"LastExpanded", u"kept"));
    const QByteArray before = Contents(StorePath());
    UnwritableFile locked(StorePath());
    if (!locked.Holds())
        GTEST_SKIP() << "no way here to make a file unwritable for this user";
    EXPECT_FALSE(app->WriteProfileString(u"Settings", u"LastExpanded", u"lost"));
    EXPECT_FALSE(app->WriteProfileString(u"Settings", u"Other", u"new"));
    EXPECT_EQ(Contents(StorePath()), before);
    EXPECT_EQ(app->GetProfileString(u"Settings", u"LastExpanded"), CString(u"kept"));
    // Nothing half-written was left beside it either.
    const QFileInfo store(StorePath());
    EXPECT_EQ(store.dir().entryList(QDir::Files | QDir::Hidden), QStringList(store.fileName()));
}

namespace {

constexpr int kWriters = 24;
constexpr int kValuesEach = 30;

CString WriterEntry(int i)
{
    CString entry;
    entry.Format(u"v%d", i);
    return entry;
}

// The child's part: writes its values into its own section, each write reporting success.
const ChildRole kSettingsWriter{"settings-writer", [] {
    CWinApp* app = AfxGetApp();
    const CString section = CString::FromUtf8(qgetenv("TD_SETTINGS_CHILD").toStdString());
    for (int i = 0; i < kValuesEach; ++i)
        if (!app->WriteProfileString(section, WriterEntry(i), section + WriterEntry(i)))
            return 1;
    return 0;
}};

} // namespace

TEST(Settings, ManyProcessesWriteAtOnceAndNoneIsLost)
{
    // Each write is a read, change and write of the whole file: one built on an older file
    // would take back values that others wrote meanwhile.
    QFile::remove(StorePath());
    const QString exe = QCoreApplication::applicationFilePath();
    std::vector<std::unique_ptr<QProcess>> children;
    for (int n = 0; n < kWriters; ++n) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TD_TEST_CHILD"), QStringLiteral("settings-writer"));
        env.insert(QStringLiteral("TD_SETTINGS_CHILD"), QStringLiteral("W%1").arg(n));
        env.insert(QStringLiteral("TD_KEEP_CONFIG"), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), qEnvironmentVariable("XDG_CONFIG_HOME"));
        p->setProcessEnvironment(env);
        p->start(exe, QStringList());
        children.push_back(std::move(p));
    }
    for (auto& p : children) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString() << p->readAllStandardError().toStdString();
    }
    CWinApp* app = AfxGetApp();
    for (int n = 0; n < kWriters; ++n) {
        CString section;
        section.Format(u"W%d", n);
        for (int i = 0; i < kValuesEach; ++i)
            EXPECT_EQ(app->GetProfileString(section, WriterEntry(i)), section + WriterEntry(i));
    }
}

namespace {

const char kOwnerDrawnList[] = R"(DIALOG 120 60
CAPTION "Colours"
FONT 8 "MS Shell Dlg"
STYLE WS_POPUP WS_CAPTION WS_SYSMENU
CONTROL 30 COMBOBOX "" 5 5 110 80 CBS_DROPDOWNLIST CBS_OWNERDRAWFIXED CBS_HASSTRINGS WS_TABSTOP
CONTROL 1  BUTTON "OK" 65 40 50 14 BS_DEFPUSHBUTTON WS_TABSTOP
)";

// A list whose entries are bars of the colour in their item data, each 27 pixels high.
class CColourList : public CComboBox {
public:
    std::vector<UINT> m_measured, m_drawn;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override
    {
        m_measured.push_back(mis->itemID);
        mis->itemHeight = 27;
    }
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        m_drawn.push_back(dis->itemID);
        CDC dc;
        dc.Attach(dis->hDC);
        dc.FillSolidRect(&dis->rcItem, static_cast<COLORREF>(dis->itemData));
        dc.Detach();
    }
};

class CColourDialog : public CDialog {
public:
    CColourDialog() : CDialog(904) {}
    CColourList m_list;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 30, m_list); }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        for (COLORREF c : {RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 250)})
            m_list.SetItemData(m_list.AddString(u"x"), c);
        m_list.SetCurSel(1);
        return TRUE;
    }
};

} // namespace

TEST(Controls, OwnerDrawnListIsMeasuredAndDrawnByItsControl)
{
    AddTestTemplates({{904, kOwnerDrawnList}});
    CColourDialog dlg;
    OnNextModal([&](QWidget* w) {
        auto* combo = ControlAs<QComboBox>(w, 30);
        ASSERT_NE(combo, nullptr);
        // The closed box shows the selected entry drawn by its control.
        QImage closed = combo->grab().toImage();
        EXPECT_TRUE(std::count(dlg.m_list.m_drawn.begin(), dlg.m_list.m_drawn.end(), 1u));
        EXPECT_EQ(closed.pixelColor(combo->width() / 4, combo->height() / 2), QColor(0, 150, 0));
        // The open list: every entry measured, drawn in its colour, at the height it asked for.
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        ASSERT_TRUE(WaitFor([&] { return view->isVisible(); }));
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const QModelIndex mi = view->model()->index(i, 0);
            const QRect r = view->visualRect(mi);
            EXPECT_EQ(r.height(), 27);
            EXPECT_TRUE(std::count(dlg.m_list.m_measured.begin(), dlg.m_list.m_measured.end(), UINT(i)));
            const QImage shot = view->viewport()->grab(r).toImage();
            const QColor want[] = {QColor(200, 0, 0), QColor(0, 150, 0), QColor(0, 0, 250)};
            EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), want[i]);
        }
        combo->hidePopup();
        Key(w, Qt::Key_Escape);
    });
    dlg.DoModal();
}

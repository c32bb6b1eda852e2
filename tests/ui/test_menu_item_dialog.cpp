// The link dialog: taking stored links apart, the kinds and their layouts, targets,
// bookmarks, the page picker and the file dialog it opens, and OK.
#include "31716-select-page.h"
#include "31784-menu-item.h"
#include "MenuItemDialog.h"
#include "SelectPageDialog.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <set>
#include <string>
#include <vector>

using namespace tdtest;

namespace {

// Drives the link dialog through its controls. A test builds a Link around a small site, gives Run
// a step to perform on the open window, and reads the dialog's text, link and target members after
// the modal call has returned. A step is queued before the window it is meant for opens, and it
// has to close that window itself, or the call behind it would not return. The picker, the file
// dialog and the message box are handled by further steps queued from inside the first. The
// history tests also share the settings file on disk, so they remove or rewrite it first.
const char16_t kSite[] =
    u"<site>"
    u"<folder name=\"Shop\"><page name=\"products\" url=\"./products.html\">"
    u"<bookmark name=\"specs\"/><bookmark name=\"Prices\"/></page></folder>"
    u"<page name=\"Home\" url=\"./index.html\" current_page=\"TRUE\"><bookmark name=\"top\"/></page>"
    u"<page name=\"About\" url=\"./about.html\"/>"
    u"</site>";

// The dialog keeps only a pointer to the site, so site is declared before dlg: members are
// destroyed in reverse order, and the tree outlives the dialog that points at it. A copied Link
// would still point at the site of the original.
struct Link {
    CXmlDocument site;
    CMenuItemDialog dlg;
    Link(const char16_t* url, const char16_t* target = u"", BOOL add = FALSE, const char16_t* text = u"Item1")
    {
        site.Parse(kSite);
        dlg.m_pSiteTree = &site;
        dlg.m_bAdd = add;
        dlg.m_strText = text;
        dlg.m_strUrl = url;
        dlg.m_strTarget = target;
    }
    // The step is queued first because DoModal blocks until the dialog ends; queued afterwards,
    // nothing would close the window. The result is DoModal's own, IDOK after an accepted OK.
    INT_PTR Run(const std::function<void(QWidget*)>& step)
    {
        OnNextModal(step);
        return dlg.DoModal();
    }
};

// Tries three widget classes in turn. An editable combo box is read from its edit field, because
// typed text need not match an entry. A control of another class gives a null string, which
// compares equal to an empty one, so a check for empty text does not prove that the id was right.
QString TextOf(QWidget* w, int id)
{
    QWidget* c = Control(w, id);
    if (auto* e = qobject_cast<QLineEdit*>(c))
        return e->text();
    if (auto* combo = qobject_cast<QComboBox*>(c))
        return combo->isEditable() ? combo->lineEdit()->text() : combo->currentText();
    if (auto* l = qobject_cast<QLabel*>(c))
        return l->text();
    return {};
}

// The cast is used without a test, so the id has to be that of a combo box. The index is -1 when
// nothing is selected.
int Index(QWidget* w, int id)
{
    return ControlAs<QComboBox>(w, id)->currentIndex();
}

// Which of the link row's inputs and the two buttons beside the bookmarks show.
std::set<int> Shown(QWidget* w)
{
    // isVisible is true only while the window itself is shown, so this has a meaning inside a step
    // alone. Being a set, the result compares without regard to the order of the ids.
    std::set<int> out;
    for (int id : {IDC_URL, IDC_PAGE, IDC_FILENAME, IDC_SMARTLINK, IDC_SELECT, IDC_BROWSE})
        if (Control(w, id)->isVisible())
            out.insert(id);
    return out;
}

bool Enabled(QWidget* w, int id)
{
    return Control(w, id)->isEnabled();
}

} // namespace

TEST(MenuItemDialog, GeometryAndPicture)
{
    Link l(u"http://www.example.com/", u"_blank");
    l.Run([&](QWidget* w) {
        ExpectTemplateGeometry(w, IDD_MENU_ITEM);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Edit Menu Item"));
        // The entries of the template, the smart link one after the four kinds.
        auto* kinds = ControlAs<QComboBox>(w, IDC_LINK_TYPE);
        ASSERT_EQ(kinds->count(), 5);
        EXPECT_EQ(kinds->itemText(3), QStringLiteral("File"));
        EXPECT_EQ(kinds->itemText(4), QStringLiteral("Smart link"));
        EXPECT_EQ(ControlAs<QComboBox>(w, IDC_TARGET)->count(), 3);
        EXPECT_EQ(ControlAs<QComboBox>(w, IDC_VALUE)->itemText(3), QStringLiteral("_top"));
        EXPECT_EQ(ControlAs<QComboBox>(w, IDC_SMARTLINK)->itemText(3), QStringLiteral("Previous Page "));
        // Every box is named by its label, the shared row by the row label as it reads now.
        const std::pair<int, const char*> names[] = {{IDC_TEXT, "Text"},     {IDC_LINK_TYPE, "Link To"},
                                                     {IDC_URL, "URL"},       {IDC_BOOKMARK, "Bookmark"},
                                                     {IDC_TARGET, "Target"}, {IDC_VALUE, "Value"},
                                                     {IDC_SELECT, "Select..."}};
        for (const auto& [id, name] : names)
            EXPECT_EQ(Control(w, id)->accessibleName(), QString::fromUtf8(name)) << id;
        SavePicture(w, QStringLiteral("menu-item"));
        // Kind 1 puts the page box into the shared row, so the name taken from the row label is
        // checked again and a second picture is saved.
        Pick(w, IDC_LINK_TYPE, 1);
        EXPECT_EQ(Control(w, IDC_PAGE)->accessibleName(), QStringLiteral("Page"));
        SavePicture(w, QStringLiteral("menu-item-page"));
        Key(w, Qt::Key_Escape);
    });
}

TEST(MenuItemDialog, StoredLinksOpenOnTheirKind)
{
    // Mail has no set of its own, as it uses the same box as a web address: MAILTO:info expects
    // web too, and only the row label differs.
    const std::set<int> web{IDC_URL}, page{IDC_PAGE, IDC_SELECT}, file{IDC_FILENAME, IDC_BROWSE}, smart{IDC_SMARTLINK};
    const QString prompt = QString::fromUtf16(kSelectPagePrompt);
    // kind is the index in the Link To list, counted from 0: web address, page, mail, file, smart
    // link.
    const struct Case {
        const char16_t* url;
        int kind;
        const char* label;
        std::set<int> shown;
        QString pageBox;   // when the page box shows
        QString bookmark;  // the selected bookmark, when the list is enabled
        bool targetEnabled;
    } cases[] = {
        {u"http://www.example.com/", 0, "&URL:", web, {}, {}, true},
        {u"index.html", 0, "&URL:", web, {}, {}, true},
        {u"MAILTO:info", 2, "T&o:", web, {}, {}, false},
        {u"./products.html#specs", 1, "&Page:", page, QStringLiteral("products"), QStringLiteral("specs"), true},
        {u"./products.html", 1, "&Page:", page, QStringLiteral("products"), QString(), true},
        {u"./products.html#nosuch", 0, "&URL:", web, {}, {}, true},
        {u"./gone.html", 0, "&URL:", web, {}, {}, true},
        {u"#top", 1, "&Page:", page, prompt, QStringLiteral("top"), true},
        {u"file://C:\\docs\\a.pdf", 3, "Filename:", file, {}, {}, true},
        {u"smartlink://back", 4, "Type:", smart, {}, {}, true},
        {u"smartlink://somewhere", 4, "Type:", smart, {}, {}, true},
        {u"ftp://x", 0, "&URL:", web, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.url).ToUtf8());
        Link l(c.url);
        EXPECT_EQ(l.Run([&](QWidget* w) {
            EXPECT_EQ(Index(w, IDC_LINK_TYPE), c.kind);
            EXPECT_EQ(TextOf(w, IDC_ROW_LABEL), QString::fromUtf8(c.label));
            EXPECT_EQ(Shown(w), c.shown);
            if (c.shown.count(IDC_PAGE)) {
                EXPECT_EQ(TextOf(w, IDC_PAGE), c.pageBox);
            }
            if (c.shown.count(IDC_URL)) {
                EXPECT_EQ(TextOf(w, IDC_URL), QString::fromUtf16(c.url));
            }
            // Bookmarks belong to a page, so the list is enabled for kind 1 alone, even when the
            // other kinds show a link with a # in it.
            EXPECT_EQ(Enabled(w, IDC_BOOKMARK), c.kind == 1);
            if (c.kind == 1) {
                EXPECT_EQ(TextOf(w, IDC_BOOKMARK), c.bookmark);
            }
            EXPECT_EQ(Enabled(w, IDC_TARGET), c.targetEnabled);
            if (c.kind == 3) {
                EXPECT_EQ(TextOf(w, IDC_FILENAME), QStringLiteral("C:\\docs\\a.pdf"));
            }
            if (c.kind == 4) {
                EXPECT_EQ(Index(w, IDC_SMARTLINK), CString(c.url) == CString(u"smartlink://back") ? 4 : 0);
            }
            Click(w, IDOK);
        }),
                  IDOK);
        // OK gives every stored link back as it was.
        EXPECT_EQ(l.dlg.m_strUrl, CString(c.url));
    }
}

// An empty target and _self both open on choice 0, _blank in upper or lower case on choice 1, and
// other names such as main on choice 2, the one that enables the Value box. OK keeps the stored
// spelling: _BLANK comes back as _BLANK, and _self is not turned into an empty target.
TEST(MenuItemDialog, Targets)
{
    const struct {
        const char16_t* stored;
        int choice;
        bool valueEnabled;
        const char16_t* after; // the target OK gives
    } cases[] = {
        {u"", 0, false, u""}, {u"_self", 0, false, u"_self"}, {u"_BLANK", 1, false, u"_BLANK"},
        {u"main", 2, true, u"main"}, {u"_top", 2, true, u"_top"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.stored).ToUtf8());
        Link l(u"http://x.example/", c.stored);
        l.Run([&](QWidget* w) {
            EXPECT_EQ(Index(w, IDC_TARGET), c.choice);
            EXPECT_EQ(Enabled(w, IDC_VALUE), c.valueEnabled);
            EXPECT_EQ(TextOf(w, IDC_VALUE), QString::fromUtf16(c.stored));
            Key(w, Qt::Key_Return);
        });
        EXPECT_EQ(l.dlg.m_strTarget, CString(c.after));
    }
    // Choosing a target sets the Value box; the third choice clears it and opens it for typing.
    Link l(u"http://x.example/");
    l.Run([&](QWidget* w) {
        Pick(w, IDC_TARGET, 1);
        EXPECT_EQ(TextOf(w, IDC_VALUE), QStringLiteral("_blank"));
        // Choice 1 already fixes the name, so the box shows it but takes no typing.
        EXPECT_FALSE(Enabled(w, IDC_VALUE));
        Pick(w, IDC_TARGET, 2);
        EXPECT_EQ(TextOf(w, IDC_VALUE), QString());
        EXPECT_TRUE(Enabled(w, IDC_VALUE));
        Type(w, IDC_VALUE, QStringLiteral("frame2"));
        Key(w, Qt::Key_Return);
    });
    EXPECT_EQ(l.dlg.m_strTarget, CString(u"frame2"));
}

// With m_bAdd set and no link, the dialog opens on the page kind instead of the web kind, with
// nothing chosen and the focus on the Select button. OK follows the text box alone: it starts
// enabled because Link supplies Item1, and goes off only while the box is empty. Accepting without
// a page gives an empty link, not the text of the prompt.
TEST(MenuItemDialog, AddStartsOnAPageAndTheTextGuardsOk)
{
    Link l(u"", u"", TRUE);
    l.Run([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Add Menu Item"));
        EXPECT_EQ(Index(w, IDC_LINK_TYPE), 1);
        EXPECT_EQ(TextOf(w, IDC_PAGE), QString::fromUtf16(kSelectPagePrompt));
        // The focus may settle only after further events have run, so this waits for it instead of
        // reading it once.
        EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == Control(w, IDC_SELECT); }));
        EXPECT_TRUE(Enabled(w, IDOK));
        Type(w, IDC_TEXT, QString());
        EXPECT_FALSE(Enabled(w, IDOK));
        Type(w, IDC_TEXT, QStringLiteral("  "));
        EXPECT_TRUE(Enabled(w, IDOK)); // blanks count as a text
        Type(w, IDC_TEXT, QStringLiteral("Shop"));
        Click(w, IDOK);
    });
    EXPECT_EQ(l.dlg.m_strText, CString(u"Shop"));
    EXPECT_EQ(l.dlg.m_strUrl, CString(u""));
}

// One dialog goes through mail, web and file in turn, so each kind starts from what the one before
// left behind.
TEST(MenuItemDialog, KindChanges)
{
    Link l(u"http://x.example/", u"_blank");
    l.Run([&](QWidget* w) {
        Type(w, IDC_URL, QStringLiteral("someone@example.com"));
        Pick(w, IDC_LINK_TYPE, 2);
        EXPECT_EQ(TextOf(w, IDC_URL), QStringLiteral("mailto:"));
        EXPECT_EQ(TextOf(w, IDC_ROW_LABEL), QStringLiteral("T&o:"));
        // Mail puts the target back from _blank to choice 0 and locks it. Going back to the web
        // kind unlocks it but does not bring _blank back, which is why the target is empty after
        // OK.
        EXPECT_EQ(Index(w, IDC_TARGET), 0);
        EXPECT_FALSE(Enabled(w, IDC_TARGET));
        Pick(w, IDC_LINK_TYPE, 0);
        EXPECT_EQ(TextOf(w, IDC_URL), QStringLiteral("mailto:")); // the web kind keeps the link
        EXPECT_TRUE(Enabled(w, IDC_TARGET));
        Pick(w, IDC_LINK_TYPE, 3);
        EXPECT_EQ(Shown(w), (std::set<int>{IDC_FILENAME, IDC_BROWSE}));
        EXPECT_EQ(TextOf(w, IDC_FILENAME), QString()); // kind 3 with nothing chosen
        Click(w, IDOK);
    });
    // With no file name the link is the prefix by itself, and OK still accepts it.
    EXPECT_EQ(l.dlg.m_strUrl, CString(u"file://"));
    EXPECT_EQ(l.dlg.m_strTarget, CString(u""));
}

// The first link comes with a bookmark and the second without. Both have one picked and then
// removed, so both must end as the bare page link, with no # left at the end.
TEST(MenuItemDialog, BlankBookmarkDropsTheBookmark)
{
    const struct {
        const char16_t* stored;
        const char16_t* after;
    } cases[] = {{u"./products.html#specs", u"./products.html"}, {u"./products.html", u"./products.html"}};
    for (const auto& c : cases) {
        Link l(c.stored);
        l.Run([&](QWidget* w) {
            auto* list = ControlAs<QComboBox>(w, IDC_BOOKMARK);
            // Sorted, the blank entry first; picking a name adds it, the blank one takes it away.
            EXPECT_EQ(list->itemText(0), QString());
            // The site lists specs before Prices, so finding Prices here shows that the list is
            // sorted.
            EXPECT_EQ(list->itemText(1), QStringLiteral("Prices"));
            Pick(w, IDC_BOOKMARK, 1);
            // The address box is hidden for a page but still holds the link, and it is rewritten
            // at each pick: #Prices replaces #specs instead of being added after it.
            EXPECT_EQ(TextOf(w, IDC_URL), QStringLiteral("./products.html#Prices"));
            Pick(w, IDC_BOOKMARK, 0);
            Click(w, IDOK);
        });
        EXPECT_EQ(l.dlg.m_strUrl, CString(c.after));
    }
}

TEST(MenuItemDialog, SelectPageOpensThePicker)
{
    Link l(u"", u"", TRUE);
    l.Run([&](QWidget* w) {
        // Queued before the click on Select, because the checks after that click rely on the
        // picker having opened and closed by then.
        OnNextModal([&](QWidget* picker) {
            EXPECT_EQ(picker->windowTitle(), QStringLiteral("Select Page"));
            auto* tree = ControlAs<QTreeWidget>(picker, IDC_PAGE_TREE);
            ASSERT_NE(tree, nullptr);
            QTreeWidgetItem* shop = tree->topLevelItem(0)->child(0);
            // An item inside a closed folder has no rectangle in the view, so Shop has to be
            // expanded before the place of its page can be asked for and double-clicked.
            tree->expandItem(shop);
            const QRect r = tree->visualItemRect(shop->child(0));
            DoubleClick(tree->viewport(), r.center());
        });
        Click(w, IDC_SELECT);
        EXPECT_EQ(TextOf(w, IDC_PAGE), QStringLiteral("products"));
        EXPECT_EQ(Index(w, IDC_LINK_TYPE), 1);
        auto* list = ControlAs<QComboBox>(w, IDC_BOOKMARK);
        EXPECT_EQ(list->count(), 3); // the chosen page's bookmarks
        EXPECT_EQ(list->currentIndex(), 0);
        // The three entries are the blank one, Prices and specs, so index 2 is specs and OK gives
        // ./products.html#specs.
        Pick(w, IDC_BOOKMARK, 2);
        Click(w, IDOK);
    });
    EXPECT_EQ(l.dlg.m_strUrl, CString(u"./products.html#specs"));
}

// Folders nested 100,000 deep: the look-ups walk to the bottom, and the picker lists what its
// tree can hold and says that it left the rest out.
TEST(MenuItemDialog, DeepSiteIsWalkedAndThePickerSaysWhatItLeftOut)
{
    // No folder is ever closed and the text stops inside the last page, so the test relies on
    // Parse keeping the tree it has read up to the end of the text.
    std::u16string text = u"<site><page name=\"Top\" url=\"./top.html\"/>";
    for (int i = 0; i < 100000; ++i)
        text += u"<folder name=\"f\">";
    text += u"<page name=\"Deep\" url=\"./deep.html\" current_page=\"true\"><bookmark name=\"bottom\"/>";
    // The link says ./Deep.html and the site ./deep.html; the page must still be found, so the
    // match ignores case.
    Link l(u"./Deep.html#bottom");
    // Replaces the small site from the constructor. The dialog points at this same object and has
    // not been opened yet, so it sees the deep one.
    l.site.Parse(text.c_str());
    QString message;
    int levels = 0;
    l.Run([&](QWidget* w) {
        EXPECT_EQ(TextOf(w, IDC_PAGE), QStringLiteral("Deep"));
        EXPECT_EQ(Index(w, IDC_LINK_TYPE), 1);
        EXPECT_EQ(TextOf(w, IDC_BOOKMARK), QStringLiteral("bottom"));
        // Select brings up the message first and the picker after it. The picker's step is
        // therefore queued from inside the message's step, before Return closes the box, so that
        // it is waiting when the picker opens.
        OnNextModal([&](QWidget* box) {
            message = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
            OnNextModal([&](QWidget* picker) {
                auto* tree = ControlAs<QTreeWidget>(picker, IDC_PAGE_TREE);
                ASSERT_NE(tree, nullptr);
                QTreeWidgetItem* top = tree->topLevelItem(0);
                ASSERT_EQ(top->childCount(), 2);
                EXPECT_EQ(top->child(0)->text(0), QStringLiteral("Top"));
                // Following the first child is enough, since no item on this path may have more
                // than one. The count starts at the outermost folder and has to stop at
                // kMaxSiteLevels, far short of the 100,000 folders in the site.
                for (QTreeWidgetItem* item = top->child(1); item; item = item->child(0)) {
                    ++levels;
                    EXPECT_LE(item->childCount(), 1);
                }
                Key(picker, Qt::Key_Escape);
            });
            Key(box, Qt::Key_Return);
        });
        Click(w, IDC_SELECT);
        Key(w, Qt::Key_Escape);
    });
    EXPECT_TRUE(message.contains(QStringLiteral("more than 1000 levels deep"))) << message.toStdString();
    EXPECT_EQ(levels, kMaxSiteLevels);
}

TEST(MenuItemDialog, BrowseTakesTheChosenFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/guide.pdf");
    // Creates an empty file, so that the path typed into the dialog names one that exists.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Link l(u"file://old.pdf");
    l.Run([&](QWidget* w) {
        OnNextModal([&](QWidget* box) {
            auto* dialog = qobject_cast<QFileDialog*>(box);
            ASSERT_NE(dialog, nullptr);
            // fileNameEdit is the name Qt gives the edit field in its own file dialog. A native
            // dialog of the platform has no such child, so the test depends on Qt's dialog being
            // the one in use.
            auto* name = box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setFocus();
            QTest::keyClicks(name, path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        Click(w, IDC_BROWSE);
        EXPECT_EQ(TextOf(w, IDC_FILENAME), path);
        // Cancelled, it changes nothing; every file is offered.
        QStringList filters;
        OnNextModal([&](QWidget* box) {
            filters = static_cast<QFileDialog*>(box)->nameFilters();
            Key(box, Qt::Key_Escape);
        });
        // The box holds the new path by now, so Escape must leave that path in place and not bring
        // back old.pdf.
        Click(w, IDC_BROWSE);
        EXPECT_EQ(filters, QStringList(QStringLiteral("All Files (*)")));
        EXPECT_EQ(TextOf(w, IDC_FILENAME), path);
        Click(w, IDOK);
    });
    EXPECT_EQ(l.dlg.m_strUrl, CString(u"file://") + CString::FromUtf8(path.toStdString()));
}

TEST(MenuItemDialog, SmartLinks)
{
    Link l(u"http://x.example/");
    l.Run([&](QWidget* w) {
        Pick(w, IDC_LINK_TYPE, 4);
        EXPECT_EQ(Shown(w), std::set<int>{IDC_SMARTLINK});
        EXPECT_EQ(TextOf(w, IDC_ROW_LABEL), QStringLiteral("Type:"));
        // Counted from 0, entry 6 is the print link.
        Pick(w, IDC_SMARTLINK, 6);
        Click(w, IDOK);
    });
    EXPECT_EQ(l.dlg.m_strUrl, CString(u"smartlink://print"));
}

TEST(MenuItemDialog, OkRemembersTheAddress)
{
    // Starts with no settings file, because the history lives on disk and addresses saved by
    // earlier tests would upset the count below.
    QFile::remove(QString::fromStdString(TdSettingsFilePath().ToUtf8()));
    {
        Link l(u"http://remembered.example/");
        l.Run([&](QWidget* w) { Click(w, IDOK); });
    }
    {
        Link l(u"http://other.example/");
        l.Run([&](QWidget* w) { Key(w, Qt::Key_Escape); }); // Cancel stores nothing
    }
    // A third dialog shows what was kept: one entry, the address accepted with OK. Opening it on a
    // mail link keeps either web address from being there as the link itself.
    Link l(u"MAILTO:x");
    l.Run([&](QWidget* w) {
        auto* box = ControlAs<QComboBox>(w, IDC_URL);
        ASSERT_EQ(box->count(), 1);
        EXPECT_EQ(box->itemText(0), QStringLiteral("http://remembered.example/"));
        Click(w, IDOK);
    });
    EXPECT_EQ(l.dlg.m_strUrl, CString(u"MAILTO:x"));
}

namespace {

// Reads one entry straight from the settings, past the dialog. The key is the section name with
// the index added, so 3 reads URL_History3, and (none) tells a missing key from a stored empty
// value.
CString HistoryValue(int index)
{
    CString name;
    name.Format(u"URL_History%d", index);
    return AfxGetApp()->GetProfileString(u"URL_History", name, u"(none)");
}

} // namespace

TEST(MenuItemDialog, LongHistoryOpensAndOkSavesSixteen)
{
    // A history of twenty thousand entries, as another program might leave it.
    const QString store = QString::fromStdString(TdSettingsFilePath().ToUtf8());
    // Writes the file by hand in the layout the settings use: one group, backslashes between the
    // parts of a key, and a | after each address, which the dialog's list does not show.
    QByteArray bytes("[Software]\n");
    for (int i = 0; i < 20000; ++i)
        bytes += "TierdropHost\\tierdrop-host\\URL_History\\URL_History" + QByteArray::number(i) +
                 "=http://e.example/" + QByteArray::number(i) + "|\n";
    QDir().mkpath(QFileInfo(store).path());
    QFile::remove(store); // a file of its own, whatever was at its name
    {
        QFile f(store);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    Link l(u"http://new.example/");
    EXPECT_EQ(l.Run([&](QWidget* w) {
        EXPECT_EQ(ControlAs<QComboBox>(w, IDC_URL)->count(), 16);
        Click(w, IDOK);
    }),
              IDOK);
    // The dialog loaded entries 0 to 15. The new address pushes out the oldest, so each of the
    // others moves down by one: slot 0 now holds e.example/1 and slot 14 holds e.example/15. The
    // new address takes slot 15. Slot 16 still holds its own e.example/16, which shows that OK
    // writes the first sixteen slots and leaves the rest alone.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(HistoryValue(i), CString(u"http://e.example/") + CString::FromUtf8(std::to_string(i + 1)) + u"|");
    EXPECT_EQ(HistoryValue(15), CString(u"http://new.example/|"));
    EXPECT_EQ(HistoryValue(16), CString(u"http://e.example/16|"));

    // A lock that can never be taken: OK still ends the dialog with its link, the history is
    // not saved, and standard error says so.
    const QByteArray before = [&] {
        QFile f(store);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // A directory at the name of the lock file keeps a file from being created there. It is
    // removed at the end, because later saves to the same settings would be held up by it too.
    ASSERT_TRUE(QDir().mkdir(store + QStringLiteral(".lock")));
    Link locked(u"http://unsaved.example/");
    testing::internal::CaptureStderr();
    EXPECT_EQ(locked.Run([&](QWidget* w) { Click(w, IDOK); }), IDOK);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(locked.dlg.m_strUrl, CString(u"http://unsaved.example/"));
    // The entry named and the 15 more make up the sixteen that a save writes, so the message
    // covers the whole history.
    EXPECT_NE(said.find("URL_History0' and 15 more are not saved"), std::string::npos) << said;
    QFile f(store);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    QDir().rmdir(store + QStringLiteral(".lock"));
}

namespace {

// The id of the control that has the focus (an editable combo box's edit field counts as the box).
int FocusedId()
{
    // A widget without the property gives an invalid value, and the climb goes on to its parent.
    // The result is 0 when nothing has the focus or no widget on the way up carries an id.
    for (QWidget* f = QApplication::focusWidget(); f; f = f->parentWidget())
        if (const QVariant id = f->property(TD_CONTROL_ID_PROPERTY); id.isValid())
            return id.toInt();
    return 0;
}

} // namespace

TEST(MenuItemDialog, KeyboardFollowsTheTemplate)
{
    // The target main is what enables the Value box and makes it a tab stop; with an empty target
    // the walk would be one stop shorter.
    Link l(u"http://x.example/", u"main");
    l.Run([&](QWidget* w) {
        // Tab walks the template's tab stops in order, passing what is hidden or disabled
        // (the bookmark list, the page box, the file box, the buttons of other kinds).
        Type(w, IDC_TEXT, QStringLiteral("Item1"));
        std::vector<int> walk{FocusedId()};
        // Seven tabs from the text box must end on the text box again, so the list also proves
        // that the walk wraps round after Cancel.
        for (int i = 0; i < 7; ++i) {
            Key(w, Qt::Key_Tab);
            walk.push_back(FocusedId());
        }
        EXPECT_EQ(walk, (std::vector<int>{IDC_TEXT, IDC_LINK_TYPE, IDC_URL, IDC_TARGET, IDC_VALUE, IDOK, IDCANCEL, IDC_TEXT}));
        Key(w, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(FocusedId(), IDCANCEL);

        // A label's mnemonic goes to the box it names; the shared row follows its kind.
        const struct {
            Qt::Key key;
            int focused;
        } labels[] = {{Qt::Key_X, IDC_TEXT}, {Qt::Key_L, IDC_LINK_TYPE}, {Qt::Key_U, IDC_URL},
                      {Qt::Key_T, IDC_TARGET}, {Qt::Key_V, IDC_VALUE}};
        for (const auto& c : labels) {
            SCOPED_TRACE(c.focused);
            Key(w, c.key, Qt::AltModifier);
            EXPECT_EQ(FocusedId(), c.focused);
        }
        // The bookmark list is disabled for a web address, so its mnemonic can be tried only after
        // a change to the page kind. The shared row now answers to P instead of U.
        Pick(w, IDC_LINK_TYPE, 1);
        Key(w, Qt::Key_M, Qt::AltModifier);
        EXPECT_EQ(FocusedId(), IDC_BOOKMARK);
        Key(w, Qt::Key_P, Qt::AltModifier);
        EXPECT_EQ(FocusedId(), IDC_PAGE);
        // A button's mnemonic presses it: the page picker opens and is cancelled.
        bool picked = false;
        OnNextModal([&](QWidget* picker) {
            picked = picker->windowTitle() == QStringLiteral("Select Page");
            Key(picker, Qt::Key_Escape);
        });
        Key(w, Qt::Key_S, Qt::AltModifier);
        // The key press may return before the button has acted, so this waits for the picker's
        // step to have run.
        EXPECT_TRUE(WaitFor([&] { return picked; }));
        EXPECT_EQ(TextOf(w, IDC_PAGE), QString::fromUtf16(kSelectPagePrompt));
        Key(w, Qt::Key_Escape);
    });
}

namespace {

// Each entry of the smartlink list and the link it stands for, both ways: a stored link opens
// on its entry and comes back unchanged, and picking the entry gives that link.
TEST(MenuItemDialog, EverySmartLinkAndItsEntry)
{
    // The order matters: the link at index i is the one expected for entry i of the list.
    const char16_t* const links[] = {u"smartlink://parent", u"smartlink://child",  u"smartlink://next",
                                     u"smartlink://previous", u"smartlink://back", u"smartlink://close",
                                     u"smartlink://print",  u"smartlink://reload"};
    for (int i = 0; i < static_cast<int>(std::size(links)); ++i) {
        SCOPED_TRACE(CString(links[i]).ToUtf8());
        Link stored(links[i]);
        // No entry has index -1, so a step that never ran fails the check below.
        int opened = -1;
        stored.Run([&](QWidget* w) {
            opened = Index(w, IDC_SMARTLINK);
            Click(w, IDOK);
        });
        EXPECT_EQ(opened, i);
        EXPECT_EQ(stored.dlg.m_strUrl, CString(links[i]));

        // Picked from another smartlink, so that every entry is a change of selection.
        Link picked(links[(i + 1) % std::size(links)]);
        picked.Run([&](QWidget* w) {
            Pick(w, IDC_SMARTLINK, i);
            Click(w, IDOK);
        });
        EXPECT_EQ(picked.dlg.m_strUrl, CString(links[i]));
    }
}

} // namespace

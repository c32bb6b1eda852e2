// The General page as a user drives it inside the property sheet: its buttons, its keys, drag
// and drop with press, move and release, copy and paste; the menu it stores on OK is the check.
// Also its layout, as its template gives it.
#include "31716-select-page.h"
#include "31782-general.h"
#include "31784-menu-item.h"
#include "GeneralPage.h"
#include "MenuClipboard.h"
#include "PropertySheet.h"
#include "SelectPageDialog.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <functional>
#include <string>

using namespace tdtest;

namespace {


// Each item links to a page of its own name ("./A.html"). Texts here are built by appending:
// operator+ on a literal draws a false overlap warning from GCC 12.
std::string UrlOf(const std::string& text)
{
    std::string url("./");
    url += text;
    url += ".html";
    return url;
}

// Menus as text: "A(B C(D)) E"; a '-' marks a branch stored collapsed.
CMenuItemArray ParseList(const std::string& s, size_t& pos);
// Reads one item starting at pos and leaves pos just past it, brackets included. It and ParseList
// call each other and share pos by reference. For "A(B C) D" it reads A, steps over '(', lets
// ParseList take B and C, steps over ')', and returns with pos on the space before D. ParseList
// calls it with pos inside the string and on neither a space nor a ')', so the first s[pos] needs
// no range check.
CMenuItem ParseItem(const std::string& s, size_t& pos)
{
    CMenuItem item;
    if (s[pos] == '-') {
        item.m_bExpanded = 0;
        ++pos;
    }
    std::string text;
    while (pos < s.size() && s[pos] != ' ' && s[pos] != '(' && s[pos] != ')')
        text += s[pos++];
    // Both texts start out equal, so that Dump can tell when the page changes one without the
    // other: it then prints a {copy ...} after the item.
    item.m_strText = item.m_strTextCopy = CString::FromUtf8(text);
    item.m_strUrl = CString::FromUtf8(UrlOf(text));
    item.m_strTarget = u"_blank";
    // A mark for the fourth text. As long as it is still there, Dump prints {reserved}, which
    // tells an array the page has written anew from one it has left alone.
    item.m_strReserved = u"r";
    if (pos < s.size() && s[pos] == '(') {
        ++pos;
        item.m_arrChildren = ParseList(s, pos);
        // Steps over the ')' at which ParseList stopped. If the bracket was never closed, pos ends
        // up one past the end, and the pos < s.size() tests still stop the parse.
        ++pos;
    }
    return item;
}
// Reads items until the end of the string or a ')', and leaves that ')' for ParseItem, which
// opened the bracket. An empty string gives an empty array. At the top level a stray ')' ends the
// parse, and the rest of the string is dropped without notice.
CMenuItemArray ParseList(const std::string& s, size_t& pos)
{
    CMenuItemArray items;
    while (pos < s.size() && s[pos] != ')') {
        if (s[pos] == ' ') {
            ++pos;
            continue;
        }
        CMenuItem item = ParseItem(s, pos);
        items.Add(item);
    }
    return items;
}
// The entry to the parser. Names should be unique within a menu, since PageRun::Item expects
// exactly one match for a text, and must not contain a space or a bracket, as these end a name.
CMenuItemArray Menu(const std::string& s)
{
    size_t pos = 0;
    return ParseList(s, pos);
}

// The same form back; links and targets are checked to travel with their items.
std::string Dump(const CMenuItemArray& items)
{
    // Prints an item plainly while its texts, link and target are what ParseItem gave it, and adds
    // braces for what differs. A test can therefore compare whole menus as short strings and still
    // notice a lost link.
    std::string out;
    for (INT_PTR i = 0; i < items.GetSize(); ++i) {
        const CMenuItem& it = items[i];
        if (!out.empty())
            out += ' ';
        // The collapsed mark is for items with children alone, as in Shown. A leaf with
        // m_bExpanded 0 prints without '-', so its flag goes unchecked.
        if (!it.m_bExpanded && it.m_arrChildren.GetSize())
            out += '-';
        const std::string text = it.m_strText.ToUtf8();
        out += text;
        if (it.m_strTextCopy != it.m_strText)
            out.append("{copy ").append(it.m_strTextCopy.ToUtf8()).append("}");
        // The link is compared with the one for the text as it is now. An item B renamed to Bee
        // that keeps its link prints as Bee{./B.html|_blank}, because ./Bee.html would be
        // expected. A new item with no target ends in "|}".
        if (it.m_strUrl.ToUtf8() != UrlOf(text) || it.m_strTarget != u"_blank")
            out.append("{").append(it.m_strUrl.ToUtf8()).append("|").append(it.m_strTarget.ToUtf8()).append("}");
        if (!it.m_strReserved.IsEmpty())
            out += "{reserved}";
        if (it.m_arrChildren.GetSize())
            out.append("(").append(Dump(it.m_arrChildren)).append(")");
    }
    return out;
}

// One run of a sheet holding the page: steps act on the open page, then OK or Cancel.
struct PageRun {
    // The page belongs to this struct and not to the sheet, which is local to Run, so Stored can
    // still read m_arrItems after the sheet has closed. What the tree shows has to be read inside
    // the steps.
    CGeneralPage page;
    QWidget* window = nullptr; // the page's widget while the sheet runs
    QTreeWidget* tree = nullptr;

    // Opens the sheet modally and returns what DoModal gives. The steps run inside that modal
    // loop, so results leave them through captured variables or expectations. The menu is parsed
    // into the page before the sheet opens.
    INT_PTR Run(const std::string& menu, const std::function<void(PageRun&)>& steps, int button = IDOK)
    {
        page.m_arrItems = Menu(menu);
        CPropertySheet sheet(u"Test");
        sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_HASHELP;
        sheet.AddPage(&page);
        // Has to be set up before DoModal, which does not return until the sheet closes. The
        // lambda can capture by reference because Run is still on the stack while it is called.
        OnNextModal([&](QWidget* sheetWindow) {
            window = WidgetOf(page);
            tree = ControlAs<QTreeWidget>(window, IDC_TREE);
            steps(*this);
            // The steps may have closed the sheet themselves, as Enter in the tree does. A click
            // is made just when the sheet is still the active modal window, and otherwise the
            // result of the steps stands.
            if (QApplication::activeModalWidget() == sheetWindow)
                Click(sheetWindow, button);
        });
        return sheet.DoModal();
    }

    QTreeWidgetItem* Item(const char* text) const
    {
        // Searches the whole tree, the "Menu" item and collapsed branches included. A missing or
        // repeated text fails the test but does not stop it: the caller then gets null or the
        // first match.
        const auto found = tree->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1) << text;
        return found.value(0);
    }
    QPoint At(const char* text) const
    {
        QTreeWidgetItem* item = Item(text);
        // Scrolling comes first because the rectangle is in viewport coordinates: one taken before
        // the scroll would point at another row. The point holds until the tree scrolls or
        // changes, so callers ask for it again after a step.
        tree->scrollToItem(item);
        return tree->visualItemRect(item).center();
    }
    // A real click and not a call to setCurrentItem, so the selection reaches the page by the same
    // path as a user's.
    void Select(const char* text) const { QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, At(text)); }
    bool Enabled(int id) const { return Control(window, id)->isEnabled(); }
    // What the tree shows now, in the same form as the stored menu.
    std::string Shown() const
    {
        // Held in a std::function so that the lambda can call itself by name. It prints the
        // children of the item it is given and not the item, which is why "Menu" does not appear
        // in the text.
        std::function<std::string(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* parent) {
            std::string out;
            for (int i = 0; i < parent->childCount(); ++i) {
                QTreeWidgetItem* c = parent->child(i);
                if (!out.empty())
                    out += ' ';
                if (c->childCount() && !c->isExpanded())
                    out += '-';
                out += c->text(0).toStdString();
                if (c->childCount())
                    out.append("(").append(walk(c)).append(")");
            }
            return out;
        };
        // Anything but exactly one top-level item gives "?", which matches no expected menu, so a
        // tree that lost or doubled its "Menu" item fails the comparison.
        return tree->topLevelItemCount() == 1 ? walk(tree->topLevelItem(0)) : "?";
    }
    std::string Stored() const { return Dump(page.m_arrItems); }

    // The mouse, as a user drags: press on an item, move past the drag distance, then on.
    void Press(const char* text)
    {
        // The move must go beyond startDragDistance or Qt takes it for a click: with a distance of
        // 10 the pointer goes 14 to the right. It goes just 2 down, to stay near the row pressed.
        // The button is left down, so the caller has to end with ReleaseAt.
        const QPoint at = At(text);
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseMove(tree->viewport(), at + QPoint(QApplication::startDragDistance() + 4, 2));
    }
    // Takes the item itself and does not scroll to it, so the item must already be in view.
    void Press(QTreeWidgetItem* item)
    {
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseMove(tree->viewport(), at + QPoint(QApplication::startDragDistance() + 4, 2));
    }
    static void MoveTo(QWidget* w, QPoint at) { QTest::mouseMove(w, at); }
    static void ReleaseAt(QWidget* w, QPoint at) { QTest::mouseRelease(w, Qt::LeftButton, {}, at); }
    // Three pixels above the bottom edge, halfway across. This is below the items as long as the
    // menu is short enough to leave room in the tree.
    QPoint Empty() const { return QPoint(tree->viewport()->width() / 2, tree->viewport()->height() - 3); }
};

// The menu mixes an open branch, a collapsed one, a collapsed one inside an open one, and a leaf.
// Comparing both the tree and the stored array with the input shows that loading and storing each
// keep the order, the nesting and the expanded state.
TEST(GeneralPage, OkStoresTheTreeAsShown)
{
    PageRun r;
    std::string shown, menuText;
    bool menuExpanded = false, nothingSelected = false;
    EXPECT_EQ(r.Run("A(B C(-D(y))) -E(F) G", [&](PageRun& p) {
        shown = p.Shown();
        QTreeWidgetItem* top = p.tree->topLevelItem(0);
        menuText = top->text(0).toStdString();
        menuExpanded = top->isExpanded();
        nothingSelected = p.tree->selectedItems().isEmpty();
    }), IDOK);
    EXPECT_EQ(menuText, "Menu");
    EXPECT_TRUE(menuExpanded);
    EXPECT_TRUE(nothingSelected);
    EXPECT_EQ(shown, "A(B C(-D(y))) -E(F) G");
    // The fourth text does not come back; all else does.
    EXPECT_EQ(r.Stored(), "A(B C(-D(y))) -E(F) G");
}

// A is gone from the tree when Cancel is clicked, yet both items come back, still with {reserved}.
// The edits live in the tree, and the array is left alone unless OK is pressed.
TEST(GeneralPage, CancelKeepsTheCopyAsGiven)
{
    PageRun r;
    EXPECT_EQ(r.Run("A B", [](PageRun& p) {
        p.Select("A");
        Click(p.window, IDC_DELETE);
    }, IDCANCEL), IDCANCEL);
    EXPECT_EQ(r.Stored(), "A{reserved} B{reserved}");
}

TEST(GeneralPage, MoveButtons)
{
    // Left puts an item right after its former parent: B in "A(B(x) C) D" lands between A and D.
    // Right makes it the last child of the item before it, which opens to show it. A branch moved
    // left or right arrives collapsed, and so do the branches inside it, as in "A(x -B(-y(z)))".
    struct Case {
        const char* menu;
        const char* select;
        int button;
        const char* want; // the menu stored on OK
    } cases[] = {
        {"A B C", "B", IDC_MOVE_UP, "B A C"},
        {"A B C", "C", IDC_MOVE_UP, "A C B"},
        {"A B C", "A", IDC_MOVE_DOWN, "B A C"},
        {"A B C", "C", IDC_MOVE_DOWN, "A B C"}, // a last item does not move
        {"A(B(x) C) D", "B", IDC_MOVE_LEFT, "A(C) -B(x) D"},
        {"A(B C(x))", "C", IDC_MOVE_LEFT, "A(B) -C(x)"},
        {"A -B(x)", "B", IDC_MOVE_RIGHT, "A(-B(x))"},
        {"A(x) B(y(z))", "B", IDC_MOVE_RIGHT, "A(x -B(-y(z)))"},
        {"A B", "A", IDC_MOVE_RIGHT, "A B"}, // a first item has nothing to go into
    };
    for (const auto& c : cases) {
        PageRun r;
        std::string selected;
        r.Run(c.menu, [&](PageRun& p) {
            p.Select(c.select);
            // Clicked even when disabled: a disabled button does nothing.
            QWidget* b = Control(p.window, c.button);
            QTest::mouseClick(b, Qt::LeftButton);
            QTreeWidgetItem* s = p.tree->currentItem();
            selected = s ? s->text(0).toStdString() : "";
        });
        EXPECT_EQ(r.Stored(), c.want) << c.menu << " moving " << c.select;
        EXPECT_EQ(selected, c.select) << "the moved item stays selected: " << c.menu;
    }
}

TEST(GeneralPage, ButtonsFollowTheSelection)
{
    // Up, Down, <<, >> for the item selected.
    struct Case {
        // Up needs an item before it under the same parent, and so does >>, which moves into that
        // item. Down needs one after it, and << needs a parent other than "Menu". So x, the first
        // child of B, gives "-DL-", and y, the last, gives "U-LR".
        const char* select;
        const char* want;
    } cases[] = {
        {"Menu", "----"}, {"A", "-D--"}, {"B", "UD-R"}, {"C", "U--R"}, {"x", "-DL-"}, {"y", "U-LR"},
    };
    PageRun r;
    r.Run("A B(x y) C", [&](PageRun& p) {
        std::string atStart;
        // Checked before anything is selected: these four do not wait for a selection, unlike the
        // move buttons.
        for (int id : {IDC_ADD, IDC_EDIT, IDC_DELETE, IDC_COPY})
            EXPECT_TRUE(p.Enabled(id));
        for (const auto& c : cases) {
            if (std::string(c.select) == "Menu")
                QTest::mouseClick(p.tree->viewport(), Qt::LeftButton, {},
                                  p.tree->visualItemRect(p.tree->topLevelItem(0)).center());
            else
                p.Select(c.select);
            std::string got;
            got += p.Enabled(IDC_MOVE_UP) ? 'U' : '-';
            got += p.Enabled(IDC_MOVE_DOWN) ? 'D' : '-';
            got += p.Enabled(IDC_MOVE_LEFT) ? 'L' : '-';
            got += p.Enabled(IDC_MOVE_RIGHT) ? 'R' : '-';
            EXPECT_EQ(got, c.want) << c.select;
        }
    });
}

} // namespace

namespace {

// Add opens the link dialog: OK there takes the text it was given.
void AnswerLinkDialog()
{
    // Call this before the action that opens the dialog. The dialog runs its own modal loop inside
    // that click or key press, so a handler set up afterwards would come too late to answer it.
    OnNextModal([](QWidget* dialog) { Click(dialog, IDOK); });
}

// The stored menu without the links and targets, for cases where the dialog decides them.
std::string Texts(std::string s)
{
    for (size_t open; (open = s.find('{')) != std::string::npos;)
        s.erase(open, s.find('}', open) - open + 1);
    return s;
}

TEST(GeneralPage, AddDeleteAndTheirKeys)
{
    // With nothing selected a new item goes last at the top level; otherwise it becomes the last
    // child of the selected item, which opens. Its number skips names in use at any depth and in
    // either case: with item2 at the top and Item1 inside A, the new one is Item3. Delete takes
    // the children along, and without a selection it does nothing.
    struct Case {
        const char* menu;
        const char* select; // "" for nothing
        std::function<void(PageRun&)> act;
        const char* want;
    } cases[] = {
        {"A B", "", [](PageRun& p) { AnswerLinkDialog(); Click(p.window, IDC_ADD); }, "A B Item1"},
        {"item2 A(Item1)", "", [](PageRun& p) { AnswerLinkDialog(); Click(p.window, IDC_ADD); }, "item2 A(Item1) Item3"},
        {"A -B(x)", "B", [](PageRun& p) { AnswerLinkDialog(); Click(p.window, IDC_ADD); }, "A B(x Item1)"},
        {"A B", "B", [](PageRun& p) { AnswerLinkDialog(); Key(p.tree, Qt::Key_Insert); }, "A B(Item1)"},
        {"A B(x) C", "B", [](PageRun& p) { Click(p.window, IDC_DELETE); }, "A C"},
        {"A B(x) C", "x", [](PageRun& p) { Key(p.tree, Qt::Key_Delete); }, "A B C"},
        // The selection goes on to the next entry, so a second Delete takes that one.
        {"A B C", "B", [](PageRun& p) { Key(p.tree, Qt::Key_Delete); Key(p.tree, Qt::Key_Delete); }, "A"},
        {"A B", "", [](PageRun& p) { Click(p.window, IDC_DELETE); }, "A B"},
    };
    for (auto& c : cases) {
        PageRun r;
        r.Run(c.menu, [&](PageRun& p) {
            if (*c.select)
                p.Select(c.select);
            c.act(p);
        });
        EXPECT_EQ(Texts(r.Stored()), c.want) << c.menu << " at " << c.select;
    }
}

// Add and Edit through the link dialog: what it opens with, and what OK or Cancel leaves.
TEST(GeneralPage, AddAndEditThroughTheLinkDialog)
{
    // Steps for the link dialog that choose a page of the site. Three modal windows are then
    // nested: the sheet, the link dialog and the page picker. The picker's handler is set up
    // first, because the click on IDC_SELECT does not return until the double-click has closed the
    // picker.
    const auto pickAbout = [](QWidget* link) {
        OnNextModal([](QWidget* picker) {
            auto* pages = ControlAs<QTreeWidget>(picker, IDC_PAGE_TREE);
            QTreeWidgetItem* about = pages->findItems(QStringLiteral("about"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
            ASSERT_NE(about, nullptr);
            DoubleClick(pages->viewport(), pages->visualItemRect(about).center());
        });
        // Entry 1 of the link type goes with choosing a page, and entry 0, used by the "add typed"
        // case, with typing an address. The type is set before the button or field that belongs to
        // it is used.
        Pick(link, IDC_LINK_TYPE, 1);
        Click(link, IDC_SELECT);
    };
    // In the wanted texts an added item has an empty target, while an edited one keeps _blank.
    // Choosing a page changes the link and leaves the text alone, so x becomes
    // x{./about.html|_blank}. Changing the text leaves the link alone.
    struct Case {
        const char* name;
        const char* select; // "" for nothing
        std::function<void(PageRun&)> open;
        std::function<void(QWidget*)> steps;
        int button;
        const char* opened; // caption | text as the dialog opened
        const char* want;
    } cases[] = {
        {"add typed", "", [](PageRun& p) { Click(p.window, IDC_ADD); },
         [](QWidget* d) {
             Type(d, IDC_TEXT, QStringLiteral("Shop"));
             Pick(d, IDC_LINK_TYPE, 0);
             Type(d, IDC_URL, QStringLiteral("https://example.com/shop"));
         },
         IDOK, "Add Menu Item|Item1", "A B(x) Shop{https://example.com/shop|}"},
        {"add to a page", "B", [](PageRun& p) { Key(p.tree, Qt::Key_Insert); }, pickAbout, IDOK,
         "Add Menu Item|Item1", "A B(x Item1{./about.html|})"},
        {"add cancelled", "", [](PageRun& p) { Click(p.window, IDC_ADD); },
         [](QWidget* d) { Type(d, IDC_TEXT, QStringLiteral("Z")); }, IDCANCEL, "Add Menu Item|Item1", "A B(x)"},
        {"edit typed", "B", [](PageRun& p) { Key(p.tree, Qt::Key_F2); },
         [](QWidget* d) { Type(d, IDC_TEXT, QStringLiteral("Bee")); }, IDOK, "Edit Menu Item|B",
         "A Bee{./B.html|_blank}(x)"},
        {"edit to a page by double-click", "", [](PageRun& p) { DoubleClick(p.tree->viewport(), p.At("x")); },
         pickAbout, IDOK, "Edit Menu Item|x", "A B(x{./about.html|_blank})"},
        {"edit cancelled", "A", [](PageRun& p) { Click(p.window, IDC_EDIT); },
         [](QWidget* d) { Type(d, IDC_TEXT, QStringLiteral("Z")); }, IDCANCEL, "Edit Menu Item|A", "A B(x)"},
    };
    // Declared outside the loop because the page is given its address: the document has to outlive
    // every run that uses it.
    CXmlDocument site;
    site.Parse(u"<site><page name=\"index\" url=\"./index.html\" current_page=\"true\"/>"
               u"<page name=\"about\" url=\"./about.html\"/></site>");
    for (auto& c : cases) {
        PageRun r;
        r.page.m_pSiteTree = &site;
        std::string opened, shown;
        r.Run("A B(x)", [&](PageRun& p) {
            if (*c.select)
                p.Select(c.select);
            // Set up inside the steps, after the sheet has opened, so that it meets the link
            // dialog and not the sheet. The caption and text are read before c.steps changes them.
            OnNextModal([&](QWidget* d) {
                opened = d->windowTitle().toStdString() + "|" +
                         ControlAs<QLineEdit>(d, IDC_TEXT)->text().toStdString();
                c.steps(d);
                Click(d, c.button);
            });
            c.open(p);
            // c.open returns after the link dialog has closed, so this reads the tree with the
            // dialog's result in it, before OK is clicked on the sheet.
            shown = p.Shown();
        });
        EXPECT_EQ(opened, c.opened) << c.name;
        EXPECT_EQ(r.Stored(), c.want) << c.name;
        EXPECT_EQ(shown, Texts(c.want)) << c.name << ": the tree shows what OK stores";
    }
}

TEST(GeneralPage, MenuStaysAndStaysOpen)
{
    PageRun r;
    bool stillOpen = false;
    int items = 0;
    r.Run("A B", [&](PageRun& p) {
        QTreeWidgetItem* top = p.tree->topLevelItem(0);
        const QPoint at = p.tree->visualItemRect(top).center();
        // Selects "Menu", so that the Delete button, the keys and the move buttons that follow are
        // all aimed at it. None of them may remove, fold or move it.
        QTest::mouseClick(p.tree->viewport(), Qt::LeftButton, {}, at);
        Click(p.window, IDC_DELETE);
        Key(p.tree, Qt::Key_Delete);
        Key(p.tree, Qt::Key_Left); // the key that folds an item up
        QTest::mouseDClick(p.tree->viewport(), Qt::LeftButton, {}, at);
        for (int id : {IDC_MOVE_UP, IDC_MOVE_DOWN, IDC_MOVE_LEFT, IDC_MOVE_RIGHT})
            QTest::mouseClick(Control(p.window, id), Qt::LeftButton);
        stillOpen = top->isExpanded();
        items = top->childCount();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(items, 2);
    EXPECT_EQ(r.Stored(), "A B");
}

// Puts raw bytes on the clipboard under the menu's format.
void PutMenuBytes(const QByteArray& bytes)
{
    // Not deleted here: the clipboard takes ownership of the object in setMimeData.
    auto* mime = new QMimeData;
    // Qt's name for a Windows clipboard format that has no MIME type of its own. The format name
    // in quotes has to match the one the page looks for, or Paste stays disabled.
    mime->setData(QStringLiteral("application/x-qt-windows-mime;value=\"SWR_MENU_DATA\""), bytes);
    QGuiApplication::clipboard()->setMimeData(mime);
}

// A menu's bytes as they travel on the clipboard.
QByteArray MenuBytes(const std::vector<const char16_t*>& texts)
{
    // Writes the items with their own Serialize, so the bytes follow the real format and the tests
    // need not spell it out. Only the texts are set, which is why tests that paste them compare
    // through Texts.
    CMenuBarItemArray items;
    items.SetSize(static_cast<INT_PTR>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        items[static_cast<INT_PTR>(i)].m_strText = texts[i];
    CMemFile file(256);
    {
        CArchive ar(&file, CArchive::store);
        items.Serialize(ar);
        // The archive buffers what it is given, and Close flushes that to the file. Data read
        // before this could lack the end of the menu.
        ar.Close();
    }
    const auto& data = file.Data();
    // The QByteArray makes its own copy, so it stays valid after the memory file goes out of
    // scope.
    return QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()));
}

// Another sheet or program changes the clipboard while the page is open: Paste follows.
TEST(GeneralPage, PasteFollowsTheClipboard)
{
    // The clipboard is shared by all tests in the process. Without this, a menu left by an earlier
    // test would have Paste enabled at the start.
    QGuiApplication::clipboard()->clear();
    PageRun r;
    bool offAtStart = false, onWithAMenu = false, offWithText = false, onAgain = false;
    r.Run("A", [&](PageRun& p) {
        offAtStart = !p.Enabled(IDC_PASTE);
        PutMenuBytes(MenuBytes({u"P", u"Q"}));
        // News of a clipboard change may need the event loop to reach the page, so the button's
        // state is waited for and not read at once.
        onWithAMenu = WaitFor([&] { return p.Enabled(IDC_PASTE); });
        QGuiApplication::clipboard()->setText(QStringLiteral("some text"));
        offWithText = WaitFor([&] { return !p.Enabled(IDC_PASTE); });
        PutMenuBytes(MenuBytes({u"R"}));
        onAgain = WaitFor([&] { return p.Enabled(IDC_PASTE); });
        Click(p.window, IDC_PASTE);
    });
    EXPECT_TRUE(offAtStart);
    EXPECT_TRUE(onWithAMenu);
    EXPECT_TRUE(offWithText);
    EXPECT_TRUE(onAgain);
    EXPECT_EQ(Texts(r.Stored()), "R");
    // The page's window is gone: a later change is told to no one.
    PutMenuBytes(MenuBytes({u"S"}));
    // Delivers what the change above may have queued, so that a notice still aimed at the closed
    // page would show up in this test and not in a later one.
    QCoreApplication::processEvents();
}

TEST(GeneralPage, CopyAndPaste)
{
    QGuiApplication::clipboard()->clear();
    PageRun copier;
    bool pasteOffAtStart = false, pasteOnAfterCopy = false;
    // B is selected to show that Copy takes the whole menu and not just the selected branch. The
    // sheet is then cancelled, which does not take the copy back.
    copier.Run("A(B(C(D(E(F))))) G", [&](PageRun& p) {
        pasteOffAtStart = !p.Enabled(IDC_PASTE);
        p.Select("B");
        Click(p.window, IDC_COPY);
        pasteOnAfterCopy = p.Enabled(IDC_PASTE);
    }, IDCANCEL);
    EXPECT_TRUE(pasteOffAtStart);
    EXPECT_TRUE(pasteOnAfterCopy);

    // The whole menu arrives, every branch open, nothing selected; Ctrl+V does the same.
    for (bool byKey : {false, true}) {
        // Both rounds paste from the one copy made above, so pasting must leave the clipboard as
        // it was. X and Y are gone afterwards: Paste replaces the menu and does not add to it.
        PageRun paster;
        bool nothingSelected = false;
        std::string shown;
        paster.Run("X -Y(z)", [&](PageRun& p) {
            p.Select("X");
            if (byKey)
                Key(p.tree, Qt::Key_V, Qt::ControlModifier);
            else
                Click(p.window, IDC_PASTE);
            nothingSelected = p.tree->selectedItems().isEmpty();
            shown = p.Shown();
        });
        EXPECT_EQ(shown, "A(B(C(D(E(F))))) G");
        EXPECT_TRUE(nothingSelected);
        // No braces in the result, so links and targets came through the clipboard too, down to
        // the sixth level.
        EXPECT_EQ(paster.Stored(), "A(B(C(D(E(F))))) G");
    }

    // Ctrl+C copies as the button does.
    PageRun keyCopier;
    keyCopier.Run("K(L)", [](PageRun& p) {
        p.Select("L");
        Key(p.tree, Qt::Key_C, Qt::ControlModifier);
    }, IDCANCEL);
    PageRun keyPaster;
    keyPaster.Run("X", [](PageRun& p) { Click(p.window, IDC_PASTE); });
    // K(L) and not the A(...) menu from before: Ctrl+C has replaced the earlier copy.
    EXPECT_EQ(keyPaster.Stored(), "K(L)");
}

TEST(GeneralPage, PasteOfDamagedOrEmptyDataLeavesTheTree)
{
    // Damaged data is cut from valid bytes. Taking three from the end leaves P readable and breaks
    // off within Q, so a paste that filled the tree while still reading would leave P behind.
    const QByteArray whole = MenuBytes({u"P", u"Q"});
    struct Case {
        const char* name;
        // The two zero bytes are given with their length, since a QByteArray made from a plain C
        // string would stop at the first zero and be empty.
        QByteArray bytes;
        bool reported; // the class library's command handling shows the error
    } cases[] = {
        {"cut in the second item", whole.left(whole.size() - 3), true},
        {"an empty menu", QByteArray("\0\0", 2), false},
        {"not a menu", QByteArray("\xff\xff\xff\xff\xff\xff", 6), true},
    };
    for (const auto& c : cases) {
        for (bool byKey : {false, true}) {
            PutMenuBytes(c.bytes);
            PageRun r;
            std::string shown;
            QString message;
            r.Run("A(B) C", [&](PageRun& p) {
                if (c.reported)
                    OnNextModal([&](QWidget* box) {
                        auto* m = qobject_cast<QMessageBox*>(box);
                        message = m ? m->text() : QString();
                        Key(box, Qt::Key_Return);
                    });
                if (byKey)
                    Key(p.tree, Qt::Key_V, Qt::ControlModifier);
                else
                    Click(p.window, IDC_PASTE);
                // The error box has to be gone before the tree is read. Run also depends on this:
                // it clicks OK just when the sheet is the active modal window again.
                WaitFor([&] { return QApplication::activeModalWidget() == p.window->window(); });
                shown = p.Shown();
            });
            EXPECT_EQ(shown, "A(B) C") << c.name;
            EXPECT_EQ(r.Stored(), "A(B) C") << c.name;
            // With no box the message stays empty and does not start with this text, so both sides
            // are false. One check thus covers the cases that report and the one that must keep
            // quiet.
            EXPECT_EQ(message.startsWith("The command could not be completed"), c.reported)
                << c.name << ": " << message.toStdString();
        }
    }
}

} // namespace

namespace {

TEST(GeneralPage, DragAndDrop)
{
    // Where the drop goes: an item's text, "Menu", "empty" (below the items), "outside" (over
    // the Add button), each after passing over C.
    struct Case {
        // A drop on another item makes the dragged one its last child, collapsed if it has
        // children: D(x) onto A gives "A(B -D(x))". An empty entry in the last column means the
        // selection is not checked.
        const char* menu;
        const char* drag;
        const char* drop;
        const char* want;
        const char* selected; // after the drop
    } cases[] = {
        {"A(B) C D(x)", "D", "A", "A(B -D(x)) C", "D"},
        {"A(B E) C", "E", "A", "A(E B) C", "E"},                 // onto its parent: first
        {"A(B) C D(x)", "C", "Menu", "C A(B) D(x)", "C"},        // a top item onto Menu: first
        {"A(B) C D(x)", "B", "Menu", "A C D(x) B", "B"},         // a second-level one: last
        {"A(B(y)) C", "A", "B", "A(B(y)) C", ""},                 // into its own subtree: nothing
        {"A(B(y)) C", "A", "y", "A(B(y)) C", ""},
        {"A(B) C", "A", "A", "A(B) C", ""},                       // onto itself: nothing
        {"A(B) C", "B", "empty", "A(B) C", ""},
        {"A(B) C", "B", "outside", "A(B) C", ""},
    };
    for (const auto& c : cases) {
        PageRun r;
        std::string selected, shown;
        r.Run(c.menu, [&](PageRun& p) {
            p.Press(c.drag);
            // Passing over C first gives the drag an earlier target. A drop outside the items must
            // then do nothing, and must not fall back on C as the last item passed.
            PageRun::MoveTo(p.tree->viewport(), p.At("C"));
            QPoint at;
            QWidget* over = p.tree->viewport();
            const std::string drop = c.drop;
            if (drop == "Menu") {
                at = p.tree->visualItemRect(p.tree->topLevelItem(0)).center();
            } else if (drop == "empty") {
                at = p.Empty();
            } else if (drop == "outside") {
                // Mouse positions are relative to the widget that gets the event, so the widget
                // changes together with the point. The release is over a button, which must not
                // drop the item anywhere.
                over = Control(p.window, IDC_ADD);
                at = over->rect().center();
            } else {
                at = p.At(c.drop);
            }
            PageRun::MoveTo(over, at);
            PageRun::ReleaseAt(over, at);
            QTreeWidgetItem* s = p.tree->currentItem();
            // The current item and the selected one can differ in Qt, so an item counts here just
            // when it is both.
            selected = s && s->isSelected() ? s->text(0).toStdString() : "";
            shown = p.Shown();
        });
        EXPECT_EQ(r.Stored(), c.want) << c.menu << ": " << c.drag << " onto " << c.drop;
        if (*c.selected) {
            EXPECT_EQ(selected, c.selected) << c.menu << ": " << c.drag << " onto " << c.drop;
        }
    }
}

// Past every window of ours the pointer is over no window at all: the drag shows it cannot drop
// there, and released there it moves nothing and the sheet stays.
TEST(GeneralPage, DragReleasedOverTheBareScreen)
{
    PageRun r;
    bool bare = false, noDropCursor = false, noHighlight = false, sheetStays = false, released = false;
    std::string shown;
    r.Run("A B(x) C", [&](PageRun& p) {
        p.Press("A");
        PageRun::MoveTo(p.tree->viewport(), p.At("B"));
        QWidget* sheet = p.window->window();
        const QRect screen = sheet->screen()->geometry();
        // Two pixels in from the corner, still on the screen: on one of 800 by 600 the corner is
        // (799, 599) and the point (797, 597).
        const QPoint away = screen.bottomRight() - QPoint(2, 2);
        // Confirms what the test rests on: no window of this program lies at that point. On a
        // screen too small for this, the test fails here and its other results mean little.
        bare = !sheet->frameGeometry().contains(away) && !QApplication::topLevelAt(away);
        // The events still go to the tree's viewport, so the screen point is turned into its
        // coordinates, where it may lie far outside the viewport's own rectangle.
        const QPoint local = p.tree->viewport()->mapFromGlobal(away);
        PageRun::MoveTo(p.tree->viewport(), local);
        // LoadCursor gives the same shared handle each time for a system cursor, so comparing
        // handles is enough.
        noDropCursor = ::GetCursor() == ::LoadCursor(nullptr, IDC_NO);
        noHighlight = TreeDropTarget(p.page.m_tree).isNull();
        PageRun::ReleaseAt(p.tree->viewport(), local);
        released = !p.page.m_bDragging && !::GetCapture();
        sheetStays = QApplication::activeModalWidget() == sheet && p.page.GetSafeHwnd();
        shown = p.Shown();
    });
    EXPECT_TRUE(bare);
    EXPECT_TRUE(noDropCursor);
    EXPECT_TRUE(noHighlight);
    EXPECT_TRUE(released);
    EXPECT_TRUE(sheetStays);
    EXPECT_EQ(shown, "A B(x) C");
    EXPECT_EQ(r.Stored(), "A B(x) C");
}

TEST(GeneralPage, DragShowsWhereItGoes)
{
    PageRun r;
    bool captured = false, imageShown = false, imageFollows = false, highlightOverC = false;
    bool arrowInTree = false, noOutside = false, highlightGoneOutside = false, releasedCapture = false;
    bool buttonsForNewPlace = false;
    r.Run("A B(x) C", [&](PageRun& p) {
        p.Press("A");
        // The page holds the capture during a drag, not the tree. That is how it hears of moves
        // and of the release outside the tree.
        captured = ::GetCapture() == p.page.GetSafeHwnd();
        QWidget* image = CImageList::TdDragWindow();
        imageShown = image && image->isVisible();
        PageRun::MoveTo(p.tree->viewport(), p.At("C"));
        const QPoint cursor = p.tree->viewport()->mapToGlobal(p.At("C"));
        // The length is the sum of the horizontal and vertical distances. An image 20 across and
        // 15 down from the cursor gives 35 and passes; 30 and 15 give 45 and fail.
        imageFollows = image && (image->geometry().topLeft() - cursor).manhattanLength() < 40;
        highlightOverC = TreeDropTarget(p.page.m_tree) == QStringLiteral("C");
        arrowInTree = ::GetCursor() == ::LoadCursor(nullptr, IDC_ARROW);
        QWidget* add = Control(p.window, IDC_ADD);
        PageRun::MoveTo(add, add->rect().center());
        noOutside = ::GetCursor() == ::LoadCursor(nullptr, IDC_NO);
        highlightGoneOutside = TreeDropTarget(p.page.m_tree).isNull();
        // Back over B and dropped there: A becomes B's last child, collapsed, selected.
        PageRun::MoveTo(p.tree->viewport(), p.At("B"));
        PageRun::ReleaseAt(p.tree->viewport(), p.At("B"));
        releasedCapture = !::GetCapture();
        // A now stands after x inside B: there is an item before it, none after it, and a parent
        // to leave. The buttons must show this after the drop without a further click.
        buttonsForNewPlace = p.Enabled(IDC_MOVE_UP) && !p.Enabled(IDC_MOVE_DOWN) && p.Enabled(IDC_MOVE_LEFT) && p.Enabled(IDC_MOVE_RIGHT);
    });
    EXPECT_TRUE(captured);
    EXPECT_TRUE(imageShown);
    EXPECT_TRUE(imageFollows);
    EXPECT_TRUE(highlightOverC);
    EXPECT_TRUE(arrowInTree);
    EXPECT_TRUE(noOutside);
    EXPECT_TRUE(highlightGoneOutside);
    EXPECT_TRUE(releasedCapture);
    EXPECT_TRUE(buttonsForNewPlace);
    EXPECT_EQ(r.Stored(), "B(x A) C");
}

TEST(GeneralPage, DraggingMenuStartsNothing)
{
    PageRun r;
    // Both start as true, the wrong answer, so the test also fails if the steps never run.
    bool captured = true, dragging = true;
    r.Run("A B", [&](PageRun& p) {
        // Uses the overload that takes an item, with the "Menu" item at the top of the tree. The
        // move to B that follows would be a valid drop for an ordinary item.
        p.Press(p.tree->topLevelItem(0));
        PageRun::MoveTo(p.tree->viewport(), p.At("B"));
        captured = ::GetCapture() != nullptr;
        dragging = p.page.m_bDragging;
        PageRun::ReleaseAt(p.tree->viewport(), p.At("B"));
    });
    EXPECT_FALSE(captured);
    EXPECT_FALSE(dragging);
    EXPECT_EQ(r.Stored(), "A B");
}

TEST(GeneralPage, LosingTheCaptureEndsTheDragWithoutAMove)
{
    PageRun r;
    bool ended = false;
    r.Run("A B(x) C", [&](PageRun& p) {
        p.Press("A");
        PageRun::MoveTo(p.tree->viewport(), p.At("B"));
        ::SetCapture(Control(p.window, IDC_ADD) ? TdHandleFromWidget(Control(p.window, IDC_ADD)) : nullptr);
        // Read before any mouse release: giving the capture to another window must by itself clear
        // the flag, take away the drag image and remove the highlight.
        ended = !p.page.m_bDragging && !CImageList::TdDragWindow() && TreeDropTarget(p.page.m_tree).isNull();
        ::ReleaseCapture();
        // B would accept A as a drop, so a drag that had not really ended would move A here and
        // change the stored menu.
        PageRun::ReleaseAt(p.tree->viewport(), p.At("B"));
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(r.Stored(), "A B(x) C");
}

} // namespace

#include "OpenRecorder.h"
#include "ShellApi.h"

namespace {

TEST(GeneralPage, HelpPathBesideTheModule)
{
    // In ".swx64" the whole ending has to be replaced: if ".swx" alone were, "Tierdrop.pdf64"
    // would be left. A name without one of these endings comes back unchanged.
    const char* cases[][2] = {
        {"C:\\x\\Tierdrop.uswx", "C:\\x\\Tierdrop.pdf"},
        {"C:\\x\\Tierdrop.swx64", "C:\\x\\Tierdrop.pdf"},
        {"C:\\x\\Tierdrop.swx", "C:\\x\\Tierdrop.pdf"},
        {"/opt/a.swx/Tierdrop.uswx", "/opt/a.pdf/Tierdrop.pdf"},
        {"/opt/Tierdrop", "/opt/Tierdrop"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CGeneralPage::HelpFilePath(CString::FromUtf8(c[0])).ToUtf8(), c[1]) << c[0];
}

TEST(GeneralPage, HelpOpensTheManual)
{
    OpenRecorder recorder;
    // Sends file links opened through QDesktopServices to the recorder, so no viewer starts on the
    // machine running the test. The handler is global to the process and the recorder is local, so
    // it is removed again after each run.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    PageRun r;
    bool helpEnabled = false;
    r.Run("A", [&](PageRun& p) {
        QWidget* sheet = p.window->window();
        helpEnabled = Control(sheet, IDHELP)->isEnabled();
        // Clicked although disabled, to show that nothing gets opened that way either.
        Click(sheet, IDHELP);
    });
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // This page was added without PSP_HASHELP: its sheet offers no help.
    EXPECT_FALSE(helpEnabled);
    EXPECT_TRUE(recorder.opened.isEmpty());

    WCHAR self[MAX_PATH] = {};
    // Asks for the module that holds the page's code by the address of one of its functions. This
    // can be a library and not the test program, and the manual's path is built from that module's
    // path.
    GetModuleFileNameW(TdModuleFromAddress(reinterpret_cast<const void*>(&CGeneralPage::OpenHelpFile)), self, MAX_PATH);
    const QString want = QUrl::fromLocalFile(QString::fromUtf16(CGeneralPage::HelpFilePath(self).GetString())).toString();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    PageRun withHelp;
    // Set before Run adds the page to a sheet. The sheet's own PSH_HASHELP, which Run sets for
    // every test, is not enough to enable Help for a page.
    withHelp.page.m_psp.dwFlags |= PSP_HASHELP;
    withHelp.Run("A", [&](PageRun& p) { Click(p.window->window(), IDHELP); });
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // The recorder is the one from the first run and was still empty then, so a list of exactly
    // one entry also shows that the manual is opened once.
    EXPECT_EQ(recorder.opened, QStringList{want});
}

} // namespace

namespace {

TEST(GeneralPage, EnterInTheTreePressesOk)
{
    PageRun r;
    // IDCANCEL is what Run would click if Enter had not closed the sheet. A result of IDOK can
    // therefore come from the key alone.
    EXPECT_EQ(r.Run("A(B) C", [](PageRun& p) {
        p.Select("C");
        Key(p.tree, Qt::Key_Delete);
        Key(p.tree, Qt::Key_Return);
    }, IDCANCEL), IDOK);
    EXPECT_EQ(r.Stored(), "A(B)");
}

} // namespace

namespace {

// A mnemonic clicks its button the way Qt clicks one from the keyboard, after a moment.
TEST(GeneralPage, MnemonicsPressTheirButtons)
{
    // Paste starts off whatever an earlier test left on the clipboard, so that waiting for it
    // after Alt+C waits for that copy.
    QGuiApplication::clipboard()->clear();
    PageRun r;
    bool pasteOff = false, moved = false, copied = false, pasted = false, movedDown = false, deleted = false;
    r.Run("A B(x) C", [&](PageRun& p) {
        pasteOff = !p.Enabled(IDC_PASTE);
        p.Select("C");
        Key(p.tree, Qt::Key_U, Qt::AltModifier); // Move &Up
        moved = WaitFor([&] { return p.Shown() == "A C B(x)"; });
        Key(p.tree, Qt::Key_C, Qt::AltModifier); // &Copy
        copied = WaitFor([&] { return p.Enabled(IDC_PASTE); });
        // Takes C away so that the paste has something to bring back. Otherwise the tree would
        // already show "A C B(x)", and the wait below would succeed before anything was pasted.
        Key(p.tree, Qt::Key_Delete);
        Key(p.tree, Qt::Key_P, Qt::AltModifier); // &Paste
        pasted = WaitFor([&] { return p.Shown() == "A C B(x)"; });
        // Move Down and Delete have keys of their own: Alt+D moves, it does not only focus.
        p.Select("A");
        Key(p.tree, Qt::Key_D, Qt::AltModifier); // Move &Down
        movedDown = WaitFor([&] { return p.Shown() == "C A B(x)"; });
        Key(p.tree, Qt::Key_L, Qt::AltModifier); // De&lete, on the moved entry
        deleted = WaitFor([&] { return p.Shown() == "C B(x)"; });
    });
    EXPECT_TRUE(pasteOff);
    EXPECT_TRUE(moved);
    EXPECT_TRUE(copied);
    EXPECT_TRUE(pasted);
    EXPECT_TRUE(movedDown);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(r.Stored(), "C B(x)");
}

// A new entry below the part of the tree shown is scrolled into view.
TEST(GeneralPage, AddShowsTheNewEntry)
{
    // Builds "E1 E2 ... E60", meant to be more rows than the tree can show at once, so that an
    // entry added at the end starts out of view.
    std::string menu;
    for (int i = 1; i <= 60; ++i)
        menu += (i > 1 ? " E" : "E") + std::to_string(i);
    PageRun r;
    r.Run(menu, [](PageRun& p) {
        AnswerLinkDialog();
        Click(p.window, IDC_ADD);
        // Uses Item and not At, which would scroll to the entry itself and hide a page that does
        // not.
        QTreeWidgetItem* added = p.Item("Item1");
        ASSERT_NE(added, nullptr);
        // The whole row has to lie inside the viewport; one cut off at the lower edge fails.
        EXPECT_TRUE(p.tree->viewport()->rect().contains(p.tree->visualItemRect(added)));
    });
}

} // namespace

namespace {

// Up, Down, <<, >> as "UDLR", a '-' for each one disabled.
std::string MoveButtons(const PageRun& p)
{
    std::string got;
    got += p.Enabled(IDC_MOVE_UP) ? 'U' : '-';
    got += p.Enabled(IDC_MOVE_DOWN) ? 'D' : '-';
    got += p.Enabled(IDC_MOVE_LEFT) ? 'L' : '-';
    got += p.Enabled(IDC_MOVE_RIGHT) ? 'R' : '-';
    return got;
}

// After Paste nothing is selected, so no move applies; a selection in the pasted tree then
// sets the buttons as it does in any other.
TEST(GeneralPage, MoveButtonsFollowTheSelectionAfterPaste)
{
    QGuiApplication::clipboard()->clear();
    PageRun copier;
    // Copied with nothing selected, which still takes the whole menu.
    copier.Run("A B(x y) C", [](PageRun& p) { Click(p.window, IDC_COPY); }, IDCANCEL);
    const struct {
        const char* select;
        const char* want;
    } cases[] = {{"A", "-D--"}, {"B", "UD-R"}, {"C", "U--R"}, {"x", "-DL-"}, {"y", "U-LR"}};
    PageRun r;
    std::string afterPaste;
    // Results are gathered while the sheet is open and compared after it closes, in the order of
    // the cases.
    std::vector<std::string> got;
    r.Run("P(Q R)", [&](PageRun& p) {
        p.Select("R"); // Up, << and >> enabled before the paste
        Click(p.window, IDC_PASTE);
        afterPaste = MoveButtons(p);
        for (const auto& c : cases) {
            p.Select(c.select);
            got.push_back(MoveButtons(p));
        }
    });
    EXPECT_EQ(afterPaste, "----");
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(got.at(i), cases[i].want) << cases[i].select;
    EXPECT_EQ(r.Stored(), "A B(x y) C");
}

// Delete stands for the Delete button only while the tree has the focus: on a button it is
// that button's key, and deletes nothing.
TEST(GeneralPage, DeleteKeyOnAButtonDeletesNothing)
{
    PageRun r;
    std::string onButton, inTree;
    bool focused = true;
    r.Run("A B C", [&](PageRun& p) {
        p.Select("B");
        // B stands in the middle, so Move Up is enabled for it. This matters because a disabled
        // button cannot take the focus.
        for (int id : {IDC_ADD, IDC_MOVE_UP, IDC_COPY}) {
            Control(p.window, id)->setFocus();
            // Stays true only if all three buttons really took the focus. Without this check the
            // keys could have gone elsewhere, and the unchanged tree would prove nothing.
            focused = focused && QApplication::focusWidget() == Control(p.window, id);
            Key(p.window, Qt::Key_Delete);
        }
        onButton = p.Shown();
        p.tree->setFocus();
        // The same key with the focus back in the tree deletes B. This shows that B was still
        // selected and that it was the focus that made the difference.
        Key(p.tree, Qt::Key_Delete);
        inTree = p.Shown();
    });
    EXPECT_TRUE(focused);
    EXPECT_EQ(onButton, "A B C");
    EXPECT_EQ(inTree, "A C");
    EXPECT_EQ(r.Stored(), "A C");
}

// Each way of folding an item up, checked at once: "Menu" never shows collapsed.
TEST(GeneralPage, MenuRefusesEveryCollapse)
{
    const struct {
        const char* name;
        std::function<void(PageRun&, QPoint)> act;
    } cases[] = {
        {"Left", [](PageRun& p, QPoint) { Key(p.tree, Qt::Key_Left); }},
        {"Minus", [](PageRun& p, QPoint) { Key(p.tree, Qt::Key_Minus); }},
        {"double-click", [](PageRun& p, QPoint at) { DoubleClick(p.tree->viewport(), at); }},
        {"collapse call", [](PageRun& p, QPoint) { p.tree->collapseItem(p.tree->topLevelItem(0)); }},
    };
    for (const auto& c : cases) {
        PageRun r;
        bool open = false, childrenShown = false;
        r.Run("A(B) C", [&](PageRun& p) {
            QTreeWidgetItem* top = p.tree->topLevelItem(0);
            const QPoint at = p.tree->visualItemRect(top).center();
            // Makes "Menu" the current item, since the Left and Minus keys act on the current one.
            // Every case gets a fresh sheet, so one way of folding cannot affect the next.
            QTest::mouseClick(p.tree->viewport(), Qt::LeftButton, {}, at);
            c.act(p, at);
            open = top->isExpanded();
            // The rectangle of an item under a collapsed parent is not valid. This catches a tree
            // that says it is expanded while its rows are hidden.
            childrenShown = p.tree->visualItemRect(top->child(0)).isValid();
        });
        EXPECT_TRUE(open) << c.name;
        EXPECT_TRUE(childrenShown) << c.name;
        EXPECT_EQ(r.Stored(), "A(B) C") << c.name;
    }
}

} // namespace

// Where its template puts each control, inside the sheet, and its picture.
TEST(GeneralPage, GeometryAndPicture)
{
    // Builds its sheet directly, without PageRun, since no steps on the items are needed. The
    // items are there to fill the tree for the picture.
    CGeneralPage page;
    for (const char16_t* text : {u"Home", u"Products", u"Contact"}) {
        CMenuItem item;
        item.m_strText = item.m_strTextCopy = text;
        page.m_arrItems.Add(item);
    }
    CPropertySheet sheet(u"Menu Properties");
    sheet.AddPage(&page);
    OnNextModal([&](QWidget* w) {
        ExpectTemplateGeometry(WidgetOf(page), CGeneralPage::IDD);
        SavePicture(w, QStringLiteral("general-page"));
        // Closes the sheet so that DoModal can return; it counts as Cancel, which the last line
        // checks.
        Key(w, Qt::Key_Escape);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

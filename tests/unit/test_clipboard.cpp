// The menu on the clipboard: the stream's bytes, copy and paste, refused blocks, the paste
// button, and the platform pieces underneath (formats, shared blocks, windows by id).
#include <gtest/gtest.h>

#include "../clipboard/MenuSample.h"
#include "ArchiveBytes.h"
#include "Gdi.h"
#include "MenuClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPushButton>

using namespace menusample;

namespace {

// Qt's name for a Windows clipboard format registered by name; the part in quotes is that format's
// name.
const char* const kMime = "application/x-qt-windows-mime;value=\"SWR_MENU_DATA\"";

// In-process clipboard: offscreen unless the run chose a platform, so that parallel test
// processes never share a desktop's clipboard.
QClipboard* TestClipboard()
{
    // Qt reads this variable when the application object is created, so it has to be set before
    // the call below. A platform already chosen in the environment is kept.
    if (!QCoreApplication::instance() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!TdEnsureGuiApplication())
        return nullptr;
    return QGuiApplication::clipboard();
}

void PutBlock(const Bytes& bytes)
{
    // The clipboard takes ownership in setMimeData, so this object is not deleted here.
    auto* data = new QMimeData;
    data->setData(kMime, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    TestClipboard()->setMimeData(data);
}

Bytes GetBlock()
{
    const QMimeData* data = TestClipboard()->mimeData();
    // A missing format and a block of no bytes both come back as an empty vector.
    if (!data || !data->hasFormat(kMime))
        return {};
    QByteArray b = data->data(kMime);
    return Bytes(b.begin(), b.end());
}

// Two top-level items, the second with one child: written from the count and string forms.
const Bytes kSmallMenu = {
    0x02, 0x00,                                      // two top-level items
    0xFF, 0xFE, 0xFF, 0x02, 'H', 0x00, 'i', 0x00,    // "Hi"
    0xFF, 0xFE, 0xFF, 0x01, 'u', 0x00,               // "u"
    0xFF, 0xFE, 0xFF, 0x00,                          // ""
    0xFF, 0xFE, 0xFF, 0x00,                          // ""
    0xFF, 0xFE, 0xFF, 0x02, 'H', 0x00, 'i', 0x00,    // "Hi"
    0x00, 0x00,                                      // no children
    0xFF, 0xFE, 0xFF, 0x02, 0xE9, 0x00, 0x3D, 0xD8,  // U+00E9, then a high surrogate alone
    0xFF, 0xFE, 0xFF, 0x00,
    0xFF, 0xFE, 0xFF, 0x06, '_', 0x00, 'b', 0x00, 'l', 0x00, 'a', 0x00, 'n', 0x00, 'k', 0x00,
    0xFF, 0xFE, 0xFF, 0x01, 'r', 0x00,
    0xFF, 0xFE, 0xFF, 0x00,
    0x01, 0x00,                                      // one child
    0xFF, 0xFE, 0xFF, 0x01, 'c', 0x00,
    0xFF, 0xFE, 0xFF, 0x00, 0xFF, 0xFE, 0xFF, 0x00, 0xFF, 0xFE, 0xFF, 0x00, 0xFF, 0xFE, 0xFF, 0x00,
    0x00, 0x00,
};

// The same menu as kSmallMenu, built as objects. The byte form holds five texts and a child count
// per item, so the final 0 given for the second item has no counterpart there.
CMenuItemArray SmallMenu()
{
    CMenuItemArray m;
    AddItem(m, u"Hi", u"u", u"", u"", u"Hi");
    CMenuItem& second = AddItem(m, u"\u00E9\xD83D", u"", u"_blank", u"r", u"", 0);
    AddItem(second.m_arrChildren, u"c");
    return m;
}

// Five empty texts, then the count of children that follow.
void PutItem(Bytes& b, DWORD children)
{
    for (int s = 0; s < 5; ++s)
        PutString(b, u"");
    PutCount(b, children);
}

// Items nested depth levels deep, one per level.
Bytes Chain(int depth)
{
    Bytes b;
    PutCount(b, 1);
    // Every item but the last claims one child. Chain(2) is the count 1, an item with child count
    // 1, then an item with child count 0.
    for (int i = 0; i < depth; ++i)
        PutItem(b, i + 1 < depth ? 1 : 0);
    return b;
}

// A count the data cannot hold: the claimed count, then a single childless item.
Bytes Claims(DWORD topLevel, DWORD children)
{
    Bytes b;
    PutCount(b, topLevel);
    PutItem(b, children);
    // With a child count, the one item that follows is the first of the claimed children; without
    // one, the item above is the only one of the claimed top level.
    if (children)
        PutItem(b, 0);
    return b;
}

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so the tests can use the
        // clipboard without checking for null.
        if (!TestClipboard())
            GTEST_SKIP() << "no GUI application in this process";
        // Nothing that an earlier test copied may satisfy a later paste.
        TestClipboard()->clear();
    }
};

} // namespace

TEST_F(Clipboard, CopyWritesTheStreamUnderTheNamedFormat)
{
    CMenuBarItemArray bars = ToBarItems(SmallMenu());
    EXPECT_TRUE(CopyMenuToClipboard(bars));
    EXPECT_EQ(GetBlock(), kSmallMenu);

    CMenuBarItemArray empty;
    CopyMenuToClipboard(empty);
    // An empty menu still puts a block on the clipboard: the two-byte count 0.
    EXPECT_EQ(GetBlock(), (Bytes{0x00, 0x00}));
}

TEST_F(Clipboard, PasteReadsTheStreamAndIgnoresTheRestOfTheBlock)
{
    Bytes block = kSmallMenu;
    // A global memory block can be larger than the size asked for, so reading has to end where the
    // counts say and not at the end of the block.
    block.insert(block.end(), {0xDE, 0xAD, 0x00, 0x00, 0xFF});
    PutBlock(block);
    CMenuBarItemArray got;
    EXPECT_TRUE(PasteMenuFromClipboard(got));
    // The stream carries no expanded state, so the pasted items all arrive expanded, whatever the
    // source had.
    EXPECT_EQ(Dump(got), Dump(AllExpanded(SmallMenu())));
}

TEST_F(Clipboard, CopyThenPasteGivesBackTheMenuExpanded)
{
    const CMenuItemArray source = Build();
    CMenuBarItemArray bars = ToBarItems(source);
    CopyMenuToClipboard(bars);

    CMenuBarItemArray got;
    ASSERT_TRUE(PasteMenuFromClipboard(got));
    CMenuItemArray pasted = ToMenuItems(got);
    EXPECT_EQ(Dump(pasted), Dump(AllExpanded(source)));
    // The fifth level arrives under the same parents.
    const CMenuItem& l5 = pasted[1].m_arrChildren[0].m_arrChildren[0].m_arrChildren[0].m_arrChildren[0];
    // The text holds a surrogate pair and a high surrogate on its own. Both must survive, so the
    // units have to travel unchanged, without a conversion that would replace the unpaired one.
    EXPECT_EQ(l5.m_strText.str(), std::u16string(u"L5 \U0001F600 \xD800"));
    EXPECT_EQ(pasted[1].m_arrChildren[0].m_arrChildren[0].m_arrChildren[0].m_arrChildren.GetSize(), 2);
    // The data is the clipboard's: pasting again gives the same.
    CMenuBarItemArray again;
    PasteMenuFromClipboard(again);
    EXPECT_EQ(Dump(again), Dump(got));
}

TEST_F(Clipboard, NothingToPaste)
{
    CMenuBarItemArray items;
    EXPECT_FALSE(PasteMenuFromClipboard(items)); // empty clipboard
    TestClipboard()->setText(QStringLiteral("not a menu"));
    EXPECT_FALSE(PasteMenuFromClipboard(items));
    CMenuBarItemArray empty;
    CopyMenuToClipboard(empty);
    // A readable block with no items counts as nothing to paste and returns false; only unreadable
    // blocks raise an exception.
    EXPECT_FALSE(PasteMenuFromClipboard(items)); // an empty menu
    EXPECT_EQ(items.GetSize(), 0);
}

TEST_F(Clipboard, UnreadableBlocksAreRefusedAndTheMenuKept)
{
    struct Case {
        const char* name;
        Bytes block;
        int cause;
    };
    // Plain text fails as a short read: "he" is taken as a count of 0x6568 items, then 'l' as a
    // string length of 108 with only eight bytes left.
    std::vector<Case> cases = {
        {"empty block", {}, CArchiveException::endOfFile},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, CArchiveException::endOfFile},
        {"huge count, one item", Claims(0xFFFFFFFF, 0), CArchiveException::endOfFile},
        {"huge child count, one child", Claims(1, 0x7FFFFFFF), CArchiveException::endOfFile},
        {"huge string length", Bytes{0x01, 0x00, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0},
         CArchiveException::endOfFile},
        {"one level too deep", Chain(CArchive::kMaxDepth + 1), CArchiveException::tooDeep},
    };
    // Each shorter prefix of the valid stream must fail, from no bytes to all but one. The last
    // two bytes are the child's own count of children, so even losing one of them is noticed.
    for (size_t n = 0; n < kSmallMenu.size(); ++n)
        cases.push_back({"cut short", Bytes(kSmallMenu.begin(), kSmallMenu.begin() + static_cast<long>(n)),
                         CArchiveException::endOfFile});

    CMenuBarItemArray items = ToBarItems(Build());
    const std::string before = Dump(items);
    for (const Case& c : cases) {
        PutBlock(c.block);
        try {
            PasteMenuFromClipboard(items);
            // ADD_FAILURE records the failure and goes on to the next block, where FAIL would end
            // the test. Either return value counts as accepted.
            ADD_FAILURE() << c.name << " (" << c.block.size() << " bytes) was accepted";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.name << " (" << c.block.size() << " bytes)";
        }
        // The caller's menu must be unchanged even when several items were read before the
        // failure.
        EXPECT_EQ(Dump(items), before) << c.name;
    }
}

TEST_F(Clipboard, DeepestAcceptedMenuTravels)
{
    PutBlock(Chain(CArchive::kMaxDepth));
    CMenuBarItemArray got;
    ASSERT_TRUE(PasteMenuFromClipboard(got));
    int depth = 0;
    // Each step goes down to the only item's children. The innermost item has none, so the size is
    // 0 there and the loop ends with depth equal to the number of levels.
    for (const CMenuBarItemArray* level = &got; level->GetSize() == 1; level = &(*level)[0].m_arrChildren)
        ++depth;
    EXPECT_EQ(depth, CArchive::kMaxDepth);
    CopyMenuToClipboard(got);
    EXPECT_EQ(GetBlock(), Chain(CArchive::kMaxDepth));
}

TEST_F(Clipboard, PasteButtonFollowsTheClipboard)
{
    // Widgets need a QApplication; the cast gives null for a plain QGuiApplication.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        GTEST_SKIP() << "widgets need a QApplication";
    auto* page = new QWidget;
    auto* group = new QWidget(page);
    // The button sits in a group, not directly on the page, so it is found only by a search that
    // goes below the direct children.
    auto* paste = new QPushButton(group);
    auto* other = new QPushButton(page);
    // 1182 is the id UpdatePasteButton acts on. The button with 1181 is there to show that others
    // keep their state.
    TdSetDlgCtrlID(paste, 1182);
    TdSetDlgCtrlID(other, 1181);
    CWnd wnd;
    ASSERT_TRUE(wnd.Attach(TdHandleFromWidget(page)));

    TestClipboard()->setText(QStringLiteral("text"));
    UpdatePasteButton(&wnd);
    EXPECT_FALSE(paste->isEnabled());
    CMenuBarItemArray empty;
    CopyMenuToClipboard(empty); // an empty menu is still a menu on the clipboard
    UpdatePasteButton(&wnd);
    EXPECT_TRUE(paste->isEnabled());
    EXPECT_TRUE(other->isEnabled());
    TestClipboard()->clear();
    UpdatePasteButton(&wnd);
    EXPECT_FALSE(paste->isEnabled());
    EXPECT_TRUE(other->isEnabled());

    // Windows without the button are left alone.
    UpdatePasteButton(nullptr);
    CWnd* button = wnd.GetDlgItem(1181);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button, wnd.GetDlgItem(1181)); // one temporary per handle
    EXPECT_EQ(button->GetDlgCtrlID(), 1181);
    // This button has no child with id 1182, so it serves as a window without a paste button.
    UpdatePasteButton(button);
    EXPECT_EQ(wnd.GetDlgItem(9999), nullptr);

    // Deleting the page deletes its child widgets too, and the attached CWnd must then hold no
    // handle.
    delete page;
    EXPECT_EQ(wnd.m_hWnd, nullptr); // the handle went with its widget
}

TEST(ClipboardPlatform, FormatsAreRegisteredByName)
{
    UINT id = RegisterClipboardFormatW(u"SWR_MENU_DATA");
    EXPECT_EQ(id, g_cfMenuData);
    EXPECT_GE(id, 0xC000u);
    // Names are compared without regard to case, so the same id comes back. Registered ids start
    // at 0xC000.
    EXPECT_EQ(RegisterClipboardFormatW(u"swr_menu_data"), id);
    UINT other = RegisterClipboardFormatW(u"TD_TEST_OTHER_FORMAT");
    EXPECT_NE(other, id);
    EXPECT_GE(other, 0xC000u);
    // 0 reports failure, here for an empty name.
    EXPECT_EQ(RegisterClipboardFormatW(u""), 0u);
}

TEST(ClipboardPlatform, SharedFileHandsOverItsBlock)
{
    CSharedFile file;
    const BYTE data[] = {1, 2, 3, 4, 5};
    file.Write(data, sizeof data);
    // Detach passes the block to the caller, who must free it, and leaves the file with length 0.
    HGLOBAL block = file.Detach();
    EXPECT_EQ(file.GetLength(), 0u);
    ASSERT_EQ(GlobalSize(block), sizeof data);
    EXPECT_EQ(Bytes(static_cast<BYTE*>(GlobalLock(block)), static_cast<BYTE*>(GlobalLock(block)) + 5),
              Bytes(data, data + 5));
    GlobalUnlock(block);
    // GlobalFree returns null on success and the handle itself on failure, which is how the
    // refusals below are recognised.
    EXPECT_EQ(GlobalFree(block), nullptr);
    // A handle that is not a live block is refused, not freed.
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalFree(block), block);
    // An array on the stack was never allocated as a block, so its address comes straight back.
    EXPECT_EQ(GlobalFree(data), static_cast<HGLOBAL>(data));
}

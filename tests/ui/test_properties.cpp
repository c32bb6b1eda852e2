// Properties on a real object, as the host calls it: the sheet with its two pages on copies of
// the object's menu and settings; OK takes back the menu, the eighteen settings and the font size
// under the current breakpoint, and nothing else; Cancel, Escape and the close box leave the
// object exactly as it was.
#include "31781-style.h"
#include "31782-general.h"
#include "ControlsTest.h"
#include "GeneralPage.h"
#include "OpenRecorder.h"
#include "ShellApi.h"
#include "SitewrightExtension.h"
#include "StylePage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <functional>
#include <map>
#include <string>

using namespace tdtest;

namespace {


// The object as the project stores it: every setting, the menu and the breakpoint store.
std::string Bytes(CSitewrightExtension& o)
{
    CMemFile file(4096);
    CArchive ar(&file, CArchive::store);
    o.Serialize(ar);
    ar.Close();
    const auto& d = file.Data();
    return std::string(reinterpret_cast<const char*>(d.data()), d.size());
}

std::map<std::string, std::string> Breakpoints(const CSitewrightExtension& o)
{
    std::map<std::string, std::string> out;
    CString key, value;
    for (POSITION pos = o.m_mapBreakpointData.GetStartPosition(); pos;) {
        o.m_mapBreakpointData.GetNextAssoc(pos, key, value);
        out[key.ToUtf8()] = value.ToUtf8();
    }
    return out;
}

QTabBar* Tabs(QWidget* sheet)
{
    return ControlAs<QTabBar>(sheet, AFX_IDC_TAB_CONTROL);
}

CWnd* PageOf(QWidget* sheet, int controlId)
{
    QWidget* c = Control(sheet, controlId);
    return c ? CWnd::FromHandle(TdHandleFromWidget(c->parentWidget())) : nullptr;
}

// The Style page, shown by a click on its tab.
QWidget* ShowStyle(QWidget* sheet)
{
    QTest::mouseClick(Tabs(sheet), Qt::LeftButton, {}, Tabs(sheet)->tabRect(1).center());
    CWnd* page = PageOf(sheet, IDC_FONT_NAME);
    return page ? page->GetWidget() : nullptr;
}

// A click on the colour button, then on the palette's cell.
void PickColour(QWidget* page, int id, int cell)
{
    Click(page, id);
    CColorPopup* popup = OpenPopup();
    ASSERT_NE(popup, nullptr) << id;
    const CPoint c = popup->GetCellRect(cell).CenterPoint();
    QTest::mouseMove(popup->GetWidget(), QPoint(c.x, c.y));
    QTest::mouseClick(popup->GetWidget(), Qt::LeftButton, {}, QPoint(c.x, c.y));
    EXPECT_TRUE(WaitFor([] { return CountPopups() == 0; })) << id;
}

// Properties with the host's window as parent; steps work on the open sheet and close it.
void RunProperties(CSitewrightExtension& o, const std::function<void(QWidget*)>& steps, HWND hParent = nullptr)
{
    bool ran = false;
    OnNextModal([&](QWidget* sheet) {
        ran = true;
        steps(sheet);
    });
    o.Properties(hParent);
    EXPECT_TRUE(ran);
}

// Settings the sheet does not show, and those the Style page keeps hidden, set apart from the
// defaults; font sizes stored on either side of the current breakpoint.
CSitewrightExtension& Prepared(CSitewrightExtension& o)
{
    o.m_strTriggerText = u"Open";
    o.m_nReserved1 = 5;
    o.m_nPreviewIconSize = 40;
    o.m_clrTriggerBackground = RGB(1, 2, 3);
    o.m_clrIcon = RGB(4, 5, 6);
    o.m_clrBorder = RGB(7, 8, 9);
    o.m_nIconSize = 30;
    o.m_nBorderRadius = 4;
    o.m_nBorderWidth = 2;
    o.m_nBreakpoint = 1;
    o.m_mapBreakpointData.RemoveAll();
    o.m_mapBreakpointData.SetAt(u"0", u"12");
    o.m_mapBreakpointData.SetAt(u"1", u"10");
    o.m_mapBreakpointData.SetAt(u"2", u"30");
    return o;
}

} // namespace

TEST(Properties, SheetCaptionPagesButtonsAndHelp)
{
    QWidget host;
    host.show();
    OpenRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    CSitewrightExtension o;
    QString caption, tabs;
    bool parented = false, apply = true, helpOnBoth = false;
    int first = -1;
    RunProperties(o, [&](QWidget* sheet) {
        caption = sheet->windowTitle();
        tabs = Tabs(sheet)->tabText(0) + "|" + Tabs(sheet)->tabText(1);
        first = Tabs(sheet)->currentIndex();
        parented = sheet->parentWidget() == &host;
        apply = Control(sheet, ID_APPLY_NOW) != nullptr;
        helpOnBoth = Control(sheet, IDHELP)->isEnabled();
        Click(sheet, IDHELP);
        ShowStyle(sheet);
        helpOnBoth = helpOnBoth && Control(sheet, IDHELP)->isEnabled();
        Click(sheet, IDHELP);
        Click(sheet, IDCANCEL);
    }, TdHandleFromWidget(&host));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(caption, QStringLiteral("Tierdrop"));
    EXPECT_EQ(tabs, QStringLiteral("General|Style"));
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(parented);
    EXPECT_FALSE(apply);
    EXPECT_TRUE(helpOnBoth);
    // Both pages open the one manual beside the module.
    WCHAR self[MAX_PATH] = {};
    GetModuleFileNameW(TdModuleFromAddress(reinterpret_cast<const void*>(&CGeneralPage::OpenHelpFile)), self, MAX_PATH);
    const QString manual = QUrl::fromLocalFile(QString::fromUtf16(CGeneralPage::HelpFilePath(self).GetString())).toString();
    EXPECT_EQ(recorder.opened, (QStringList{manual, manual}));
}

TEST(Properties, OkTakesTheEighteenSettingsAndTheSizeUnderTheBreakpoint)
{
    CSitewrightExtension o;
    Prepared(o);
    RunProperties(o, [&](QWidget* sheet) {
        QWidget* style = ShowStyle(sheet);
        ASSERT_NE(style, nullptr);
        auto* stylePage = dynamic_cast<CStylePage*>(CWnd::FromHandle(TdHandleFromWidget(style)));
        ASSERT_NE(stylePage, nullptr);
        const int liberation = stylePage->m_cbFontName.FindStringExact(-1, u"Liberation Mono");
        ASSERT_GE(liberation, 0);
        Pick(style, IDC_FONT_NAME, liberation);
        Control(style, IDC_FONT_SIZE)->setFocus();
        for (int i = 0; i < 4; ++i) // from 10 to 14 by the keys
            Key(style, Qt::Key_Down);
        Pick(style, IDC_FONT_STYLE, 3);
        Pick(style, IDC_ANIMATION, 4);
        Type(style, IDC_PADDING_LEFT, QStringLiteral("1"));
        Type(style, IDC_PADDING_RIGHT, QStringLiteral("2"));
        Type(style, IDC_PADDING_TOP, QStringLiteral("3"));
        Type(style, IDC_PADDING_BOTTOM, QStringLiteral("4"));
        PickColour(style, IDC_COLOR_BACKGROUND, 1);
        PickColour(style, IDC_COLOR_TEXT, 2);
        PickColour(style, IDC_COLOR_BACKGROUND_HOVER, 3);
        PickColour(style, IDC_COLOR_TEXT_HOVER, 4);
        Click(sheet, IDOK);
    });
    EXPECT_EQ(o.m_strFontName, CString(u"Liberation Mono"));
    EXPECT_EQ(o.m_nFontSize, 14);
    EXPECT_EQ(o.m_nFontStyle, 3);
    EXPECT_EQ(o.m_nAnimation, 4);
    EXPECT_EQ(o.m_nPaddingLeft, 1);
    EXPECT_EQ(o.m_nPaddingRight, 2);
    EXPECT_EQ(o.m_nPaddingTop, 3);
    EXPECT_EQ(o.m_nPaddingBottom, 4);
    EXPECT_EQ(o.m_clrBackground, CColorPopup::GetColor(1));
    EXPECT_EQ(o.m_clrText, CColorPopup::GetColor(2));
    EXPECT_EQ(o.m_clrBackgroundHover, CColorPopup::GetColor(3));
    EXPECT_EQ(o.m_clrTextHover, CColorPopup::GetColor(4));
    // The page does not show the trigger button's settings; they come back as given.
    EXPECT_EQ(o.m_clrTriggerBackground, RGB(1, 2, 3));
    EXPECT_EQ(o.m_clrIcon, RGB(4, 5, 6));
    EXPECT_EQ(o.m_clrBorder, RGB(7, 8, 9));
    EXPECT_EQ(o.m_nIconSize, 30);
    EXPECT_EQ(o.m_nBorderRadius, 4);
    EXPECT_EQ(o.m_nBorderWidth, 2);
    // Nothing else of the object changes.
    EXPECT_EQ(o.m_strTriggerText, CString(u"Open"));
    EXPECT_EQ(o.m_nReserved1, 5);
    EXPECT_EQ(o.m_nPreviewIconSize, 40);
    // The new size is stored under the current breakpoint only.
    EXPECT_EQ(Breakpoints(o), (std::map<std::string, std::string>{{"0", "12"}, {"1", "14"}, {"2", "30"}}));
}

TEST(Properties, OkWithoutChangeKeepsMenuAndSettings)
{
    for (bool styleShown : {false, true}) {
        CSitewrightExtension o;
        Prepared(o);
        o.m_arrMenuItems[0].m_strReserved = u"dropped";
        o.m_arrMenuItems[2].m_bExpanded = 0;
        o.m_nFontSize = 11;
        CSitewrightExtension want;
        Prepared(want);
        want.m_arrMenuItems[2].m_bExpanded = 0;
        want.m_nFontSize = 11;
        // OK stores the current size under the current breakpoint, whatever it held before.
        want.m_mapBreakpointData.SetAt(u"1", u"11");
        RunProperties(o, [&](QWidget* sheet) {
            if (styleShown)
                ShowStyle(sheet);
            Click(sheet, IDOK);
        });
        // The fourth text goes, the open and closed branches stay as shown, nothing else moves.
        EXPECT_EQ(Bytes(o), Bytes(want)) << styleShown;
    }
}

TEST(Properties, NotOkLeavesTheObjectExactly)
{
    const std::pair<const char*, std::function<void(QWidget*)>> closers[] = {
        {"Cancel", [](QWidget* sheet) { Click(sheet, IDCANCEL); }},
        {"Escape", [](QWidget* sheet) { Key(sheet, Qt::Key_Escape); }},
        {"close box", [](QWidget* sheet) {
             QCloseEvent close;
             QApplication::sendEvent(sheet, &close);
         }},
    };
    for (const auto& closer : closers) {
        const char* name = closer.first;
        const auto& close = closer.second;
        CSitewrightExtension o;
        Prepared(o);
        o.m_arrMenuItems[0].m_strReserved = u"kept";
        o.m_arrMenuItems[2].m_bExpanded = 0;
        o.m_nFontSize = 11; // the current breakpoint's entry says 10: Cancel must not store this
        const std::string before = Bytes(o);
        QGuiApplication::clipboard()->clear();
        RunProperties(o, [&](QWidget* sheet) {
            QWidget* general = PageOf(sheet, IDC_TREE)->GetWidget();
            Click(general, IDC_COPY);
            Click(general, IDC_PASTE);
            OnNextModal([](QWidget* link) { Click(link, IDOK); });
            Click(general, IDC_ADD);
            QWidget* style = ShowStyle(sheet);
            Control(style, IDC_FONT_SIZE)->setFocus();
            Key(style, Qt::Key_Up);
            PickColour(style, IDC_COLOR_BACKGROUND, 5);
            close(sheet);
        });
        EXPECT_EQ(Bytes(o), before) << name;
        EXPECT_EQ(Breakpoints(o).at("1"), "10") << name;
    }
}

TEST(Properties, OkTakesTheEditedMenu)
{
    CSitewrightExtension o;
    RunProperties(o, [](QWidget* sheet) {
        QWidget* w = PageOf(sheet, IDC_TREE)->GetWidget();
        auto* tree = ControlAs<QTreeWidget>(w, IDC_TREE);
        QTreeWidgetItem* home = tree->findItems(QStringLiteral("Home"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(home).center());
        Click(w, IDC_DELETE);
        Click(sheet, IDOK);
    });
    EXPECT_EQ(o.m_arrMenuItems[0].m_strText, u"Blog");
    EXPECT_EQ(o.GetURLCount(), 31);
}

// The property sheet: pages made when first shown, data exchange when a page is left and on
// OK, OnOK of every page made, Cancel by button, Escape and the close box, Help to the page
// shown, Enter as OK.
#include "PropertySheet.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include <string>
#include <vector>

using namespace tdtest;

namespace {

// The caption becomes the text of the page's tab, which the tests read back as "Numbers". The
// control number 30 ties this template to the page's DDX_Text call and to the Type calls of the
// tests; all must change together.
const char kNumberPage[] = R"(DIALOG 120 60
CAPTION "Numbers"
FONT 8 "MS Sans Serif"
STYLE DS_SETFONT WS_CHILD WS_CAPTION
CONTROL 30 EDIT "" 10 10 60 12 WS_BORDER WS_TABSTOP
)";
const char kTextPage[] = R"(DIALOG 160 80
CAPTION "Texts"
FONT 8 "MS Sans Serif"
STYLE DS_SETFONT WS_CHILD WS_CAPTION
CONTROL 31 EDIT "" 10 10 60 12 WS_BORDER WS_TABSTOP
)";
// The numbers 910 and 911 are the ones the page constructors ask for. The size leaves out the
// literal's closing null, so only the template's text counts as resource data.
const TdResourceEntry kResources[] = {
    {5, nullptr, 910, nullptr, reinterpret_cast<const BYTE*>(kNumberPage), sizeof kNumberPage - 1},
    {5, nullptr, 911, nullptr, reinterpret_cast<const BYTE*>(kTextPage), sizeof kTextPage - 1},
};
AFX_EXTENSION_MODULE g_module;
// Registration runs in a static constructor, so the templates are in place before a test body
// builds a page. g_module stands above g_register because objects in one file are constructed in
// the order they are declared.
struct Register {
    Register()
    {
        // The last argument is the number of entries in kResources and must grow with the table.
        AfxInitExtensionModule(g_module, TdRegisterModuleHandle(reinterpret_cast<HMODULE>(0x7E11), "", kResources, 2));
        new CDynLinkLibrary(g_module);
    }
} g_register;

// Shared by all pages and tests, in order of events. Each test must start with it empty, which the
// Sheet constructor sees to.
std::vector<std::string> g_log;

class CNumberPage : public CPropertyPage {
public:
    CNumberPage() : CPropertyPage(910) {}
    // The starting value is also what the Cancel test expects to find unchanged.
    int m_nValue = 7;
    // One line serves both directions: it fills the control from the member when the page is set
    // up, and the member from the control when the page is left or confirmed. Text that is no
    // number, such as "many", makes the exchange fail with a message.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 30, m_nValue); }
    // The entry is written when the page's window is set up, not when the object is constructed,
    // so the log tells which pages were really made.
    BOOL OnInitDialog() override
    {
        g_log.push_back("numbers made");
        return CPropertyPage::OnInitDialog();
    }
    void OnOK() override { g_log.push_back("numbers ok"); }
    void OnCancel() override { g_log.push_back("numbers cancel"); }
    // Help arrives as a notification whose header lParam points to. It is only logged here; the
    // base class still handles every notification.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (reinterpret_cast<NMHDR*>(lParam)->code == PSN_HELP)
            g_log.push_back("numbers help");
        return CPropertyPage::OnNotify(wParam, lParam, pResult);
    }
};

class CTextPage : public CPropertyPage {
public:
    CTextPage() : CPropertyPage(911) {}
    CString m_strValue = u"given";
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 31, m_strValue); }
    BOOL OnInitDialog() override
    {
        g_log.push_back("texts made");
        return CPropertyPage::OnInitDialog();
    }
    void OnOK() override { g_log.push_back("texts ok"); }
};

QTabBar* Tabs(QWidget* sheet)
{
    return ControlAs<QTabBar>(sheet, AFX_IDC_TAB_CONTROL);
}

// The pages are declared before the sheet, so they are destroyed after it and the pointers given
// to AddPage stay good for the sheet's whole life.
struct Sheet {
    CNumberPage numbers;
    CTextPage texts;
    CPropertySheet sheet{u"Sheet"};
    Sheet()
    {
        g_log.clear();
        sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_HASHELP;
        // Only the numbers page offers help, so the Help button must go grey when the texts page
        // is shown.
        numbers.m_psp.dwFlags |= PSP_HASHELP;
        sheet.AddPage(&numbers);
        sheet.AddPage(&texts);
    }
    // DoModal does not return until the sheet closes, so the steps are handed over first and run
    // while it is open. They must end by closing the sheet, or the test hangs.
    INT_PTR Run(const std::function<void(QWidget*)>& steps)
    {
        OnNextModal(steps);
        return sheet.DoModal();
    }
};

TEST(PropertySheet, CaptionButtonsAndTabs)
{
    Sheet s;
    QString caption, tabs;
    // Each flag starts as the opposite of what is expected, so steps that never ran cannot pass.
    bool apply = true, helpOnFirst = false, helpOnSecond = true;
    s.Run([&](QWidget* w) {
        caption = w->windowTitle();
        tabs = Tabs(w)->tabText(0) + "|" + Tabs(w)->tabText(1);
        apply = Control(w, ID_APPLY_NOW) != nullptr;
        helpOnFirst = Control(w, IDHELP)->isEnabled();
        QTest::mouseClick(Tabs(w), Qt::LeftButton, {}, Tabs(w)->tabRect(1).center());
        helpOnSecond = Control(w, IDHELP)->isEnabled();
        Click(w, IDCANCEL);
    });
    EXPECT_EQ(caption, "Sheet");
    EXPECT_EQ(tabs, "Numbers|Texts");
    EXPECT_FALSE(apply);
    EXPECT_TRUE(helpOnFirst);
    EXPECT_FALSE(helpOnSecond);
}

TEST(PropertySheet, PageNeverShownKeepsItsValues)
{
    Sheet s;
    s.texts.m_strValue = u"untouched";
    EXPECT_EQ(s.Run([](QWidget* w) {
        Type(w, 30, "12");
        Click(w, IDOK);
    }), IDOK);
    EXPECT_EQ(s.numbers.m_nValue, 12);
    EXPECT_EQ(s.texts.m_strValue, u"untouched");
    // The second page was never shown, so it has neither a "made" nor an "ok" entry.
    EXPECT_EQ(g_log, (std::vector<std::string>{"numbers made", "numbers ok"}));
}

TEST(PropertySheet, OkExchangesEveryPageMade)
{
    Sheet s;
    EXPECT_EQ(s.Run([](QWidget* w) {
        Type(w, 30, "3");
        QTest::mouseClick(Tabs(w), Qt::LeftButton, {}, Tabs(w)->tabRect(1).center());
        Type(w, 31, "typed");
        Click(w, IDOK);
    }), IDOK);
    EXPECT_EQ(s.numbers.m_nValue, 3);
    EXPECT_EQ(s.texts.m_strValue, u"typed");
    EXPECT_EQ(g_log, (std::vector<std::string>{"numbers made", "texts made", "numbers ok", "texts ok"}));
}

TEST(PropertySheet, RefusedExchangeKeepsTheSheetOnThatPage)
{
    Sheet s;
    int tabAfterSwitch = -1, tabAfterOk = -1;
    bool openAfterOk = false;
    EXPECT_EQ(s.Run([&](QWidget* w) {
        Type(w, 30, "many");
        // Leaving the page: the exchange's message, then the sheet stays on the page.
        OnNextModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
        QTest::mouseClick(Tabs(w), Qt::LeftButton, {}, Tabs(w)->tabRect(1).center());
        // The sheet is the active modal window again only once the message is gone; the tab is
        // read after that.
        WaitFor([&] { return QApplication::activeModalWidget() == w; });
        tabAfterSwitch = Tabs(w)->currentIndex();
        OnNextModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
        Click(w, IDOK);
        WaitFor([&] { return QApplication::activeModalWidget() == w; });
        openAfterOk = w->isVisible();
        tabAfterOk = Tabs(w)->currentIndex();
        Type(w, 30, "5");
        Click(w, IDOK);
    }), IDOK);
    EXPECT_EQ(tabAfterSwitch, 0);
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(tabAfterOk, 0);
    EXPECT_EQ(s.numbers.m_nValue, 5);
}

TEST(PropertySheet, CancelEscapeAndCloseBox)
{
    for (int how = 0; how < 3; ++how) {
        // A new sheet for each way of closing brings back the value 7 and an empty log.
        Sheet s;
        EXPECT_EQ(s.Run([&](QWidget* w) {
            Type(w, 30, "99");
            if (how == 0) {
                Click(w, IDCANCEL);
            } else if (how == 1) {
                // The key goes to the edit control, so it has to find its way from there to the
                // sheet.
                QTest::keyClick(Control(w, 30), Qt::Key_Escape);
            } else {
                QCloseEvent close; // as the close box sends it
                QApplication::sendEvent(w, &close);
            }
        }), IDCANCEL) << how;
        EXPECT_EQ(s.numbers.m_nValue, 7) << how;
        EXPECT_EQ(g_log, (std::vector<std::string>{"numbers made", "numbers cancel"})) << how;
    }
}

TEST(PropertySheet, EnterPressesOkAndHelpGoesToThePageShown)
{
    Sheet s;
    EXPECT_EQ(s.Run([](QWidget* w) {
        Click(w, IDHELP);
        Type(w, 30, "4");
        QTest::keyClick(Control(w, 30), Qt::Key_Return);
    }), IDOK);
    EXPECT_EQ(s.numbers.m_nValue, 4);
    EXPECT_EQ(g_log, (std::vector<std::string>{"numbers made", "numbers help", "numbers ok"}));
}

// The keys of a tabbed dialog step through the pages, round the end, onto each page's first
// control; a page that refuses to be left keeps the sheet, as a click on its tab does.
TEST(PropertySheet, KeysStepThroughThePages)
{
    Sheet s;
    std::vector<std::string> seen;
    s.Run([&](QWidget* w) {
        // Gives the tab and the focused control as one text: "1:31" is the second page with its
        // edit focused, and 0 stands for no focus.
        const auto where = [&] {
            QWidget* focus = QApplication::focusWidget();
            return std::to_string(Tabs(w)->currentIndex()) + ":" +
                   std::to_string(focus ? GetDlgCtrlID(TdWindowOfWidget(focus)) : 0);
        };
        Control(w, 30)->setFocus();
        // From the first page the keys lead to 1, round the end to 0, back round to 1, back to 0
        // and on to 1.
        const std::pair<int, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_Tab, Qt::ControlModifier},          {Qt::Key_Tab, Qt::ControlModifier},
            {Qt::Key_PageUp, Qt::ControlModifier},       {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
            {Qt::Key_PageDown, Qt::ControlModifier},
        };
        for (const auto& [key, modifiers] : keys) {
            Key(w, key, modifiers);
            seen.push_back(where());
        }
        // Back to the first page, whose edit then takes the text that the exchange refuses.
        Key(w, Qt::Key_PageUp, Qt::ControlModifier);
        Type(w, 30, "many");
        OnNextModal([](QWidget* box) { Key(box, Qt::Key_Return); });
        Key(w, Qt::Key_Tab, Qt::ControlModifier);
        WaitFor([&] { return QApplication::activeModalWidget() == w; });
        seen.push_back(std::to_string(Tabs(w)->currentIndex()));
        Click(w, IDCANCEL);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"1:31", "0:30", "1:31", "0:30", "1:31", "0"}));
}

} // namespace

namespace {

// A page shown again shows what the exchange made of its value when it was left, not the text
// as typed.
TEST(PropertySheet, PageShownAgainShowsItsExchangedValue)
{
    Sheet s;
    QString shownAgain;
    EXPECT_EQ(s.Run([&](QWidget* w) {
        // The text becomes the integer 12 on leaving, and the page shows "12" on return, without
        // the blank and the zero.
        Type(w, 30, " 012");
        QTest::mouseClick(Tabs(w), Qt::LeftButton, {}, Tabs(w)->tabRect(1).center());
        QTest::mouseClick(Tabs(w), Qt::LeftButton, {}, Tabs(w)->tabRect(0).center());
        shownAgain = ControlAs<QLineEdit>(w, 30)->text();
        Click(w, IDOK);
    }), IDOK);
    EXPECT_EQ(shownAgain, QStringLiteral("12"));
    EXPECT_EQ(s.numbers.m_nValue, 12);
}

TEST(PropertySheet, ApplyShowsTheExchangedValue)
{
    Sheet s;
    // Undoes the flag set by the Sheet constructor; it has to happen before Run opens the window.
    s.sheet.m_psh.dwFlags &= ~PSH_NOAPPLYNOW;
    QString shown;
    EXPECT_EQ(s.Run([&](QWidget* w) {
        Type(w, 30, " 012");
        Click(w, ID_APPLY_NOW);
        shown = ControlAs<QLineEdit>(w, 30)->text();
        Click(w, IDOK);
    }), IDOK);
    EXPECT_EQ(shown, QStringLiteral("12"));
    EXPECT_EQ(s.numbers.m_nValue, 12);
}

class CRefusingPage : public CTextPage {
public:
    bool m_bRefuse = true;
    // On acceptance the base class goes on to OnOK, which logs "texts ok"; a refusal stops before
    // that.
    BOOL OnApply() override
    {
        if (m_bRefuse) {
            g_log.push_back("texts refused");
            return FALSE;
        }
        return CTextPage::OnApply();
    }
};

// OK with a page that refuses to apply while another is shown: the sheet stays and brings the
// refusing page forward, so that the user sees what to mend.
TEST(PropertySheet, HiddenPageThatRefusesApplyIsBroughtForward)
{
    g_log.clear();
    CNumberPage numbers;
    CRefusingPage refusing;
    CPropertySheet sheet(u"Sheet");
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.AddPage(&numbers);
    sheet.AddPage(&refusing);
    int tabAfterOk = -1;
    bool shownAfterOk = false, openAfterOk = false;
    OnNextModal([&](QWidget* w) {
        // The refusing page must be shown once, since a page never made is not asked on OK. Going
        // back to the first tab then hides it.
        QTest::mouseClick(Tabs(w), Qt::LeftButton, {}, Tabs(w)->tabRect(1).center());
        QTest::mouseClick(Tabs(w), Qt::LeftButton, {}, Tabs(w)->tabRect(0).center());
        Click(w, IDOK);
        openAfterOk = w->isVisible() && QApplication::activeModalWidget() == w;
        tabAfterOk = Tabs(w)->currentIndex();
        shownAfterOk = refusing.GetWidget()->isVisible() && !numbers.GetWidget()->isVisible();
        // Without this the second OK would be refused too and DoModal would not return.
        refusing.m_bRefuse = false;
        Click(w, IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(tabAfterOk, 1);
    EXPECT_TRUE(shownAfterOk);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "texts refused"), 1);
    EXPECT_EQ(g_log.back(), "texts ok");
}

} // namespace

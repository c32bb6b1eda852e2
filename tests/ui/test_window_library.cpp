// The window library over Qt: templates, modal runs, message maps, data exchange, controls.
#include "UiTest.h"
#include "OpenRecorder.h"
#include "QtText.h"
#include "ShellApi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace tdtest;

namespace {

// Templates of this test, found through the resource chain like the module's own.
const char kTestDialog[] = R"(# a dialog of every control kind
DIALOG  200 120
CAPTION "Test"
FONT    8 "MS Shell Dlg"
STYLE   DS_MODALFRAME WS_POPUP WS_CAPTION WS_SYSMENU
CONTROL 65535 STATIC   "&Name:"   7  7  40 12 SS_LEFT
CONTROL 10    EDIT     ""        50  7 100 12 WS_BORDER WS_TABSTOP
CONTROL 65535 STATIC   "&Count:"  7 24  40 12 SS_LEFT
CONTROL 11    EDIT     ""        50 24  40 12 WS_BORDER WS_TABSTOP
CONTROL 12    msctls_updown32 "" 90 24  11 14 UDS_AUTOBUDDY UDS_ALIGNRIGHT UDS_SETBUDDYINT UDS_ARROWKEYS UDS_NOTHOUSANDS
CONTROL 13    COMBOBOX ""        50 41 100 60 CBS_DROPDOWNLIST CBS_SORT WS_TABSTOP
CONTROL 14    COMBOBOX ""        50 58 100 60 CBS_DROPDOWN WS_TABSTOP
CONTROL 15    BUTTON   "&Other"  7 100  50 14 WS_TABSTOP
CONTROL 1     BUTTON   "OK"     90 100  50 14 BS_DEFPUSHBUTTON WS_TABSTOP
CONTROL 2     BUTTON   "Cancel" 145 100 50 14 WS_TABSTOP
ITEMS   13 "pear" "Apple" "banana"
ITEMS   14 "_blank" "_self"
)";

const char kTreeDialog[] = R"(DIALOG 160 120
CAPTION "Tree"
FONT 8 "MS Sans Serif"
STYLE WS_POPUP WS_CAPTION WS_SYSMENU WS_THICKFRAME
CONTROL 20 SysTreeView32 "" 5 5 150 90 WS_BORDER WS_TABSTOP TVS_HASBUTTONS TVS_HASLINES TVS_SHOWSELALWAYS
CONTROL 1  BUTTON "OK" 50 100 50 14 BS_DEFPUSHBUTTON WS_TABSTOP
CONTROL 2  BUTTON "Cancel" 105 100 50 14 WS_TABSTOP
)";

// A label and a button share a mnemonic.
const char kKeysDialog[] = R"(DIALOG 160 60
CAPTION "Keys"
FONT 8 "MS Shell Dlg"
STYLE DS_MODALFRAME WS_POPUP WS_CAPTION WS_SYSMENU
CONTROL 65535 STATIC "&Go to:" 5 5 40 12 SS_LEFT
CONTROL 30 EDIT "" 50 5 100 12 WS_BORDER WS_TABSTOP
CONTROL 31 BUTTON "&Go" 5 40 40 14 WS_TABSTOP
CONTROL 32 BUTTON "&Other" 50 40 40 14 WS_TABSTOP
CONTROL 2 BUTTON "Cancel" 100 40 50 14 WS_TABSTOP
)";

// The third field is the id that a dialog asks for, as in CDialog(905). The size is taken with
// sizeof less 1, so the closing NUL of the literal does not reach the parser as text.
const TdResourceEntry kTestResources[] = {
    {5, nullptr, 900, nullptr, reinterpret_cast<const BYTE*>(kTestDialog), sizeof kTestDialog - 1},
    {5, nullptr, 901, nullptr, reinterpret_cast<const BYTE*>(kTreeDialog), sizeof kTreeDialog - 1},
    {5, nullptr, 905, nullptr, reinterpret_cast<const BYTE*>(kKeysDialog), sizeof kKeysDialog - 1},
};

// The constructor of the global g_register does the work, so the templates are registered during
// static initialization, before a test body can ask for one.
struct RegisterTestResources {
    RegisterTestResources()
    {
        // The registered module becomes the current resource handle. The count comes from
        // std::size, so a new entry in the table needs no second edit here.
        AfxSetResourceHandle(TdRegisterModuleHandle(reinterpret_cast<HMODULE>(0x7E00), "", kTestResources, std::size(kTestResources)));
    }
} g_register;

// WM_APP starts the range that Windows leaves to applications, so this number cannot collide with
// a system message or a control's own WM_USER messages.
constexpr UINT WM_TEST_PING = WM_APP + 7;

// Records what reaches it, in order.
class CTestDialog : public CDialog {
public:
    // The default id is that of kTestDialog. CLogDialog and CNumberDialog declare no constructor
    // and so run on the same template.
    explicit CTestDialog(UINT id = 900) : CDialog(id) {}
    std::vector<std::string> log;
    CString m_strName = u"Ada";
    int m_nCount = 5;
    // An index into the sorted list, not into the order of the ITEMS line: "pear", "Apple",
    // "banana" sort to Apple, banana, pear, so 1 is banana.
    int m_nFruit = 1;
    CString m_strTarget = u"_self";
    // Stays -1 if the combo box cannot be found when OnInitDialog runs, which keeps "no control"
    // apart from "a control with no entries".
    int m_nComboCountAtInit = -1;
    // Set only when an exchange gets past the count's edit, so a test can tell whether the
    // exchange was broken off there.
    bool m_bDdxAfterCount = false;
    CComboBox m_combo;
    CSpinButtonCtrl m_spin;

    BOOL OnInitDialog() override
    {
        // Read before the base class runs, through the window handle and its Qt widget, because
        // m_combo is attached only by the exchange. The count therefore shows what the template
        // alone put into the list.
        m_nComboCountAtInit = CComboBox::FromHandle(::GetDlgItem(m_hWnd, 13)) ? static_cast<int>(
                                  qobject_cast<QComboBox*>(TdWidgetFromHandle(::GetDlgItem(m_hWnd, 13)))->count())
                                                                              : -1;
        log.push_back("init");
        return CDialog::OnInitDialog();
    }
    // The order matters to the tests: the two controls are attached first, then the name, then the
    // count. A refused count leaves the function by an exception, so the flag and both combo box
    // lines after it are not reached.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, 13, m_combo);
        DDX_Control(pDX, 12, m_spin);
        DDX_Text(pDX, 10, m_strName);
        DDX_Text(pDX, 11, m_nCount);
        m_bDdxAfterCount = true;
        DDX_CBIndex(pDX, 13, m_nFruit);
        DDX_CBString(pDX, 14, m_strTarget);
    }
    // Logged before the base class exchanges the data, so "ok" stands in the log even when the
    // exchange then refuses a value and the dialog stays open.
    void OnOK() override
    {
        log.push_back("ok");
        CDialog::OnOK();
    }
    // Escape and the close box both end here, which is how the tests tell a cancelled dialog from
    // one closed in another way.
    void OnCancel() override
    {
        log.push_back("cancel");
        CDialog::OnCancel();
    }
    void OnOther() { log.push_back("other"); }
    void OnNameChange() { log.push_back("name-change"); }
    void OnFruit() { log.push_back("fruit"); }
    // The return value travels back to the caller of SendMessage; the 42 lets a test see that the
    // answer came from this handler and not from default handling.
    LRESULT OnPing(WPARAM w, LPARAM l)
    {
        log.push_back("ping " + std::to_string(w) + " " + std::to_string(l));
        return 42;
    }
    DECLARE_MESSAGE_MAP()
};

// The ids are those of kTestDialog: 15 the "Other" button, 10 the name's edit, 13 the sorted combo
// box. What is not listed goes on to the map of CDialog.
BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
    ON_BN_CLICKED(15, OnOther)
    ON_EN_CHANGE(10, OnNameChange)
    ON_CBN_SELCHANGE(13, OnFruit)
    ON_MESSAGE(WM_TEST_PING, OnPing)
END_MESSAGE_MAP()

bool Has(const std::vector<std::string>& log, const std::string& s)
{
    // Compares whole entries: "ping 5" does not match "ping 5 6", and "destroy" does not match
    // "name destroy".
    return std::find(log.begin(), log.end(), s) != log.end();
}

} // namespace

TEST(DialogTemplate, ParsesAndRefuses)
{
    TdDialogTemplate t;
    std::string error;
    // An assertion that ends the test, since the lines below index into the parsed items.
    ASSERT_TRUE(TdParseDialogTemplate(kTestDialog, sizeof kTestDialog - 1, t, &error)) << error;
    EXPECT_EQ(t.strCaption, CString(u"Test"));
    EXPECT_EQ(t.size.cx, 200);
    // Ten CONTROL lines: two labels, two edits, the spin button, two combo boxes and three
    // buttons. The ITEMS lines are kept apart, in comboItems.
    EXPECT_EQ(t.items.size(), 10u);
    EXPECT_EQ(t.items[1].nID, 10);
    // The template line names only WS_BORDER and WS_TABSTOP; the parser adds WS_CHILD and
    // WS_VISIBLE to each control by itself.
    EXPECT_EQ(t.items[1].dwStyle, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP);
    // The template gives position and size, the parsed rectangle gives edges: x 50 plus width 100
    // is 150, still in dialog units.
    EXPECT_EQ(t.items[1].rc.right, 150);
    EXPECT_EQ(t.comboItems.size(), 2u);

    // Each text has one thing wrong, and fault is a piece of the message expected for it. The
    // second has three numbers where a control needs four, and its message must name the line,
    // counted from 1.
    const struct {
        const char* text;
        const char* fault;
    } bad[] = {
        {"CAPTION \"x\"\n", "no DIALOG line"},
        {"DIALOG 10 10\nCONTROL 1 BUTTON \"OK\" 1 2 3\n", "line 2"},
        {"DIALOG 10 10\nCONTROL 1 BUTTON \"OK 1 2 3 4\n", "closing quote"},
        {"DIALOG 10 10\nCONTROL 1 BUTTON \"OK\" 1 2 3 4 WS_NOSUCH\n", "unknown style"},
        {"DIALOG 10 10\nFROB\n", "unknown line"},
        {"DIALOG 0 10\n", "width"},
    };
    for (const auto& c : bad) {
        // Emptied for each case, so that the message of the case before cannot satisfy the search
        // below.
        error.clear();
        EXPECT_FALSE(TdParseDialogTemplate(c.text, strlen(c.text), t, &error)) << c.text;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
    // "NOT" takes a style away; a quote inside a text is doubled.
    const char hidden[] = "DIALOG 10 10\nCONTROL 3 STATIC \"say \"\"hi\"\"\" 0 0 5 5 NOT WS_VISIBLE\n";
    // The same template object is used again after a good parse and several refused ones. Item 0
    // must now be the new control and not the old "&Name:" label, so a parse has to replace what
    // was there.
    ASSERT_TRUE(TdParseDialogTemplate(hidden, sizeof hidden - 1, t, &error)) << error;
    // Visible is on by default, so taking it away leaves WS_CHILD alone.
    EXPECT_EQ(t.items[0].dwStyle, WS_CHILD);
    EXPECT_EQ(t.items[0].strText, CString(u"say \"hi\""));
}

TEST(DialogTemplate, BaseUnitsOfTheStandInFont)
{
    EXPECT_EQ(TdDialogFontFace(u"MS Shell Dlg"), CString(u"Liberation Sans"));
    // The face is looked up without regard to case, and a name with no replacement, as in the next
    // line, comes back unchanged.
    EXPECT_EQ(TdDialogFontFace(u"ms sans serif"), CString(u"Liberation Sans"));
    EXPECT_EQ(TdDialogFontFace(u"DejaVu Sans"), CString(u"DejaVu Sans"));
    SIZE units = TdDialogBaseUnits(u"MS Shell Dlg", 8);
    // Liberation Sans at 8 points, 96 dots per inch: 11-pixel em.
    EXPECT_EQ(units.cx, 6);
    EXPECT_EQ(units.cy, 12);
    // Across, a unit is a quarter of cx; down, an eighth of cy. So 7 * 6 / 4 = 10.5 gives 11, 8 *
    // 12 / 8 = 12, 292 * 6 / 4 = 438 and 229 * 12 / 8 = 343.5 gives 344: halves go up.
    RECT px = TdMapDialogRect({7, 8, 292, 229}, units);
    EXPECT_EQ(px.left, 11);
    EXPECT_EQ(px.top, 12);
    EXPECT_EQ(px.right, 438);
    EXPECT_EQ(px.bottom, 344);
}

TEST(Dialog, ControlsAndEntriesAreThereBeforeInit)
{
    CTestDialog dlg;
    // DoModal does not return until the dialog has ended, so what is to happen inside it is handed
    // over first and must itself close the dialog.
    OnNextModal([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Test"));
        auto* combo = ControlAs<QComboBox>(w, 13);
        ASSERT_NE(combo, nullptr);
        // Sorted without regard to case; the member's index selected by the exchange.
        EXPECT_EQ(combo->itemText(0), QStringLiteral("Apple"));
        EXPECT_EQ(combo->itemText(2), QStringLiteral("pear"));
        // Index 1 is the starting value of m_nFruit, which is banana in the sorted list.
        EXPECT_EQ(combo->currentIndex(), 1);
        EXPECT_EQ(ControlAs<QLineEdit>(w, 10)->text(), QStringLiteral("Ada"));
        EXPECT_EQ(ControlAs<QLineEdit>(w, 11)->text(), QStringLiteral("5"));
        EXPECT_EQ(ControlAs<QComboBox>(w, 14)->currentText(), QStringLiteral("_self"));
        // Accessible names come from the labels; the first control with a tab stop has the focus.
        EXPECT_EQ(Control(w, 10)->accessibleName(), QStringLiteral("Name"));
        // The label "&Count:" gives "Count": the mnemonic mark and the colon are left out of the
        // name.
        EXPECT_EQ(Control(w, 11)->accessibleName(), QStringLiteral("Count"));
        // Focus comes with window activation, which may arrive after the dialog is shown, so the
        // check waits for it.
        EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == Control(w, 10); }));
        Key(w, Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The three entries of the ITEMS line were already loaded when OnInitDialog began.
    EXPECT_EQ(dlg.m_nComboCountAtInit, 3);
    // Setting the edit's text during the exchange sent EN_CHANGE, which the lockout dropped.
    EXPECT_FALSE(Has(dlg.log, "name-change"));
    // The dialog object outlives its window; once DoModal returns, the handle is cleared.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(Dialog, KeysAndCloseBox)
{
    // One way of ending the dialog: act drives the open window, result is what DoModal must
    // return, and logged is an entry that must be in the log afterwards.
    struct Case {
        const char* name;
        std::function<void(QWidget*)> act;
        INT_PTR result;
        const char* logged;
    };
    const Case cases[] = {
        {"enter presses the default button", [](QWidget* w) { Key(w, Qt::Key_Return); }, IDOK, "ok"},
        {"enter on a focused button presses it",
         [](QWidget* w) {
             // With the focus on "Other", Enter presses that button and not the default OK. Its
             // handler only writes to the log, so the dialog stays open and Escape has to end it.
             Control(w, 15)->setFocus();
             Key(w, Qt::Key_Return);
             Key(w, Qt::Key_Escape);
         },
         IDCANCEL, "other"},
        {"escape cancels", [](QWidget* w) { Key(w, Qt::Key_Escape); }, IDCANCEL, "cancel"},
        {"the close box cancels", [](QWidget* w) { w->close(); }, IDCANCEL, "cancel"},
        {"a disabled default button ignores enter",
         [](QWidget* w) {
             // Enter must do nothing here, so Escape is needed to end the dialog; if Enter still
             // worked, the result would be IDOK and "ok" would be logged.
             Control(w, 1)->setEnabled(false);
             Key(w, Qt::Key_Return);
             Key(w, Qt::Key_Escape);
         },
         IDCANCEL, "cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so that the log starts empty.
        CTestDialog dlg;
        OnNextModal(c.act);
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_TRUE(Has(dlg.log, c.logged));
        // This check is chosen by the word "disabled" in the case's name, so the name has to keep
        // that word for the check to run.
        if (std::string(c.name).find("disabled") != std::string::npos) {
            EXPECT_FALSE(Has(dlg.log, "ok"));
        }
    }
}

// A mnemonic that two controls share moves the focus from one to the other and presses
// nothing; a mnemonic of one button presses it.
TEST(Dialog, SharedMnemonicOnlyMovesTheFocus)
{
    CDialog dlg(905);
    int goClicks = 0, otherClicks = 0;
    // A set, since the test cares which controls had the focus and not in which order.
    std::set<int> focused;
    OnNextModal([&](QWidget* w) {
        // Counts real clicks of the Qt button. The counters are locals of the test and outlive the
        // dialog, as DoModal returns before they go out of scope.
        QObject::connect(ControlAs<QPushButton>(w, 31), &QPushButton::clicked, [&] { ++goClicks; });
        QObject::connect(ControlAs<QPushButton>(w, 32), &QPushButton::clicked, [&] { ++otherClicks; });
        // Alt+G belongs both to the label in front of edit 30 and to button 31, so repeated
        // presses have to visit both.
        for (int i = 0; i < 3; ++i) {
            Key(w, Qt::Key_G, Qt::AltModifier);
            QApplication::processEvents();
            // The control's id is kept as a property of the Qt widget, which turns the focused
            // widget back into a template id.
            focused.insert(QApplication::focusWidget()->property(TD_CONTROL_ID_PROPERTY).toInt());
        }
        Key(w, Qt::Key_O, Qt::AltModifier);
        // The press may complete only after Key has returned, so the click is waited for before
        // Escape closes the dialog.
        EXPECT_TRUE(WaitFor([&] { return otherClicks == 1; }));
        Key(w, Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(focused, (std::set<int>{30, 31}));
    EXPECT_EQ(goClicks, 0);
}

TEST(Dialog, NonIntegerStopsTheExchangeAtThatEdit)
{
    // In turn: no digits, nothing at all, digits followed by a letter, a number too large for an
    // int, and a sign without digits. Each must be refused as a whole, so "12x" is not taken as
    // 12.
    const char* texts[] = {"abc", "", "12x", "99999999999", "+"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        CTestDialog dlg;
        bool asked = false;
        OnNextModal([&](QWidget* w) {
            Type(w, 11, QString::fromUtf8(text));
            // The exchange that filled the dialog has already set the flag, so it is cleared to
            // show only what the exchange started by Enter does.
            dlg.m_bDdxAfterCount = false;
            // Set up before Enter is pressed: the message box opens inside that key press and
            // blocks it until this inner function has answered.
            OnNextModal([&](QWidget* box) {
                // The cast gives null for anything but a message box, and the text is then not
                // read.
                asked = qobject_cast<QMessageBox*>(box) &&
                        static_cast<QMessageBox*>(box)->text() == QStringLiteral("Please enter an integer.");
                Key(box, Qt::Key_Return);
            });
            Key(w, Qt::Key_Return);
            // The dialog stays, the focus is on the refused edit, the rest was not exchanged.
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == Control(w, 11); }));
            EXPECT_FALSE(dlg.m_bDdxAfterCount);
            // Spaces around the number are allowed; the value taken is -7, and this time Enter
            // closes the dialog.
            Type(w, 11, QStringLiteral(" -7 "));
            Key(w, Qt::Key_Return);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(asked);
        EXPECT_EQ(dlg.m_nCount, -7);
    }
}

TEST(Dialog, MessagesThroughTheMap)
{
    CTestDialog dlg;
    OnNextModal([&](QWidget* w) {
        // Read while the dialog is open, as the handle exists only between its creation and the
        // end of DoModal.
        HWND h = dlg.m_hWnd;
        // A sent message is handled before the call returns, so its answer and its log entry are
        // there at once. The posted one below only joins the queue.
        EXPECT_EQ(SendMessage(h, WM_TEST_PING, 3, 4), 42);
        EXPECT_TRUE(PostMessage(h, WM_TEST_PING, 5, 6));
        EXPECT_FALSE(Has(dlg.log, "ping 5 6")); // not before the event loop delivers it
        EXPECT_TRUE(WaitFor([&] { return Has(dlg.log, "ping 5 6"); }));
        // A user's change of the edit and a pick in the list reach their handlers.
        Type(w, 10, QStringLiteral("Bo"));
        EXPECT_TRUE(Has(dlg.log, "name-change"));
        // Entry 2 of the sorted list is "pear".
        Pick(w, 13, 2);
        EXPECT_TRUE(Has(dlg.log, "fruit"));
        // SetCurSel is not a user's pick.
        EXPECT_TRUE(Has(dlg.log, "ping 3 4"));
        // The pick above has already logged "fruit", so the log is emptied before looking for a
        // second one.
        dlg.log.clear();
        dlg.m_combo.SetCurSel(0);
        EXPECT_FALSE(Has(dlg.log, "fruit"));
        Click(w, 1);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strName, CString(u"Bo"));
    // OK reads the selection back from the control, so the 0 set by SetCurSel replaces both the
    // starting 1 and the picked 2.
    EXPECT_EQ(dlg.m_nFruit, 0);
}

namespace {

// An edit and its dialog that write down what reaches them, in order.
class CLogEdit : public CEdit {
public:
    // Note writes through this pointer without testing it, so it must be set before a message
    // reaches the edit. It points to the dialog's log, which the dialog owns.
    std::vector<std::string>* m_pLog = nullptr;
    std::string m_name;
    void Note(const std::string& s) { m_pLog->push_back(m_name + " " + s); }
    void OnSetFocus(CWnd* pOld)
    {
        Note("setfocus");
        // Each handler passes the message on after noting it. Without that the edit would not do
        // its own work, and a key would change no text.
        CEdit::OnSetFocus(pOld);
    }
    void OnKillFocus(CWnd* pNew)
    {
        Note("killfocus");
        CEdit::OnKillFocus(pNew);
    }
    void OnKeyDown(UINT nChar, UINT nRep, UINT nFlags)
    {
        // The number is the virtual-key code, not a character: the A key gives 65 with or without
        // Shift.
        Note("keydown " + std::to_string(nChar));
        CEdit::OnKeyDown(nChar, nRep, nFlags);
    }
    void OnKeyUp(UINT nChar, UINT nRep, UINT nFlags)
    {
        Note("keyup " + std::to_string(nChar));
        CEdit::OnKeyUp(nChar, nRep, nFlags);
    }
    void OnLButtonDown(UINT nFlags, CPoint pt)
    {
        Note("lbuttondown " + std::to_string(pt.x) + "," + std::to_string(pt.y));
        CEdit::OnLButtonDown(nFlags, pt);
    }
    void OnDestroy()
    {
        Note("destroy");
        CEdit::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLogEdit, CEdit)
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_LBUTTONDOWN()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

class CLogDialog : public CTestDialog {
public:
    CLogEdit m_name, m_count;
    // The base exchange runs first, so on the first pass the values are already in the edits when
    // these two members are attached to them.
    void DoDataExchange(CDataExchange* pDX) override
    {
        CTestDialog::DoDataExchange(pDX);
        DDX_Control(pDX, 10, m_name);
        DDX_Control(pDX, 11, m_count);
    }
    BOOL OnInitDialog() override
    {
        // Must come before the base call, which runs the exchange that attaches the edits; from
        // then on their messages reach Note.
        m_name.m_pLog = m_count.m_pLog = &log;
        m_name.m_name = "name";
        m_count.m_name = "count";
        return CTestDialog::OnInitDialog();
    }
    void OnDestroy()
    {
        log.push_back("dialog destroy");
        CTestDialog::OnDestroy();
    }
    void OnMouseMove(UINT nFlags, CPoint pt)
    {
        // The suffix appears only while the left button is held, so a plain move and a drag give
        // different entries.
        log.push_back("dialog mousemove " + std::to_string(pt.x) + "," + std::to_string(pt.y) +
                      (nFlags & MK_LBUTTON ? " left" : ""));
        CTestDialog::OnMouseMove(nFlags, pt);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLogDialog, CTestDialog)
    ON_WM_DESTROY()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

} // namespace

TEST(Window, FocusKeysMouseAndDestroyInTheirOrder)
{
    CLogDialog dlg;
    OnNextModal([&](QWidget* w) {
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == Control(w, 10); }));
        dlg.log.clear();
        // A key: down, then up, with its virtual-key code; the edit's own change comes between.
        Key(w, Qt::Key_A);
        // The whole log is compared, so an extra or repeated message fails the test as well as a
        // missing one.
        EXPECT_EQ(dlg.log, (std::vector<std::string>{"name keydown 65", "name-change", "name keyup 65"}));
        // Moving the focus: the window that loses it hears first, then the one that gains it.
        dlg.log.clear();
        Key(w, Qt::Key_Tab);
        const auto lost = std::find(dlg.log.begin(), dlg.log.end(), "name killfocus");
        ASSERT_NE(lost, dlg.log.end());
        // Checked before the next line reads the entry after "name killfocus", which would
        // otherwise be past the end.
        ASSERT_NE(lost + 1, dlg.log.end());
        EXPECT_EQ(*(lost + 1), "count setfocus");
        // A click, in the edit's own client coordinates.
        dlg.log.clear();
        // The Tab above left the focus on the count's edit, so this click also moves it back, and
        // that edit must report losing it.
        QTest::mouseClick(Control(w, 10), Qt::LeftButton, {}, QPoint(5, 4));
        EXPECT_TRUE(Has(dlg.log, "name lbuttondown 5,4"));
        EXPECT_TRUE(Has(dlg.log, "count killfocus"));
        // The window holding the capture gets the pointer's moves with no button down, over
        // itself and over its controls, in its own client coordinates.
        ::SetCapture(dlg.GetSafeHwnd());
        dlg.log.clear();
        QTest::mouseMove(w, QPoint(3, 2));
        QWidget* edit = Control(w, 10);
        // Sent to the edit, yet the dialog must receive it, because the dialog holds the capture.
        QTest::mouseMove(edit, QPoint(1, 1));
        // The same point seen from the dialog: the edit's position in it plus (1, 1). It is
        // computed because the position depends on the font's base units.
        const QPoint inDialog = edit->mapTo(w, QPoint(1, 1));
        ::ReleaseCapture();
        EXPECT_EQ(dlg.log, (std::vector<std::string>{"dialog mousemove 3,2", "dialog mousemove " +
                                                         std::to_string(inDialog.x()) + "," +
                                                         std::to_string(inDialog.y())}));
        // From here the log holds only what closing the dialog brings.
        dlg.log.clear();
        Key(w, Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The dialog is told before its controls, which go in template order.
    std::vector<std::string> destroyed;
    // Closing also logs entries such as "cancel"; only those that speak of destruction are kept,
    // in their order.
    for (const std::string& s : dlg.log)
        if (s.find("destroy") != std::string::npos)
            destroyed.push_back(s);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"dialog destroy", "name destroy", "count destroy"}));
}

namespace {

// A window of the program's own class that paints itself and tells what reaches it.
class CPaintedWnd : public CWnd {
public:
    std::vector<std::string> log;
    // Returning 0 lets the creation go on; -1 would make it fail.
    int OnCreate(LPCREATESTRUCT)
    {
        log.push_back("create");
        return 0;
    }
    void OnPaint()
    {
        // The paint DC begins the painting here and ends it in its destructor, which marks the
        // area as painted.
        CPaintDC dc(this);
        RECT rc{};
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, RGB(220, 20, 60));
        log.push_back("paint");
    }
    void OnTimer(UINT_PTR nID) { log.push_back("timer " + std::to_string(nID)); }
    void OnDestroy()
    {
        log.push_back("destroy");
        CWnd::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintedWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

} // namespace

TEST(Window, OwnWindowCreatedMovedShownPaintedAndDestroyed)
{
    CTestDialog dlg;
    OnNextModal([&](QWidget* w) {
        CPaintedWnd own;
        // The rectangle is given by its edges: 60 - 10 by 42 - 12 makes the 50 by 30 client area
        // checked below. 77 is the child's id, not used by the template.
        ASSERT_TRUE(own.Create(AfxRegisterWndClass(0), u"Own", WS_CHILD | WS_VISIBLE, CRect(10, 12, 60, 42), &dlg, 77));
        ASSERT_FALSE(own.log.empty());
        EXPECT_EQ(own.log.front(), "create");
        // Compares addresses: the lookup must return this very object, not a temporary wrapper
        // around the same handle.
        EXPECT_EQ(dlg.GetDlgItem(77), &own);
        EXPECT_EQ(own.GetParent(), &dlg);
        EXPECT_EQ(own.GetDlgCtrlID(), 77);

        // Client and screen coordinates agree with the parent's.
        RECT rc{};
        own.GetClientRect(&rc);
        EXPECT_EQ(CRect(rc), CRect(0, 0, 50, 30));
        // Takes a position and a size, unlike the edges given to Create, so the window is now 40
        // wide and 20 high.
        own.MoveWindow(20, 30, 40, 20);
        POINT corner{0, 0}, inParent{20, 30};
        // The child's own (0, 0) and the parent's (20, 30) are the same place after the move, so
        // both must map to one screen point.
        own.ClientToScreen(&corner);
        dlg.ClientToScreen(&inParent);
        EXPECT_EQ(CPoint(corner), CPoint(inParent));
        own.GetWindowRect(&rc);
        EXPECT_EQ(CRect(rc), CRect(inParent.x, inParent.y, inParent.x + 40, inParent.y + 20));
        POINT back = corner;
        dlg.ScreenToClient(&back);
        EXPECT_EQ(CPoint(back), CPoint(20, 30));
        // Half of 40 and half of 20 from the corner, well inside the window, so no neighbour can
        // be found there instead.
        POINT middle{corner.x + 20, corner.y + 10};
        EXPECT_EQ(CWnd::WindowFromPoint(middle), &own);

        // Shown, enabled and its text; each call says what the state was before.
        EXPECT_TRUE(own.ShowWindow(SW_HIDE));
        EXPECT_FALSE(own.IsWindowVisible());
        EXPECT_FALSE(own.ShowWindow(SW_SHOW));
        EXPECT_TRUE(own.IsWindowVisible());
        EXPECT_FALSE(own.EnableWindow(FALSE));
        EXPECT_FALSE(own.IsWindowEnabled());
        // TRUE because the window was disabled until this call; the call before it returned FALSE
        // because the window was still enabled.
        EXPECT_TRUE(own.EnableWindow(TRUE));
        own.SetWindowText(u"Changed");
        CString text;
        own.GetWindowText(text);
        EXPECT_EQ(text, CString(u"Changed"));
        EXPECT_EQ(own.GetWindowTextLength(), 7);

        // Invalidated, then updated: painted at once, in its own colour.
        own.log.clear();
        // Only marks the window as needing paint. UpdateWindow then delivers the paint message
        // before it returns, so the log can be checked without an event loop.
        own.Invalidate();
        own.UpdateWindow();
        EXPECT_EQ(own.log, std::vector<std::string>{"paint"});
        // Rendering the widget may paint it once more, so this comes after the log was compared.
        const QImage shot = WidgetOf(own)->grab().toImage();
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(220, 20, 60));

        // A timer ticks until it is killed.
        own.log.clear();
        own.SetTimer(5, 1);
        EXPECT_TRUE(WaitFor([&] { return Has(own.log, "timer 5"); }));
        EXPECT_TRUE(own.KillTimer(5));
        // The timer is already gone, and killing it a second time reports that.
        EXPECT_FALSE(own.KillTimer(5));

        // The timer may have ticked several times, so the log is emptied to leave "destroy" as its
        // only entry.
        own.log.clear();
        EXPECT_TRUE(own.DestroyWindow());
        EXPECT_EQ(own.log, std::vector<std::string>{"destroy"});
        EXPECT_EQ(own.m_hWnd, nullptr);
        EXPECT_EQ(dlg.GetDlgItem(77), nullptr);
        Key(w, Qt::Key_Escape);
    });
    dlg.DoModal();
}

TEST(Window, OwnerGetsTheActivationBackWhenADialogOrPopupEnds)
{
    CTestDialog dlg;
    OnNextModal([&](QWidget* w) {
        // Activation is followed by comparing Qt's focus window with the window of this dialog.
        QWindow* owner = w->windowHandle();
        ASSERT_TRUE(WaitFor([&] { return QGuiApplication::focusWindow() == owner; }));
        // A modal dialog above it, ended with Escape.
        CTestDialog inner;
        OnNextModal([&](QWidget* above) {
            // The inner dialog must have the activation before it ends; otherwise the owner might
            // never have lost it and the check after DoModal would prove nothing.
            ASSERT_TRUE(WaitFor([&] { return QGuiApplication::focusWindow() == above->windowHandle(); }));
            Key(above, Qt::Key_Escape);
        });
        EXPECT_EQ(inner.DoModal(), IDCANCEL);
        EXPECT_TRUE(WaitFor([&] { return QGuiApplication::focusWindow() == owner; }));
        // A popup of its own, that takes the activation, destroyed; and a Qt message box.
        CWnd popup;
        // The dialog's handle makes it the owner of the popup, and so the window that the
        // activation should return to.
        ASSERT_TRUE(popup.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE, 10, 10, 40, 30, dlg.m_hWnd, 0));
        ASSERT_TRUE(WaitFor([&] { return QGuiApplication::focusWindow() == WidgetOf(popup)->windowHandle(); }));
        popup.DestroyWindow();
        EXPECT_TRUE(WaitFor([&] { return QGuiApplication::focusWindow() == owner; }));
        OnNextModal([&](QWidget* box) { Key(box, Qt::Key_Return); });
        AfxMessageBox(u"Told", MB_OK);
        EXPECT_TRUE(WaitFor([&] { return QGuiApplication::focusWindow() == owner; }));
        Key(w, Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// The shell's "open" hands a file to the desktop's opener; what it cannot open it names on
// standard error with the reason, for callers that ignore the result.
TEST(Shell, OpenSaysWhichFileItCouldNotOpenAndWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString manual = dir.filePath(QStringLiteral("Tierdrop.pdf"));
    // An empty file is enough, since the handler only records what it is asked to open.
    QFile made(manual);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    const QString missing = dir.filePath(QStringLiteral("Missing.pdf"));
    const struct {
        const char* name;
        QString file;
        bool opener; // a program is set up to open files
        // ShellExecute reports success with a value above 32. Of the errors, 2 means file not
        // found and 31 means no program is associated with the file.
        std::intptr_t result;
        const char* said; // on standard error after the quoted path; "" for nothing
    } cases[] = {
        {"opened", manual, true, 42, ""},
        {"no such file", missing, true, 2, "there is no such file"},
        {"nothing opens it", manual, false, 31, "the desktop has no program set up to open it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenRecorder recorder;
        // While the handler is set, Qt passes file URLs to the recorder, so no real program is
        // started.
        if (c.opener)
            QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
        const CString path = TdFromQString(c.file);
        ::testing::internal::CaptureStderr();
        // The result has the type of a handle but carries a number, hence the cast.
        const auto result = reinterpret_cast<std::intptr_t>(ShellExecuteW(nullptr, u"open", path, nullptr, nullptr, SW_SHOWNORMAL));
        const std::string said = ::testing::internal::GetCapturedStderr();
        // Taken back in the same round, because the recorder is destroyed at its end and Qt must
        // not keep a handler that points to it.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        EXPECT_EQ(result, c.result);
        const std::string line = "cannot open '" + c.file.toStdString() + "': " + c.said;
        if (*c.said) {
            EXPECT_NE(said.find(line), std::string::npos) << said;
            EXPECT_TRUE(recorder.opened.isEmpty());
        } else {
            EXPECT_EQ(said.find("cannot open"), std::string::npos) << said;
            // The recorder sees a URL and not a path, so the expected text is built by the same
            // conversion.
            EXPECT_EQ(recorder.opened, QStringList{QUrl::fromLocalFile(c.file).toString()});
        }
    }
}

#include <QTimer>

#include <climits>

namespace {

// Exchanges one whole number, signed or not, with the count's edit.
class CNumberDialog : public CTestDialog {
public:
    bool m_bUnsigned = false;
    UINT m_uValue = 0;
    // Does not call the base exchange: only the count's edit takes part, and a refusal can come
    // from no other field.
    void DoDataExchange(CDataExchange* pDX) override
    {
        if (m_bUnsigned)
            DDX_Text(pDX, 11, m_uValue);
        else
            DDX_Text(pDX, 11, m_nCount);
    }
};

// Answers every message box that opens while it lives, and keeps their texts; a box that a
// case did not expect then fails the case instead of waiting for a user.
class CBoxAnswerer {
public:
    QStringList texts;
    CBoxAnswerer()
    {
        // The timer also fires in the event loop of an open message box, which is what lets it
        // answer a box while the code that opened it is still blocked.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The active modal widget may be the dialog under test; the cast then gives null and
            // the dialog gets no key.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                Key(box, Qt::Key_Return);
            }
        });
        m_timer.start(5);
    }

private:
    // A member, so its destruction stops the polling along with the object.
    QTimer m_timer;
};

} // namespace

// The ends of both ranges and one past them, typed and given; the shown text of the largest.
TEST(Dialog, IntegerExchangeAtTheEndsOfItsRange)
{
    const struct {
        bool isUnsigned;
        const char* typed;
        bool taken;
        // Wide enough for both INT_MIN and UINT_MAX. For refused texts the 0 is only a filler and
        // is not compared.
        long long value;
    } cases[] = {
        {false, "2147483647", true, INT_MAX},     {false, "2147483648", false, 0},
        {false, "-2147483648", true, INT_MIN},    {false, "-2147483649", false, 0},
        {true, "4294967295", true, UINT_MAX},     {true, "4294967296", false, 0},
        {true, "0", true, 0},                     {true, "-1", false, 0},
        {false, "99999999999999999999", false, 0}, {true, "99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CNumberDialog dlg;
        dlg.m_bUnsigned = c.isUnsigned;
        // The starting values are the ends with the longest text, so filling the edit also tests
        // how they are written out.
        dlg.m_nCount = INT_MIN;
        dlg.m_uValue = UINT_MAX;
        QString shown;
        BOOL taken = FALSE;
        QStringList asked;
        OnNextModal([&](QWidget* w) {
            // Read before typing replaces what the exchange put there.
            shown = ControlAs<QLineEdit>(w, 11)->text();
            Type(w, 11, QString::fromUtf8(c.typed));
            // Created just before the exchange and alive until this function ends, so a refusal's
            // message box is answered while UpdateData is still waiting for it.
            CBoxAnswerer answerer;
            taken = dlg.UpdateData(TRUE);
            asked = answerer.texts;
            // Escape leaves without another exchange, so the members keep what UpdateData gave
            // them.
            Key(w, Qt::Key_Escape);
        });
        dlg.DoModal();
        EXPECT_EQ(shown, c.isUnsigned ? QStringLiteral("4294967295") : QStringLiteral("-2147483648"));
        EXPECT_EQ(bool(taken), c.taken);
        if (c.taken) {
            EXPECT_TRUE(asked.isEmpty());
            // The cast widens the unsigned value, so 4294967295 is compared as itself and does not
            // turn into -1.
            EXPECT_EQ(c.isUnsigned ? static_cast<long long>(dlg.m_uValue) : dlg.m_nCount, c.value);
        } else {
            EXPECT_EQ(asked, QStringList(c.isUnsigned ? QStringLiteral("Please enter a positive integer.")
                                                      : QStringLiteral("Please enter an integer.")));
        }
    }
}

// The average letter width is rounded to the nearest pixel: faces of the stand-in family whose
// 52 letters at 96 dots per inch fall on either side of a half (Liberation Sans at 8 points
// does not: its average is 6.4, and 12 / 2 and 13 / 2 both give 6).
TEST(DialogTemplate, BaseUnitsRoundTheAverageWidth)
{
    // The cases rule out other roundings: cutting off would make 6.79 into 6 and 5.71 into 5, and
    // going up would make 7.38 into 8 and 5.48 into 6.
    const struct {
        const char16_t* face;
        int points;
        LONG cx, cy;
    } cases[] = {
        {u"Liberation Serif", 9, 7, 14},       // 353 / 52 = 6.79
        {u"Liberation Serif", 10, 7, 15},      // 384 / 52 = 7.38
        {u"Liberation Sans Narrow", 9, 6, 14}, // 297 / 52 = 5.71
        {u"Liberation Sans Narrow", 8, 5, 12}, // 285 / 52 = 5.48
        {u"Liberation Mono", 8, 7, 12},        // 364 / 52 = 7
    };
    for (const auto& c : cases) {
        const SIZE units = TdDialogBaseUnits(c.face, c.points);
        // A failure prints the face and the size, since the cases have no names of their own.
        EXPECT_EQ(units.cx, c.cx) << CString(c.face).ToUtf8() << " " << c.points;
        EXPECT_EQ(units.cy, c.cy) << CString(c.face).ToUtf8() << " " << c.points;
    }
}

// The Style page in a property sheet, on a new object's settings and on the edge cases a
// stored object brings: what it shows, what it gives back, how it refuses an edit that is not
// a number, and a page that is never shown.
#include <gtest/gtest.h>

#include "31781-style.h"
#include "ControlsTest.h"
#include "OpenRecorder.h"
#include "ShellApi.h"
#include "PropertySheet.h"
#include "SitewrightExtension.h"
#include "StylePage.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QUrl>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <memory>

using namespace tdtest;

namespace {

// The eighteen settings, as the sheet's owner copies them in and out.
struct Settings {
    // Of fills these fields by position, so their order here must match its list. Swapping two
    // neighbours of the same type would still compile and silently exchange their values.
    CString strFontName;
    int nFontSize, nFontStyle, nPaddingLeft, nPaddingRight, nPaddingTop, nPaddingBottom, nAnimation;
    COLORREF clrBackground, clrText, clrBackgroundHover, clrTextHover, clrTriggerBackground, clrIcon, clrBorder;
    int nIconSize, nBorderWidth, nBorderRadius;

    // Works on both the extension object and the page because they use the same member names; the
    // result is a copy that outlives either.
    template <class T>
    static Settings Of(const T& x)
    {
        return {x.m_strFontName,        x.m_nFontSize,    x.m_nFontStyle,           x.m_nPaddingLeft,
                x.m_nPaddingRight,      x.m_nPaddingTop,  x.m_nPaddingBottom,       x.m_nAnimation,
                x.m_clrBackground,      x.m_clrText,      x.m_clrBackgroundHover,   x.m_clrTextHover,
                x.m_clrTriggerBackground, x.m_clrIcon,    x.m_clrBorder,            x.m_nIconSize,
                x.m_nBorderWidth,       x.m_nBorderRadius};
    }
    // Call this before the sheet runs, so the page has its values when its controls are first
    // filled.
    void Into(CStylePage& p) const
    {
        p.m_strFontName = strFontName;
        p.m_nFontSize = nFontSize;
        p.m_nFontStyle = nFontStyle;
        p.m_nPaddingLeft = nPaddingLeft;
        p.m_nPaddingRight = nPaddingRight;
        p.m_nPaddingTop = nPaddingTop;
        p.m_nPaddingBottom = nPaddingBottom;
        p.m_nAnimation = nAnimation;
        p.m_clrBackground = clrBackground;
        p.m_clrText = clrText;
        p.m_clrBackgroundHover = clrBackgroundHover;
        p.m_clrTextHover = clrTextHover;
        p.m_clrTriggerBackground = clrTriggerBackground;
        p.m_clrIcon = clrIcon;
        p.m_clrBorder = clrBorder;
        p.m_nIconSize = nIconSize;
        p.m_nBorderWidth = nBorderWidth;
        p.m_nBorderRadius = nBorderRadius;
    }
    // Compares every field, so one assertion covers a whole round trip. A new setting has to be
    // added to Of, Into and this comparison together, or a loss of it would pass unnoticed.
    bool operator==(const Settings& o) const
    {
        return strFontName == o.strFontName && nFontSize == o.nFontSize && nFontStyle == o.nFontStyle &&
               nPaddingLeft == o.nPaddingLeft && nPaddingRight == o.nPaddingRight && nPaddingTop == o.nPaddingTop &&
               nPaddingBottom == o.nPaddingBottom && nAnimation == o.nAnimation && clrBackground == o.clrBackground &&
               clrText == o.clrText && clrBackgroundHover == o.clrBackgroundHover && clrTextHover == o.clrTextHover &&
               clrTriggerBackground == o.clrTriggerBackground && clrIcon == o.clrIcon && clrBorder == o.clrBorder &&
               nIconSize == o.nIconSize && nBorderWidth == o.nBorderWidth && nBorderRadius == o.nBorderRadius;
    }
};

// The defaults come from the extension's own constructor, and they are copied out before the
// temporary object is destroyed on return.
Settings NewObject()
{
    auto x = std::make_unique<CSitewrightExtension>();
    return Settings::Of(*x);
}

// Reads the text the control displays, not the page's member, so the two can be checked
// separately.
QString Text(CWnd& page, int id)
{
    CString s;
    page.GetDlgItem(id)->GetWindowText(s);
    return QString::fromStdU16String(s.str());
}

// The list's selected entry, as the user sees it ("" with no selection).
QComboBox* List(CWnd& page, int id)
{
    return ControlAs<QComboBox>(page.GetWidget(), id);
}

// An index of -1 means nothing is selected. The null QString returned then converts to an empty
// std::string, which is what the tables below use for "nothing shown".
QString Selected(CWnd& page, int id)
{
    QComboBox* box = List(page, id);
    return box && box->currentIndex() >= 0 ? box->currentText() : QString();
}

// Runs a sheet with the page; whileShown works on the page and ends the sheet.
INT_PTR RunSheet(CStylePage& page, const std::function<void(CPropertySheet&)>& whileShown,
                 CPropertyPage* pFirst = nullptr)
{
    // The sheet lives only in this call while the page belongs to the caller, so the page's
    // members can still be read after the sheet is gone.
    CPropertySheet sheet(u"Tierdrop");
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_HASHELP;
    // A page given here goes in ahead of the Style page and is the one the sheet opens on.
    if (pFirst)
        sheet.AddPage(pFirst);
    sheet.AddPage(&page);
    // The callback holds references to the sheet and to whileShown; both stay valid because
    // DoModal runs it before this function returns.
    OnNextModal([&](QWidget*) { whileShown(sheet); });
    return sheet.DoModal();
}

} // namespace

TEST(StylePageTest, NewObjectShowsTheDefaultsAndOkGivesThemBack)
{
    // One copy serves as the page's input, as the expected colours inside the sheet and as the
    // expected result after OK.
    const Settings in = NewObject();
    CStylePage page;
    in.Into(page);
    const INT_PTR result = RunSheet(page, [&](CPropertySheet& sheet) {
        EXPECT_EQ(Selected(page, IDC_FONT_NAME), QStringLiteral("Arial"));
        EXPECT_EQ(Selected(page, IDC_FONT_SIZE), QStringLiteral("10"));
        EXPECT_EQ(Selected(page, IDC_FONT_STYLE), QStringLiteral("Normal"));
        EXPECT_EQ(Selected(page, IDC_ANIMATION), QStringLiteral("Effect 1"));
        EXPECT_EQ(Text(page, IDC_PADDING_LEFT), QStringLiteral("20"));
        EXPECT_EQ(Text(page, IDC_PADDING_RIGHT), QStringLiteral("20"));
        EXPECT_EQ(Text(page, IDC_PADDING_TOP), QStringLiteral("15"));
        EXPECT_EQ(Text(page, IDC_PADDING_BOTTOM), QStringLiteral("15"));
        EXPECT_EQ(page.m_btnBackground.GetColor(), in.clrBackground);
        EXPECT_EQ(page.m_btnText.GetColor(), in.clrText);
        EXPECT_EQ(page.m_btnBackgroundHover.GetColor(), in.clrBackgroundHover);
        EXPECT_EQ(page.m_btnTextHover.GetColor(), in.clrTextHover);

        // The lists: the 26 sizes in order, the template's styles and effects.
        QStringList sizes;
        for (int i = 0; i < page.m_cbFontSize.GetCount(); ++i) {
            CString t;
            page.m_cbFontSize.GetLBText(i, t);
            sizes << QString::fromStdU16String(t.str());
        }
        // Joining the entries lets one comparison check their values, their order and their
        // number.
        EXPECT_EQ(sizes.join(' ').toStdString(), "6 7 8 9 10 11 12 13 14 15 16 18 20 22 24 26 28 32 36 40 48 56 64 72 80 96");
        EXPECT_EQ(List(page, IDC_FONT_STYLE)->count(), 4);
        EXPECT_EQ(List(page, IDC_ANIMATION)->count(), 5);

        // The trigger-button group is there but never shown.
        for (int id : {IDC_COLOR_TRIGGER_BACKGROUND, IDC_COLOR_ICON, IDC_COLOR_BORDER, IDC_ICON_SIZE, IDC_SPIN_ICON_SIZE,
                       IDC_BORDER_WIDTH, IDC_SPIN_BORDER_WIDTH, IDC_BORDER_RADIUS, IDC_SPIN_BORDER_RADIUS})
            EXPECT_FALSE(page.GetDlgItem(id)->IsWindowVisible()) << id;
        EXPECT_TRUE(page.GetDlgItem(IDC_COLOR_BACKGROUND)->IsWindowVisible());

        const struct {
            CSpinButtonCtrl* spin;
            int upper;
        } ranges[] = {{&page.m_spinPaddingLeft, 99}, {&page.m_spinPaddingRight, 99}, {&page.m_spinPaddingTop, 99},
                      {&page.m_spinPaddingBottom, 99}, {&page.m_spinIconSize, 999}, {&page.m_spinBorderRadius, 500},
                      {&page.m_spinBorderWidth, 99}};
        for (const auto& r : ranges) {
            // Starting both at -1 makes the check fail if GetRange32 writes nothing, since no
            // expected bound is -1.
            int lower = -1, upper = -1;
            r.spin->GetRange32(lower, upper);
            EXPECT_EQ(lower, 0);
            EXPECT_EQ(upper, r.upper);
        }
        SavePicture(sheet.GetWidget(), "style-page");
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(result, IDOK);
    // The controls are gone by now, so this compares what OK left in the page's members.
    EXPECT_TRUE(Settings::Of(page) == in);
}

TEST(StylePageTest, TypedNumbersAreTakenAsTyped)
{
    CStylePage page;
    NewObject().Into(page);
    RunSheet(page, [&](CPropertySheet& sheet) {
        QWidget* w = page.GetWidget();
        // The spin's range limits what the arrows step to, not what may be typed, so 150 has to
        // survive the exchange on OK.
        Type(w, IDC_PADDING_LEFT, QStringLiteral("150")); // beyond the spin's 99
        Type(w, IDC_PADDING_BOTTOM, QStringLiteral("0"));
        // The down arrow at 0 keeps 0; the up arrow steps.
        QTest::keyClick(Control(w, IDC_PADDING_BOTTOM), Qt::Key_Down);
        EXPECT_EQ(Text(page, IDC_PADDING_BOTTOM), QStringLiteral("0"));
        Type(w, IDC_PADDING_TOP, QStringLiteral("15"));
        // One step up from the typed 15 gives 16, which shows that the spin starts from the edit's
        // current text and not from the 15 it was first given or a position of its own.
        QTest::keyClick(Control(w, IDC_PADDING_TOP), Qt::Key_Up);
        EXPECT_EQ(Text(page, IDC_PADDING_TOP), QStringLiteral("16"));
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(page.m_nPaddingLeft, 150);
    EXPECT_EQ(page.m_nPaddingBottom, 0);
    EXPECT_EQ(page.m_nPaddingTop, 16);
}

TEST(StylePageTest, StoredValuesTheListsDoNotHold)
{
    // The first row matches a whole name in another case. The second matches only by its
    // beginning, and "Liberation Sans" is the entry it finds. The last two match no font at all,
    // and their sizes 17 and 0 are in no list entry, so the size box shows no selection.
    const struct {
        const char* font;
        const char* shown;
        int size;
        const char* shownSize;
        int style, animation;
    } cases[] = {
        {"liberation SERIF", "Liberation Serif", 12, "12", 3, 4},
        {"Liberation S", "Liberation Sans", 96, "96", 0, 0},
        // The second search begins after the first entry, which on this list is "Arial" itself
        // (unless faces that sort before it were added, as the font box's tests do).
        {"No Such Face", "Arial Narrow", 17, "", 4, 5},
        {"No Such Face", "Arial Narrow", 0, "", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        Settings in = NewObject();
        in.strFontName = CString::FromUtf8(c.font);
        in.nFontSize = c.size;
        in.nFontStyle = c.style;
        in.nAnimation = c.animation;
        CStylePage page;
        in.Into(page);
        RunSheet(page, [&](CPropertySheet& sheet) {
            // Searching from -1 covers the list from its first entry. The fallback reaches "Arial
            // Narrow" only when "Arial" is at index 0; with another face ahead of it, "Arial"
            // itself is found, and the expectation below switches accordingly.
            const bool arialFirst = page.m_cbFontName.FindStringExact(-1, u"Arial") == 0;
            const std::string shown = c.shown;
            EXPECT_EQ(Selected(page, IDC_FONT_NAME).toStdString(), shown == "Arial Narrow" && !arialFirst ? "Arial" : shown);
            EXPECT_EQ(Selected(page, IDC_FONT_SIZE).toStdString(), c.shownSize);
            // The style list has four entries, 0 to 3, so a stored 4 selects nothing and gives -1.
            // A stored -1 passes the test for less than 4 and is expected unchanged. The animation
            // line works the same way with five entries, where 5 is the first index outside.
            EXPECT_EQ(List(page, IDC_FONT_STYLE)->currentIndex(), c.style < 4 ? c.style : -1);
            EXPECT_EQ(List(page, IDC_ANIMATION)->currentIndex(), c.animation < 5 ? c.animation : -1);
            sheet.PressButton(PSBTN_OK);
        });
        // Name and size come back as stored; an index outside its list comes back as -1.
        EXPECT_EQ(page.m_strFontName, in.strFontName);
        EXPECT_EQ(page.m_nFontSize, in.nFontSize);
        EXPECT_EQ(page.m_nFontStyle, c.style < 4 ? c.style : -1);
        EXPECT_EQ(page.m_nAnimation, c.animation < 5 ? c.animation : -1);
    }
}

TEST(StylePageTest, PickingAFontAndASize)
{
    CStylePage page;
    NewObject().Into(page);
    RunSheet(page, [&](CPropertySheet& sheet) {
        // The index is looked up because the place of a face in the list depends on which fonts
        // are installed.
        const int liberation = page.m_cbFontName.FindStringExact(-1, u"Liberation Mono");
        ASSERT_GE(liberation, 0);
        Pick(page.GetWidget(), IDC_FONT_NAME, liberation);
        // The member follows the pick at once, while the sheet is still open; the check after the
        // sheet then shows that OK keeps it.
        EXPECT_EQ(page.m_strFontName, CString(u"Liberation Mono"));
        // The size by the keys: from "10" down to "11".
        page.m_cbFontSize.SetFocus();
        // The list moves from index 4, "10", to index 5, "11", and the member must follow a key
        // press just as it follows a pick.
        QTest::keyClick(page.m_cbFontSize.GetWidget(), Qt::Key_Down);
        EXPECT_EQ(Selected(page, IDC_FONT_SIZE), QStringLiteral("11"));
        EXPECT_EQ(page.m_nFontSize, 11);
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(page.m_strFontName, CString(u"Liberation Mono"));
    EXPECT_EQ(page.m_nFontSize, 11);
}

TEST(StylePageTest, HiddenValuesRoundTrip)
{
    Settings in = NewObject();
    in.clrTriggerBackground = RGB(1, 2, 3);
    // RGB leaves the top byte zero, so this value is one it cannot produce. It comes back equal
    // only if all 32 bits are carried through.
    in.clrIcon = 0xFF000000;
    in.clrBorder = RGB(250, 251, 252);
    in.nIconSize = 1234; // beyond its spin
    // Below the spin's lower end of 0, as 1234 above is beyond its upper end of 999. Neither may
    // be pulled into range on the way through the hidden controls.
    in.nBorderWidth = -7;
    in.nBorderRadius = 0;
    CStylePage page;
    in.Into(page);
    // The Style page is the only page here, so it is shown and its exchange runs in both
    // directions although these controls stay hidden.
    EXPECT_EQ(RunSheet(page, [&](CPropertySheet& sheet) { sheet.PressButton(PSBTN_OK); }), IDOK);
    EXPECT_TRUE(Settings::Of(page) == in);
}

TEST(StylePageTest, APageNeverShownKeepsWhatItWasGiven)
{
    // The other page needs a template of its own, and an empty child dialog is enough because
    // nothing on it is used.
    AddTemplatesOnce(30005, "DIALOG 100 50\nCAPTION \"First\"\nFONT 8 \"MS Sans Serif\"\nSTYLE WS_CHILD DS_SETFONT\n");
    Settings in = NewObject();
    in.strFontName = u"Anything at all";
    // No entry of the size list is 17, no font has the name above, and -3 lies below the padding
    // spin's range, so these values would stand out if the page replaced them with what its
    // controls can show.
    in.nFontSize = 17;
    in.nPaddingLeft = -3;
    CPropertyPage first(30005);
    CStylePage page;
    in.Into(page);
    // OK is pressed without a switch of pages, so the Style page is left with the members it was
    // given.
    EXPECT_EQ(RunSheet(page, [&](CPropertySheet& sheet) { sheet.PressButton(PSBTN_OK); }, &first), IDOK);
    EXPECT_EQ(page.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(Settings::Of(page) == in);
}

TEST(StylePageTest, AnEditThatIsNotANumberIsRefused)
{
    CStylePage page;
    NewObject().Into(page);
    QString message;
    bool stayedOpen = false, focusThere = false;
    RunSheet(page, [&](CPropertySheet& sheet) {
        QWidget* w = page.GetWidget();
        // Both edits are wrong, so the test also settles which one is reported: the bottom
        // padding, because it is exchanged first.
        Type(w, IDC_PADDING_LEFT, QStringLiteral("12x"));
        Type(w, IDC_PADDING_BOTTOM, QStringLiteral("abc")); // exchanged before 5062
        // Has to be registered before OK is pressed. The message box runs its own loop inside
        // PressButton, which cannot return until this callback closes the box.
        OnNextModal([&](QWidget* box) {
            // If some other window came up, the message would stay empty and the comparison after
            // the sheet would fail.
            if (auto* m = qobject_cast<QMessageBox*>(box))
                message = m->text();
            box->close();
        });
        sheet.PressButton(PSBTN_OK);
        // Recorded while the sheet is still running, because it no longer exists once RunSheet
        // returns.
        stayedOpen = sheet.GetSafeHwnd() && sheet.IsWindowVisible();
        // Asks the window which of its controls has the focus, so the answer does not depend on
        // the window being the active one on the desktop.
        focusThere = Control(w, IDC_PADDING_BOTTOM)->window()->focusWidget() == Control(w, IDC_PADDING_BOTTOM);
        // The refused OK left the sheet open, so Cancel is what ends it.
        sheet.PressButton(PSBTN_CANCEL);
    });
    EXPECT_EQ(message, QStringLiteral("Please enter an integer."));
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(focusThere);
    // The exchange stopped at that edit: the members after it are as they were.
    EXPECT_EQ(page.m_nPaddingBottom, 15);
    // "12x" was never reached: the exchange had already stopped at the bottom padding, so the
    // default 20 remains.
    EXPECT_EQ(page.m_nPaddingLeft, 20);
}

TEST(StylePageTest, HelpOpensTheManual)
{
    OpenRecorder recorder;
    // Sends file URLs to the recorder's slot, so the test sees what would be opened and no viewer
    // starts.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    CStylePage page;
    NewObject().Into(page);
    // The help flag belongs to the page and must be set before the sheet is built from it.
    page.m_psp.dwFlags |= PSP_HASHELP;
    RunSheet(page, [&](CPropertySheet& sheet) {
        Click(sheet.GetWidget(), IDHELP);
        sheet.PressButton(PSBTN_CANCEL);
    });
    // The handler refers to a local object, so it is removed before the recorder goes out of
    // scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    WCHAR self[MAX_PATH] = {};
    // The manual's path is worked out from the module that contains the page's code, found through
    // the address of one of its functions, so the expectation holds wherever that module was
    // built.
    GetModuleFileNameW(TdModuleFromAddress(reinterpret_cast<const void*>(&CGeneralPage::OpenHelpFile)), self, MAX_PATH);
    // Goes through the same QUrl conversion as the opened file, so escaping and slashes agree and
    // the strings can be compared directly.
    const QString want = QUrl::fromLocalFile(QString::fromUtf16(CGeneralPage::HelpFilePath(self).GetString())).toString();
    EXPECT_EQ(recorder.opened, QStringList{want});
}

TEST(StylePageTest, TheContrastOfTheColoursIsToldAsTheyChange)
{
    Settings in = NewObject();
    // With the usual luminance formula this grey on white gives 1.05 / 0.2345, about 4.48. The
    // expected text says 4.4 because the ratio is cut, not rounded: 4.5 beside "hard to read; at
    // least 4.5:1" would contradict itself.
    in.clrText = RGB(0x77, 0x77, 0x77);
    in.clrBackground = RGB(0xFF, 0xFF, 0xFF);
    CStylePage page;
    in.Into(page);
    const QString grey = QStringLiteral("Text on background: 4.4:1, hard to read; at least 4.5:1 is recommended");
    RunSheet(page, [&](CPropertySheet& sheet) {
        EXPECT_EQ(Text(page, IDC_CONTRAST_TEXT), grey);
        EXPECT_EQ(Text(page, IDC_CONTRAST_HOVER), QStringLiteral("Text hover on background hover: 8.9:1"));
        // The palette shows black for a moment, is cancelled, then black is taken.
        page.m_btnText.SendMessage(UWM_COLOR_CHANGED, RGB(0, 0, 0), 0);
        // Black on white is the highest ratio there is: 1.05 / 0.05 = 21.
        EXPECT_EQ(Text(page, IDC_CONTRAST_TEXT), QStringLiteral("Text on background: 21:1"));
        // The cancel message carries the colour to go back to, and the line must return to the
        // earlier text, warning included.
        page.m_btnText.SendMessage(UWM_COLOR_ENDCANCEL, in.clrText, 0);
        EXPECT_EQ(Text(page, IDC_CONTRAST_TEXT), grey);
        // This one is accepted, not only previewed, so the new colour must also reach the page's
        // member after OK. With black behind it the hover text has no contrast left: 0.05 / 0.05 =
        // 1.
        page.m_btnBackgroundHover.SendMessage(UWM_COLOR_ENDOK, RGB(0, 0, 0), 0);
        EXPECT_EQ(Text(page, IDC_CONTRAST_HOVER),
                  QStringLiteral("Text hover on background hover: 1:1, hard to read; at least 4.5:1 is recommended"));

        // Read-only lines, named by their label, reached with Tab after the last picker.
        QWidget* note = page.GetDlgItem(IDC_CONTRAST_TEXT)->GetWidget();
        EXPECT_EQ(note->accessibleName(), QStringLiteral("Contrast of the menu's colours"));
        // The last picker is given the focus first, so a single Tab shows what follows it in the
        // order.
        page.GetDlgItem(IDC_COLOR_TEXT_HOVER)->GetWidget()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), note);
        sheet.PressButton(PSBTN_OK);
    });
    // Never refused: the unreadable choice is kept.
    EXPECT_EQ(page.m_clrBackgroundHover, RGB(0, 0, 0));
    // The black preview was cancelled, so it must leave no trace in the stored text colour.
    EXPECT_EQ(page.m_clrText, in.clrText);
}

namespace {

// Every entry of the size list, the first and the last and the two-digit ones, gives its size,
// picked as a user picks it, and OK keeps the last one picked.
TEST(StylePageTest, EverySizeEntryGivesItsSize)
{
    // Written out again here so that the list is compared with fixed numbers and not with the
    // page's own table.
    const int sizes[] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 20, 22, 24, 26, 28, 32, 36, 40, 48, 56, 64, 72, 80, 96};
    CStylePage page;
    NewObject().Into(page);
    std::vector<int> got;
    RunSheet(page, [&](CPropertySheet& sheet) {
        // Goes from index 25 down to 0, so the first pick differs from the default "10". The index
        // is a signed int because an unsigned one would never fall below zero and end the loop.
        for (int i = static_cast<int>(std::size(sizes)) - 1; i >= 0; --i) {
            Pick(page.GetWidget(), IDC_FONT_SIZE, i);
            got.push_back(page.m_nFontSize);
        }
        // Index 3 is "9", unlike the 6 the loop ended on, so the final check can tell the last
        // pick from the one before it.
        Pick(page.GetWidget(), IDC_FONT_SIZE, 3);
        sheet.PressButton(PSBTN_OK);
    });
    // Stops the test before the indexing below if the sheet's callback did not run to its end.
    ASSERT_EQ(got.size(), std::size(sizes));
    // The picks were made in reverse, so got[0] pairs with sizes[25], which is 96, and got[25]
    // with sizes[0], which is 6.
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], sizes[std::size(sizes) - 1 - i]);
    EXPECT_EQ(page.m_nFontSize, 9);
}

} // namespace

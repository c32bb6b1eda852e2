// Data exchange between a dialog's controls and its members.
#include "WindowTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <climits>

using namespace tdtest;

TEST(Dialog, NonIntegerStopsTheExchangeAtThatEdit)
{
    const char* texts[] = {"abc", "", "12x", "99999999999", "+"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        CTestDialog dlg;
        bool asked = false;
        OnNextModal([&](QWidget* w) {
            Type(w, 11, QString::fromUtf8(text));
            dlg.m_bDdxAfterCount = false;
            OnNextModal([&](QWidget* box) {
                asked = qobject_cast<QMessageBox*>(box) &&
                        static_cast<QMessageBox*>(box)->text() == QStringLiteral("Please enter an integer.");
                Key(box, Qt::Key_Return);
            });
            Key(w, Qt::Key_Return);
            // The dialog stays, the focus is on the refused edit, the rest was not exchanged.
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == Control(w, 11); }));
            // All of it selected, so that what is typed next replaces it.
            EXPECT_EQ(ControlAs<QLineEdit>(w, 11)->selectedText(), QString::fromUtf8(text));
            EXPECT_FALSE(dlg.m_bDdxAfterCount);
            Type(w, 11, QStringLiteral(" -7 "));
            Key(w, Qt::Key_Return);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(asked);
        EXPECT_EQ(dlg.m_nCount, -7);
    }
}

namespace {

// Exchanges one whole number, signed or not, with the count's edit.
class CNumberDialog : public CTestDialog {
public:
    bool m_bUnsigned = false;
    UINT m_uValue = 0;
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
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                Key(box, Qt::Key_Return);
            }
        });
        m_timer.start(5);
    }

private:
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
        long long value;
    } cases[] = {
        {false, "2147483647", true, INT_MAX},     {false, "2147483648", false, 0},
        {false, "-2147483648", true, INT_MIN},    {false, "-2147483649", false, 0},
        {true, "4294967295", true, UINT_MAX},     {true, "4294967296", false, 0},
        {true, "0", true, 0},                     {true, "-1", false, 0},
        {false, " +12 ", true, 12},              {true, "+12", true, 12},
        {false, "99999999999999999999", false, 0}, {true, "99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CNumberDialog dlg;
        dlg.m_bUnsigned = c.isUnsigned;
        dlg.m_nCount = INT_MIN;
        dlg.m_uValue = UINT_MAX;
        QString shown;
        BOOL taken = FALSE;
        QStringList asked;
        OnNextModal([&](QWidget* w) {
            shown = ControlAs<QLineEdit>(w, 11)->text();
            Type(w, 11, QString::fromUtf8(c.typed));
            CBoxAnswerer answerer;
            taken = dlg.UpdateData(TRUE);
            asked = answerer.texts;
            Key(w, Qt::Key_Escape);
        });
        dlg.DoModal();
        EXPECT_EQ(shown, c.isUnsigned ? QStringLiteral("4294967295") : QStringLiteral("-2147483648"));
        EXPECT_EQ(bool(taken), c.taken);
        if (c.taken) {
            EXPECT_TRUE(asked.isEmpty());
            EXPECT_EQ(c.isUnsigned ? static_cast<long long>(dlg.m_uValue) : dlg.m_nCount, c.value);
        } else {
            EXPECT_EQ(asked, QStringList(c.isUnsigned ? QStringLiteral("Please enter a positive integer.")
                                                      : QStringLiteral("Please enter an integer.")));
        }
    }
}

// A drop-down's text: an entry matched without regard to case is selected and the text kept as
// given; a text the list does not hold leaves no entry selected under it.
TEST(Dialog, ComboTextSelectsItsEntryOrNone)
{
    CTestDialog dlg;
    OnNextModal([&](QWidget* w) {
        auto* combo = ControlAs<QComboBox>(w, 14);
        EXPECT_EQ(combo->currentIndex(), 1);
        const struct {
            const char16_t* text;
            int index;
        } cases[] = {{u"_BLANK", 0}, {u"main", -1}, {u"_self", 1}, {u"", -1}};
        for (const auto& c : cases) {
            dlg.m_strTarget = c.text;
            dlg.UpdateData(FALSE);
            EXPECT_EQ(combo->currentIndex(), c.index) << QString::fromUtf16(c.text).toStdString();
            EXPECT_EQ(combo->currentText(), QString::fromUtf16(c.text));
        }
        Key(w, Qt::Key_Escape);
    });
    dlg.DoModal();
}

// The URL history: its registry values, the bar form, the save rules and the cap of 16.
#include "TestResources.h"
#include "UiTest.h"
#include "UrlHistoryComboBox.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>

#include <string>
#include <vector>

using namespace tdtest;

namespace {

// Checks a combo box that keeps its entries in numbered registry values: a test seeds the store,
// runs a dialog that loads the list, acts on the box inside the modal loop and reads the store
// back once the dialog has gone. The store outlives a test, so ClearStore() has to come before the
// seeding. The last test works on the registry key class by itself, without a dialog.
const char kHistory[] = R"(DIALOG 200 60
CAPTION "History"
FONT 8 "MS Shell Dlg"
STYLE WS_POPUP WS_CAPTION WS_SYSMENU
CONTROL 5040 COMBOBOX "" 5 5 190 72 CBS_DROPDOWN CBS_AUTOHSCROLL WS_VSCROLL WS_TABSTOP
CONTROL 1 BUTTON "OK" 90 40 50 14 BS_DEFPUSHBUTTON WS_TABSTOP
CONTROL 2 BUTTON "Cancel" 145 40 50 14 WS_TABSTOP
)";

struct Register {
    Register() { AddTestTemplates({{903, kHistory}}); }
} g_register;

const WCHAR kKey[] = u"Software\\TierdropHost\\tierdrop-host\\URL_History";

void SetValue(int index, const CString& text)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    CString name;
    name.Format(u"URL_History%d", index);
    // The size is in bytes and includes the terminator: "first" gives (5 + 1) * 2 = 12.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                   static_cast<DWORD>((text.GetLength() + 1) * 2));
    RegCloseKey(key);
}

// The bracketed answers tell a missing key from a value that cannot be read, so a failed
// comparison shows which it was.
CString Value(int index)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return u"(no key)";
    CString name;
    name.Format(u"URL_History%d", index);
    WCHAR buffer[1024] = {};
    DWORD cb = sizeof buffer;
    DWORD type = 0;
    const bool ok = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &cb) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok ? CString(buffer) : CString(u"(none)");
}

void ClearStore()
{
    // The registry values used here are kept in this settings file, so removing it empties the
    // store.
    QFile::remove(QString::fromStdString(TdSettingsFilePath().ToUtf8()));
}

// A dialog holding only the history box, run with a step inside it.
class CHistoryDialog : public CDialog {
public:
    CHistoryDialog() : CDialog(903) {}
    CUrlHistoryComboBox m_cbUrl;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 5040, m_cbUrl); }
    BOOL OnInitDialog() override
    {
        // The base call attaches m_cbUrl to its control through DoDataExchange, so it has to come
        // before the loading.
        CDialog::OnInitDialog();
        m_cbUrl.LoadHistory(u"URL_History");
        return TRUE;
    }
};

std::vector<std::string> Entries(CComboBox& box)
{
    std::vector<std::string> out;
    for (int i = 0; i < box.GetCount(); ++i) {
        CString s;
        box.GetLBText(i, s);
        out.push_back(s.ToUtf8());
    }
    return out;
}

// Runs the step on a newly loaded box. The dialog is closed and destroyed before this returns, so
// the caller can read the store afterwards.
void WithHistory(const std::function<void(CHistoryDialog&, QWidget*)>& step)
{
    CHistoryDialog dlg;
    OnNextModal([&](QWidget* w) {
        step(dlg, w);
        Key(w, Qt::Key_Escape);
    });
    dlg.DoModal();
}

} // namespace

TEST(UrlHistory, LoadsUpToTheFirstGapAndSplitsAtBars)
{
    ClearStore();
    SetValue(0, u"http://a.example/|x");
    SetValue(1, u"intranet/start");
    // Value 2 is missing, so the loading stops there and does not reach this one.
    SetValue(3, u"never|read");
    WithHistory([](CHistoryDialog& dlg, QWidget*) {
        EXPECT_EQ(Entries(dlg.m_cbUrl), (std::vector<std::string>{"http://a.example/", "intranet/start"}));
        // The part after the bar is kept as a CString behind the item's data pointer.
        EXPECT_EQ(*static_cast<CString*>(dlg.m_cbUrl.GetItemDataPtr(0)), CString(u"x"));
        EXPECT_EQ(dlg.m_cbUrl.m_strSection, CString(u"URL_History"));
    });
    // A value that does not fit the reading buffer ends the list there.
    ClearStore();
    // Split at the bars, a is the entry, b its data and c is dropped, which is why saving writes
    // back "a|b".
    SetValue(0, u"a|b|c");
    SetValue(1, CString(u'w', 260)); // 260 characters and the terminator do not fit in 260
    SetValue(2, u"after");
    WithHistory([](CHistoryDialog& dlg, QWidget* w) {
        EXPECT_EQ(Entries(dlg.m_cbUrl), std::vector<std::string>{"a"});
        EXPECT_EQ(*static_cast<CString*>(dlg.m_cbUrl.GetItemDataPtr(0)), CString(u"b"));
        Type(w, 5040, QStringLiteral("A"));
        EXPECT_EQ(dlg.m_cbUrl.SaveHistory(), 0); // already there, in another case
    });
    EXPECT_EQ(Value(0), CString(u"a|b"));
}

TEST(UrlHistory, SaveRules)
{
    const struct {
        const char* typed;
        // The index of the saved entry, or -1 when it is refused. Two entries are loaded, so a new
        // one gets 2.
        int result;
        const char16_t* stored; // value 2 afterwards
    } cases[] = {
        {"./about.html", -1, u"(none)"},   {"", -1, u"(none)"},           {"   ", -1, u"(none)"},
        {"http://", -1, u"(none)"},        {"HTTP://", 2, u"HTTP://|"},    {"http://x.example", 2, u"http://x.example|"},
        {"  mailto:me@x  ", 2, u"mailto:me@x|"}, {"file://", 2, u"file://|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ClearStore();
        SetValue(0, u"first");
        SetValue(1, u"second|kept");
        WithHistory([&](CHistoryDialog& dlg, QWidget* w) {
            Type(w, 5040, QString::fromUtf8(c.typed));
            EXPECT_EQ(dlg.m_cbUrl.SaveHistory(), c.result);
        });
        EXPECT_EQ(Value(2), CString(c.stored));
        // Writing puts every entry in the bar form; nothing written leaves them as they were.
        EXPECT_EQ(Value(0), CString(c.result < 0 ? u"first" : u"first|"));
        EXPECT_EQ(Value(1), CString(u"second|kept"));
    }
}

TEST(UrlHistory, SixteenEntriesAtMost)
{
    ClearStore();
    for (int i = 0; i < 16; ++i) {
        CString s;
        s.Format(u"u%d", i);
        SetValue(i, s);
    }
    SetValue(16, u"beyond"); // a longer list in the store is cut to sixteen when read
    WithHistory([](CHistoryDialog& dlg, QWidget* w) {
        EXPECT_EQ(dlg.m_cbUrl.GetCount(), 16);
        Type(w, 5040, QStringLiteral("beyond"));
        // The list read is u0 to u15, so the new entry drops u0, moves the others down by one and
        // takes place 15.
        EXPECT_EQ(dlg.m_cbUrl.SaveHistory(), 15); // not in the list read: new, and the oldest goes
        EXPECT_EQ(dlg.m_cbUrl.GetCount(), 16);
    });
    EXPECT_EQ(Value(0), CString(u"u1|"));
    EXPECT_EQ(Value(15), CString(u"beyond|"));
    EXPECT_EQ(Value(16), CString(u"beyond")); // above the list: left as it was

    // The same with exactly sixteen values stored, now checking each place: value i must hold what
    // was in i + 1, and 15 the new text.
    ClearStore();
    for (int i = 0; i < 16; ++i) {
        CString s;
        s.Format(u"u%d", i);
        SetValue(i, s);
    }
    WithHistory([](CHistoryDialog& dlg, QWidget* w) {
        Type(w, 5040, QStringLiteral("new"));
        EXPECT_EQ(dlg.m_cbUrl.SaveHistory(), 15);
    });
    for (int i = 0; i < 15; ++i) {
        CString s;
        s.Format(u"u%d|", i + 1);
        EXPECT_EQ(Value(i), s);
    }
    EXPECT_EQ(Value(15), CString(u"new|"));
}

TEST(UrlHistory, WithoutAStoreTheListStillWorks)
{
    // A folder where the store should be: nothing can be opened or written.
    ClearStore();
    const QString path = QString::fromStdString(TdSettingsFilePath().ToUtf8());
    // Makes a folder of that name; a file left there would be in its way, so ClearStore() comes
    // first.
    QDir().mkpath(path);
    WithHistory([](CHistoryDialog& dlg, QWidget* w) {
        EXPECT_EQ(dlg.m_cbUrl.GetCount(), 0);
        Type(w, 5040, QStringLiteral("http://y.example"));
        EXPECT_EQ(dlg.m_cbUrl.SaveHistory(), 0);
        EXPECT_EQ(dlg.m_cbUrl.GetCount(), 1);
    });
    // ClearStore() removes a file but not a folder, so without this later tests would have no
    // store.
    QDir(path).removeRecursively();
}

TEST(UrlHistory, RegistryKeyKeepsItsKeyUntilANewOneOpens)
{
    ClearStore();
    CRegistryKey key;
    WCHAR buffer[6] = {};
    // The buffer's size in characters on the way in, the length without the terminator on the way
    // out: for "hello" 6 goes in and 5 comes back.
    ULONG chars = 6;
    EXPECT_NE(key.SetStringValue(u"v", u"x"), ERROR_SUCCESS); // closed
    EXPECT_NE(key.QueryStringValue(u"v", buffer, &chars), ERROR_SUCCESS);

    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kKey), ERROR_SUCCESS);
    const HKEY first = key.GetSafeHandle();
    // An empty key name is refused, and the key opened before stays in use under the same handle.
    EXPECT_NE(key.Create(HKEY_CURRENT_USER, u""), ERROR_SUCCESS);
    EXPECT_EQ(key.GetSafeHandle(), first);
    ASSERT_EQ(key.SetStringValue(u"v", u"hello"), ERROR_SUCCESS);
    EXPECT_EQ(key.QueryStringValue(u"v", buffer, &chars), ERROR_SUCCESS);
    EXPECT_EQ(chars, 5u);
    EXPECT_EQ(CString(buffer), CString(u"hello"));
    // Five characters and the terminator do not fit in five; a missing value is an error too.
    WCHAR small[5] = {};
    chars = 5;
    EXPECT_NE(key.QueryStringValue(u"v", small, &chars), ERROR_SUCCESS);
    // Set again in case the failed call changed it, so that the error comes from the missing name
    // and not from the size.
    chars = 6;
    EXPECT_NE(key.QueryStringValue(u"none", buffer, &chars), ERROR_SUCCESS);

    // Opening another key closes the one held before.
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, u"Software\\TierdropHost\\tierdrop-host\\Other"), ERROR_SUCCESS);
    EXPECT_NE(key.GetSafeHandle(), first);
    // Closing the old handle by hand fails as invalid, which shows that Create() had already
    // closed it.
    EXPECT_EQ(RegCloseKey(first), ERROR_INVALID_HANDLE_REG);
    key.Close();
    EXPECT_EQ(key.GetSafeHandle(), nullptr);
}

// Combo boxes: sorted entries, searches and item data; owner-drawn lists.
#include "TestResources.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>

#include <algorithm>
#include <vector>

using namespace tdtest;

namespace {

const char kFruitDialog[] = R"(DIALOG 160 60
CAPTION "Fruit"
FONT 8 "MS Shell Dlg"
STYLE DS_MODALFRAME WS_POPUP WS_CAPTION WS_SYSMENU
CONTROL 13 COMBOBOX "" 5 5 100 60 CBS_DROPDOWNLIST CBS_SORT WS_TABSTOP
CONTROL 2  BUTTON "Cancel" 105 40 50 14 WS_TABSTOP
ITEMS   13 "pear" "Apple" "banana"
)";

struct Register {
    Register() { AddTestTemplates({{933, kFruitDialog}}); }
} g_register;

class CFruitDialog : public CDialog {
public:
    CFruitDialog() : CDialog(933) {}
    CComboBox m_combo;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 13, m_combo); }
};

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

TEST(Controls, ComboBoxSearchesAndData)
{
    CFruitDialog dlg;
    OnNextModal([&](QWidget* w) {
        CComboBox& c = dlg.m_combo;
        EXPECT_EQ(c.AddString(u"apricot"), 1); // after "Apple", before "banana"
        EXPECT_EQ(c.GetCount(), 4);
        const struct {
            int after;
            const char16_t* text;
            bool exact;
            int found;
        } finds[] = {
            {-1, u"ap", false, 0}, {0, u"ap", false, 1}, {1, u"ap", false, 0}, {-1, u"APPLE", true, 0},
            {-1, u"app", true, CB_ERR}, {-1, u"zz", false, CB_ERR}, {2, u"PEAR", true, 3},
        };
        for (const auto& f : finds)
            EXPECT_EQ(f.exact ? c.FindStringExact(f.after, f.text) : c.SelectString(f.after, f.text), f.found)
                << CString(f.text).ToUtf8() << " after " << f.after;
        EXPECT_EQ(c.SelectString(-1, u"BAN"), 2);
        EXPECT_EQ(c.GetCurSel(), 2);
        EXPECT_EQ(c.SelectString(-1, u"kiwi"), CB_ERR);
        EXPECT_EQ(c.GetCurSel(), 2); // unchanged
        c.SetItemData(2, 77);
        c.AddString(u"a"); // moves "banana" down, with its data
        EXPECT_EQ(c.GetItemData(3), 77u);
        CString text;
        c.GetLBText(3, text);
        EXPECT_EQ(text, CString(u"banana"));
        EXPECT_EQ(c.DeleteString(0), 4);
        EXPECT_EQ(c.SetCurSel(9), CB_ERR);
        EXPECT_EQ(c.GetCurSel(), CB_ERR);
        Key(w, Qt::Key_Escape);
    });
    dlg.DoModal();
}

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

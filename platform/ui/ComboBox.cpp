// Combo boxes: a list, or an edit field with a list; owner-drawn entries through the parent.
#include "ComboBox.h"

#include "ControlWidgets.h"
#include "QtText.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <algorithm>

// Maps the combo box calls and notifications onto a QComboBox. TdMakeComboBox creates the widget
// and connects user actions to the parent's notifications, while the CComboBox methods look the
// widget up from the window handle on each call and give an error or empty result if it is not a
// combo box. Owner drawing has two paths, ComboDelegate for list rows and Combo::paintEvent for
// the closed field, and both draw through an image handed to TdOwnerDraw. The value attached to an
// entry travels with it under kDataRole.
IMPLEMENT_DYNAMIC(CComboBox, CWnd)

namespace {

// Kept apart from Qt::UserRole, the role QComboBox uses by default for item data.
constexpr int kDataRole = Qt::UserRole + 1;

// Lets the owner draw and measure the rows of the dropped list. The combo box is also its QObject
// parent, so the delegate does not outlive m_combo.
class ComboDelegate : public QStyledItemDelegate {
public:
    explicit ComboDelegate(QComboBox* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        HWND h = TdControlHandle(m_combo);
        if (!h) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        UINT state = 0;
        if (option.state & QStyle::State_Selected)
            state |= ODS_SELECTED;
        if (option.state & QStyle::State_HasFocus)
            state |= ODS_FOCUS;
        QImage picture(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        // The plain background is used for a selected row too; the owner learns of the selection
        // from ODS_SELECTED alone.
        picture.fill(option.palette.color(QPalette::Base));
        TdOwnerDraw(h, ODT_COMBOBOX, static_cast<UINT>(index.row()), state,
                    static_cast<ULONG_PTR>(index.data(kDataRole).toULongLong()), picture);
        painter->drawImage(option.rect.topLeft(), picture);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        HWND h = TdControlHandle(m_combo);
        QSize base = QStyledItemDelegate::sizeHint(option, index);
        if (!h)
            return base;
        // itemHeight goes in holding Qt's own row height, so an owner that leaves it alone gets
        // normal rows. Of the answer only the height is used; the width stays Qt's.
        MEASUREITEMSTRUCT mis{ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(h)), static_cast<UINT>(index.row()),
                              static_cast<UINT>(m_combo->width()), static_cast<UINT>(base.height()),
                              static_cast<ULONG_PTR>(index.data(kDataRole).toULongLong())};
        TdOwnerMeasure(h, mis);
        return QSize(base.width(), static_cast<int>(mis.itemHeight));
    }

private:
    QComboBox* m_combo;
};

class Combo : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        // Sent before the list opens, so that a parent filling the box in its handler has the
        // entries in place when Qt lays out the list.
        if (HWND h = TdControlHandle(this))
            TdNotifyParentCommand(h, CBN_DROPDOWN);
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        // Closed first, so the parent's CBN_CLOSEUP handler runs after Qt has hidden the list.
        QComboBox::hidePopup();
        if (HWND h = TdControlHandle(this))
            TdNotifyParentCommand(h, CBN_CLOSEUP);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        HWND h = TdControlHandle(this);
        // An editable box is left to Qt because its line edit covers the field.
        if (!h || !(h->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || isEditable()) {
            QComboBox::paintEvent(e);
            return;
        }
        QStylePainter p(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        // With the text removed, the style draws the frame and arrow and leaves the field to the
        // owner.
        opt.currentText.clear();
        p.drawComplexControl(QStyle::CC_ComboBox, opt);
        QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        if (field.isEmpty())
            return;
        // Tells the owner that this is the closed field and not a row of the list.
        UINT state = ODS_COMBOBOXEDIT;
        if (hasFocus())
            state |= ODS_FOCUS | ODS_SELECTED;
        if (!isEnabled())
            state |= ODS_DISABLED;
        QImage picture(field.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(palette().color(QPalette::Base));
        const int cur = currentIndex();
        // With nothing selected the owner still gets a call, with item number UINT(-1) and data 0.
        TdOwnerDraw(h, ODT_COMBOBOX, cur < 0 ? UINT(-1) : static_cast<UINT>(cur), state,
                    cur < 0 ? 0 : static_cast<ULONG_PTR>(itemData(cur, kDataRole).toULongLong()), picture);
        p.drawImage(field.topLeft(), picture);
    }
};

QComboBox* ComboOf(HWND h)
{
    return qobject_cast<QComboBox*>(TdWidgetFromHandle(h));
}

// Searches every entry once, starting after nStartAfter and wrapping round. With 5 entries and
// nStartAfter 3 the order is 4, 0, 1, 2, 3, so the starting entry itself is tried last. A negative
// or too large start begins at entry 0. Case is ignored, and without exact a matching beginning is
// enough.
int ComboFind(QComboBox* c, int nStartAfter, const QString& text, bool exact)
{
    const int n = c->count();
    if (!n)
        return CB_ERR;
    int start = nStartAfter < 0 || nStartAfter >= n ? 0 : nStartAfter + 1;
    for (int k = 0; k < n; ++k) {
        int i = (start + k) % n;
        const QString item = c->itemText(i);
        if (exact ? item.compare(text, Qt::CaseInsensitive) == 0 : item.startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return CB_ERR;
}

} // namespace

QWidget* TdMakeComboBox(DWORD style, Qt::FocusPolicy focus, QWidget* parent)
{
    auto* c = new Combo(parent);
    const bool editable = (style & CBS_TYPEMASK) != CBS_DROPDOWNLIST;
    c->setEditable(editable);
    // Otherwise Qt would add typed text to the list when Enter is pressed.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setFocusPolicy(focus);
    if (editable) {
        // Removes Qt's default completer, which would extend what the user types.
        c->setCompleter(nullptr);
        // textEdited reports typing but not setText, so the methods below can restore or change
        // the text without causing CBN_EDITCHANGE.
        QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c, [c] {
            if (HWND h = TdControlHandle(c))
                TdNotifyParentCommand(h, CBN_EDITCHANGE);
        });
    }
    if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))
        c->setItemDelegate(new ComboDelegate(c));
    // activated is emitted for a choice by the user, not for setCurrentIndex, so SetCurSel sends
    // no CBN_SELCHANGE.
    QObject::connect(c, &QComboBox::activated, c, [c] {
        if (HWND h = TdControlHandle(c))
            TdNotifyParentCommand(h, CBN_SELCHANGE);
    });
    return c;
}

// Splits the created height into the closed box and the number of visible rows. At height 200 with
// a 16-pixel font and no nFieldHeight, the field is 24, a row 18, and (200 - 24) / 18 shows 9
// rows. The handle must belong to a combo box, as the cast is unchecked. A second call would take
// the reduced height for the list's and leave one row.
void TdFitComboBox(HWND h, int nFieldHeight)
{
    QWidget* w = TdWidgetFromHandle(h);
    // The rectangle includes the dropped list; the box itself is one row high.
    auto* c = static_cast<QComboBox*>(w);
    const int listHeight = w->height();
    const int field = nFieldHeight > 0 ? nFieldHeight : c->fontMetrics().height() + 8;
    w->resize(w->width(), std::min(listHeight > 0 ? listHeight : field, field));
    const int row = std::max(1, c->fontMetrics().height() + 2);
    c->setMaxVisibleItems(std::max(1, (listHeight - field) / row));
}

int CComboBox::GetCount() const
{
    QComboBox* c = ComboOf(m_hWnd);
    return c ? c->count() : CB_ERR;
}

int CComboBox::GetCurSel() const
{
    QComboBox* c = ComboOf(m_hWnd);
    return c && c->currentIndex() >= 0 ? c->currentIndex() : CB_ERR;
}

// An index out of range, such as -1, removes the selection and empties the edit field, yet returns
// CB_ERR. A caller clearing the box on purpose gets that value too.
int CComboBox::SetCurSel(int nSelect)
{
    QComboBox* c = ComboOf(m_hWnd);
    if (!c)
        return CB_ERR;
    TdDispatchScope scope(c);
    if (nSelect < 0 || nSelect >= c->count()) {
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->lineEdit()->clear();
        return CB_ERR;
    }
    c->setCurrentIndex(nSelect);
    if (c->isEditable())
        c->lineEdit()->setText(c->itemText(nSelect));
    return nSelect;
}

int CComboBox::AddString(LPCWSTR lpszString)
{
    QComboBox* c = ComboOf(m_hWnd);
    if (!c)
        return CB_ERR;
    const QString text = TdToQString(lpszString);
    int at = c->count();
    if (m_hWnd->style & CBS_SORT) {
        // After the last entry that does not sort after the new one.
        at = 0;
        // Relies on the entries being in order already, since it stops at the first one that sorts
        // later. Equal text is passed over: "pear" added to Apple, Pear goes to index 2.
        while (at < c->count() && QString::compare(c->itemText(at), text, Qt::CaseInsensitive) <= 0)
            ++at;
    }
    return InsertString(at, lpszString);
}

// Inserts exactly where asked, even with CBS_SORT. A negative index appends, and one beyond the
// count is refused.
int CComboBox::InsertString(int nIndex, LPCWSTR lpszString)
{
    QComboBox* c = ComboOf(m_hWnd);
    if (!c || nIndex > c->count())
        return CB_ERR;
    if (nIndex < 0)
        nIndex = c->count();
    TdDispatchScope scope(c);
    // An editable box keeps its text when entries come and go.
    const QString edit = c->isEditable() ? c->lineEdit()->text() : QString();
    const int current = c->currentIndex();
    c->insertItem(nIndex, TdToQString(lpszString));
    c->setItemData(nIndex, QVariant::fromValue<qulonglong>(0), kDataRole);
    // Qt selects the first entry put into an empty box; this keeps a box without a selection that
    // way.
    if (current < 0)
        c->setCurrentIndex(-1);
    if (c->isEditable())
        c->lineEdit()->setText(edit);
    return nIndex;
}

int CComboBox::DeleteString(UINT nIndex)
{
    QComboBox* c = ComboOf(m_hWnd);
    if (!c || static_cast<int>(nIndex) >= c->count())
        return CB_ERR;
    TdDispatchScope scope(c);
    const QString edit = c->isEditable() ? c->lineEdit()->text() : QString();
    const bool wasCurrent = c->currentIndex() == static_cast<int>(nIndex);
    c->removeItem(static_cast<int>(nIndex));
    // Qt would move the selection to a neighbouring entry when the current one goes; here none
    // stays selected.
    if (wasCurrent)
        c->setCurrentIndex(-1);
    if (c->isEditable())
        c->lineEdit()->setText(edit);
    // The result is the number of entries left, not an index.
    return c->count();
}

void CComboBox::ResetContent()
{
    if (QComboBox* c = ComboOf(m_hWnd)) {
        TdDispatchScope scope(c);
        // Saved first because QComboBox::clear empties the edit field as well.
        const QString edit = c->isEditable() ? c->lineEdit()->text() : QString();
        c->clear();
        if (c->isEditable())
            c->lineEdit()->setText(edit);
    }
}

// There is no error result: a bad index or missing widget gives an empty string.
void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    QComboBox* c = ComboOf(m_hWnd);
    rString = c && nIndex >= 0 && nIndex < c->count() ? TdFromQString(c->itemText(nIndex)) : CString();
}

int CComboBox::FindStringExact(int nIndexStart, LPCWSTR lpszFind) const
{
    QComboBox* c = ComboOf(m_hWnd);
    return c ? ComboFind(c, nIndexStart, TdToQString(lpszFind), true) : CB_ERR;
}

// Selects the first entry beginning with the text. If none does, the selection stays as it was.
int CComboBox::SelectString(int nStartAfter, LPCWSTR lpszString)
{
    QComboBox* c = ComboOf(m_hWnd);
    const int i = c ? ComboFind(c, nStartAfter, TdToQString(lpszString), false) : CB_ERR;
    if (i != CB_ERR)
        SetCurSel(i);
    return i;
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const
{
    QComboBox* c = ComboOf(m_hWnd);
    if (!c || nIndex < 0 || nIndex >= c->count())
        return static_cast<DWORD_PTR>(CB_ERR);
    // An entry holding the same value as CB_ERR cannot be told from a failure by the result.
    return static_cast<DWORD_PTR>(c->itemData(nIndex, kDataRole).toULongLong());
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    QComboBox* c = ComboOf(m_hWnd);
    if (!c || nIndex < 0 || nIndex >= c->count())
        return CB_ERR;
    c->setItemData(nIndex, QVariant::fromValue<qulonglong>(dwItemData), kDataRole);
    return 0;
}

// Null for a drop-down list, which has no edit field. Otherwise the wrapper is found through the
// line edit's own handle.
CWnd* CComboBox::GetEditCtrl() const
{
    QComboBox* c = ComboOf(m_hWnd);
    if (!c || !c->isEditable())
        return nullptr;
    return FromHandle(TdHandleFromWidget(c->lineEdit()));
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
// Being empty, it leaves itemHeight as ComboDelegate::sizeHint filled it in.
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

// Takes the two owner-draw messages when they come back to the control and passes their structures
// to the virtual methods. TRUE marks them as handled; anything else goes to CWnd.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    }
    if (message == WM_MEASUREITEM) {
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

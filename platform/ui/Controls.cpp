/*
 * Puts Win32-style buttons, statics, edits, combo boxes and spin buttons on top of Qt widgets.
 * TdMakeControlWidget builds the widget for a kind and style, TdAdjustControlGeometry then
 * corrects the rectangle it was given, and the class methods look up the widget behind m_hWnd and
 * work on it directly. What the user does travels the other way: Qt signals and overridden event
 * handlers find the handle of the widget and notify its parent. Owner drawing goes from the paint
 * handlers through TdOwnerDraw to the parent's WM_DRAWITEM or, without a parent, to the control's
 * own object. Paint and step code read h->style afresh each time, so the handle's style and the
 * widget must be kept in step.
 */
#include "Controls.h"

#include "QtText.h"
#include "WndImpl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTimer>
#include <qdrawutil.h>

#include <algorithm>
#include <climits>

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

namespace {

// The role that holds the Win32 item data of a combo entry, apart from its text. AddString,
// SetItemData, GetItemData and the owner drawing must all use this one role, or DrawItem would be
// handed 0 instead of the stored value.
constexpr int kDataRole = Qt::UserRole + 1;
// The dynamic property that ties a control to its label: TdNameByLabel writes the label's address,
// TdSetControlText looks for it.
const char* const kLabelProperty = "tdLabel";

HWND HandleOf(const QWidget* w)
{
    return TdWindowOfWidget(const_cast<QWidget*>(w));
}

// Makes an accessible name from a caption. An ampersand hands over the next character unchanged,
// so "&Name:" becomes "Name" and "A && B" becomes "A & B"; one trailing colon is cut after
// trimming, so "Name: " also gives "Name".
QString StripMnemonic(QString text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            out += text[++i];
            continue;
        }
        if (text[i] != QLatin1Char('&'))
            out += text[i];
    }
    out = out.trimmed();
    if (out.endsWith(QLatin1Char(':')))
        out.chop(1);
    return out;
}

// ---- owner drawing ----

struct OwnerDrawOf {
    HWND hWnd;
};

// A push button that hands its painting to the owner while the handle's style says BS_OWNERDRAW.
// The style is tested at each paint rather than at creation, and a button without a handle is
// painted by Qt.
class Button : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        HWND h = HandleOf(this);
        if (!h || (h->style & BS_TYPEMASK) != BS_OWNERDRAW) {
            QPushButton::paintEvent(e);
            return;
        }
        UINT state = 0;
        if (isDown())
            state |= ODS_SELECTED;
        if (hasFocus())
            state |= ODS_FOCUS;
        if (!isEnabled())
            state |= ODS_DISABLED;
        if (isDefault())
            state |= ODS_DEFAULT;
        // The owner draws into an image, not onto the widget. The image is filled with the button
        // colour first, because a new QImage holds undefined pixels and DrawItem may leave parts
        // of it untouched.
        QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(palette().color(QPalette::Button));
        // A button has no entries, so the item index and the item data are both 0.
        TdOwnerDraw(h, ODT_BUTTON, 0, state, 0, picture);
        QPainter p(this);
        p.drawImage(0, 0, picture);
    }
};

// A group box as dialogs draw it: the title on the top edge, the etched frame's top line through
// the title's middle, so the controls a template puts below the title stay clear of the frame.
class GroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFontMetrics fm = fontMetrics();
        // With a font 16 high and a box 100 high the frame starts at 8 and is 92 high, so it still
        // ends at the bottom edge of the widget.
        const int frameTop = fm.height() / 2;
        qDrawShadeRect(&p, QRect(0, frameTop, width(), height() - frameTop), palette(), true, 1, 0);
        if (title().isEmpty())
            return;
        QStyleOption opt;
        opt.initFrom(this);
        // The style decides whether the mnemonic's underline shows. In both cases the ampersand
        // itself is not drawn.
        const int mnemonic =
            style()->styleHint(QStyle::SH_UnderlineShortcut, &opt, this) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | mnemonic;
        constexpr int kGap = 2; // the frame stops this far from the text
        const QRect text = style()->itemTextRect(fm, rect().adjusted(fm.averageCharWidth() + kGap, 0, -kGap, 0), flags,
                                                 isEnabled(), title());
        // Wipes the frame line behind the title, so it has to come after the frame and before the
        // text. The rectangle is widened by the gap on both sides to keep the line clear of the
        // letters.
        p.fillRect(text.adjusted(-kGap, 0, kGap, 0), palette().brush(backgroundRole()));
        style()->drawItemText(&p, text, flags, palette(), isEnabled(), title(), QPalette::WindowText);
    }
};

// A label that handles its own mnemonic. TdSetControlText makes the parent its buddy merely to
// have the mnemonic shown, so QLabel's usual jump to the buddy would put the focus on the parent
// instead of on a field.
class Static : public QLabel {
public:
    using QLabel::QLabel;

protected:
    bool event(QEvent* e) override
    {
        // The mnemonic of a label moves the focus to the next control that can take it.
        if (e->type() == QEvent::Shortcut) {
            QWidget* p = parentWidget();
            if (!p)
                return true;
            bool after = false;
            // The search runs once through the siblings in child order and does not wrap: with no
            // visible, enabled control that takes Tab after the label, the focus stays where it
            // is. Child windows are skipped, as they are not part of this tab order.
            for (QObject* o : p->children()) {
                auto* w = qobject_cast<QWidget*>(o);
                if (!w || w->isWindow())
                    continue;
                if (w == this) {
                    after = true;
                    continue;
                }
                if (after && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                    w->setFocus(Qt::ShortcutFocusReason);
                    break;
                }
            }
            // Reported as handled even when no control was found, so that QLabel does not act on
            // the shortcut with the parent as buddy.
            return true;
        }
        return QLabel::event(e);
    }
};

// Draws and measures the rows of an owner-drawn combo box's list. The rows are painted in the
// list's view, so the delegate keeps the combo box itself to find the handle; as a child of the
// box it lives no longer than the box does.
class ComboDelegate : public QStyledItemDelegate {
public:
    explicit ComboDelegate(QComboBox* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        HWND h = HandleOf(m_combo);
        if (!h) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        UINT state = 0;
        if (option.state & QStyle::State_Selected)
            state |= ODS_SELECTED;
        if (option.state & QStyle::State_HasFocus)
            state |= ODS_FOCUS;
        // The image is the size of the row and the owner sees it with its origin at 0,0; only
        // drawImage below moves it to the row's place in the list.
        QImage picture(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(option.palette.color(QPalette::Base));
        TdOwnerDraw(h, ODT_COMBOBOX, static_cast<UINT>(index.row()), state,
                    static_cast<ULONG_PTR>(index.data(kDataRole).toULongLong()), picture);
        painter->drawImage(option.rect.topLeft(), picture);
    }

    // Asks the owner for the height of a row. The structure goes out with Qt's own height already
    // in it, so a handler that changes nothing, like the empty CComboBox::MeasureItem, leaves the
    // row as Qt would size it. The width is always Qt's.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        HWND h = HandleOf(m_combo);
        QSize base = QStyledItemDelegate::sizeHint(option, index);
        if (!h)
            return base;
        MEASUREITEMSTRUCT mis{ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(h)), static_cast<UINT>(index.row()),
                              static_cast<UINT>(m_combo->width()), static_cast<UINT>(base.height()),
                              static_cast<ULONG_PTR>(index.data(kDataRole).toULongLong())};
        // The same route as in TdOwnerDraw: the parent is asked if there is one, otherwise the
        // control's own object through OnChildNotify.
        HWND parent = GetParent(h);
        if (parent)
            SendMessageW(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        else if (CWnd* self = CWnd::FromHandlePermanent(h)) {
            LRESULT r = 0;
            self->OnChildNotify(WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis), &r);
        }
        return QSize(base.width(), static_cast<int>(mis.itemHeight));
    }

private:
    QComboBox* m_combo;
};

// The combo box widget. It adds the drop-down notifications and paints the closed field of an
// owner-drawn list-only box; the rows of the open list belong to ComboDelegate.
class Combo : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        // Sent before the list opens, so that entries the parent adds in answer are already there
        // when Qt sizes and shows it.
        if (HWND h = HandleOf(this))
            TdNotifyParentCommand(h, CBN_DROPDOWN);
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        // The list is closed first, so the parent handles CBN_CLOSEUP with the popup already gone.
        QComboBox::hidePopup();
        if (HWND h = HandleOf(this))
            TdNotifyParentCommand(h, CBN_CLOSEUP);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        HWND h = HandleOf(this);
        // An editable box is left to Qt even when owner-drawn, because its line edit covers the
        // field and would hide the owner's picture.
        if (!h || !(h->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || isEditable()) {
            QComboBox::paintEvent(e);
            return;
        }
        QStylePainter p(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        opt.currentText.clear();
        p.drawComplexControl(QStyle::CC_ComboBox, opt);
        QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        // A box too small to have a field has nothing for the owner to draw, and an image of that
        // size would be null.
        if (field.isEmpty())
            return;
        // ODS_COMBOBOXEDIT lets DrawItem tell the closed field from a row of the list, which
        // ComboDelegate draws without this bit.
        UINT state = ODS_COMBOBOXEDIT;
        if (hasFocus())
            state |= ODS_FOCUS | ODS_SELECTED;
        if (!isEnabled())
            state |= ODS_DISABLED;
        QImage picture(field.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(palette().color(QPalette::Base));
        const int cur = currentIndex();
        // With no selection the owner is still called, with item index UINT(-1) and item data 0.
        // DrawItem must test for that index before it looks up an entry.
        TdOwnerDraw(h, ODT_COMBOBOX, cur < 0 ? UINT(-1) : static_cast<UINT>(cur), state,
                    cur < 0 ? 0 : static_cast<ULONG_PTR>(itemData(cur, kDataRole).toULongLong()), picture);
        p.drawImage(field.topLeft(), picture);
    }
};

// ---- the spin button ----

QString PositionText(int pos, bool thousands)
{
    // Works on the magnitude, widened to long long because the negative of the smallest int does
    // not fit an int. The commas go in from the right: for -1234567 the loop inserts at 4 and then
    // at 1, giving "1,234,567", and the sign is put in front last so that it is not counted as a
    // digit.
    QString digits = QString::number(pos < 0 ? -static_cast<long long>(pos) : pos);
    if (thousands)
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(i, QLatin1Char(','));
    return pos < 0 ? QLatin1Char('-') + digits : digits;
}

// The pair of arrows with its range, position and optional buddy. Mouse presses, the repeat timer
// and the buddy's arrow keys all end in Step, which takes the number from the buddy, asks the
// parent and writes the new number back. CSpinButtonCtrl works on the same public fields.
class Spin : public QWidget {
public:
    explicit Spin(QWidget* parent) : QWidget(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        m_repeat.setInterval(60);
        // The first timeout comes after the longer delay set by mousePressEvent; setting the
        // interval here brings the following steps down to 60 ms.
        QObject::connect(&m_repeat, &QTimer::timeout, this, [this] {
            m_repeat.setInterval(60);
            Step(m_up);
        });
    }

    // The range may run backwards, and does so by default: with lower 100 and upper 0 the up arrow
    // counts down. Code that clamps must therefore order the two bounds first.
    int lower = 100;
    int upper = 0;
    int pos = 0;
    // A QPointer, so it turns null by itself when the buddy is destroyed before the spin.
    QPointer<QWidget> buddy;

    void SetBuddy(QWidget* w)
    {
        // The filter is taken off the old buddy first; otherwise its arrow keys would go on moving
        // this spin.
        if (buddy)
            buddy->removeEventFilter(this);
        buddy = w;
        if (buddy)
            buddy->installEventFilter(this);
    }

    // Reads the position from an integer buddy; false when its text is not a number.
    bool SyncFromBuddy()
    {
        HWND h = HandleOf(this);
        // With no integer buddy there is nothing to read, so the position held here stands and the
        // call counts as a success.
        if (!h || !(h->style & UDS_SETBUDDYINT) || !buddy)
            return true;
        HWND hb = HandleOf(buddy);
        QString text = hb ? TdControlText(hb) : QString();
        // WriteBuddy may have put in thousands separators, which toInt does not accept: "1,234"
        // has to be read back as 1234.
        text.remove(QLatin1Char(','));
        bool ok = false;
        int v = text.trimmed().toInt(&ok);
        // A text that is not a number leaves pos at its last value; a number outside the range is
        // pulled to the nearer bound. std::clamp needs its bounds in order, hence the min and max.
        if (ok)
            pos = std::clamp(v, std::min(lower, upper), std::max(lower, upper));
        return ok;
    }

    void WriteBuddy()
    {
        HWND h = HandleOf(this);
        if (!h || !(h->style & UDS_SETBUDDYINT) || !buddy)
            return;
        if (HWND hb = HandleOf(buddy)) {
            TdDispatchScope scope(buddy);
            // If the buddy is an edit made here and its text really changes, this also sends
            // EN_CHANGE to that edit's parent, since the edit reports each change of text.
            TdSetControlText(hb, PositionText(pos, !(h->style & UDS_NOTHOUSANDS)));
        }
    }

    void Step(bool up)
    {
        HWND h = HandleOf(this);
        if (!h)
            return;
        // The user may have typed since the last step, so counting goes on from the number in the
        // buddy. If it cannot be read, the step starts from the last known position.
        SyncFromBuddy();
        // Up means towards upper. For 0 to 100 it adds 1; for lower 100 and upper 0 the comparison
        // is false, so up gives -1 and down gives 1.
        const int delta = (upper >= lower) == up ? 1 : -1;
        const int lo = std::min(lower, upper), hi = std::max(lower, upper);
        // Computed in long long so that a step beyond the largest or smallest int is seen as out
        // of range instead of overflowing.
        long long next = static_cast<long long>(pos) + delta;
        if (next < lo || next > hi) {
            if (!(h->style & UDS_WRAP))
                return; // at the end of the range nothing moves
            // Wraps to the far end: in a range of 0 to 9, going up from 9 makes next 10, which
            // becomes 0, and the parent is told a delta of -9.
            next = next < lo ? hi : lo;
        }
        NMUPDOWN nm{};
        nm.hdr.code = UDN_DELTAPOS;
        nm.iPos = pos;
        nm.iDelta = static_cast<int>(next - pos);
        // The parent is asked before anything changes; a nonzero answer refuses the step, and
        // neither the position nor the buddy's text is touched.
        if (TdNotifyParent(h, &nm.hdr))
            return;
        pos = static_cast<int>(next);
        WriteBuddy();
        update();
    }

protected:
    // Sees the events of the buddy, not of the spin. An arrow key used for a step is swallowed,
    // even when the step is refused or at the end of the range; everything else goes on to the
    // buddy.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        HWND h = HandleOf(this);
        if (watched == buddy && e->type() == QEvent::KeyPress && h && (h->style & UDS_ARROWKEYS)) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
                Step(k->key() == Qt::Key_Up);
                return true;
            }
        }
        return false;
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton || !isEnabled())
            return;
        m_up = e->position().y() < height() / 2.0;
        m_pressed = true;
        // The first step comes at once, the next after 400 ms, and then one every 60 ms until the
        // button is released. The half that was pressed stays in m_up, so moving the mouse
        // meanwhile does not change direction.
        Step(m_up);
        m_repeat.start(400);
        update();
    }

    void mouseReleaseEvent(QMouseEvent*) override
    {
        m_repeat.stop();
        m_pressed = false;
        update();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QStyleOption opt;
        opt.initFrom(this);
        const int half = height() / 2;
        for (int i = 0; i < 2; ++i) {
            QStyleOption part = opt;
            // The lower half takes the odd pixel: at a height of 21 the upper arrow gets 10 and
            // the lower one 11, so no row is left unpainted.
            part.rect = i == 0 ? QRect(0, 0, width(), half) : QRect(0, half, width(), height() - half);
            if (m_pressed && m_up == (i == 0))
                part.state |= QStyle::State_Sunken;
            else
                part.state |= QStyle::State_Raised;
            style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &part, &p, this);
            style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &part, &p, this);
        }
    }

private:
    QTimer m_repeat;
    bool m_up = true;
    bool m_pressed = false;
};

// Uses dynamic_cast because Spin has no Q_OBJECT and so cannot be told apart by qobject_cast.
// Gives null for a null handle or a widget of another kind.
Spin* SpinOf(HWND h)
{
    return h ? dynamic_cast<Spin*>(TdWidgetFromHandle(h)) : nullptr;
}

// Null when the widget behind the handle is not a combo box; the CComboBox methods test for this
// and report failure or do nothing.
QComboBox* ComboOf(HWND h)
{
    return qobject_cast<QComboBox*>(TdWidgetFromHandle(h));
}

// Looks at each entry once, starting behind nStartAfter. With 5 entries and nStartAfter 3 the
// order is 4, 0, 1, 2, 3, so the starting entry itself comes last and is found again if it is the
// only match. An index outside the list starts at the top.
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

// ---- the control widgets ----

QWidget* TdMakeControlWidget(TdKind kind, DWORD style, QWidget* parent)
{
    const Qt::FocusPolicy focus = (style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus;
    switch (kind) {
    case TdKind::Button: {
        const DWORD type = style & BS_TYPEMASK;
        QAbstractButton* b = nullptr;
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX)
            b = new QCheckBox(parent);
        else if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
            b = new QRadioButton(parent);
        else {
            auto* p = new Button(parent);
            // Qt would otherwise let a button in a dialog become the default while it has the
            // focus; only BS_DEFPUSHBUTTON is to decide that here.
            p->setAutoDefault(false);
            p->setDefault(type == BS_DEFPUSHBUTTON);
            b = p;
        }
        b->setFocusPolicy(focus);
        // Qt emits clicked for a user's click or a call of click(), not for setChecked, so
        // CButton::SetCheck sends no BN_CLICKED. The handle is looked up at the time of the click.
        QObject::connect(b, &QAbstractButton::clicked, b, [b] {
            if (HWND h = HandleOf(b))
                TdNotifyParentCommand(h, BN_CLICKED);
        });
        return b;
    }
    case TdKind::GroupBox: {
        auto* g = new GroupBox(parent);
        g->setFocusPolicy(Qt::NoFocus);
        return g;
    }
    case TdKind::Static: {
        auto* l = new Static(parent);
        Qt::Alignment h = Qt::AlignLeft;
        const DWORD type = style & SS_TYPEMASK;
        if (type == SS_CENTER)
            h = Qt::AlignHCenter;
        else if (type == SS_RIGHT)
            h = Qt::AlignRight;
        // SS_CENTERIMAGE centres the text vertically; without it the text starts at the top, which
        // TdAlignLabelToField relies on when it shifts a label down.
        l->setAlignment(h | ((style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
        // A text centred vertically is one line, as the original draws it: it never wraps.
        l->setWordWrap(type != SS_LEFTNOWORDWRAP && !(style & SS_CENTERIMAGE));
        l->setTextFormat(Qt::PlainText);
        l->setFocusPolicy(Qt::NoFocus);
        return l;
    }
    case TdKind::Edit: {
        auto* e = new QLineEdit(parent);
        e->setFrame((style & WS_BORDER) != 0);
        e->setReadOnly((style & ES_READONLY) != 0);
        if (style & ES_PASSWORD)
            e->setEchoMode(QLineEdit::Password);
        const DWORD align = style & 3;
        e->setAlignment(align == ES_CENTER ? Qt::AlignHCenter : align == ES_RIGHT ? Qt::AlignRight : Qt::AlignLeft);
        e->setFocusPolicy(focus);
        // textChanged also fires when the program sets the text, so EN_CHANGE comes for
        // TdSetControlText and ReplaceSel as well as for typing.
        QObject::connect(e, &QLineEdit::textChanged, e, [e] {
            if (HWND h = HandleOf(e))
                TdNotifyParentCommand(h, EN_CHANGE);
        });
        return e;
    }
    case TdKind::ComboBox: {
        auto* c = new Combo(parent);
        const bool editable = (style & CBS_TYPEMASK) != CBS_DROPDOWNLIST;
        c->setEditable(editable);
        // Without this, Enter in the edit field would add the typed text to the list as a new
        // entry.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setFocusPolicy(focus);
        if (editable) {
            // An editable QComboBox has a completer by default, which would fill in text the user
            // did not type.
            c->setCompleter(nullptr);
            // textEdited fires for the user's typing only, so the methods below can put the
            // field's text back without sending CBN_EDITCHANGE.
            QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c, [c] {
                if (HWND h = HandleOf(c))
                    TdNotifyParentCommand(h, CBN_EDITCHANGE);
            });
        }
        // setItemDelegate does not take ownership; the delegate is freed because its constructor
        // makes it a child of the box.
        if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))
            c->setItemDelegate(new ComboDelegate(c));
        // activated means a choice by the user, even of the entry already selected.
        // setCurrentIndex does not emit it, which keeps SetCurSel silent.
        QObject::connect(c, &QComboBox::activated, c, [c] {
            if (HWND h = HandleOf(c))
                TdNotifyParentCommand(h, CBN_SELCHANGE);
        });
        return c;
    }
    case TdKind::Tree: {
        QWidget* t = TdMakeTreeWidget(style, parent);
        t->setFocusPolicy(focus);
        return t;
    }
    case TdKind::Spin: return new Spin(parent);
    case TdKind::Grip: return new QSizeGrip(parent);
    default: {
        auto* w = new QWidget(parent);
        return w;
    }
    }
}

// Corrects a control's rectangle after it has been placed. It starts from the widget's present
// geometry and changes it, so a combo box or an aligned spin must have its full rectangle again
// before a second call: a combo box already cut to its field would be left with a one-row list.
void TdAdjustControlGeometry(HWND h, int nFieldHeight)
{
    QWidget* w = TdWidgetFromHandle(h);
    if (!w)
        return;
    if (h->kind == TdKind::ComboBox) {
        // The rectangle includes the dropped list; the box itself is one row high.
        auto* c = static_cast<QComboBox*>(w);
        // The full height is read before the resize, since the list's share comes from it. A
        // rectangle 120 high with a field of 21 and a font 14 high gives rows of 16 and (120 - 21)
        // / 16 = 6 visible entries.
        const int listHeight = w->height();
        const int field = nFieldHeight > 0 ? nFieldHeight : c->fontMetrics().height() + 8;
        w->resize(w->width(), std::min(listHeight > 0 ? listHeight : field, field));
        const int row = std::max(1, c->fontMetrics().height() + 2);
        c->setMaxVisibleItems(std::max(1, (listHeight - field) / row));
    } else if (h->kind == TdKind::Grip) {
        if (h->style & SBS_SIZEBOXBOTTOMRIGHTALIGN) {
            const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
            QRect r = w->geometry();
            w->setGeometry(r.right() + 1 - cx, r.bottom() + 1 - cy, cx, cy);
        }
    } else if (h->kind == TdKind::Spin) {
        Spin* s = SpinOf(h);
        if ((h->style & UDS_AUTOBUDDY) && w->parentWidget()) {
            // The buddy is the window made just before.
            QWidget* previous = nullptr;
            // Child widgets stand in the order they were added, so the last one seen before the
            // spin is its predecessor. Raising or lowering a sibling changes that order, so the
            // buddy has to be found before that happens.
            for (QObject* o : w->parentWidget()->children()) {
                if (o == w)
                    break;
                if (auto* cw = qobject_cast<QWidget*>(o); cw && !cw->isWindow())
                    previous = cw;
            }
            s->SetBuddy(previous);
        }
        if (s->buddy && (h->style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) {
            // The spin takes its width out of the buddy. For a buddy at left 10 that is 80 wide
            // and a spin 18 wide, right alignment leaves the buddy 62 wide and puts the spin at
            // 72; left alignment puts the spin at 10 and the buddy at 28.
            QRect b = s->buddy->geometry();
            const int width = w->width();
            if (h->style & UDS_ALIGNRIGHT) {
                s->buddy->setGeometry(b.left(), b.top(), std::max(0, b.width() - width), b.height());
                w->setGeometry(b.left() + b.width() - width, b.top(), width, b.height());
            } else {
                s->buddy->setGeometry(b.left() + width, b.top(), std::max(0, b.width() - width), b.height());
                w->setGeometry(b.left(), b.top(), width, b.height());
            }
        }
    }
}

// Moves a label's text down to the middle of the field beside it by a top margin, leaving the
// label's rectangle alone. It acts only for edits and combo boxes, and not on labels that already
// centre their text.
void TdAlignLabelToField(HWND hLabel, HWND hField)
{
    auto* label = qobject_cast<QLabel*>(TdWidgetFromHandle(hLabel));
    QWidget* field = TdWidgetFromHandle(hField);
    if (!label || !field || (hLabel->style & SS_CENTERIMAGE) || (hField->kind != TdKind::Edit && hField->kind != TdKind::ComboBox))
        return;
    const int line = label->fontMetrics().height();
    const QRect l = label->geometry(), f = field->geometry();
    // The field counts as beside the label only if it starts within the label's first text line
    // and not to the left of the label; a field further down is left alone.
    if (f.top() < l.top() || f.top() >= l.top() + line || f.left() < l.left())
        return;
    // Label top 100, field top 102, field height 22 and a line of 14 give 2 + (22 - 14 + 1) / 2 =
    // 6. The margin is set only if 6 + 14 still fits the label's height, as the text would be cut
    // off otherwise.
    const int offset = f.top() - l.top() + (f.height() - line + 1) / 2;
    if (offset > 0 && offset + line <= l.height())
        label->setContentsMargins(0, offset, 0, 0);
}

QString TdControlText(HWND h)
{
    QWidget* w = TdWidgetFromHandle(h);
    if (!w)
        return {};
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    // In an editable box the field's text counts, which need not match any entry; a list-only box
    // without a selection gives an empty string.
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->isEditable() ? c->lineEdit()->text() : (c->currentIndex() >= 0 ? c->currentText() : QString());
    if (h->kind == TdKind::Tree || h->kind == TdKind::Spin || h->kind == TdKind::Grip)
        return {};
    return w->windowTitle();
}

void TdSetControlText(HWND h, const QString& text)
{
    QWidget* w = TdWidgetFromHandle(h);
    if (!w)
        return;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(text);
        b->setAccessibleName(StripMnemonic(text));
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(text);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        const bool mnemonic = !(h->style & SS_NOPREFIX) && text.contains(QLatin1Char('&'));
        // A QLabel reads ampersands as mnemonics only while it has a buddy. Clearing it first
        // means a text without a mnemonic, or one under SS_NOPREFIX, does not inherit the buddy of
        // the text before.
        l->setBuddy(nullptr);
        l->setTextFormat(Qt::PlainText);
        l->setText(text);
        if (mnemonic && l->parentWidget())
            l->setBuddy(l->parentWidget()); // shows the mnemonic; Static moves the focus itself
        // Controls named by this label follow its text.
        if (QWidget* p = l->parentWidget())
            for (QObject* o : p->children())
                if (auto* cw = qobject_cast<QWidget*>(o))
                    if (cw->property(kLabelProperty).value<void*>() == static_cast<void*>(l))
                        cw->setAccessibleName(StripMnemonic(text));
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable())
            c->lineEdit()->setText(text);
    } else if (h->kind != TdKind::Tree && h->kind != TdKind::Spin && h->kind != TdKind::Grip) {
        w->setWindowTitle(text);
    }
}

// Gives a control its accessible name, from its label if there is one. The label's address is
// stored even if it is no QLabel, but it is only compared later, never followed. The fallback does
// not replace a name the control already has.
void TdNameByLabel(QWidget* control, QWidget* label, const QString& fallback)
{
    if (label) {
        control->setProperty(kLabelProperty, QVariant::fromValue(static_cast<void*>(label)));
        if (auto* l = qobject_cast<QLabel*>(label))
            control->setAccessibleName(StripMnemonic(l->text()));
    } else if (!fallback.isEmpty() && control->accessibleName().isEmpty()) {
        control->setAccessibleName(StripMnemonic(fallback));
    }
}

// Has the owner paint one item into the caller's image. The drawing is finished and the device
// context deleted before this returns, so the caller can paint the image at once. The item's
// rectangle is always the whole image, with its origin at 0,0.
void TdOwnerDraw(HWND h, UINT nCtlType, UINT nItemID, UINT nState, ULONG_PTR nItemData, QImage& picture)
{
    HDC dc = TdCreateImageDC(&picture);
    DRAWITEMSTRUCT dis{nCtlType,
                       static_cast<UINT>(GetDlgCtrlID(h)),
                       nItemID,
                       ODA_DRAWENTIRE,
                       nState,
                       h,
                       dc,
                       {0, 0, picture.width(), picture.height()},
                       nItemData};
    TdDispatchScope scope(h->widget);
    HWND parent = GetParent(h);
    // The parent gets WM_DRAWITEM if there is one; a control without a parent is drawn by its own
    // object, whose OnChildNotify leads to DrawItem.
    if (parent && IsWindow(parent))
        SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    else if (CWnd* self = CWnd::FromHandlePermanent(h)) {
        LRESULT r = 0;
        self->OnChildNotify(WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis), &r);
    }
    DeleteDC(dc);
}

// ---- CButton ----

BOOL CButton::Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(WC_BUTTON, lpszCaption, dwStyle, rect, pParentWnd, nID);
}

void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw)
{
    // Only the low 16 bits, where the button styles are, are replaced; the WS_ bits in the high
    // half keep their values.
    DWORD style = (GetStyle() & ~0xFFFFu) | (nStyle & 0xFFFFu);
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(style));
    // Only the default mark follows the new style here. The widget is not made anew, so a push
    // button does not become a check box this way.
    if (auto* b = qobject_cast<QPushButton*>(GetWidget()))
        b->setDefault((nStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    if (bRedraw)
        Invalidate();
}

int CButton::GetCheck() const
{
    auto* b = qobject_cast<QAbstractButton*>(GetWidget());
    return b && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int nCheck)
{
    // Anything but BST_CHECKED unchecks the button, so there is no third state, and GetCheck
    // reports only the two. On a plain push button, which is not checkable, the call has no
    // effect.
    if (auto* b = qobject_cast<QAbstractButton*>(GetWidget()))
        b->setChecked(nCheck == BST_CHECKED);
}

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// Where a WM_DRAWITEM sent back to the control reaches the virtual DrawItem. TRUE tells the sender
// it was handled, also when the empty DrawItem above was the one that ran.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- CStatic, CEdit ----

BOOL CStatic::Create(LPCWSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(WC_STATIC, lpszText, dwStyle, rect, pParentWnd, nID);
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(WC_EDIT, u"", dwStyle, rect, pParentWnd, nID);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL)
{
    auto* e = qobject_cast<QLineEdit*>(GetWidget());
    if (!e)
        return;
    const int n = static_cast<int>(e->text().size());
    if (nStartChar == -1) {
        e->deselect();
        return;
    }
    // Both ends are brought into the text, and a negative end means up to its end: for "hello",
    // SetSel(0, -1) gives a = 0 and b = 5 and selects everything. setSelection wants a length,
    // hence b - a.
    int a = std::clamp(nStartChar, 0, n), b = nEndChar < 0 ? n : std::clamp(nEndChar, 0, n);
    e->setSelection(a, b - a);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    auto* e = qobject_cast<QLineEdit*>(GetWidget());
    nStartChar = nEndChar = 0;
    if (!e)
        return;
    if (e->hasSelectedText()) {
        nStartChar = e->selectionStart();
        nEndChar = e->selectionEnd();
    } else {
        // With nothing selected both ends give the cursor position, so a caller can tell an empty
        // selection by equal values.
        nStartChar = nEndChar = e->cursorPosition();
    }
}

void CEdit::ReplaceSel(LPCWSTR lpszNewText, BOOL)
{
    // QLineEdit::insert replaces the selected text, or inserts at the cursor when nothing is
    // selected.
    if (auto* e = qobject_cast<QLineEdit*>(GetWidget()))
        e->insert(TdToQString(lpszNewText));
}

BOOL CEdit::SetReadOnly(BOOL bReadOnly)
{
    auto* e = qobject_cast<QLineEdit*>(GetWidget());
    if (!e)
        return FALSE;
    e->setReadOnly(bReadOnly != FALSE);
    // The style bit is changed along with the widget, so that code reading the handle's style sees
    // the same state as the user.
    if (bReadOnly)
        m_hWnd->style |= ES_READONLY;
    else
        m_hWnd->style &= ~ES_READONLY;
    return TRUE;
}

void CEdit::SetLimitText(UINT nMax)
{
    // 0 means no limit of the caller's own and gives QLineEdit's default of 32767, as does a value
    // too large to pass on. Text already longer than the new limit is cut by Qt.
    if (auto* e = qobject_cast<QLineEdit*>(GetWidget()))
        e->setMaxLength(nMax == 0 || nMax > 0x7FFFFFFE ? 32767 : static_cast<int>(nMax));
}

// ---- CComboBox ----

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(WC_COMBOBOX, u"", dwStyle, rect, pParentWnd, nID);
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

int CComboBox::SetCurSel(int nSelect)
{
    QComboBox* c = ComboOf(m_hWnd);
    if (!c)
        return CB_ERR;
    TdDispatchScope scope(c);
    // Any index outside the list clears the selection and the edit field and returns CB_ERR, so
    // for -1 that result does not mean the clearing failed.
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
        // With "apple" and "Pear" in the list, "pear" goes in at 2, behind its equal. The scan
        // relies on the entries being in order already, which holds as long as each one was added
        // here under CBS_SORT.
        while (at < c->count() && QString::compare(c->itemText(at), text, Qt::CaseInsensitive) <= 0)
            ++at;
    }
    return InsertString(at, lpszString);
}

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
    // Qt selects the first entry put into an empty list-only box. A box that had no selection must
    // stay without one, so it is cleared again after the insertion; an existing selection moves
    // along with its entry.
    const int current = c->currentIndex();
    c->insertItem(nIndex, TdToQString(lpszString));
    c->setItemData(nIndex, QVariant::fromValue<qulonglong>(0), kDataRole);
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
    // When the current entry is removed Qt selects a neighbour, so this has to be noted beforehand
    // and the selection cleared afterwards.
    const bool wasCurrent = c->currentIndex() == static_cast<int>(nIndex);
    c->removeItem(static_cast<int>(nIndex));
    if (wasCurrent)
        c->setCurrentIndex(-1);
    if (c->isEditable())
        c->lineEdit()->setText(edit);
    return c->count();
}

void CComboBox::ResetContent()
{
    if (QComboBox* c = ComboOf(m_hWnd)) {
        TdDispatchScope scope(c);
        const QString edit = c->isEditable() ? c->lineEdit()->text() : QString();
        // The item data goes with the entries, but it is only a number to the box: objects whose
        // pointers were stored there must be freed by whoever stored them. The text of an editable
        // field is put back.
        c->clear();
        if (c->isEditable())
            c->lineEdit()->setText(edit);
    }
}

int CComboBox::GetLBText(int nIndex, LPWSTR lpszText) const
{
    QComboBox* c = ComboOf(m_hWnd);
    if (!c || nIndex < 0 || nIndex >= c->count() || !lpszText)
        return CB_ERR;
    CString s = TdFromQString(c->itemText(nIndex));
    // The + 1 copies the terminating null too, so the buffer needs room for GetLBTextLen + 1
    // characters; its size is not checked here.
    std::copy(s.GetString(), s.GetString() + s.GetLength() + 1, lpszText);
    return s.GetLength();
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    QComboBox* c = ComboOf(m_hWnd);
    rString = c && nIndex >= 0 && nIndex < c->count() ? TdFromQString(c->itemText(nIndex)) : CString();
}

int CComboBox::GetLBTextLen(int nIndex) const
{
    QComboBox* c = ComboOf(m_hWnd);
    return c && nIndex >= 0 && nIndex < c->count() ? static_cast<int>(c->itemText(nIndex).size()) : CB_ERR;
}

int CComboBox::FindString(int nStartAfter, LPCWSTR lpszString) const
{
    QComboBox* c = ComboOf(m_hWnd);
    return c ? ComboFind(c, nStartAfter, TdToQString(lpszString), false) : CB_ERR;
}

int CComboBox::FindStringExact(int nIndexStart, LPCWSTR lpszFind) const
{
    QComboBox* c = ComboOf(m_hWnd);
    return c ? ComboFind(c, nIndexStart, TdToQString(lpszFind), true) : CB_ERR;
}

int CComboBox::SelectString(int nStartAfter, LPCWSTR lpszString)
{
    int i = FindString(nStartAfter, lpszString);
    // If nothing matches, the present selection stays as it was.
    if (i != CB_ERR)
        SetCurSel(i);
    return i;
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const
{
    QComboBox* c = ComboOf(m_hWnd);
    // Failure looks like stored data of -1, and through GetItemDataPtr it is a pointer with all
    // bits set, not null; a caller should check the index before using the result.
    if (!c || nIndex < 0 || nIndex >= c->count())
        return static_cast<DWORD_PTR>(CB_ERR);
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

BOOL CComboBox::SetEditSel(int nStartChar, int nEndChar)
{
    QComboBox* c = ComboOf(m_hWnd);
    if (!c || !c->isEditable())
        return FALSE;
    QLineEdit* e = c->lineEdit();
    const int n = static_cast<int>(e->text().size());
    // Any negative start only removes the selection; a negative end reaches to the end of the
    // text, as in CEdit::SetSel.
    if (nStartChar < 0) {
        e->deselect();
        return TRUE;
    }
    int a = std::clamp(nStartChar, 0, n), b = nEndChar < 0 ? n : std::clamp(nEndChar, 0, n);
    e->setSelection(a, b - a);
    return TRUE;
}

void CComboBox::ShowDropDown(BOOL bShowIt)
{
    if (QComboBox* c = ComboOf(m_hWnd)) {
        // showPopup and hidePopup are virtual, so the calls land in Combo and send CBN_DROPDOWN
        // and CBN_CLOSEUP just as when the user opens or closes the list.
        if (bShowIt)
            c->showPopup();
        else
            c->hidePopup();
    }
}

BOOL CComboBox::GetDroppedState() const
{
    QComboBox* c = ComboOf(m_hWnd);
    return c && c->view() && c->view()->isVisible() ? TRUE : FALSE;
}

CWnd* CComboBox::GetEditCtrl() const
{
    QComboBox* c = ComboOf(m_hWnd);
    if (!c || !c->isEditable())
        return nullptr;
    return FromHandle(TdHandleFromWidget(c->lineEdit()));
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

// Leads the two owner-draw messages to the virtual methods: WM_DRAWITEM from TdOwnerDraw and
// WM_MEASUREITEM from ComboDelegate::sizeHint reach this directly when the box has no parent.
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

// ---- CSpinButtonCtrl ----

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(UPDOWN_CLASS, u"", dwStyle, rect, pParentWnd, nID);
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy)
{
    Spin* s = SpinOf(m_hWnd);
    if (!s)
        return nullptr;
    // The old buddy must be fetched before it is replaced. Neither window is moved or resized
    // here; joining the two edges happens in TdAdjustControlGeometry.
    CWnd* previous = FromHandle(TdWindowOfWidget(s->buddy));
    s->SetBuddy(pWndBuddy ? pWndBuddy->GetWidget() : nullptr);
    return previous;
}

CWnd* CSpinButtonCtrl::GetBuddy() const
{
    Spin* s = SpinOf(m_hWnd);
    return s && s->buddy ? FromHandle(TdWindowOfWidget(s->buddy)) : nullptr;
}

void CSpinButtonCtrl::SetRange32(int nLower, int nUpper)
{
    if (Spin* s = SpinOf(m_hWnd)) {
        s->lower = nLower;
        s->upper = nUpper;
        // The position is pulled into the new range, whose ends may be in either order. The
        // buddy's text is not rewritten until the next step or SetPos32.
        s->pos = std::clamp(s->pos, std::min(nLower, nUpper), std::max(nLower, nUpper));
    }
}

void CSpinButtonCtrl::GetRange32(int& nLower, int& nUpper) const
{
    Spin* s = SpinOf(m_hWnd);
    nLower = s ? s->lower : 0;
    nUpper = s ? s->upper : 0;
}

int CSpinButtonCtrl::SetPos32(int nPos)
{
    Spin* s = SpinOf(m_hWnd);
    if (!s)
        return 0;
    // Reads the buddy first so that the value returned is the one the user sees. With a range of 0
    // to 10 and "7" in the buddy, SetPos32(25) writes "10" and returns 7. The parent is not asked,
    // unlike in Step.
    s->SyncFromBuddy();
    int previous = s->pos;
    s->pos = std::clamp(nPos, std::min(s->lower, s->upper), std::max(s->lower, s->upper));
    s->WriteBuddy();
    s->update();
    return previous;
}

int CSpinButtonCtrl::GetPos32(BOOL* pbError) const
{
    Spin* s = SpinOf(m_hWnd);
    if (!s) {
        if (pbError)
            *pbError = TRUE;
        return 0;
    }
    // When the buddy's text is not a number the last good position is returned, and only pbError
    // shows that it does not match the text.
    const bool ok = s->SyncFromBuddy();
    if (pbError)
        *pbError = ok ? FALSE : TRUE;
    return s->pos;
}

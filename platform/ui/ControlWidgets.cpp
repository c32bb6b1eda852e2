// Each control kind's widget, text and size rules, over the control files that make them.
#include "ControlWidgets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSizeGrip>

namespace {

// Names the dynamic property in which TdNameByLabel leaves the address of a control's label;
// TdSetControlText compares it to find the controls that must be renamed with the label.
const char* const kLabelProperty = "tdLabel";

// Turns a caption into a plain name: the character after an ampersand is kept whatever it is, so
// "Save && &Exit:" gives "Save & Exit". An ampersand at the very end is dropped, and one colon is
// cut after the blanks are trimmed.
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

} // namespace

HWND TdControlHandle(const QWidget* w)
{
    return TdWindowOfWidget(const_cast<QWidget*>(w));
}

QWidget* TdMakeControlWidget(TdKind kind, DWORD style, QWidget* parent)
{
    // Without WS_TABSTOP the control takes the focus from a click only, so the Tab key passes it
    // by.
    const Qt::FocusPolicy focus = (style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus;
    switch (kind) {
    case TdKind::Button: return TdMakeButton(style, focus, parent);
    case TdKind::GroupBox: return TdMakeGroupBox(parent);
    case TdKind::Static: return TdMakeStatic(style, parent);
    case TdKind::Edit: return TdMakeEdit(style, focus, parent);
    case TdKind::ComboBox: return TdMakeComboBox(style, focus, parent);
    case TdKind::Tree: {
        // The tree's maker is not given the focus policy, so it is set on the finished widget.
        QWidget* t = TdMakeTreeWidget(style, parent);
        t->setFocusPolicy(focus);
        return t;
    }
    case TdKind::Spin: return TdMakeSpin(parent);
    case TdKind::Grip: return new QSizeGrip(parent);
    default: {
        auto* w = new QWidget(parent);
        return w;
    }
    }
}

void TdAdjustControlGeometry(HWND h, int nFieldHeight)
{
    QWidget* w = TdWidgetFromHandle(h);
    if (!w)
        return;
    if (h->kind == TdKind::ComboBox) {
        TdFitComboBox(h, nFieldHeight);
    } else if (h->kind == TdKind::Grip) {
        if (h->style & SBS_SIZEBOXBOTTOMRIGHTALIGN) {
            const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
            QRect r = w->geometry();
            // QRect::right() is left + width - 1, hence the + 1. A grip at left 100, 50 wide, with
            // cx 17 moves to left 133, so its right edge stays at 149.
            w->setGeometry(r.right() + 1 - cx, r.bottom() + 1 - cy, cx, cy);
        }
    } else if (h->kind == TdKind::Spin) {
        TdJoinSpinToBuddy(h);
    }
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
    // A list-only box with nothing selected gives an empty string; an editable one gives what
    // stands in its field, whether or not that is an entry.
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
        // The old buddy goes first: a QLabel treats the ampersand as a mnemonic only while it has
        // a buddy, so a text under SS_NOPREFIX must be left without one to show its ampersands.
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
        // The text of a list-only box follows its selection, so a text set here is ignored.
        if (c->isEditable())
            c->lineEdit()->setText(text);
    } else if (h->kind != TdKind::Tree && h->kind != TdKind::Spin && h->kind != TdKind::Grip) {
        w->setWindowTitle(text);
    }
}

void TdNameByLabel(QWidget* control, QWidget* label, const QString& fallback)
{
    if (label) {
        // The label is kept as a bare address that is only compared, so it does not keep the label
        // alive. The fallback below counts only when there is no label and the control has no name
        // yet.
        control->setProperty(kLabelProperty, QVariant::fromValue(static_cast<void*>(label)));
        if (auto* l = qobject_cast<QLabel*>(label))
            control->setAccessibleName(StripMnemonic(l->text()));
    } else if (!fallback.isEmpty() && control->accessibleName().isEmpty()) {
        control->setAccessibleName(StripMnemonic(fallback));
    }
}

// Static texts (labels) and single-line edits.
#include "StaticEdit.h"

#include "ControlWidgets.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)

namespace {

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
            // Only children listed after the label are candidates and the walk does not start over
            // at the front. The shortcut counts as handled even when no control was found.
            bool after = false;
            for (QObject* o : p->children()) {
                auto* w = qobject_cast<QWidget*>(o);
                if (!w || w->isWindow())
                    continue;
                if (w == this) {
                    after = true;
                    continue;
                }
                // Tests the tab bit, which StrongFocus contains too; a control that takes the
                // focus by click alone is passed over.
                if (after && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                    w->setFocus(Qt::ShortcutFocusReason);
                    break;
                }
            }
            return true;
        }
        return QLabel::event(e);
    }
};

} // namespace

QWidget* TdMakeStatic(DWORD style, QWidget* parent)
{
    auto* l = new Static(parent);
    Qt::Alignment h = Qt::AlignLeft;
    const DWORD type = style & SS_TYPEMASK;
    if (type == SS_CENTER)
        h = Qt::AlignHCenter;
    else if (type == SS_RIGHT)
        h = Qt::AlignRight;
    l->setAlignment(h | ((style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
    // A text centred vertically is one line, as the original draws it: it never wraps.
    l->setWordWrap(type != SS_LEFTNOWORDWRAP && !(style & SS_CENTERIMAGE));
    // Left to itself, QLabel would guess the format and could take a text that looks like HTML for
    // rich text.
    l->setTextFormat(Qt::PlainText);
    l->setFocusPolicy(Qt::NoFocus);
    return l;
}

QWidget* TdMakeEdit(DWORD style, Qt::FocusPolicy focus, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setFrame((style & WS_BORDER) != 0);
    e->setReadOnly((style & ES_READONLY) != 0);
    if (style & ES_PASSWORD)
        e->setEchoMode(QLineEdit::Password);
    // The alignment is one value held in the two lowest bits, so it is compared as a whole, not
    // tested bit by bit.
    const DWORD align = style & 3;
    e->setAlignment(align == ES_CENTER ? Qt::AlignHCenter : align == ES_RIGHT ? Qt::AlignRight : Qt::AlignLeft);
    e->setFocusPolicy(focus);
    // textChanged also fires for text set by the program, which textEdited would not. While the
    // widget has no control handle, no notification is sent.
    QObject::connect(e, &QLineEdit::textChanged, e, [e] {
        if (HWND h = TdControlHandle(e))
            TdNotifyParentCommand(h, EN_CHANGE);
    });
    return e;
}

// Moves a label's text down by a top margin, so that its first line stands level with the text in
// the middle of the field beside it.
void TdAlignLabelToField(HWND hLabel, HWND hField)
{
    auto* label = qobject_cast<QLabel*>(TdWidgetFromHandle(hLabel));
    QWidget* field = TdWidgetFromHandle(hField);
    if (!label || !field || (hLabel->style & SS_CENTERIMAGE) || (hField->kind != TdKind::Edit && hField->kind != TdKind::ComboBox))
        return;
    const int line = label->fontMetrics().height();
    const QRect l = label->geometry(), f = field->geometry();
    // Beside means that the field's top lies within the label's first line and that the field does
    // not begin left of the label.
    if (f.top() < l.top() || f.top() >= l.top() + line || f.left() < l.left())
        return;
    // For a label at 10, a field at 12 of height 23 and a line of 16, the offset is 2 + 8 / 2 = 6.
    // It is applied only if the label is at least 6 + 16 = 22 high, so that the line is not cut
    // off.
    const int offset = f.top() - l.top() + (f.height() - line + 1) / 2;
    if (offset > 0 && offset + line <= l.height())
        label->setContentsMargins(0, offset, 0, 0);
}


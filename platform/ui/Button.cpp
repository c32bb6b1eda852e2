// Push buttons (owner-drawn too), check boxes, radio buttons and group boxes.
#include "Button.h"

#include "ControlWidgets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <qdrawutil.h>

// Builds the Qt widgets behind the button styles and connects them to the window messages.
// TdMakeButton picks a widget by the type bits and turns its clicks into BN_CLICKED for the
// parent. An owner-drawn button has TdOwnerDraw fill an image and then paints that image on
// itself. When WM_DRAWITEM comes back to the control, OnChildNotify passes it to the virtual
// DrawItem.
IMPLEMENT_DYNAMIC(CButton, CWnd)

namespace {

class Button : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        // Handle and style are looked up at each paint, so a changed style shows at the next one.
        // Without a handle there is no owner to ask, and Qt paints the button.
        HWND h = TdControlHandle(this);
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
        QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
        // Filled beforehand so that whatever the owner leaves undrawn shows the button colour
        // instead of transparent pixels.
        picture.fill(palette().color(QPalette::Button));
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
        // With a font 16 pixels high the top line lies at y = 8, and the frame is 8 pixels shorter
        // than the widget.
        const int frameTop = fm.height() / 2;
        qDrawShadeRect(&p, QRect(0, frameTop, width(), height() - frameTop), palette(), true, 1, 0);
        if (title().isEmpty())
            return;
        QStyleOption opt;
        opt.initFrom(this);
        const int mnemonic =
            style()->styleHint(QStyle::SH_UnderlineShortcut, &opt, this) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | mnemonic;
        constexpr int kGap = 2; // the frame stops this far from the text
        const QRect text = style()->itemTextRect(fm, rect().adjusted(fm.averageCharWidth() + kGap, 0, -kGap, 0), flags,
                                                 isEnabled(), title());
        // Must come after the frame and before the text: it wipes the top line behind the title
        // and 2 pixels to either side.
        p.fillRect(text.adjusted(-kGap, 0, kGap, 0), palette().brush(backgroundRole()));
        style()->drawItemText(&p, text, flags, palette(), isEnabled(), title(), QPalette::WindowText);
    }
};

} // namespace

QAbstractButton* TdMakeButton(DWORD style, Qt::FocusPolicy focus, QWidget* parent)
{
    const DWORD type = style & BS_TYPEMASK;
    QAbstractButton* b = nullptr;
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX)
        b = new QCheckBox(parent);
    else if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
        b = new QRadioButton(parent);
    else {
        // Every remaining type becomes a push button, including BS_OWNERDRAW, which Button tells
        // apart when painting.
        auto* p = new Button(parent);
        // Qt makes buttons in a QDialog auto-default, which would let the default role follow the
        // focus. Here it comes from BS_DEFPUSHBUTTON.
        p->setAutoDefault(false);
        p->setDefault(type == BS_DEFPUSHBUTTON);
        b = p;
    }
    b->setFocusPolicy(focus);
    // The handle is looked up at the click, not captured, so a button without one at that moment
    // sends nothing.
    QObject::connect(b, &QAbstractButton::clicked, b, [b] {
        if (HWND h = TdControlHandle(b))
            TdNotifyParentCommand(h, BN_CLICKED);
    });
    return b;
}

QWidget* TdMakeGroupBox(QWidget* parent)
{
    auto* g = new GroupBox(parent);
    g->setFocusPolicy(Qt::NoFocus);
    return g;
}

BOOL CButton::Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(WC_BUTTON, lpszCaption, dwStyle, rect, pParentWnd, nID);
}

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

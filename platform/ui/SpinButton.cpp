// Spin (up-down) buttons and the buddy whose number they step.
#include "SpinButton.h"

#include "ControlWidgets.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>

IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

namespace {

// The digits are grouped before the sign is added, so no comma can follow the minus: -123456 gives
// 123456, then 123,456, then -123,456. Negating as long long also covers the smallest int.
QString PositionText(int pos, bool thousands)
{
    QString digits = QString::number(pos < 0 ? -static_cast<long long>(pos) : pos);
    if (thousands)
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(i, QLatin1Char(','));
    return pos < 0 ? QLatin1Char('-') + digits : digits;
}

class Spin : public QWidget {
public:
    explicit Spin(QWidget* parent) : QWidget(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        m_repeat.setInterval(60);
        // A press starts the timer with 400 ms, so the first repeat waits longer; each timeout
        // sets the interval back to 60 ms for those that follow.
        QObject::connect(&m_repeat, &QTimer::timeout, this, [this] {
            m_repeat.setInterval(60);
            Step(m_up);
        });
    }

    // With lower above upper, as here, stepping up makes the position smaller.
    int lower = 100;
    int upper = 0;
    int pos = 0;
    // Becomes null by itself when the buddy widget is destroyed.
    QPointer<QWidget> buddy;

    // The event filter moves along with the buddy, so that the arrow keys of a former buddy no
    // longer step this control.
    void SetBuddy(QWidget* w)
    {
        if (buddy)
            buddy->removeEventFilter(this);
        buddy = w;
        if (buddy)
            buddy->installEventFilter(this);
    }

    // Reads the position from an integer buddy; false when its text is not a number.
    bool SyncFromBuddy()
    {
        HWND h = TdControlHandle(this);
        // Without UDS_SETBUDDYINT or a buddy the stored position is the only one there is, which
        // counts as success.
        if (!h || !(h->style & UDS_SETBUDDYINT) || !buddy)
            return true;
        HWND hb = TdControlHandle(buddy);
        QString text = hb ? TdControlText(hb) : QString();
        // WriteBuddy may have grouped the digits with commas, which toInt would refuse.
        text.remove(QLatin1Char(','));
        bool ok = false;
        int v = text.trimmed().toInt(&ok);
        // A typed number outside the range counts as the nearest end: 150 in a range of 0 to 100
        // gives 100. Text that is not a number leaves the position as it was.
        if (ok)
            pos = std::clamp(v, std::min(lower, upper), std::max(lower, upper));
        return ok;
    }

    void WriteBuddy()
    {
        HWND h = TdControlHandle(this);
        if (!h || !(h->style & UDS_SETBUDDYINT) || !buddy)
            return;
        if (HWND hb = TdControlHandle(buddy)) {
            TdDispatchScope scope(buddy);
            TdSetControlText(hb, PositionText(pos, !(h->style & UDS_NOTHOUSANDS)));
        }
    }

    void Step(bool up)
    {
        HWND h = TdControlHandle(this);
        if (!h)
            return;
        // Read first, so that the step starts from what the user has typed, not from the last
        // position written.
        SyncFromBuddy();
        // Up means towards upper: the range (0, 100) gives 1 for up, the range (100, 0) gives -1.
        const int delta = (upper >= lower) == up ? 1 : -1;
        const int lo = std::min(lower, upper), hi = std::max(lower, upper);
        // Computed wider than int, so that a step beyond the largest int reaches the range test
        // without overflowing.
        long long next = static_cast<long long>(pos) + delta;
        if (next < lo || next > hi) {
            if (!(h->style & UDS_WRAP))
                return; // at the end of the range nothing moves
            // Wrapping reports the whole jump as the delta: up from 100 in a range of 0 to 100
            // goes to 0 with an iDelta of -100.
            next = next < lo ? hi : lo;
        }
        NMUPDOWN nm{};
        nm.hdr.code = UDN_DELTAPOS;
        nm.iPos = pos;
        nm.iDelta = static_cast<int>(next - pos);
        // The parent is asked while the position is still the old one; a nonzero answer leaves
        // both the position and the buddy's text alone.
        if (TdNotifyParent(h, &nm.hdr))
            return;
        pos = static_cast<int>(next);
        WriteBuddy();
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        HWND h = TdControlHandle(this);
        if (watched == buddy && e->type() == QEvent::KeyPress && h && (h->style & UDS_ARROWKEYS)) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
                Step(k->key() == Qt::Key_Up);
                // Consumed here, so that the buddy does not act on the arrow key as well.
                return true;
            }
        }
        return false;
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton || !isEnabled())
            return;
        // The upper half steps up, the lower half down. The choice made at the press also holds
        // for the repeats, wherever the mouse goes meanwhile.
        m_up = e->position().y() < height() / 2.0;
        m_pressed = true;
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
            // The lower half takes the odd pixel: a height of 21 is split into 10 and 11.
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

Spin* SpinOf(HWND h)
{
    return h ? dynamic_cast<Spin*>(TdWidgetFromHandle(h)) : nullptr;
}

} // namespace

QWidget* TdMakeSpin(QWidget* parent)
{
    return new Spin(parent);
}

// Finds the buddy first and aligns afterwards, because the alignment needs the buddy's geometry.
// The handle must be that of a spin button.
void TdJoinSpinToBuddy(HWND h)
{
    QWidget* w = TdWidgetFromHandle(h);
    Spin* s = SpinOf(h);
    if ((h->style & UDS_AUTOBUDDY) && w->parentWidget()) {
        // The buddy is the window made just before.
        QWidget* previous = nullptr;
        for (QObject* o : w->parentWidget()->children()) {
            if (o == w)
                break;
            // The last child widget before the spin that is not a window of its own wins; with
            // none, the spin has no buddy.
            if (auto* cw = qobject_cast<QWidget*>(o); cw && !cw->isWindow())
                previous = cw;
        }
        s->SetBuddy(previous);
    }
    if (s->buddy && (h->style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) {
        QRect b = s->buddy->geometry();
        const int width = w->width();
        if (h->style & UDS_ALIGNRIGHT) {
            // The two share the buddy's former rectangle: a buddy at 10 with width 100 and a spin
            // of width 16 end as a buddy of width 84 and a spin at 94.
            s->buddy->setGeometry(b.left(), b.top(), std::max(0, b.width() - width), b.height());
            w->setGeometry(b.left() + b.width() - width, b.top(), width, b.height());
        } else {
            s->buddy->setGeometry(b.left() + width, b.top(), std::max(0, b.width() - width), b.height());
            w->setGeometry(b.left(), b.top(), width, b.height());
        }
    }
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy)
{
    Spin* s = SpinOf(m_hWnd);
    if (!s)
        return nullptr;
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
        // Only the stored position is brought into the new range here; the buddy's text is not
        // rewritten.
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
    // Read first, so that the value returned reflects what the buddy showed, clamped to the range.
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
    // When the buddy's text is not a number, the last known position is still returned and only
    // pbError tells of it.
    const bool ok = s->SyncFromBuddy();
    if (pbError)
        *pbError = ok ? FALSE : TRUE;
    return s->pos;
}


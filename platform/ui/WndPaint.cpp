// Painting: the windows of the program's own classes show what their WM_PAINT handler draws;
// invalidation and repainting; the window classes.
#include "WndImpl.h"

#include "ProcessLifetime.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include <vector>

namespace {

// A window of the program's own class: it shows what its WM_PAINT handler draws.
struct PaintFrame {
    HWND hWnd;
    HDC hDC;
    // The part that Qt wants repainted, which BeginPaint hands out as rcPaint.
    QRect rect;
};
// A stack with the innermost paint last, since a WM_PAINT handler may force another window to
// paint before it returns.
std::vector<PaintFrame>& PaintFrames()
{
    static auto& v = td::NewForProcess<std::vector<PaintFrame>>();
    return v;
}

struct WindowClass {
    CString name;
    UINT style;
    HBRUSH background;
};
std::vector<WindowClass>& Classes()
{
    static auto& v = td::NewForProcess<std::vector<WindowClass>>();
    return v;
}

class GenericWidget : public QWidget {
public:
    // A window of the program's own gets every move of the mouse over it, buttons or not.
    GenericWidget(QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        HWND h = TdHandleFromWidget(this);
        // The picture covers the whole widget even for a partial update, so the handler can draw
        // in client coordinates without an offset; Qt clips the copy at the end to the area being
        // painted.
        QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(palette().color(QPalette::Window));
        if (TdLive(h)) {
            HDC dc = TdCreateImageDC(&picture);
            // BeginPaint finds its context through this entry, so it works only while WM_PAINT is
            // being sent.
            PaintFrames().push_back({h, dc, e->rect()});
            TdDispatch(h, WM_PAINT, 0, 0);
            PaintFrames().pop_back();
            // The context draws into the local picture, so it must go before the picture does.
            DeleteDC(dc);
        }
        QPainter p(this);
        p.drawImage(0, 0, picture);
    }
};

} // namespace

QWidget* TdNewOwnClassWidget(QWidget* parent, Qt::WindowFlags flags)
{
    return new GenericWidget(parent, flags);
}

// Only schedules the painting; WM_PAINT follows later from paintEvent. The right and bottom edges
// of a RECT lie outside it, so {10, 20, 30, 50} becomes 20 wide and 30 high.
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL)
{
    if (!TdLive(hWnd))
        return FALSE;
    QWidget* c = hWnd->Client();
    if (lpRect)
        c->update(QRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top));
    else
        c->update();
    return TRUE;
}

BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, void*, UINT flags)
{
    if (!TdLive(hWnd))
        return FALSE;
    if (flags & (RDW_INVALIDATE | RDW_ERASE))
        InvalidateRect(hWnd, lprcUpdate, flags & RDW_ERASE);
    if (flags & RDW_ALLCHILDREN)
        for (QWidget* c : hWnd->widget->findChildren<QWidget*>())
            c->update();
    // Unlike update, repaint runs paintEvent before it returns.
    if ((flags & (RDW_UPDATENOW | RDW_ERASENOW)) && hWnd->widget->isVisible())
        hWnd->widget->repaint();
    return TRUE;
}

LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR, HBRUSH hbrBackground, HICON)
{
    auto& classes = Classes();
    // The same style and background give the same name again; the cursor and the icon play no
    // part.
    for (const WindowClass& c : classes)
        if (c.style == nClassStyle && c.background == hbrBackground)
            return c.name;
    CString name;
    // The running number keeps names apart when only the background differs: style 3 registered
    // first gives "TdWnd:3:0".
    name.Format(u"TdWnd:%x:%d", nClassStyle, static_cast<int>(classes.size()));
    classes.push_back({name, nClassStyle, hbrBackground});
    return classes.back().name;
}

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint)
{
    // Searched from the innermost paint outwards. Outside WM_PAINT nothing matches and the result
    // is null.
    for (auto it = PaintFrames().rbegin(); it != PaintFrames().rend(); ++it)
        if (it->hWnd == hWnd) {
            if (lpPaint) {
                lpPaint->hdc = it->hDC;
                lpPaint->fErase = TRUE;
                QRect r = it->rect;
                // QRect::right() is the last column inside, one less than a RECT needs, so the
                // edge is computed from the width: left 10 and width 20 give 30.
                lpPaint->rcPaint = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
            }
            return it->hDC;
        }
    return nullptr;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*)
{
    // Nothing to release, because paintEvent removes the entry and deletes the context itself.
    return TRUE;
}

// ---- CPaintDC ----

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWndPaint(pWnd ? pWnd->m_hWnd : nullptr)
{
    m_hDC = BeginPaint(m_hWndPaint, &m_ps);
}

CPaintDC::~CPaintDC()
{
    EndPaint(m_hWndPaint, &m_ps);
    Detach(); // the window's picture owns the context
}

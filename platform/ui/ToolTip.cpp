/*
 * Answers Qt's own tooltip requests from a list of tools, each a widget, a rectangle and a text.
 * Create makes the control window and the list; AddTool then installs the list object as event
 * filter on the tool's client widget, and when Qt asks for a tooltip there, the filter looks up
 * the tool under the point. HitTest and TdTextAt use the same search. Until Create has succeeded
 * there is no list, and the calls that need one fail or do nothing.
 */
#include "ToolTip.h"

#include "QtText.h"
#include "WndImpl.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>

#include <vector>

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

struct CToolTipCtrl::Tool {
    // Becomes null when the widget is destroyed; the tool then matches no point, but is still
    // counted.
    QPointer<QWidget> widget;
    UINT_PTR id;
    QRect rect; // empty: the whole window
    QString text;
};

// Shows the text of the tool under the mouse when Qt asks for a tooltip.
struct CToolTipCtrl::Tools : QObject {
    std::vector<Tool> tools;
    bool active = true;
    int maxWidth = -1;

    // Where rectangles overlap, the tool added first wins, so a tool for the whole window hides a
    // smaller one added after it.
    const Tool* At(QWidget* w, QPoint p) const
    {
        for (const Tool& t : tools)
            if (t.widget == w && (t.rect.isEmpty() ? w->rect().contains(p) : t.rect.contains(p)))
                return &t;
        return nullptr;
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // While inactive the request passes through to the widget itself. While active it is
        // consumed even where no tool lies, and a tip still showing is taken down.
        if (e->type() != QEvent::ToolTip || !active)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        auto* help = static_cast<QHelpEvent*>(e);
        if (const Tool* t = w ? At(w, help->pos()) : nullptr) {
            // Given the rectangle, Qt hides the tip as soon as the mouse leaves it, so that the
            // neighbouring tool can show its own.
            QToolTip::showText(help->globalPos(), t->text, w, t->rect.isEmpty() ? w->rect() : t->rect);
            return true;
        }
        QToolTip::hideText();
        e->ignore();
        return true;
    }
};

CToolTipCtrl::~CToolTipCtrl()
{
    // Destroying the filter object also takes it off the widgets it watches.
    delete m_pTools;
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD)
{
    if (!pParentWnd || !pParentWnd->GetWidget())
        return FALSE;
    if (!CWnd::CreateEx(0, TOOLTIPS_CLASS, u"", WS_CHILD, 0, 0, 0, 0, pParentWnd->m_hWnd, 0))
        return FALSE;
    // A list that already exists is kept, with its tools.
    if (!m_pTools)
        m_pTools = new Tools;
    return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCWSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    if (!m_pTools || !pWnd || !pWnd->GetWidget())
        return FALSE;
    QWidget* w = pWnd->m_hWnd->Client();
    QRect r;
    // A RECT excludes its right and bottom edges, so the differences are the width and height: 0
    // to 10 covers the pixels 0 to 9. Without a rectangle r stays empty, which stands for the
    // whole window.
    if (lpRectTool)
        r = QRect(lpRectTool->left, lpRectTool->top, lpRectTool->right - lpRectTool->left,
                  lpRectTool->bottom - lpRectTool->top);
    // One filter serves all tools of a widget, so it is installed with the first of them.
    bool watched = false;
    for (const Tool& t : m_pTools->tools)
        watched = watched || t.widget == w;
    if (!watched)
        w->installEventFilter(m_pTools);
    m_pTools->tools.push_back({w, nIDTool, r, TdToQString(lpszText)});
    return TRUE;
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    if (!m_pTools || !pWnd)
        return;
    QWidget* w = pWnd->GetWidget() ? pWnd->m_hWnd->Client() : nullptr;
    auto& v = m_pTools->tools;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->widget == w && it->id == nIDTool) {
            // Only the first match goes. The loop must end here, because the erase invalidates the
            // iterator.
            v.erase(it);
            return;
        }
}

void CToolTipCtrl::UpdateTipText(LPCWSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    if (!m_pTools || !pWnd)
        return;
    QWidget* w = pWnd->GetWidget() ? pWnd->m_hWnd->Client() : nullptr;
    // Unlike DelTool this does not stop at the first match: tools sharing the widget and the id
    // all get the text.
    for (Tool& t : m_pTools->tools)
        if (t.widget == w && t.id == nIDTool)
            t.text = TdToQString(lpszText);
}

int CToolTipCtrl::GetToolCount() const
{
    return m_pTools ? static_cast<int>(m_pTools->tools.size()) : 0;
}

void CToolTipCtrl::Activate(BOOL bActivate)
{
    if (m_pTools)
        m_pTools->active = bActivate != FALSE;
}

void CToolTipCtrl::RelayEvent(LPMSG) {}

void CToolTipCtrl::SetMaxTipWidth(int iWidth)
{
    if (m_pTools)
        m_pTools->maxWidth = iWidth;
}

BOOL CToolTipCtrl::HitTest(CWnd* pWnd, CPoint pt, TOOLINFO* lpToolInfo) const
{
    if (!m_pTools || !pWnd || !pWnd->GetWidget())
        return FALSE;
    const Tool* t = m_pTools->At(pWnd->m_hWnd->Client(), QPoint(pt.x, pt.y));
    if (!t)
        return FALSE;
    if (lpToolInfo) {
        lpToolInfo->hwnd = pWnd->m_hWnd;
        lpToolInfo->uId = t->id;
        // Right and bottom are computed from the width and height, since QRect's own right() and
        // bottom() lie one pixel further in. A tool for the whole window gives an empty rectangle.
        lpToolInfo->rect = {t->rect.left(), t->rect.top(), t->rect.left() + t->rect.width(), t->rect.top() + t->rect.height()};
    }
    return TRUE;
}

CString CToolTipCtrl::TdTextAt(CWnd* pWnd, CPoint pt) const
{
    if (!m_pTools || !pWnd || !pWnd->GetWidget())
        return CString();
    const Tool* t = m_pTools->At(pWnd->m_hWnd->Client(), QPoint(pt.x, pt.y));
    return t ? TdFromQString(t->text) : CString();
}

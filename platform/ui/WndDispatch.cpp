// Message dispatch: send and post, the message maps, the default processing, and the lockout
// of control notifications while data is exchanged.
#include "WndImpl.h"

#include "DataExchange.h"
#include "ProcessLifetime.h"
#include "QtText.h"

#include <QCoreApplication>
#include <QPushButton>

#include <vector>

namespace {

// The message being handled, innermost last, for Default().
struct Frame {
    // The wParam and lParam kept here are the ones the message arrived with, so Default() passes
    // on the originals even when a handler has changed its own copies.
    MSG msg;
    // Set by DefWindowProc when it runs for this same window and message; TdDispatch reports it to
    // its caller through pDefaultRan.
    bool defaultRan;
};
std::vector<Frame>& Frames()
{
    static auto& frames = td::NewForProcess<std::vector<Frame>>();
    return frames;
}

// OnCommand and OnNotify compare their own handle with this one, so only notifications addressed
// to that window are dropped; those to other windows still arrive.
HWND g_hLockout = nullptr; // the window whose UpdateData is running

// A posted message travels as an event to the handle's object.
struct PostedMessage : QEvent {
    static QEvent::Type Type()
    {
        // Registered once, on first use, so that the posting side and customEvent agree on the
        // same number.
        static int t = QEvent::registerEventType();
        return static_cast<QEvent::Type>(t);
    }
    PostedMessage(UINT m, WPARAM w, LPARAM l) : QEvent(Type()), message(m), wParam(w), lParam(l) {}
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Walks from the given map towards its bases and returns the first match, so an entry in a derived
// class hides one in its base. An entry with a null pfn ends each table. The id range includes
// both ends: an entry with nID 100 and nLastID 105 takes 100, 103 and 105, but not 106.
const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e)
            if (e->nMessage == message && e->nCode == code && e->nID <= id && id <= e->nLastID)
                return e;
        if (!map->pfnGetBaseMap)
            break;
    }
    return nullptr;
}

} // namespace

void TdWindow::customEvent(QEvent* event)
{
    // A message can still be queued when its window is destroyed; the alive test drops it.
    if (event->type() == PostedMessage::Type() && alive) {
        auto* m = static_cast<PostedMessage*>(event);
        TdDispatchScope scope(widget);
        TdDispatch(this, m->message, m->wParam, m->lParam);
    }
}

LRESULT TdDispatch(HWND h, UINT message, WPARAM wParam, LPARAM lParam, bool* pDefaultRan)
{
    // A dead handle, or a window without a permanent object, has no handler that could withhold
    // the default processing, so it counts as run.
    if (pDefaultRan)
        *pDefaultRan = true;
    if (!TdLive(h))
        return 0;
    CWnd* w = h->permanent;
    if (!w) {
        CWnd* temp = CWnd::FromHandle(h);
        // The qualified call skips virtual dispatch and the message maps. No frame is pushed
        // either, as there is no handler that could call Default().
        return temp->CWnd::DefWindowProc(message, wParam, lParam);
    }
    Frames().push_back({{h, message, wParam, lParam, 0, {}}, false});
    // The handler may destroy the window or its object, so neither h nor w is used after this
    // call.
    LRESULT r = w->WindowProc(message, wParam, lParam);
    // Read through back() again because nested dispatches may have made the vector reallocate.
    // Each of them has popped its own frame by now, so the last one is ours.
    bool ran = Frames().back().defaultRan;
    Frames().pop_back();
    if (pDefaultRan)
        *pDefaultRan = ran;
    return r;
}

// The id goes into the low word of wParam and the code into the high word, where OnCommand takes
// them apart: id 1001 with code 0x0300 gives 0x030003E9. Without a live parent, the control's own
// map is still asked.
void TdNotifyParentCommand(HWND hControl, UINT nCode)
{
    if (!TdLive(hControl))
        return;
    HWND parent = GetParent(hControl);
    const int id = GetDlgCtrlID(hControl);
    TdDispatchScope scope(hControl->widget);
    if (TdLive(parent))
        TdDispatch(parent, WM_COMMAND, MAKEWPARAM(id, static_cast<int>(nCode)), reinterpret_cast<LPARAM>(hControl));
    else if (CWnd* self = hControl->permanent) {
        LRESULT r = 0;
        self->OnChildNotify(WM_COMMAND, MAKEWPARAM(id, static_cast<int>(nCode)), reinterpret_cast<LPARAM>(hControl), &r);
    }
}

LRESULT TdNotifyParent(HWND hControl, NMHDR* pHeader)
{
    if (!TdLive(hControl))
        return 0;
    // The sender and its id are filled in here, so the caller only has to supply the code and any
    // data that follows the header. pHeader must not be null.
    pHeader->hwndFrom = hControl;
    pHeader->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hControl));
    HWND parent = GetParent(hControl);
    TdDispatchScope scope(hControl->widget);
    if (TdLive(parent))
        return TdDispatch(parent, WM_NOTIFY, pHeader->idFrom, reinterpret_cast<LPARAM>(pHeader));
    LRESULT r = 0;
    if (CWnd* self = hControl->permanent)
        self->OnChildNotify(WM_NOTIFY, pHeader->idFrom, reinterpret_cast<LPARAM>(pHeader), &r);
    return r;
}

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return TdDispatch(hWnd, Msg, wParam, lParam);
}

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (!TdLive(hWnd))
        return FALSE;
    // Qt's queue owns the event and deletes it after delivery. Only the parameter values are
    // stored, so whatever a pointer in them refers to must still exist when the event loop gets
    // there.
    QCoreApplication::postEvent(hWnd, new PostedMessage(Msg, wParam, lParam));
    return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return TdDispatch(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // FALSE means that nobody took the message; the default processing then supplies the result.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT dummy = 0;
    if (!pResult)
        pResult = &dummy;
    *pResult = 0;
    // OnCommand gets no pResult, so a command that was handled yields 0.
    if (message == WM_COMMAND)
        return OnCommand(wParam, lParam);
    if (message == WM_NOTIFY)
        return OnNotify(wParam, lParam, pResult);
    // Only reflected notifications carry a code. Every other message is looked up with code 0, and
    // both kinds with id 0, so their entries must have a range that covers 0.
    UINT code = 0;
    if (message == OCM_COMMAND)
        code = HIWORD(wParam);
    else if (message == OCM_NOTIFY && lParam)
        code = reinterpret_cast<NMHDR*>(lParam)->code;
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), message, code, 0);
    return e ? e->pfn(this, wParam, lParam, pResult) : FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    HWND hControl = reinterpret_cast<HWND>(lParam);
    // A command with no control handle in lParam skips the lockout and the offer to the control
    // and goes straight to the map.
    if (hControl) {
        // TRUE, not FALSE, because FALSE would lead on to DefWindowProc, which offers the
        // notification to the control after all.
        if (g_hLockout && g_hLockout == m_hWnd)
            return TRUE; // notifications are dropped while UpdateData runs
        if (CWnd* control = FromHandlePermanent(hControl)) {
            LRESULT r = 0;
            if (control->OnChildNotify(WM_COMMAND, wParam, lParam, &r))
                return TRUE;
        }
    }
    LRESULT result = 0;
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), WM_COMMAND, HIWORD(wParam), LOWORD(wParam));
    return e ? e->pfn(this, wParam, lParam, &result) : FALSE;
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr)
        return FALSE;
    if (g_hLockout && g_hLockout == m_hWnd)
        return TRUE;
    if (CWnd* control = FromHandlePermanent(hdr->hwndFrom))
        if (control->OnChildNotify(WM_NOTIFY, hdr->idFrom, lParam, pResult))
            return TRUE;
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), WM_NOTIFY, hdr->code, static_cast<UINT>(hdr->idFrom));
    return e ? e->pfn(this, hdr->idFrom, lParam, pResult) : FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The offset gives the reflected message a number of its own. OnWndMsg therefore looks it up
    // in the control's map instead of passing it to OnCommand or OnNotify, as it would the plain
    // message.
    return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Both window and message must match, so default processing invoked for some other message
    // does not mark the one being handled.
    if (!Frames().empty() && Frames().back().msg.hwnd == m_hWnd && Frames().back().msg.message == message)
        Frames().back().defaultRan = true;
    HWND h = TdLive(m_hWnd);
    if (!h)
        return 0;
    switch (message) {
    case WM_CLOSE:
        // Closing a dialog is turned into a click on its Cancel button, which leaves the decision
        // to the dialog's command handling. Foreign windows are not destroyed here.
        if (h->kind == TdKind::Dialog)
            ::SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(h, IDCANCEL)));
        else if (h->kind != TdKind::Foreign)
            ::DestroyWindow(h);
        return 0;
    case WM_SETTEXT:
        TdSetControlText(h, TdToQString(reinterpret_cast<LPCWSTR>(lParam)));
        return TRUE;
    case WM_GETTEXT: return ::GetWindowTextW(h, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return ::GetWindowTextLengthW(h);
    case WM_GETFONT: {
        if (h->font)
            return reinterpret_cast<LRESULT>(h->font);
        // A child without a font of its own asks its parent, and so on upwards; a top-level window
        // without one answers 0.
        HWND parent = ::GetParent(h);
        return parent && !h->widget->isWindow() ? TdDispatch(parent, WM_GETFONT, 0, 0) : 0;
    }
    case WM_SETFONT:
        // Setting the same font again must not delete it, since it is used just below. The new
        // font is marked as not owned, so a later WM_SETFONT leaves it to the caller.
        if (h->ownsFont && h->font && h->font != reinterpret_cast<HFONT>(wParam))
            DeleteObject(h->font);
        h->font = reinterpret_cast<HFONT>(wParam);
        h->ownsFont = false;
        if (h->font)
            h->widget->setFont(TdQFont(h->font));
        return 0;
    case DM_GETDEFID: {
        int id = 0;
        for (QPushButton* b : h->widget->findChildren<QPushButton*>())
            if (b->isDefault()) {
                id = b->property(TD_CONTROL_ID_PROPERTY).toInt();
                break;
            }
        // The low word is the button's id: a default button with id 7 gives 0x534B0007. With no
        // default button, or one without an id, IDOK is reported.
        return static_cast<LRESULT>(static_cast<DWORD>(id ? id : IDOK) | (0x534Bu << 16));
    }
    case WM_DESTROY:
        // The tree's items go while the handle is still live. A WM_DESTROY handler that does not
        // call the default processing skips this step.
        if (h->kind == TdKind::Tree)
            TdTreeDestroyItems(h);
        return 0;
    case WM_COMMAND: {
        // Without an object of its own the window still offers the control its notification.
        if (CWnd* control = FromHandlePermanent(reinterpret_cast<HWND>(lParam))) {
            LRESULT r = 0;
            control->OnChildNotify(WM_COMMAND, wParam, lParam, &r);
        }
        return 0;
    }
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        LRESULT r = 0;
        if (hdr)
            if (CWnd* control = FromHandlePermanent(hdr->hwndFrom))
                control->OnChildNotify(WM_NOTIFY, wParam, lParam, &r);
        return r;
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM: {
        HWND hItem = nullptr;
        if (message == WM_DRAWITEM && lParam)
            hItem = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->hwndItem;
        else if (lParam)
            hItem = ::GetDlgItem(h, static_cast<int>(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)->CtlID));
        LRESULT r = 0;
        if (CWnd* control = FromHandlePermanent(hItem))
            if (control->OnChildNotify(message, wParam, lParam, &r))
                return TRUE;
        return r;
    }
    default: return 0;
    }
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

LRESULT CWnd::Default()
{
    if (Frames().empty())
        return 0;
    // A copy, because the default processing may dispatch further messages and so move the
    // vector's contents.
    const MSG m = Frames().back().msg;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    if (!TdLive(m_hWnd))
        return FALSE;
    CDataExchange dx(this, bSaveAndValidate);
    // Saved and put back afterwards, so that an UpdateData nested inside another does not end the
    // outer lockout.
    HWND previous = g_hLockout;
    g_hLockout = m_hWnd;
    BOOL ok = FALSE;
    try {
        DoDataExchange(&dx);
        ok = TRUE;
    } catch (const CUserException&) {
        ok = FALSE;
    }
    g_hLockout = previous;
    return ok;
}

void CWnd::DoDataExchange(CDataExchange*) {}

const AFX_MSGMAP* CWnd::GetThisMessageMap()
{
    // The null pfn ends the table and the null base function ends the chain, which is where
    // FindEntry stops.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const
{
    return GetThisMessageMap();
}

// The arguments of this and the following handlers are ignored, since Default() takes the message
// from the innermost frame. They must therefore be called while that message is being dispatched.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
BOOL CWnd::OnQueryNewPalette() { return static_cast<BOOL>(Default()); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
void CWnd::OnClipboardUpdate() { Default(); }

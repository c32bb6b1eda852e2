#pragma once
// Message maps in the class library's table form.
//
//   class CMyDialog : public CDialog {
//       ...
//       void OnAdd();
//       void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
//       DECLARE_MESSAGE_MAP()
//   };
//   BEGIN_MESSAGE_MAP(CMyDialog, CDialog)
//       ON_BN_CLICKED(5027, OnAdd)
//       ON_NOTIFY(TVN_SELCHANGED, 345, OnSelChanged)
//       ON_WM_SIZE()
//   END_MESSAGE_MAP()
//
// Handlers are named without class or "&" (OnAdd, not &CMyDialog::OnAdd). A message is looked
// up in the class's own table first, then in its base classes' tables; the first match runs.
// Handlers of the ON_WM_ kind have the signatures of CWnd's handlers of the same name (Wnd.h);
// calling the base class's handler runs the default processing (CWnd::Default).
#include "WinUser.h"

class CWnd;

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;   // notification code for commands and notifications, else 0
    UINT nID;     // first control id for commands and notifications, else 0
    UINT nLastID; // last control id of the range
    // Runs the handler: TRUE when the message was handled, with its result in *pResult.
    BOOL (*pfn)(CWnd* pThis, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                                                                                           \
protected:                                                                                                             \
    static const AFX_MSGMAP* GetThisMessageMap();                                                                      \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                          \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }                                  \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                                    \
    {                                                                                                                  \
        using ThisClass [[maybe_unused]] = theClass;                                                                   \
        using TheBaseClass = baseClass;                                                                                \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                                               \
        {0, 0, 0, 0, nullptr}};                                                                                        \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};                  \
        return &messageMap;                                                                                            \
    }

// The body of one entry's handler call; pThis_, wParam_, lParam_ and pResult_ are in scope.
#define TD_MSG_THUNK(...)                                                                                               \
    [](CWnd* pWnd_, WPARAM wParam_, LPARAM lParam_, LRESULT* pResult_) -> BOOL {                                       \
        auto* pThis_ = static_cast<ThisClass*>(pWnd_);                                                                 \
        (void)pThis_; (void)wParam_; (void)lParam_; (void)pResult_;                                                    \
        __VA_ARGS__                                                                                                    \
    }

// ---- commands and control notifications sent to the parent ----
#define ON_CONTROL(code, id, memberFxn)                                                                                 \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id),                                \
     TD_MSG_THUNK(pThis_->memberFxn(); return TRUE;)},
#define ON_COMMAND(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)

// void memberFxn(NMHDR* pNMHDR, LRESULT* pResult)
#define ON_NOTIFY(code, id, memberFxn)                                                                                  \
    {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id),                                 \
     TD_MSG_THUNK(pThis_->memberFxn(reinterpret_cast<NMHDR*>(lParam_), pResult_); return TRUE;)},

// ---- notifications a control handles itself (reflected by its parent first) ----
// void memberFxn(); the parent does not see the notification.
#define ON_CONTROL_REFLECT(code, memberFxn)                                                                             \
    {OCM_COMMAND, static_cast<UINT>(code), 0, 0, TD_MSG_THUNK(pThis_->memberFxn(); return TRUE;)},

// LRESULT memberFxn(WPARAM wParam, LPARAM lParam), for application messages (WM_USER, WM_APP).
#define ON_MESSAGE(message, memberFxn)                                                                                  \
    {static_cast<UINT>(message), 0, 0, 0, TD_MSG_THUNK(*pResult_ = pThis_->memberFxn(wParam_, lParam_); return TRUE;)},

// ---- window messages ----
#define TD_ON_WM(message, ...) {message, 0, 0, 0, TD_MSG_THUNK(__VA_ARGS__ return TRUE;)},
#define ON_WM_CREATE()                                                                                                  \
    TD_ON_WM(WM_CREATE, *pResult_ = pThis_->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam_));)
#define ON_WM_DESTROY() TD_ON_WM(WM_DESTROY, pThis_->OnDestroy();)
#define ON_WM_CLOSE() TD_ON_WM(WM_CLOSE, pThis_->OnClose();)
#define ON_WM_SIZE()                                                                                                    \
    TD_ON_WM(WM_SIZE, pThis_->OnSize(static_cast<UINT>(wParam_), GET_X_LPARAM(lParam_), GET_Y_LPARAM(lParam_));)
#define ON_WM_GETMINMAXINFO() TD_ON_WM(WM_GETMINMAXINFO, pThis_->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam_));)
#define ON_WM_PAINT() TD_ON_WM(WM_PAINT, pThis_->OnPaint();)
#define TD_ON_MOUSE(message, fn) TD_ON_WM(message, pThis_->fn(static_cast<UINT>(wParam_), CPoint(lParam_));)
#define ON_WM_MOUSEMOVE() TD_ON_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONUP() TD_ON_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define TD_ON_KEY(message, fn)                                                                                          \
    TD_ON_WM(message, pThis_->fn(static_cast<UINT>(wParam_), LOWORD(static_cast<std::uintptr_t>(lParam_)),             \
                                 HIWORD(static_cast<std::uintptr_t>(lParam_)));)
#define ON_WM_KEYDOWN() TD_ON_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KILLFOCUS() TD_ON_WM(WM_KILLFOCUS, pThis_->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_)));)
#define ON_WM_CAPTURECHANGED()                                                                                          \
    TD_ON_WM(WM_CAPTURECHANGED, pThis_->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lParam_)));)
#define ON_WM_ACTIVATEAPP()                                                                                             \
    TD_ON_WM(WM_ACTIVATEAPP, pThis_->OnActivateApp(static_cast<BOOL>(wParam_), static_cast<DWORD>(lParam_));)
#define ON_WM_QUERYNEWPALETTE() TD_ON_WM(WM_QUERYNEWPALETTE, *pResult_ = pThis_->OnQueryNewPalette();)
#define ON_WM_PALETTECHANGED()                                                                                          \
    TD_ON_WM(WM_PALETTECHANGED, pThis_->OnPaletteChanged(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_)));)
#define ON_WM_CLIPBOARDUPDATE() TD_ON_WM(WM_CLIPBOARDUPDATE, pThis_->OnClipboardUpdate();)

#pragma once
// Windows over Qt widgets.
//
// Every widget can have a window handle (HWND), made on first use and gone with the widget.
// A CWnd attached to a handle (Attach, SubclassWindow, Create) is its
// permanent object: the handle's messages go through that object's WindowProc and message
// map (MessageMap.h). Qt's events and signals become the messages of the original platform,
// in its order:
//   mouse     WM_MOUSEMOVE, WM_LBUTTONDOWN/UP/DBLCLK, WM_RBUTTONDOWN/UP; client coordinates in
//             lParam, MK_ flags in wParam. While a window holds the capture (SetCapture) every
//             mouse message of the application goes to it, in its client coordinates.
//   keys      WM_KEYDOWN, WM_KEYUP with virtual-key codes.
//   focus     WM_KILLFOCUS to the window losing it, then WM_SETFOCUS to the one gaining it.
//   size      WM_SIZE (SIZE_RESTORED, SIZE_MAXIMIZED, SIZE_MINIMIZED); top-level windows are
//             asked WM_GETMINMAXINFO before their size changes, and its ptMinTrackSize bounds
//             what the user can drag.
//   painting  WM_PAINT for windows of the program's own classes (CPaintDC), WM_DRAWITEM and
//             WM_MEASUREITEM for owner-drawn buttons and combo boxes.
//   controls  WM_COMMAND (BN_CLICKED, EN_CHANGE, CBN_SELCHANGE, ...) and WM_NOTIFY (tree and
//             spin notifications) to the parent. The parent first offers each one back to the
//             control's own map (ON_CONTROL_REFLECT, ON_NOTIFY_REFLECT, and DrawItem /
//             MeasureItem of CButton and CComboBox); only what the control leaves goes to the
//             parent's map. While UpdateData runs on a window, control notifications to it are
//             dropped, as the class library does.
//   lifetime  WM_CREATE from Create/CreateEx; DestroyWindow sends WM_DESTROY to the window and
//             then its children, WM_NCDESTROY to the children and then the window, detaches the
//             CWnd and calls its PostNcDestroy.
// If a handler does not call the default processing (the base class's handler, Default()),
// Qt does not see the event; otherwise the widget behaves as Qt makes it.
//
// Input messages first pass PreTranslateMessage of the window and its parents, innermost
// first. SendMessage is a direct call; PostMessage goes through the event loop and is dropped
// if the window is gone by then. Coordinates are Qt's device-independent pixels.
#include "Afx.h"
#include "Gdi.h"
#include "MessageMap.h"
#include "WinUser.h"

class QWidget;
class CDataExchange;

// The name of the QWidget property that holds a control's id.
#define TD_CONTROL_ID_PROPERTY "tdControlId"

// The handle of a widget, made on first use and destroyed with the widget.
TDAPI HWND TdHandleFromWidget(QWidget* widget);
TDAPI QWidget* TdWidgetFromHandle(HWND hWnd);
TDAPI void TdSetDlgCtrlID(QWidget* widget, int nID);
// The handle of the nearest widget at or above this one that is a window of ours (a control's
// inner widgets, such as a tree's viewport or a combo box's edit field, belong to the control).
TDAPI HWND TdWindowOfWidget(QWidget* widget);

// ---- the window functions of the original platform ----
TDAPI BOOL IsWindow(HWND hWnd); // TRUE from creation until DestroyWindow or the widget's end
// The window's class: the class it was made with (the widget property "tdWindowClass"), else
// the widget's Qt class name. Copies at most nMaxCount - 1 characters and returns the number copied.
TDAPI int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);
// The application object's main window; null without an application or a main window.
TDAPI CWnd* AfxGetMainWnd();
TDAPI LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
TDAPI BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
TDAPI BOOL DestroyWindow(HWND hWnd);
TDAPI HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
TDAPI int GetDlgCtrlID(HWND hWnd);
TDAPI HWND GetParent(HWND hWnd);
TDAPI BOOL EnableWindow(HWND hWnd, BOOL bEnable); // nonzero when the window was disabled before
TDAPI BOOL IsWindowEnabled(HWND hWnd);
TDAPI BOOL ShowWindow(HWND hWnd, int nCmdShow);   // nonzero when the window was visible before
TDAPI BOOL IsWindowVisible(HWND hWnd);            // the window and all its parents are visible
TDAPI HWND SetFocus(HWND hWnd);
TDAPI HWND GetFocus();
TDAPI HWND SetCapture(HWND hWnd);
TDAPI BOOL ReleaseCapture();
TDAPI HWND GetCapture();
// The innermost visible, enabled window of ours under a screen point; null over nothing.
TDAPI HWND WindowFromPoint(POINT Point);
TDAPI BOOL ClientToScreen(HWND hWnd, POINT* lpPoint);
TDAPI BOOL ScreenToClient(HWND hWnd, POINT* lpPoint);
TDAPI BOOL GetClientRect(HWND hWnd, RECT* lpRect);
// Screen coordinates; for a top-level window its client area (the window manager's frame is
// not the program's), so sizes given to MoveWindow and MINMAXINFO are client sizes there.
TDAPI BOOL GetWindowRect(HWND hWnd, RECT* lpRect);
TDAPI BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
TDAPI BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
TDAPI BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
TDAPI BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, void* hrgnUpdate, UINT flags);
TDAPI int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
TDAPI int GetWindowTextLengthW(HWND hWnd);
TDAPI BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString);
TDAPI LONG GetWindowLongW(HWND hWnd, int nIndex);
TDAPI LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong);
TDAPI BOOL GetCursorPos(POINT* lpPoint);
// Cursors are the standard ones (IDC_ARROW, IDC_NO, ...). SetCursor shows one until the next
// SetCursor or until the mouse capture ends; GetCursor reports the last one set.
TDAPI HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);
inline HCURSOR LoadCursor(HINSTANCE hInstance, LPCWSTR lpCursorName) { return LoadCursorW(hInstance, lpCursorName); }
TDAPI HCURSOR SetCursor(HCURSOR hCursor);
TDAPI HCURSOR GetCursor();
// Window classes of the program's own windows (CreateEx paints them through WM_PAINT).
TDAPI LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                                  HICON hIcon = nullptr);
TDAPI HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint);
TDAPI BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);

class TDAPI CWnd : public CObject {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd() = default;
    ~CWnd() override; // destroys a window it still has (detaching a borrowed one would leak messages)
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The permanent CWnd attached to the handle, or else a temporary one that the handle
    // keeps until its widget is destroyed.
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);

    BOOL Attach(HWND hWnd); // FALSE when the handle already has a permanent CWnd
    HWND Detach();
    // Attach and then PreSubclassWindow: how data exchange binds a control member.
    BOOL SubclassWindow(HWND hWnd);
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return GetSafeHwnd(); }
    QWidget* GetWidget() const { return TdWidgetFromHandle(m_hWnd); }

    // ---- creation and destruction ----
    // lpszClassName: one of the WC_ classes of WinUser.h, or a name from AfxRegisterWndClass.
    // A WS_CHILD window lives in its parent; any other is a top-level window owned by the parent.
    // PreSubclassWindow runs when the window is attached, then WM_CREATE is sent.
    BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, int x, int y,
                          int nWidth, int nHeight, HWND hWndParent, UINT nIDorHMenu, void* lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, void* lpParam = nullptr);
    virtual BOOL DestroyWindow();

    // ---- messages ----
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Looks the message up in the message maps; FALSE when no entry took it.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A parent offers a control its own notification first; TRUE when the control took it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual void PreSubclassWindow();
    virtual void PostNcDestroy();
    // The default processing of the message being handled.
    LRESULT Default();

    // ---- data exchange ----
    // Runs DoDataExchange; FALSE when a DDX_ routine refused a value (the focus is then on that
    // control). Control notifications to this window are dropped while it runs.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);

    // ---- state ----
    CWnd* GetDlgItem(int nID) const; // the child control with that id, nearest first; null when none
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    CWnd* GetParent() const;
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    void SetWindowText(LPCWSTR lpszString) { ::SetWindowTextW(m_hWnd, lpszString); }
    void GetWindowText(CString& rString) const;
    void SetDlgItemText(int nID, LPCWSTR lpszString);
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    HICON SetIcon(HICON hIcon, BOOL bBigIcon); // the window does not own the icon

    // ---- geometry (client coordinates unless said otherwise) ----
    void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
    void GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE)
    {
        ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
    }
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
    void ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
    void ScreenToClient(LPRECT lpRect) const;
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    static CWnd* WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }

    // ---- painting ----
    void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, void* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE)
    {
        return ::RedrawWindow(m_hWnd, lpRectUpdate, prgnUpdate, flags);
    }

    // ---- focus and capture ----
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }

    HWND m_hWnd = nullptr; // cleared when the window is destroyed

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // Handlers: each runs the default processing; derived classes hide them through their maps.
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnClose();
    void OnSize(UINT nType, int cx, int cy);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    void OnPaint();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKillFocus(CWnd* pNewWnd);
    void OnCaptureChanged(CWnd* pWnd);
    void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    BOOL OnQueryNewPalette();
    void OnPaletteChanged(CWnd* pFocusWnd);
    void OnClipboardUpdate();

    friend struct TdWindow;
};

// A device context for painting a window of the program's own class, inside its WM_PAINT
// handler. It draws into the picture that the window then shows; it does not own the context.
class TDAPI CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

protected:
    HWND m_hWndPaint = nullptr;
};

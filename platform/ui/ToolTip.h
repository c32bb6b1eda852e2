#pragma once
// Tooltips: each tool is a rectangle of a window with a text, shown when the mouse rests
// over it. Qt delivers the mouse itself, so RelayEvent has nothing to do.
#include "Wnd.h"

constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_SUBCLASS = 0x0010;

struct TOOLINFOW {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPWSTR lpszText;
    LPARAM lParam;
};
using TOOLINFO = TOOLINFOW;

class TDAPI CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl() = default;
    ~CToolTipCtrl() override;
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    // A tool over lpRectTool (client coordinates of pWnd; null: the whole window).
    BOOL AddTool(CWnd* pWnd, LPCWSTR lpszText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(LPCWSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    int GetToolCount() const;
    void Activate(BOOL bActivate);
    void RelayEvent(LPMSG lpMsg);
    void SetMaxTipWidth(int iWidth);
    // The text of the first tool of pWnd whose rectangle holds the point (client coordinates).
    BOOL HitTest(CWnd* pWnd, CPoint pt, TOOLINFO* lpToolInfo) const;
    CString TdTextAt(CWnd* pWnd, CPoint pt) const;

private:
    struct Tool;
    struct Tools;
    Tools* m_pTools = nullptr;
};

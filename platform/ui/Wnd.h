#pragma once
// Windows over QWidget: a window handle per widget, and CWnd with the few operations the
// module's pages use. Child controls are found by their numeric id, kept in the widget
// property "tdControlId" (see TdSetDlgCtrlID).
#include "Afx.h"

class QWidget;

// The name of the QWidget property that holds a control's id.
#define TD_CONTROL_ID_PROPERTY "tdControlId"

// The handle of a widget, made on first use and destroyed with the widget.
TDAPI HWND TdHandleFromWidget(QWidget* widget);
TDAPI QWidget* TdWidgetFromHandle(HWND hWnd);
TDAPI void TdSetDlgCtrlID(QWidget* widget, int nID);

TDAPI HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
TDAPI int GetDlgCtrlID(HWND hWnd);
TDAPI BOOL EnableWindow(HWND hWnd, BOOL bEnable); // nonzero when the window was disabled before
TDAPI BOOL IsWindowEnabled(HWND hWnd);
// TRUE while the handle's widget exists.
TDAPI BOOL IsWindow(HWND hWnd);
// The window's class: the widget property "tdWindowClass" when set, else the widget's Qt
// class name. Copies at most nMaxCount - 1 characters and returns the number copied.
TDAPI int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);

class TDAPI CWnd : public CObject {
public:
    CWnd() = default;
    ~CWnd() override; // detaches; the widget itself belongs to its Qt parent
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The permanent CWnd attached to the handle, or else a temporary one that the handle
    // keeps until its widget is destroyed.
    static CWnd* FromHandle(HWND hWnd);

    BOOL Attach(HWND hWnd); // FALSE when the handle already has a permanent CWnd
    HWND Detach();
    HWND GetSafeHwnd() const { return m_hWnd; }
    QWidget* GetWidget() const { return TdWidgetFromHandle(m_hWnd); }

    // The child control with that id, at any depth, nearest first; null when there is none.
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }

    HWND m_hWnd = nullptr; // cleared when the widget is destroyed
};

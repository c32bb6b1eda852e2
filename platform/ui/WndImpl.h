#pragma once
// The platform's own side of a window handle; for platform/ui sources only.
#include "Wnd.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <unordered_set>

enum class TdKind {
    Foreign,  // a widget made elsewhere, given a handle on demand
    Generic,  // a window of the program's own class, painted through WM_PAINT
    Dialog,
    Button,
    GroupBox,
    Static,
    Edit,
    ComboBox,
    Tree,
    Spin,
    Grip,
    ToolTip,
};

struct TdWindow : public QObject {
    explicit TdWindow(QWidget* w);
    ~TdWindow() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;

    // Where client coordinates start: the viewport of a scroll area, else the widget.
    QWidget* Client() const;

    QWidget* widget;
    CWnd* permanent = nullptr;
    std::unique_ptr<CWnd> temporary;
    TdKind kind = TdKind::Foreign;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND owner = nullptr; // the owner of a top-level window
    bool alive = true;    // false from DestroyWindow on
    HICON iconBig = nullptr;
    HICON iconSmall = nullptr;
    HFONT font = nullptr;
    bool ownsFont = false;
};

// ---- the handle table (WndHandle.cpp) ----
// Every handle whose widget exists; TdLive is the handle while its window lives, else null.
std::unordered_set<TdWindow*>& TdLiveWindows();
TdWindow* TdLive(HWND h);
// The kind of window a class name makes (the group box is a button's style).
TdKind TdKindOfClass(const QString& cls, DWORD style);
// Makes the handle of a widget the platform creates, with its kind and styles.
HWND TdNewWindow(QWidget* widget, TdKind kind, DWORD style, DWORD exStyle);
// The widget is being handled right now (an event or a signal of it is being delivered).
class TdDispatchScope {
public:
    explicit TdDispatchScope(QWidget* w);
    ~TdDispatchScope();
    TdDispatchScope(const TdDispatchScope&) = delete;
    TdDispatchScope& operator=(const TdDispatchScope&) = delete;
};

// ---- message dispatch (WndDispatch.cpp) ----
// Runs a message through the window's CWnd (or the default processing when it has none).
// *pDefaultRan tells whether the default processing ran, so that Qt may see the event.
LRESULT TdDispatch(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, bool* pDefaultRan = nullptr);
// A control tells its parent: WM_COMMAND with its id and the code.
void TdNotifyParentCommand(HWND hControl, UINT nCode);
// A control tells its parent through WM_NOTIFY; the header's sender fields are filled in.
LRESULT TdNotifyParent(HWND hControl, NMHDR* pHeader);

// ---- input (WndInput.cpp) ----
// Mouse capture, focus and activation reach the windows once this has run.
void TdInstallInputHooks();
// The capture's holder, alive or not; dropping it sends nothing (its window is going).
bool TdHoldsCapture(HWND hWnd);
void TdDropCapture();

// ---- position and size (WndPosition.cpp) ----
// Asks WM_GETMINMAXINFO and applies the minimum tracking size to a top-level window.
void TdApplyMinMax(HWND hWnd);
// WM_SIZE with the window's state and client size.
void TdSendSizeMessage(HWND hWnd);

// ---- painting (WndPaint.cpp) ----
// The widget of a window of the program's own class, painted through WM_PAINT.
QWidget* TdNewOwnClassWidget(QWidget* parent, Qt::WindowFlags flags);

// The widget of a control kind made by the control layer (Controls.cpp).
QWidget* TdMakeControlWidget(TdKind kind, DWORD style, QWidget* parent);
// Text of a control as the original platform reads and writes it.
QString TdControlText(HWND hWnd);
void TdSetControlText(HWND hWnd, const QString& text);
// Owner-drawn painting: paints through WM_DRAWITEM into the picture and returns it.
void TdOwnerDraw(HWND hControl, UINT nCtlType, UINT nItemID, UINT nState, ULONG_PTR nItemData, QImage& picture);
// The tree's widget (TreeCtrl.cpp).
QWidget* TdMakeTreeWidget(DWORD style, QWidget* parent);
// Size rules of some controls once their rectangle is set: a combo box's rectangle includes
// its list, the grip sits in the corner, a spin joins its buddy.
void TdAdjustControlGeometry(HWND hWnd, int nFieldHeight);
// A top-aligned label beside a single-line field (an edit or a combo box that starts within the
// label's first line) puts its first line level with the field's text, which the field centres.
void TdAlignLabelToField(HWND hLabel, HWND hField);
// Deletes a tree's items with their notifications (the tree's part of WM_DESTROY).
void TdTreeDestroyItems(HWND hWnd);
// A control takes its accessible name from its label (or the fallback text when it has none).
void TdNameByLabel(QWidget* control, QWidget* label, const QString& fallback);
// Pictures of an image list (ImageList.cpp).
QImage TdImageListImage(HIMAGELIST hList, int nIndex);
int TdImageListAdd(HIMAGELIST hList, const QImage& image);

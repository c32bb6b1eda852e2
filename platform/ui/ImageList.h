#pragma once
// Icons and image lists.
//
// An icon resource (RT_GROUP_ICON) is a small picture in XPM text, its transparent pixels
// ("None") being the mask; res/icons/ holds one file per icon, named after its id.
#include "Wnd.h"

class QImage;

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLORDDB = 0x00FE;
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;
constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;

// Loads an icon resource of that module (scaled to cx by cy when both are given).
TDAPI HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
TDAPI HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad);
TDAPI BOOL DestroyIcon(HICON hIcon);
// The icon's picture (ARGB, transparent where the mask is); null for anything else.
TDAPI const QImage* TdIconImage(HICON hIcon);

class TDAPI CImageList {
public:
    CImageList() = default;
    virtual ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    BOOL DeleteImageList();
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    operator HIMAGELIST() const { return m_hImageList; }
    int GetImageCount() const;
    int Add(HICON hIcon); // the new image's index, -1 on failure; the icon stays the caller's
    BOOL Remove(int nImage);
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
    SIZE GetImageSize() const;

    // Dragging: the picture follows the cursor over the screen in a window of its own.
    // DragEnter/DragMove take screen coordinates when pWndLock is null, else its client ones.
    BOOL BeginDrag(int nImage, CPoint ptHotSpot);
    static BOOL DragEnter(CWnd* pWndLock, CPoint point);
    static BOOL DragMove(CPoint pt);
    static BOOL DragShowNolock(BOOL bShow);
    static BOOL DragLeave(CWnd* pWndLock);
    static void EndDrag();
    // The window that shows the dragged picture while a drag is under way, else null.
    static QWidget* TdDragWindow();

    HIMAGELIST m_hImageList = nullptr;
};

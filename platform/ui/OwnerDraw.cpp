// Owner drawing: a control asks its parent (or, without one, itself) to draw or measure an item.
#include "ControlWidgets.h"

#include <QImage>

// Has one item painted into the picture. The item rectangle covers the whole image, so a 200 by 20
// picture gives {0, 0, 200, 20}.
void TdOwnerDraw(HWND h, UINT nCtlType, UINT nItemID, UINT nState, ULONG_PTR nItemData, QImage& picture)
{
    HDC dc = TdCreateImageDC(&picture);
    DRAWITEMSTRUCT dis{nCtlType,
                       static_cast<UINT>(GetDlgCtrlID(h)),
                       nItemID,
                       ODA_DRAWENTIRE,
                       nState,
                       h,
                       dc,
                       {0, 0, picture.width(), picture.height()},
                       nItemData};
    TdDispatchScope scope(h->widget);
    HWND parent = GetParent(h);
    if (parent && IsWindow(parent))
        SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    else if (CWnd* self = CWnd::FromHandlePermanent(h)) {
        LRESULT r = 0;
        self->OnChildNotify(WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis), &r);
    }
    // The message has been handled by now, so a handler must not keep the DC or the pointer to the
    // structure.
    DeleteDC(dc);
}

// The caller fills in CtlID beforehand, and the handler writes its sizes straight into mis. With
// neither a parent nor a permanent CWnd, mis keeps the caller's values.
void TdOwnerMeasure(HWND h, MEASUREITEMSTRUCT& mis)
{
    HWND parent = GetParent(h);
    if (parent)
        SendMessageW(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    else if (CWnd* self = CWnd::FromHandlePermanent(h)) {
        LRESULT r = 0;
        self->OnChildNotify(WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis), &r);
    }
}

/*
 * Makes a parentless widget, not shown here, and returns its handle; having no parent to free it,
 * it needs the destroy call.
 */
#include "FrameWindow.h"

#include "Gdi.h"
#include "Wnd.h"

#include <QWidget>

HWND TdCreateFrameWindow(const WCHAR* pszTitle)
{
    if (!TdEnsureGuiApplication())
        return nullptr;
    auto* frame = new QWidget;
    frame->setWindowTitle(QString::fromUtf16(pszTitle ? pszTitle : u""));
    return TdHandleFromWidget(frame);
}

void TdDestroyFrameWindow(HWND hWnd)
{
    delete TdWidgetFromHandle(hWnd);
}

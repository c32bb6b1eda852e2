/*
 * Support code for the control tests: it adds dialog templates, logs colour messages, finds
 * palette popups through the mouse capture or Qt's top-level widgets, and turns windows and
 * colours into Qt values for comparison.
 */
#include "ControlsTest.h"

#include <QApplication>


namespace tdtest {

void AddTemplatesOnce(UINT nID, const char* pText)
{
    if (!FindResourceW(AfxFindResourceHandle(MAKEINTRESOURCEW(nID), RT_DIALOG), MAKEINTRESOURCEW(nID), RT_DIALOG))
        AddTestTemplates({{nID, pText}});
}

std::ostream& operator<<(std::ostream& os, const ColorMessage& m)
{
    return os << "{" << m.nMessage << ", 0x" << std::hex << m.clr << std::dec << ", " << m.nID << "}";
}

BOOL CRecordingDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message >= UWM_COLOR_CHANGED && message <= UWM_COLOR_ENDCANCEL) {
        m_log.push_back({message, static_cast<COLORREF>(wParam), lParam});
        *pResult = 0;
        // The message is logged and the result set before the window goes, so nothing here touches
        // the dialog after DestroyWindow.
        if (message == m_nCloseOn)
            DestroyWindow();
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, pResult);
}

CColorPopup* OpenPopup()
{
    // Gives null when the capture belongs to a window of another class.
    return dynamic_cast<CColorPopup*>(CWnd::FromHandlePermanent(::GetCapture()));
}

int CountPopups()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        HWND h = TdWindowOfWidget(w);
        if (IsWindow(h) && dynamic_cast<CColorPopup*>(CWnd::FromHandlePermanent(h)))
            ++n;
    }
    return n;
}

QImage Grab(CWnd* pWnd)
{
    return pWnd->GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRgb Rgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace tdtest

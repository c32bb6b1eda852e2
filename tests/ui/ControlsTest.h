#pragma once
// What the tests of the colour and font controls share: templates made for a test, a dialog
// that records the colour messages it gets, and the open palette popup.
#include "TestResources.h"
#include "UiTest.h"

#include "ColorPicker.h"
#include "ColorPopup.h"

#include <QImage>

#include <ostream>
#include <vector>

namespace tdtest {

// Adds the test's templates (id and text) to the resource chain once per process.
void AddTemplatesOnce(UINT nID, const char* pText);

struct ColorMessage {
    UINT nMessage;
    COLORREF clr;
    LPARAM nID;
    bool operator==(const ColorMessage& o) const { return nMessage == o.nMessage && clr == o.clr && nID == o.nID; }
};
std::ostream& operator<<(std::ostream& os, const ColorMessage& m);

// A modeless dialog whose colour messages from its controls are recorded in order; its data
// exchange is whatever the test gives it.
class CRecordingDialog : public CDialog {
public:
    std::vector<ColorMessage> m_log;
    std::function<void(CDataExchange*)> m_exchange;
    UINT m_nCloseOn = 0; // the dialog destroys itself when it gets this message

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void DoDataExchange(CDataExchange* pDX) override
    {
        if (m_exchange)
            m_exchange(pDX);
    }
};

// The open palette popup: the window that holds the mouse capture.
CColorPopup* OpenPopup();
// Every palette popup window that still exists.
int CountPopups();
// The pixels of a window as it paints itself.
QImage Grab(CWnd* pWnd);
QRgb Rgb(COLORREF c);

} // namespace tdtest

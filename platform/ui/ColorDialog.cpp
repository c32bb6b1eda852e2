/*
 * Shows a modal QColorDialog and carries colours between it and the CHOOSECOLORW structure m_cc.
 * The constructor fills m_cc, and callers may change it before DoModal reads it. Results go back
 * into it only when the dialog is accepted, custom colours included.
 */
#include "ColorDialog.h"

#include <QColorDialog>
#include <QPointer>

namespace {

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : m_pParentWnd(pParentWnd)
{
    m_cc.lStructSize = sizeof m_cc;
    m_cc.hwndOwner = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    m_cc.lpCustColors = GetSavedCustomColors();
    m_cc.Flags = dwFlags;
    // Black does not add the flag, but DoModal starts at black without it, so the dialog opens the
    // same way.
    if ((m_cc.rgbResult = clrInit) != 0)
        m_cc.Flags |= CC_RGBINIT;
}

COLORREF* CColorDialog::GetSavedCustomColors()
{
    static COLORREF colors[16] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                  RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                  RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                  RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
    return colors;
}

INT_PTR CColorDialog::DoModal()
{
    if (!TdEnsureGuiApplication())
        return IDCANCEL;
    QWidget* parent = m_cc.hwndOwner ? TdWidgetFromHandle(m_cc.hwndOwner) : nullptr;
    // The parent may be destroyed while exec() runs its event loop and take the dialog with it.
    // The QPointer then turns null, the answer stays IDCANCEL and the delete below does nothing.
    QPointer<QColorDialog> dialog = new QColorDialog(parent);
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    // Qt keeps one set of custom colours for all its colour dialogs, so this structure's 16 are
    // loaded before each run.
    if (m_cc.lpCustColors)
        for (int i = 0; i < 16; ++i)
            QColorDialog::setCustomColor(i, ToQColor(m_cc.lpCustColors[i]));
    dialog->setCurrentColor((m_cc.Flags & CC_RGBINIT) ? ToQColor(m_cc.rgbResult) : QColor(0, 0, 0));
    const int result = dialog->exec();
    INT_PTR answer = IDCANCEL;
    if (dialog && result == QDialog::Accepted) {
        const QColor c = dialog->selectedColor().isValid() ? dialog->selectedColor() : dialog->currentColor();
        m_cc.rgbResult = RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
        if (m_cc.lpCustColors)
            for (int i = 0; i < 16; ++i) {
                QColor k = QColorDialog::customColor(i);
                m_cc.lpCustColors[i] = RGB(BYTE(k.red()), BYTE(k.green()), BYTE(k.blue()));
            }
        answer = IDOK;
    }
    delete dialog;
    return answer;
}

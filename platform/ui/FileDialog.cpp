/*
 * Runs a modal Qt file dialog behind the CFileDialog interface. The constructor only stores its
 * arguments; DoModal translates them, filter syntax included, shows the dialog and keeps the
 * chosen path for GetPathName.
 */
#include "FileDialog.h"

#include "QtText.h"
#include "WndImpl.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt, LPCWSTR lpszFileName, DWORD dwFlags,
                         LPCWSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpen(bOpenFileDialog), m_strDefExt(lpszDefExt ? lpszDefExt : u""),
      m_strFileName(lpszFileName ? lpszFileName : u""), m_strFilter(lpszFilter ? lpszFilter : u""),
      m_pParentWnd(pParentWnd)
{
    // m_ofn is public, so a caller can still change the flags up to DoModal.
    m_ofn.Flags = dwFlags;
}

INT_PTR CFileDialog::DoModal()
{
    // Widgets need a QApplication; a core or GUI-only application object isn't enough. Without one
    // the call ends as if cancelled.
    if (!TdEnsureGuiApplication() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return IDCANCEL;
    // With no parent given, the active modal window is used, so the dialog opens on top of it.
    QWidget* parent = m_pParentWnd ? m_pParentWnd->GetWidget() : QApplication::activeModalWidget();
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(m_bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_bOpen && (m_ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (m_bOpen)
        dialog.setFileMode(QFileDialog::ExistingFile);
    // "Name|pattern|Name|pattern||": the pattern "*.*" means every file here.
    QStringList parts = TdToQString(m_strFilter).split(QLatin1Char('|'));
    QStringList filters;
    // Parts come in pairs of name and pattern. The empty part made by the closing "||" ends the
    // list, and a last name without a pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        // A name that shows its patterns already shows them once, as they now read.
        QString name = parts[i];
        const qsizetype open = name.lastIndexOf(QStringLiteral(" ("));
        if (open > 0 && name.endsWith(QLatin1Char(')')))
            name.truncate(open);
        // Qt reads the patterns from the parentheses, separated by spaces. "Images
        // (*.bmp;*.png)|*.bmp;*.png||" becomes "Images (*.bmp *.png)".
        filters << name + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!m_strDefExt.IsEmpty())
        dialog.setDefaultSuffix(TdToQString(m_strDefExt));
    if (!m_strFileName.IsEmpty())
        dialog.selectFile(TdToQString(m_strFileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return IDCANCEL;
    // Written only on acceptance, so a cancelled run leaves the earlier path in place.
    m_strPathName = TdFromQString(QFileInfo(dialog.selectedFiles().first()).absoluteFilePath());
    return IDOK;
}

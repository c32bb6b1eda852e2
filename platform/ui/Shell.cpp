#include "ShellApi.h"

#include "Gdi.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QString>
#include <QUrl>

#include <cstdio>

namespace {
constexpr std::intptr_t SE_ERR_ACCESSDENIED = 5;
constexpr std::intptr_t SE_ERR_NOASSOC = 31;
constexpr std::intptr_t kOpened = 42;

// Callers may ignore the result (the sheet's Help does): someone running from a terminal
// still learns which file did not open, and why.
HINSTANCE NotOpened(const QString& file, const char* why, std::intptr_t code)
{
    const QString program = QCoreApplication::applicationName();
    std::fprintf(stderr, "%s: cannot open '%s': %s\n", program.toLocal8Bit().constData(),
                 file.toLocal8Bit().constData(), why);
    std::fflush(stderr);
    return reinterpret_cast<HINSTANCE>(code);
}
} // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR, LPCWSTR, int)
{
    const QString verb = lpOperation ? QString::fromUtf16(lpOperation) : QStringLiteral("open");
    if (!lpFile || (!verb.isEmpty() && verb.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0))
        return reinterpret_cast<HINSTANCE>(SE_ERR_NOASSOC);
    if (!TdEnsureGuiApplication())
        return reinterpret_cast<HINSTANCE>(SE_ERR_NOASSOC);
    const QString file = QString::fromUtf16(lpFile);
    // An address with a scheme stays an address; anything else is a path.
    const QUrl asUrl(file, QUrl::StrictMode);
    const bool bAddress = asUrl.isValid() && asUrl.scheme().size() > 1;
    if (!bAddress) {
        const QFileInfo info(file);
        if (!info.exists())
            return NotOpened(file, "there is no such file", ERROR_FILE_NOT_FOUND);
        if (!info.isReadable())
            return NotOpened(file, "it may not be read", SE_ERR_ACCESSDENIED);
    }
    const QUrl url = bAddress ? asUrl : QUrl::fromLocalFile(file);
    if (!QDesktopServices::openUrl(url))
        return NotOpened(file, "the desktop has no program set up to open it", SE_ERR_NOASSOC);
    return reinterpret_cast<HINSTANCE>(kOpened);
}

#include "ShellApi.h"

#include "Gdi.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace {
constexpr std::intptr_t SE_ERR_NOASSOC = 31;
constexpr std::intptr_t kNotOpened = 2; // the file-not-found code
constexpr std::intptr_t kOpened = 42;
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
    const QUrl url = bAddress ? asUrl : QUrl::fromLocalFile(file);
    if (!QDesktopServices::openUrl(url))
        return reinterpret_cast<HINSTANCE>(kNotOpened);
    return reinterpret_cast<HINSTANCE>(kOpened);
}

#include "Registry.h"

#include "FileSystem.h"
#include "Module.h"
#include "QtText.h"
#include "WinApp.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>
#include <unordered_set>

// One open key: the group of the settings file it stands for.
struct TdRegKey {
    QString group; // "Software/Maker/Program/Section"
};

namespace {

// A store bigger than this is not ours: it is read as empty and never rewritten.
constexpr qint64 kMaxStoreSize = 4 * 1024 * 1024;

std::mutex& KeyLock()
{
    static std::mutex m;
    return m;
}

std::unordered_set<TdRegKey*>& LiveKeys()
{
    static auto* keys = new std::unordered_set<TdRegKey*>;
    return *keys;
}

TdRegKey* Key(HKEY h)
{
    std::lock_guard<std::mutex> lock(KeyLock());
    return h && LiveKeys().count(h) ? h : nullptr;
}

// Key paths use either separator; empty parts are dropped.
QString GroupOf(const QString& parent, LPCWSTR lpSubKey)
{
    QString path = TdToQString(lpSubKey);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = parent.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts += path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('/'));
}

// A value name may not hold the separator of key paths.
QString EntryOf(const TdRegKey* key, LPCWSTR lpValueName)
{
    QString name = TdToQString(lpValueName);
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return key->group + QLatin1Char('/') + name;
}

enum class StoreState { Missing, Usable, Refused };

// A store that is there must be a regular file of sane size that can be read, and well-formed
// UTF-8 like every other text from outside.
StoreState CheckStore(const QString& path)
{
    if (path.isEmpty())
        return StoreState::Refused;
    QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return StoreState::Missing;
    std::string bytes;
    CString text;
    if (!TdReadRegularFile(path.toStdString(), kMaxStoreSize, bytes, nullptr) || !CString::TryFromUtf8(bytes, text))
        return StoreState::Refused;
    return StoreState::Usable;
}

// The store as it is now on disk; null when it cannot be used for reading.
std::unique_ptr<QSettings> OpenForReading()
{
    const QString path = TdToQString(TdSettingsFilePath());
    if (CheckStore(path) != StoreState::Usable)
        return nullptr;
    auto s = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (s->status() != QSettings::NoError)
        return nullptr;
    return s;
}

bool ReadString(const QVariant& v, QString& out)
{
    if (v.typeId() == QMetaType::QString) {
        out = v.toString();
        return true;
    }
    // A hand-written value with commas reads as a list; it is one string all the same.
    if (v.typeId() == QMetaType::QStringList) {
        out = v.toStringList().join(QLatin1Char(','));
        return true;
    }
    if (v.canConvert<QString>() && v.typeId() != QMetaType::QByteArray && v.typeId() != QMetaType::QVariantMap) {
        out = v.toString();
        return true;
    }
    return false; // not a string value
}

// Writers take turns on the store's folder for the whole read, change and write. The settings
// class's own lock file lets two processes through now and then, and one value is lost.
class StoreWriteTurn {
public:
    explicit StoreWriteTurn(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        // Where the folder cannot be locked, the settings class's own lock is all there is.
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~StoreWriteTurn()
    {
        if (m_fd >= 0)
            ::close(m_fd); // and the lock with it
    }
    StoreWriteTurn(const StoreWriteTurn&) = delete;
    StoreWriteTurn& operator=(const StoreWriteTurn&) = delete;
    bool FolderOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

LSTATUS Write(const QString& entry, const QString* value)
{
    const QString path = TdToQString(TdSettingsFilePath());
    if (path.isEmpty())
        return ERROR_ACCESS_DENIED;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return ERROR_ACCESS_DENIED;
    const StoreWriteTurn turn(folder);
    if (!turn.FolderOpen())
        return ERROR_ACCESS_DENIED;
    const StoreState state = CheckStore(path);
    if (state == StoreState::Refused)
        return ERROR_ACCESS_DENIED;
    if (state == StoreState::Usable && !QFileInfo(path).isWritable())
        return ERROR_ACCESS_DENIED;
    QSettings s(path, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return ERROR_WRITE_FAULT; // damaged: left alone rather than rewritten from a guess
    if (value)
        s.setValue(entry, *value);
    else
        s.remove(entry);
    s.sync();
    return s.status() == QSettings::NoError ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

// The group of a subkey below HKEY_CURRENT_USER or below an open key; false for a bad handle.
bool SubKeyGroup(HKEY hKey, LPCWSTR lpSubKey, QString& group)
{
    QString parent;
    if (hKey != HKEY_CURRENT_USER) {
        TdRegKey* k = Key(hKey);
        if (!k)
            return false;
        parent = k->group;
    }
    group = GroupOf(parent, lpSubKey);
    return true;
}

HKEY NewKey(const QString& group)
{
    auto* k = new TdRegKey{group};
    std::lock_guard<std::mutex> lock(KeyLock());
    LiveKeys().insert(k);
    return k;
}

} // namespace

CString TdSettingsFilePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty())
            return CString();
        base = home + QStringLiteral("/.config");
    }
    return TdFromQString(base + QStringLiteral("/tierdrop/hkcu.ini"));
}

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM, void*, HKEY* phkResult,
                        DWORD* lpdwDisposition)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    QString group;
    if (!SubKeyGroup(hKey, lpSubKey, group))
        return ERROR_INVALID_HANDLE_REG;
    if (group.isEmpty() || TdSettingsFilePath().IsEmpty())
        return ERROR_INVALID_PARAMETER;
    if (CheckStore(TdToQString(TdSettingsFilePath())) == StoreState::Refused)
        return ERROR_ACCESS_DENIED; // nothing could ever be kept there
    if (lpdwDisposition) {
        auto s = OpenForReading();
        bool exists = false;
        if (s) {
            s->beginGroup(group);
            exists = !s->allKeys().isEmpty();
        }
        *lpdwDisposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    }
    *phkResult = NewKey(group);
    return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM, HKEY* phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    QString group;
    if (!SubKeyGroup(hKey, lpSubKey, group))
        return ERROR_INVALID_HANDLE_REG;
    auto s = OpenForReading();
    if (!s || group.isEmpty())
        return ERROR_FILE_NOT_FOUND;
    s->beginGroup(group);
    if (s->allKeys().isEmpty())
        return ERROR_FILE_NOT_FOUND;
    *phkResult = NewKey(group);
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD*, DWORD* lpType, BYTE* lpData, DWORD* lpcbData)
{
    TdRegKey* k = Key(hKey);
    if (!k)
        return ERROR_INVALID_HANDLE_REG;
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    auto s = OpenForReading();
    if (!s)
        return ERROR_FILE_NOT_FOUND;
    QVariant v = s->value(EntryOf(k, lpValueName));
    QString text;
    if (!v.isValid() || !ReadString(v, text))
        return ERROR_FILE_NOT_FOUND;
    if (lpType)
        *lpType = REG_SZ;
    const DWORD needed = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
    if (!lpcbData)
        return ERROR_SUCCESS;
    if (!lpData) {
        *lpcbData = needed;
        return ERROR_SUCCESS;
    }
    if (*lpcbData < needed) {
        *lpcbData = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(lpData, text.utf16(), static_cast<size_t>(text.size()) * sizeof(WCHAR));
    std::memset(lpData + text.size() * sizeof(WCHAR), 0, sizeof(WCHAR));
    *lpcbData = needed;
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    TdRegKey* k = Key(hKey);
    if (!k)
        return ERROR_INVALID_HANDLE_REG;
    if (dwType != REG_SZ || (!lpData && cbData))
        return ERROR_INVALID_PARAMETER;
    // The text ends at its terminator or at the end of the data, whichever comes first.
    std::u16string text;
    const size_t units = cbData / sizeof(WCHAR);
    for (size_t i = 0; i < units; ++i) {
        WCHAR ch;
        std::memcpy(&ch, lpData + i * sizeof(WCHAR), sizeof ch);
        if (!ch)
            break;
        text += ch;
    }
    const QString value = TdToQString(CString(text));
    return Write(EntryOf(k, lpValueName), &value);
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName)
{
    TdRegKey* k = Key(hKey);
    if (!k)
        return ERROR_INVALID_HANDLE_REG;
    return Write(EntryOf(k, lpValueName), nullptr);
}

LSTATUS RegCloseKey(HKEY hKey)
{
    TdRegKey* k = Key(hKey);
    if (!k)
        return ERROR_INVALID_HANDLE_REG;
    {
        std::lock_guard<std::mutex> lock(KeyLock());
        LiveKeys().erase(k);
    }
    delete k;
    return ERROR_SUCCESS;
}

// ---- the application's profile ----

namespace {

CString SectionKey(const CWinApp* app, LPCWSTR lpszSection)
{
    CString path = u"Software\\";
    path += app->m_pszRegistryKey;
    path += u"\\";
    path += app->m_pszProfileName;
    path += u"\\";
    path += lpszSection ? lpszSection : u"";
    return path;
}

} // namespace

CString CWinApp::GetProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszDefault)
{
    CString result = lpszDefault ? lpszDefault : u"";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SectionKey(this, lpszSection), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return result;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, lpszEntry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        std::u16string buffer(size / sizeof(WCHAR) + 1, u'\0');
        DWORD cb = static_cast<DWORD>(buffer.size() * sizeof(WCHAR));
        if (RegQueryValueExW(key, lpszEntry, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &cb) ==
            ERROR_SUCCESS)
            result = CString(buffer.c_str());
    }
    RegCloseKey(key);
    return result;
}

BOOL CWinApp::WriteProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszValue)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SectionKey(this, lpszSection), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    LSTATUS rc;
    if (lpszValue)
        rc = RegSetValueExW(key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                            static_cast<DWORD>((lstrlenW(lpszValue) + 1) * sizeof(WCHAR)));
    else
        rc = RegDeleteValueW(key, lpszEntry);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? TRUE : FALSE;
}

UINT CWinApp::GetProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nDefault)
{
    CString text = GetProfileString(lpszSection, lpszEntry, nullptr);
    bool ok = false;
    int value = TdToQString(text).trimmed().toInt(&ok);
    return static_cast<UINT>(ok ? value : nDefault);
}

BOOL CWinApp::WriteProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nValue)
{
    CString text;
    text.Format(u"%d", nValue);
    return WriteProfileString(lpszSection, lpszEntry, text);
}

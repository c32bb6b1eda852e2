#include "Registry.h"

#include "FileSystem.h"
#include "Module.h"
#include "ProcessLifetime.h"
#include "QtText.h"
#include "WinApp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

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
    static auto& keys = td::NewForProcess<std::unordered_set<TdRegKey*>>();
    return keys;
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

// A private copy of the store's bytes for the settings class to read. By the store's own name it
// would trust what it read of it before whenever the size and time look the same.
// It goes to the temporary folder, or beside the store when that cannot be written.
struct StoreCopy {
    StoreCopy(const std::string& bytes, const QString& store)
    {
        ok = Put(bytes);
        if (!ok) {
            const QFileInfo info(store);
            copy.setFileTemplate(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                 QStringLiteral("-read-XXXXXX"));
            ok = Put(bytes);
        }
    }
    bool Put(const std::string& bytes)
    {
        return copy.open() && copy.write(bytes.data(), static_cast<qint64>(bytes.size())) == qint64(bytes.size()) &&
               copy.flush();
    }
    QTemporaryFile copy;
    bool ok = false;
};

struct StoreReading : StoreCopy {
    StoreReading(const std::string& bytes, const QString& store)
        : StoreCopy(bytes, store), settings(copy.fileName(), QSettings::IniFormat)
    {
    }
    QSettings settings;
};

// The store as it is now on disk, read from the file itself; null when it is missing or cannot be
// used: it must be a regular file of sane size that can be read, and well-formed UTF-8 like every
// other text from outside.
std::unique_ptr<StoreReading> OpenForReading()
{
    const QString path = TdToQString(TdSettingsFilePath());
    std::string bytes;
    CString text;
    if (path.isEmpty() || !TdReadRegularFile(path.toStdString(), kMaxStoreSize, bytes, nullptr) ||
        !CString::TryFromUtf8(bytes, text))
        return nullptr;
    auto s = std::make_unique<StoreReading>(bytes, path);
    if (!s->ok || s->settings.status() != QSettings::NoError)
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

// How long a writer waits for its turn, while the store does not change, before the write fails.
constexpr int kTurnWaitMs = 5000;

// Writers take turns on the store's folder for the whole read, change and write; the settings
// class's own lock file lets two processes through now and then, so it is not the turn itself.
// It is still taken, inside the turn, to keep out any other writer that goes by it. Both waits
// are bounded: a lock never given up, or a lock file that is not a file, fails the write.
class StoreWriteTurn {
public:
    StoreWriteTurn(const QString& folder, const QString& store)
        : m_folder(folder), m_store(store), m_lockFile(store + ".lock")
    {
    }
    ~StoreWriteTurn()
    {
        m_lockFile.unlock(); // before the turn ends, so the next writer finds no lock file
        if (m_fd >= 0)
            ::close(m_fd);
    }
    StoreWriteTurn(const StoreWriteTurn&) = delete;
    StoreWriteTurn& operator=(const StoreWriteTurn&) = delete;

    // False with a sentence saying why.
    bool Take(std::string& why)
    {
        m_fd = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) {
            why = "its folder cannot be opened (" + std::string(std::strerror(errno)) + ")";
            return false;
        }
        // Polled rather than waited for, so that the wait has an end. Writers that keep changing
        // the store are making way, however many: the wait ends when the store has stood still.
        QElapsedTimer still;
        still.start();
        struct stat last = StoreStat();
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK) {
                why = "its folder cannot be locked (" + std::string(std::strerror(errno)) + ")";
                return false;
            }
            const struct stat now = StoreStat();
            if (now.st_ino != last.st_ino || now.st_dev != last.st_dev ||
                now.st_mtim.tv_nsec != last.st_mtim.tv_nsec || now.st_mtim.tv_sec != last.st_mtim.tv_sec) {
                last = now;
                still.restart();
            } else if (still.elapsed() >= kTurnWaitMs) {
                why = "another process has kept it locked for " + std::to_string(kTurnWaitMs / 1000) +
                      " seconds without changing it";
                return false;
            }
            ::usleep(1000);
        }
        const QString lockPath = m_lockFile.fileName();
        struct stat st{};
        if (::lstat(QFile::encodeName(lockPath).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
            why = "its lock file '" + lockPath.toStdString() + "' is not a file";
            return false;
        }
        if (!m_lockFile.tryLock(kTurnWaitMs)) {
            why = "its lock file '" + lockPath.toStdString() + "' cannot be taken" +
                  (m_lockFile.error() == QLockFile::LockFailedError ? " (another process holds it)" : "");
            return false;
        }
        return true;
    }

private:
    struct stat StoreStat() const
    {
        struct stat st{};
        ::stat(QFile::encodeName(m_store).constData(), &st);
        return st;
    }

    QString m_folder;
    QString m_store;
    QLockFile m_lockFile;
    int m_fd = -1;
};

// Trims blanks and a carriage return at both ends.
std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The settings class rewrites a store from what it understood and drops the rest, so a store is
// rewritten only when every line is blank, a section or a key with its value. Counts the keys;
// empty, or the sentence saying which line is not one.
std::string CheckLines(std::string_view text, qsizetype& keys)
{
    keys = 0;
    size_t number = 0;
    while (!text.empty()) {
        ++number;
        const size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty())
            continue;
        if (line.front() == '[') {
            if (line.back() != ']')
                return "line " + std::to_string(number) + " is not a whole section name";
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos || Trimmed(line.substr(0, eq)).empty())
            return "line " + std::to_string(number) + " is not a setting";
        ++keys;
    }
    return {};
}

// Removes what writers killed before their end left: the copies below, and the settings class's
// own files beside them (".<store>.<random>.tmp" and longer). Only called inside the turn, when
// no other writer is between creating and renaming one.
void RemoveStaleTemporaries(const QString& folder, const QString& storeName)
{
    QDir dir(folder);
    const QStringList stale =
        dir.entryList({QLatin1Char('.') + storeName + QStringLiteral(".*.tmp*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : stale) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat st{};
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(path.constData());
    }
}

// Says why the store may not be rewritten, or nothing; reads it whole into bytes when it is there.
std::string ReadForRewrite(const QString& path, std::string& bytes, qsizetype& keys)
{
    keys = 0;
    const QByteArray native = QFile::encodeName(path);
    struct stat st{};
    if (::lstat(native.constData(), &st) != 0)
        return errno == ENOENT ? std::string() : "it cannot be read (" + std::string(std::strerror(errno)) + ")";
    if (S_ISLNK(st.st_mode))
        return "it is a symbolic link, and only a file of its own is rewritten";
    std::string why;
    if (!TdReadRegularFile(native.toStdString(), kMaxStoreSize, bytes, &why))
        return why;
    if (::access(native.constData(), W_OK) != 0)
        return "it is not writable (" + std::string(std::strerror(errno)) + ")";
    CString text;
    size_t bad = 0;
    if (!CString::TryFromUtf8(bytes, text, &bad))
        return "it is not UTF-8 text (at byte " + std::to_string(bad) + ")";
    return CheckLines(bytes, keys);
}

// One value to set, or to remove when it has none.
struct Change {
    QString entry;
    std::optional<QString> value;
};

// The settings class edits a private copy of the store, put in its place whole afterwards. It
// never sees the store's own name: it keeps what it read of a file by name and reads the file
// again only when its size or time changed, so a file of the same size written by another process
// in the same instant would go unseen and its change be lost.

LSTATUS Rewrite(const QString& path, const std::string& bytes, qsizetype keys, const std::vector<Change>& changes,
                std::string& why)
{
    CReplacingFile copy;
    if (!copy.Create(path.toStdString()) || !copy.Write(bytes.data(), bytes.size())) {
        why = "its new copy cannot be written (" + std::string(std::strerror(errno)) + ")";
        return ERROR_WRITE_FAULT;
    }
    const QString temp = QFile::decodeName(QByteArray::fromStdString(copy.GetTempPath()));
    {
        QSettings s(temp, QSettings::IniFormat);
        if (s.status() != QSettings::NoError || s.allKeys().size() != keys) {
            why = "it holds lines that do not read back as one setting each (a value over several lines, or a key "
                  "twice)";
            return ERROR_ACCESS_DENIED;
        }
        for (const Change& c : changes) {
            if (c.value)
                s.setValue(c.entry, *c.value);
            else
                s.remove(c.entry);
        }
        s.sync();
        if (s.status() != QSettings::NoError) {
            why = "its new copy cannot be written";
            return ERROR_WRITE_FAULT;
        }
    }
    // The settings class put a new file at the copy's name: that is the one to sync and rename,
    // with the permissions the copy was given.
    struct stat made{};
    const int fd = ::open(copy.GetTempPath().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    const bool synced = fd >= 0 && ::fstat(copy.GetHandle(), &made) == 0 && ::fchmod(fd, made.st_mode & 07777) == 0 &&
                        ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    // Not a durable commit: that would sync the first copy, which the settings class replaced.
    if (!synced || !copy.Commit()) {
        why = "its new copy cannot be put in its place (" + std::string(std::strerror(errno)) + ")";
        return ERROR_WRITE_FAULT;
    }
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        [[maybe_unused]] const int rc = ::fsync(dir); // in place already: a failed sync loses no value
        ::close(dir);
    }
    return ERROR_SUCCESS;
}

// A write that fails says so on standard error: the caller may have no way to show it.
LSTATUS Failed(LSTATUS rc, const QString& path, const std::vector<Change>& changes, const std::string& why)
{
    std::cerr << "tierdrop: the settings store '" << path.toStdString() << "' was not changed: " << why;
    if (changes.size() == 1)
        std::cerr << "; the setting '" << changes.front().entry.toStdString() << "' is not saved\n";
    else if (!changes.empty())
        std::cerr << "; the settings '" << changes.front().entry.toStdString() << "' and " << changes.size() - 1
                  << " more are not saved\n";
    return rc;
}

// All the changes are made in one rewrite of the store, or none is.
LSTATUS Write(const std::vector<Change>& changes)
{
    const QString path = TdToQString(TdSettingsFilePath());
    if (path.isEmpty())
        return Failed(ERROR_ACCESS_DENIED, path, changes, "neither XDG_CONFIG_HOME nor HOME names a folder");
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        return Failed(ERROR_ACCESS_DENIED, path, changes, "its folder cannot be made");
    std::string why;
    StoreWriteTurn turn(folder, path);
    if (!turn.Take(why))
        return Failed(ERROR_LOCK_VIOLATION, path, changes, why);
    RemoveStaleTemporaries(folder, info.fileName());
    // Read again inside the turn, from the file itself: what was read before may be old by now.
    std::string bytes;
    qsizetype keys = 0;
    why = ReadForRewrite(path, bytes, keys);
    if (!why.empty())
        return Failed(ERROR_ACCESS_DENIED, path, changes, why);
    const LSTATUS rc = Rewrite(path, bytes, keys, changes, why);
    return rc == ERROR_SUCCESS ? rc : Failed(rc, path, changes, why);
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
    if (lpdwDisposition) {
        auto s = OpenForReading();
        bool exists = false;
        if (s) {
            s->settings.beginGroup(group);
            exists = !s->settings.allKeys().isEmpty();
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
    s->settings.beginGroup(group);
    if (s->settings.allKeys().isEmpty())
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
    QVariant v = s->settings.value(EntryOf(k, lpValueName));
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

LSTATUS TdRegQueryStringValues(HKEY hKey, const std::vector<CString>& names, std::vector<std::optional<CString>>& values)
{
    values.assign(names.size(), std::nullopt);
    TdRegKey* k = Key(hKey);
    if (!k)
        return ERROR_INVALID_HANDLE_REG;
    auto s = OpenForReading();
    if (!s)
        return ERROR_FILE_NOT_FOUND;
    for (size_t i = 0; i < names.size(); ++i) {
        const QVariant v = s->settings.value(EntryOf(k, names[i]));
        QString text;
        if (v.isValid() && ReadString(v, text))
            values[i] = TdFromQString(text);
    }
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
    return Write({{EntryOf(k, lpValueName), TdToQString(CString(text))}});
}

LSTATUS TdRegSetStringValues(HKEY hKey, const std::vector<std::pair<CString, CString>>& values)
{
    TdRegKey* k = Key(hKey);
    if (!k)
        return ERROR_INVALID_HANDLE_REG;
    std::vector<Change> changes;
    changes.reserve(values.size());
    for (const auto& [name, text] : values)
        changes.push_back({EntryOf(k, name), TdToQString(text)});
    return Write(changes);
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName)
{
    TdRegKey* k = Key(hKey);
    if (!k)
        return ERROR_INVALID_HANDLE_REG;
    return Write({{EntryOf(k, lpValueName), std::nullopt}});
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

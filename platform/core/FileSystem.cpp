#include "FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {
std::string KeyOf(const struct stat& st)
{
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}
} // namespace

std::string TdNativePath(const CString& path)
{
    CString p(path);
    p.Replace(u'\\', u'/');
    return p.ToUtf8();
}

BOOL CreateDirectoryW(LPCWSTR lpPathName, void*)
{
    std::string p = TdNativePath(CString(lpPathName));
    return !p.empty() && ::mkdir(p.c_str(), 0777) == 0 ? TRUE : FALSE;
}

BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists)
{
    std::string src = TdNativePath(CString(lpExistingFileName));
    std::string dst = TdNativePath(CString(lpNewFileName));
    // O_NONBLOCK: a FIFO must not wait for a writer; only a regular file is copied.
    int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (in < 0)
        return FALSE;
    struct stat st{};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return FALSE;
    }
    // The destination is the source itself: it is in place. A link there to the source is not,
    // and is replaced by the copy like any other link.
    struct stat dst_st{};
    const bool bDstExists = ::lstat(dst.c_str(), &dst_st) == 0;
    if (bDstExists && S_ISREG(dst_st.st_mode) && dst_st.st_dev == st.st_dev && dst_st.st_ino == st.st_ino) {
        ::close(in);
        return !bFailIfExists;
    }
    if (bFailIfExists && bDstExists) {
        ::close(in);
        return FALSE;
    }
    // This very version of the source is in place already, copied during this write record.
    const std::string key = "copy " + KeyOf(st);
    if (std::string held; TdRecordHolds(dst, &held) && held == key) {
        ::close(in);
        return TRUE;
    }
    // The copy is made beside the destination and renamed over it when complete.
    CReplacingFile out;
    if (!out.Create(dst)) {
        ::close(in);
        return FALSE;
    }
    out.SetSource(key);
    char buf[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!out.Write(buf, static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    ok = ok && out.Commit(bFailIfExists ? CReplacingFile::noReplace : 0);
    return ok ? TRUE : FALSE;
}

// ---- whole files from outside, and files replaced whole ----

namespace {

void SetWhy(std::string* pstrWhy, std::string text)
{
    if (pstrWhy)
        *pstrWhy = std::move(text);
}

const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a plain file";
}

std::string LimitText(ULONGLONG nLimit)
{
    if (nLimit >= (1ull << 20) && nLimit % (1ull << 20) == 0)
        return std::to_string(nLimit >> 20) + " MiB";
    return std::to_string(nLimit) + " bytes";
}

std::string TooLarge(const std::string& path, ULONGLONG nSize, ULONGLONG nLimit, bool bAtLeast)
{
    return "'" + path + "' is too large to read (" + (bAtLeast ? "more than " : "") + std::to_string(nSize) +
           " bytes; the limit is " + LimitText(nLimit) + ")";
}

bool CheckStat(const std::string& path, const struct stat& st, ULONGLONG nLimit, std::string* pstrWhy)
{
    if (!S_ISREG(st.st_mode)) {
        SetWhy(pstrWhy, "'" + path + "' is not a regular file (it is " + KindOf(st.st_mode) + ")");
        return false;
    }
    if (static_cast<ULONGLONG>(st.st_size) > nLimit) {
        SetWhy(pstrWhy, TooLarge(path, static_cast<ULONGLONG>(st.st_size), nLimit, false));
        return false;
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Whether an unnamed file can be given its name: by its handle's entry in /proc.
bool CanLinkUnnamed()
{
    static const bool bCan = ::access("/proc/self/fd", X_OK) == 0;
    return bCan;
}

unsigned long long RandomSeed()
{
    unsigned long long seed = 0;
    if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed))
        seed = static_cast<unsigned long long>(::getpid()) * 0x9E3779B97F4A7C15ull ^
               static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    return seed;
}

std::atomic<unsigned long long> g_nameState = [] {
    // A forked child starts a sequence of its own rather than repeating its parent's.
    ::pthread_atfork(nullptr, nullptr, [] { g_nameState = RandomSeed(); });
    return RandomSeed();
}();

// A short random text for a temporary file's name. The kernel's randomness seeds the sequence
// once: a publish names thousands of files, and O_EXCL decides anyway.
std::string RandomName()
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned long long v = g_nameState.fetch_add(0x9E3779B97F4A7C15ull);
    v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9ull;
    v = (v ^ (v >> 27)) * 0x94D049BB133111EBull;
    v ^= v >> 31;
    std::string s(8, ' ');
    for (char& ch : s) {
        ch = kChars[v % (sizeof kChars - 1)];
        v /= sizeof kChars - 1;
    }
    return s;
}

// ".NAME.XXXXXXXX.tmp" beside path.
std::string TemporaryName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, start) + "." + path.substr(start, 200) + "." + RandomName() + ".tmp";
}

// A path as written, with empty and "." parts left out, so that two spellings of one place meet.
std::string PlainPath(const std::string& path)
{
    std::string out = !path.empty() && path[0] == '/' ? "/" : "";
    size_t i = 0;
    while (i <= path.size()) {
        size_t end = path.find('/', i);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(i, end - i);
        if (!part.empty() && part != ".") {
            if (!out.empty() && out.back() != '/')
                out += '/';
            out += part;
        }
        i = end + 1;
    }
    return out;
}

struct WrittenFile {
    std::string source;
    dev_t dev;
    ino_t ino;
};

struct WriteRecord {
    std::mutex mutex;
    bool open = false;
    unsigned long long id = 0; // of the record open now, or of the last one

    std::unordered_map<std::string, WrittenFile> files;
};

WriteRecord& Record()
{
    static WriteRecord record;
    return record;
}

void NoteWritten(const std::string& path, const struct stat& st, const std::string& source)
{
    WriteRecord& r = Record();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.open)
        r.files[PlainPath(path)] = {source, st.st_dev, st.st_ino};
}

// When this process started, as near as the library can tell: it is loaded with the program.
const struct timespec g_started = [] {
    struct timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

bool IsRandomName(const std::string& s)
{
    if (s.size() != 8)
        return false;
    for (char ch : s)
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')))
            return false;
    return true;
}

// ".NAME.XXXXXXXX.tmp" with NAME as given (cut as Create cuts it), or any NAME.
bool IsTemporaryName(const std::string& entry, const std::string& name)
{
    constexpr size_t kTail = 1 + 8 + 4; // ".XXXXXXXX.tmp"
    if (entry.size() < 2 + kTail || entry[0] != '.' || entry.compare(entry.size() - 4, 4, ".tmp") != 0 ||
        entry[entry.size() - kTail] != '.' || !IsRandomName(entry.substr(entry.size() - kTail + 1, 8)))
        return false;
    const std::string stem = entry.substr(1, entry.size() - kTail - 1);
    return name.empty() ? !stem.empty() : stem == name.substr(0, 200);
}

} // namespace

void TdOpenWriteRecord()
{
    WriteRecord& r = Record();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.open = true;
    ++r.id;
    r.files.clear();
}

void TdCloseWriteRecord()
{
    WriteRecord& r = Record();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.open = false;
    r.files.clear();
}

unsigned long long TdWriteRecordId()
{
    WriteRecord& r = Record();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.open ? r.id : 0;
}

bool TdRecordHolds(const std::string& path, std::string* pstrSource)
{
    WriteRecord& r = Record();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.open)
        return false;
    const auto it = r.files.find(PlainPath(path));
    if (it == r.files.end())
        return false;
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != it->second.dev ||
        st.st_ino != it->second.ino)
        return false;
    if (pstrSource)
        *pstrSource = it->second.source;
    return true;
}

void TdRecordSource(const std::string& path, const std::string& strSource)
{
    WriteRecord& r = Record();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = r.files.find(PlainPath(path));
    if (it != r.files.end())
        it->second.source = strSource;
}

std::string TdPlainPath(const std::string& path)
{
    return PlainPath(path);
}

std::string TdFileSourceKey(const std::string& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::string();
    return "copy " + KeyOf(st);
}

int TdRemoveStaleTemporaries(const std::string& folder, const std::string& name, std::vector<std::string>* pEntries)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return 0;
    // A little slack: the file system's clock runs in coarse steps.
    const time_t before = g_started.tv_sec - 2;
    int removed = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string entry = e->d_name;
        if (pEntries)
            pEntries->push_back(entry);
        if (!IsTemporaryName(entry, name))
            continue;
        const std::string path = (folder.empty() ? std::string() : folder + "/") + entry;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st{};
        // A writer still running holds its temporary file's lock.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_mtim.tv_sec < before &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

CRegularFileReader::~CRegularFileReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CRegularFileReader::Open(const std::string& path, ULONGLONG nLimit, std::string* pstrWhy)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused just below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        SetWhy(pstrWhy, "cannot read '" + path + "': " + std::strerror(errno));
        return false;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        SetWhy(pstrWhy, "cannot read '" + path + "': " + std::strerror(errno));
        ::close(fd);
        return false;
    }
    if (!CheckStat(path, st, nLimit, pstrWhy)) {
        ::close(fd);
        return false;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    m_path = path;
    m_nLimit = nLimit;
    m_nSize = static_cast<ULONGLONG>(st.st_size);
    m_nDone = 0;
    return true;
}

long long CRegularFileReader::Read(void* pBuf, size_t nMax, std::string* pstrWhy)
{
    // One byte past the limit shows a file that grew meanwhile beyond it.
    nMax = static_cast<size_t>(std::min<ULONGLONG>(nMax, m_nLimit + 1 - m_nDone));
    ssize_t n;
    while ((n = ::read(m_fd, pBuf, nMax)) < 0 && errno == EINTR) {
    }
    if (n < 0) {
        SetWhy(pstrWhy, "cannot read '" + m_path + "': " + std::strerror(errno));
        return -1;
    }
    m_nDone += static_cast<ULONGLONG>(n);
    if (m_nDone > m_nLimit) {
        SetWhy(pstrWhy, TooLarge(m_path, m_nLimit, m_nLimit, true));
        return -1;
    }
    return n;
}

bool TdReadRegularFile(const std::string& path, ULONGLONG nLimit, std::string& bytes, std::string* pstrWhy)
{
    CRegularFileReader reader;
    if (!reader.Open(path, nLimit, pstrWhy))
        return false;
    // One read of the known size; one byte more shows the end, or that the file grew meanwhile.
    std::string data(static_cast<size_t>(reader.Size()) + 1, '\0');
    size_t done = 0;
    for (;;) {
        if (done == data.size())
            data.resize(static_cast<size_t>(std::min<ULONGLONG>(nLimit + 1, data.size() * 2)));
        const long long n = reader.Read(data.data() + done, data.size() - done, pstrWhy);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    data.resize(done);
    bytes.swap(data);
    return true;
}

bool TdCheckRegularFile(const std::string& path, ULONGLONG nLimit, std::string* pstrWhy)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return true;
        SetWhy(pstrWhy, "cannot read '" + path + "': " + std::strerror(errno));
        return false;
    }
    return CheckStat(path, st, nLimit, pstrWhy);
}

CReplacingFile::~CReplacingFile()
{
    Abort();
}

bool CReplacingFile::Create(const std::string& path, unsigned nFlags)
{
    Abort();
    m_bReplaced = false;
    m_strPath = path;
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        errno = EISDIR;
        return false;
    }
    struct stat old{};
    const bool bOld = !(nFlags & absent) && ::lstat(path.c_str(), &old) == 0;
    if (bOld && S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if ((nFlags & absent) && CanLinkUnnamed()) {
        // A file with no name until it is complete: nothing to clean up should the writer be
        // killed, and one entry fewer made and removed in the folder.
        m_fd = ::open(FolderOf(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            return true;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = TemporaryName(path);
        // Exclusive and never through a link: whatever stands at this name is not ours to write.
        m_fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            // Held until the file is in place: a cleaner of leftovers sees the file is still being written.
            ::flock(m_fd, LOCK_EX | LOCK_NB);
            m_strTemp = std::move(temp);
            break;
        }
        if (errno != EEXIST)
            return false;
    }
    if (m_fd < 0)
        return false;
    if (bOld && S_ISREG(old.st_mode)) {
        // The new file keeps the old one's permissions and, where allowed, its owner.
        [[maybe_unused]] const int owner = ::fchown(m_fd, old.st_uid, old.st_gid);
        [[maybe_unused]] const int mode = ::fchmod(m_fd, old.st_mode & 07777);
    }
    return true;
}

namespace {
constexpr size_t kWritePiece = 1 << 20;

// A named temporary file beside path with the n bytes of fd, synced when asked, or "" with
// errno set.
std::string CopyToTemporary(int fd, const std::string& path, off_t n, bool bSync)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = TemporaryName(path);
        const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (out < 0 && errno == EEXIST)
            continue;
        if (out < 0)
            return std::string();
        char buf[65536];
        int err = 0;
        for (off_t from = 0; from < n && !err;) {
            const ssize_t got = ::pread(fd, buf, sizeof buf, from);
            if (got <= 0) {
                err = got < 0 ? errno : EIO; // shorter than it was: not the file written
                break;
            }
            for (ssize_t put = 0; put < got && !err;) {
                const ssize_t w = ::write(out, buf + put, static_cast<size_t>(got - put));
                if (w < 0 && errno != EINTR)
                    err = errno;
                put += w > 0 ? w : 0;
            }
            from += got;
        }
        if (!err && bSync && ::fsync(out) != 0)
            err = errno;
        if (::close(out) != 0 && !err)
            err = errno;
        if (!err)
            return temp;
        ::unlink(temp.c_str());
        errno = err;
        return std::string();
    }
    errno = EEXIST;
    return std::string();
}
} // namespace

bool CReplacingFile::Write(const void* pData, size_t nSize)
{
    const auto* p = static_cast<const char*>(pData);
    while (nSize) {
        // In pieces: one write of many megabytes costs the kernel several times more.
        const ssize_t n = ::write(m_fd, p, std::min<size_t>(nSize, kWritePiece));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            Abort();
            errno = err;
            return false;
        }
        p += n;
        nSize -= static_cast<size_t>(n);
    }
    return true;
}

bool CReplacingFile::Commit(unsigned nFlags)
{
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    int hold = -1;
    const auto fail = [this, &hold]() {
        const int err = errno;
        Abort();
        if (hold >= 0)
            ::close(hold);
        errno = err;
        return false;
    };
    if ((nFlags & durable) && ::fsync(m_fd) != 0)
        return fail();
    struct stat st{};
    const bool bKnown = ::fstat(m_fd, &st) == 0;
    const int fd = m_fd;
    m_fd = -1;
    // A second handle keeps the temporary file's lock through the rename; closing the first
    // still reports a write that failed late.
    hold = ::dup(fd);
    if (::close(fd) != 0)
        return fail();
    int r = 0;
    bool bNamed = !m_strTemp.empty();
    if (!bNamed) {
        // The unnamed file gets its name. Where something took the name meanwhile, it gets a
        // temporary one first and is renamed over it, as a named file is; where the system will
        // not name it, its bytes go into a named temporary file.
        const std::string self = "/proc/self/fd/" + std::to_string(hold);
        r = hold < 0 ? -1 : ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_strPath.c_str(), AT_SYMLINK_FOLLOW);
        if (r != 0 && hold >= 0 && errno == EEXIST && !(nFlags & noReplace)) {
            for (int attempt = 0; attempt < 100; ++attempt) {
                m_strTemp = TemporaryName(m_strPath);
                r = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_strTemp.c_str(), AT_SYMLINK_FOLLOW);
                if (r == 0 || errno != EEXIST)
                    break;
            }
            bNamed = r == 0;
        } else if (r != 0 && hold >= 0 && errno != EEXIST) {
            m_strTemp = CopyToTemporary(hold, m_strPath, st.st_size, (nFlags & durable) != 0);
            bNamed = !m_strTemp.empty() && ::stat(m_strTemp.c_str(), &st) == 0;
            r = bNamed ? 0 : -1;
        }
        if (!bNamed && r != 0)
            m_strTemp.clear();
    }
    if (bNamed && (nFlags & noReplace)) {
        r = ::renameat2(AT_FDCWD, m_strTemp.c_str(), AT_FDCWD, m_strPath.c_str(), RENAME_NOREPLACE);
        if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the flag: a hard link also refuses an existing name.
            r = ::link(m_strTemp.c_str(), m_strPath.c_str());
            if (r == 0)
                ::unlink(m_strTemp.c_str());
        }
    } else if (bNamed) {
        r = ::rename(m_strTemp.c_str(), m_strPath.c_str());
    }
    if (r != 0)
        return fail();
    if (hold >= 0)
        ::close(hold);
    m_strTemp.clear();
    m_bReplaced = true;
    if (bKnown)
        NoteWritten(m_strPath, st, m_strSource);
    if (nFlags & durable) {
        const int dir = ::open(FolderOf(m_strPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0)
            return false;
        const bool ok = ::fsync(dir) == 0;
        const int err = errno;
        ::close(dir);
        errno = err;
        return ok;
    }
    return true;
}

void CReplacingFile::Abort()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_strTemp.empty()) {
        ::unlink(m_strTemp.c_str());
        m_strTemp.clear();
    }
}

namespace {
void CopyPart(WCHAR* out, int cap, const WCHAR* from, const WCHAR* to)
{
    if (!out)
        return;
    int n = 0;
    for (const WCHAR* p = from; p < to && n < cap - 1; ++p)
        out[n++] = *p;
    out[n] = 0;
}
} // namespace

void _wsplitpath(const WCHAR* path, WCHAR* drive, WCHAR* dir, WCHAR* fname, WCHAR* ext)
{
    const WCHAR* p = path ? path : u"";
    const WCHAR* end = p + lstrlenW(p);
    const WCHAR* driveEnd = p;
    if (end - p >= 2 && p[1] == u':')
        driveEnd = p + 2;
    CopyPart(drive, _MAX_DRIVE, p, driveEnd);
    const WCHAR* lastSep = nullptr;
    for (const WCHAR* q = driveEnd; q < end; ++q)
        if (IsPathSeparator(*q))
            lastSep = q;
    const WCHAR* nameStart = lastSep ? lastSep + 1 : driveEnd;
    CopyPart(dir, _MAX_DIR, driveEnd, nameStart);
    const WCHAR* dot = nullptr;
    for (const WCHAR* q = nameStart; q < end; ++q)
        if (*q == u'.')
            dot = q;
    const WCHAR* nameEnd = dot ? dot : end;
    CopyPart(fname, _MAX_FNAME, nameStart, nameEnd);
    CopyPart(ext, _MAX_EXT, nameEnd, end);
}


bool IsPathSeparator(WCHAR ch)
{
    return ch == u'\\' || ch == u'/';
}

int ReverseFindSeparator(const CString& strPath)
{
    for (int i = strPath.GetLength() - 1; i >= 0; --i)
        if (IsPathSeparator(strPath[i]))
            return i;
    return -1;
}

#include "Project.h"
#include "MenuOutline.h"

#include "LoadRegion.h"
#include "ProcessLifetime.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {
constexpr char kMagic[8] = {'T', 'D', 'P', 'R', 'O', 'J', '0', '1'};
constexpr int kHostVersion = 1;
} // namespace

std::string ToUtf8(const CString& s)
{
    return s.ToUtf8();
}

CStringArray ToStringArray(const std::vector<std::string>& items, const std::string& what)
{
    CStringArray a;
    for (const auto& s : items)
        a.Add(DecodeOutside(s, what));
    return a;
}

std::string Printable(const std::string& bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

CString DecodeOutside(const std::string& bytes, const std::string& what)
{
    CString text;
    size_t offset = 0;
    if (!CString::TryFromUtf8(bytes, text, &offset))
        throw HostError{what + " is not valid UTF-8 (byte offset " + std::to_string(offset) + "): '" +
                        Printable(bytes) + "'"};
    return text;
}

std::string ReadFile(const std::string& path)
{
    std::string bytes, why;
    if (!TdReadRegularFile(path, TD_MAX_READ_BYTES, bytes, &why))
        throw HostError{why};
    return bytes;
}

namespace {

// The file a save replaces: the path, or the regular file a link there leads to (the link stays).
// Anything else that stands at the path is refused; bExists tells whether a file is there.
std::string SaveTarget(const std::string& path, bool& bExists)
{
    std::string why;
    if (!TdCheckRegularFile(path, ~0ull, &why))
        throw HostError{"cannot save: " + why + "; it is left as it was"};
    struct stat st{};
    bExists = ::lstat(path.c_str(), &st) == 0;
    if (!bExists || !S_ISLNK(st.st_mode))
        return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        throw HostError{"cannot save '" + path + "': it is a link that leads nowhere; nothing was written"};
    std::string target(real);
    std::free(real);
    return target;
}

} // namespace

namespace {

// Fills a new file beside the file a save replaces and renames it over that one: fill writes
// the bytes and returns false with errno set when a write failed; a HostError it throws
// leaves the file there as it was.
void ReplaceFile(const std::string& path, bool bMayReplace, const std::function<bool(CReplacingFile&)>& fill)
{
    bool bExists = false;
    const std::string target = SaveTarget(path, bExists);
    // Saves of this file killed part-way left their temporary files beside it.
    const size_t slash = target.rfind('/');
    TdRemoveStaleTemporaries(slash == std::string::npos ? "." : target.substr(0, std::max<size_t>(slash, 1)),
                             target.substr(slash + 1));
    const std::string kept = bExists ? "; the file there is unchanged" : "; nothing was written";
    CReplacingFile file;
    if (!file.Create(target) || !fill(file)) {
        const int err = errno;
        throw HostError{"cannot save '" + path + "': " + std::strerror(err) + kept};
    }
    if (!file.Commit(CReplacingFile::durable | (bMayReplace ? 0 : CReplacingFile::noReplace))) {
        const int err = errno;
        if (file.IsReplaced())
            throw HostError{"saved '" + path + "', but its folder could not be synced to the disk (" +
                            std::strerror(err) + "): the new file may not survive a crash"};
        if (err == EEXIST && !bMayReplace)
            throw HostError{"'" + path + "' has appeared while this command ran; it is unchanged"};
        throw HostError{"cannot save '" + path + "': " + std::strerror(err) + kept};
    }
}

// An archive's bytes passed straight on to the file being written, so that a large project
// is never held whole in memory. Bytes past the project limit are only counted: the save is
// refused for its size before it is renamed into place. The first failed write is kept.
// From the second piece on, the archive's buffers are written by a thread of their own while the
// archive fills the next, so that the file system's work and the objects' overlap; a project of
// one piece is written as it comes.
class CSaveStream : public CFile {
public:
    explicit CSaveStream(CReplacingFile& file) : m_file(file) {}
    ~CSaveStream() override { Finish(); }
    void Write(const void* lpBuf, UINT nCount) override
    {
        // In order with the pieces handed over before.
        std::vector<BYTE> piece(static_cast<const BYTE*>(lpBuf), static_cast<const BYTE*>(lpBuf) + nCount);
        WriteBuffer(piece, nCount);
    }
    // The archive's full buffer: taken whole and written on the writer thread, the archive
    // given a written one back to fill.
    void WriteBuffer(std::vector<BYTE>& buffer, UINT nCount) override
    {
        m_nSize += nCount;
        if (m_nSize > kMaxProjectBytes || nCount == 0)
            return;
        if (m_nPieces++ == 0 || !StartWriter()) {
            WritePiece(buffer.data(), nCount);
            return;
        }
        std::unique_lock lock(m_mutex);
        m_forMain.wait(lock, [&] { return m_jobs.size() < kPieces; });
        if (m_nError != 0)
            return;
        std::vector<BYTE> next;
        if (!m_free.empty()) {
            next = std::move(m_free.back());
            m_free.pop_back();
        }
        m_jobs.emplace_back(std::move(buffer), nCount);
        buffer = std::move(next);
        lock.unlock();
        m_forWriter.notify_one();
    }
    ULONGLONG GetLength() const override { return m_nSize; }
    ULONGLONG GetPosition() const override { return m_nSize; }
    void Flush() override {}
    void Close() override {}
    // Waits until every piece handed over is written; Error() is final afterwards.
    void Finish()
    {
        if (!m_writer.joinable())
            return;
        {
            std::lock_guard lock(m_mutex);
            m_bDone = true;
        }
        m_forWriter.notify_one();
        m_writer.join();
    }
    int Error()
    {
        std::lock_guard lock(m_mutex);
        return m_nError;
    }

private:
    static constexpr size_t kPieces = 4; // waiting for the writer at most

    bool StartWriter()
    {
        if (m_writer.joinable())
            return true;
        if (m_bNoThread)
            return false;
        try {
            m_writer = std::thread([this] { RunWriter(); });
            return true;
        } catch (const std::system_error&) {
            m_bNoThread = true; // written as they come
            return false;
        }
    }

    void RunWriter()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_forWriter.wait(lock, [&] { return !m_jobs.empty() || m_bDone; });
            if (m_jobs.empty())
                return;
            auto [piece, nCount] = std::move(m_jobs.front());
            m_jobs.pop_front();
            const bool bFailed = m_nError != 0;
            lock.unlock();
            if (!bFailed)
                WritePiece(piece.data(), nCount);
            lock.lock();
            m_free.push_back(std::move(piece));
            m_forMain.notify_one();
        }
    }

    // On the writer once it runs, else on the caller; the error is kept under the lock.
    void WritePiece(const void* p, size_t n)
    {
        if (!m_file.Write(p, n)) {
            const int err = errno;
            std::lock_guard lock(m_mutex);
            if (m_nError == 0)
                m_nError = err;
            return;
        }
        // The disk starts on each piece while the next is made, so that the sync before the
        // rename has little left to wait for. Only a hint: the sync still makes the file durable.
        ::sync_file_range(m_file.GetHandle(), static_cast<off_t>(m_nWritten), static_cast<off_t>(n),
                          SYNC_FILE_RANGE_WRITE);
        m_nWritten += n;
    }

    CReplacingFile& m_file;
    ULONGLONG m_nSize = 0;    // handed over, the bytes past the limit counted too
    ULONGLONG m_nWritten = 0; // by whichever thread writes
    size_t m_nPieces = 0;
    bool m_bNoThread = false;
    std::mutex m_mutex;
    std::condition_variable m_forWriter, m_forMain;
    std::deque<std::pair<std::vector<BYTE>, size_t>> m_jobs; // a buffer and its bytes to write
    std::vector<std::vector<BYTE>> m_free;
    bool m_bDone = false;
    int m_nError = 0;
    std::thread m_writer;
};

// What an archive writes to the file in one piece.
constexpr int kSaveBuffer = 1 << 20;

} // namespace

void WriteFileAtomically(const std::string& path, const std::string& bytes, bool bMayReplace)
{
    ReplaceFile(path, bMayReplace, [&](CReplacingFile& file) { return file.Write(bytes.data(), bytes.size()); });
}

void WriteSiteFile(const std::string& path, const std::string& bytes)
{
    CReplacingFile file;
    if (!file.Create(path) || !file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
        const int err = errno;
        throw HostError{"cannot write '" + path + "': " + std::strerror(err) + " (a file there before is unchanged)"};
    }
}

std::string ProjectBusyMessage(const std::string& path)
{
    return "the project '" + path + "' is being changed by another command, or is open in an editor (the edit command)";
}

std::string ProjectLockWaitMessage(const std::string& path)
{
    return "waiting: " + ProjectBusyMessage(path) +
           "; this command goes on once that one ends or the editor is closed. Press Ctrl+C to stop waiting: "
           "the project is then left as it is";
}


namespace {

// An exclusive lock on fd: waited for without end (nWaitMs < 0) or for at most nWaitMs.
int LockFile(int fd, int nWaitMs)
{
    int r;
    if (nWaitMs < 0) {
        while ((r = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        return r;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(nWaitMs);
    while ((r = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && (errno == EWOULDBLOCK || errno == EINTR) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return r;
}

} // namespace

CProjectFile::CProjectFile(std::string path, int nWaitMs) : m_path(std::move(path))
{
    bool bWaited = false;
    for (;;) {
        // O_NONBLOCK: a FIFO must not hold this up; it is refused below.
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            if (errno == ENOENT)
                return; // no file yet, nothing to lose
            throw HostError{"cannot open '" + m_path + "': " + std::strerror(errno)};
        }
        struct stat held{};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            std::string why;
            TdCheckRegularFile(m_path, ~0ull, &why);
            throw HostError{why.empty() ? "'" + m_path + "' is not a regular file" : why};
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK && !bWaited) {
                std::cerr << "tierdrop-host: " << ProjectLockWaitMessage(m_path) << "\n";
                bWaited = true;
            }
            if (LockFile(fd, nWaitMs) != 0) {
                const int err = errno;
                ::close(fd);
                if (err == EWOULDBLOCK)
                    throw HostError{"'" + m_path + "': this project is open in another window"};
                throw HostError{"cannot lock '" + m_path + "': " + std::strerror(err)};
            }
        }
        // A save that ran while this waited has put another file at the path: lock that one.
        struct stat now{};
        if (::stat(m_path.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino) {
            m_fd = fd;
            return;
        }
        ::close(fd);
    }
}

CProjectFile::~CProjectFile()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

void CProjectFile::Load(CProject& project) const
{
    project.Load(m_path);
}

void CProjectFile::Save(const CProject& project, bool bMayReplace) const
{
    project.Save(m_path, bMayReplace);
}

std::string ExecutableFolder()
{
    // The program's own file, as the platform knows it.
    WCHAR path[4096];
    const DWORD n = GetModuleFileNameW(nullptr, path, 4096);
    const std::string self = n > 0 && n < 4096 ? CString(path, static_cast<int>(n)).ToUtf8() : std::string();
    auto slash = self.rfind('/');
    return slash == std::string::npos ? std::string(".") : self.substr(0, slash);
}

int ParseInt(const std::string& text, const std::string& what)
{
    size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(text, &used);
    } catch (...) {
        used = 0;
    }
    if (text.empty() || used != text.size())
        throw HostError{what + " must be a whole number, not '" + text + "'"};
    return v;
}

void CheckPageName(const CString& name)
{
    // A name that does not come back from UTF-8 (a lone surrogate) has no file name of its own.
    const std::string bytes = name.ToUtf8();
    if (name.IsEmpty() || name == u"." || name == u".." || name.FindOneOf(u"/\\") >= 0 ||
        bytes.find('\0') != std::string::npos || CString::FromUtf8(bytes) != name)
        throw HostError{"'" + Printable(bytes) + "' cannot be a page name: use a plain file name without folders"};
}

HostObject CProject::NewObject() const
{
    CExtensionObject* p = m_factory.CreateExtensionObject();
    if (!p)
        throw HostError{"the module could not create an object"};
    HostObject o{RECT{0, 0, 100, 48}, ObjectPtr(p, ObjectDeleter{m_factory.DeleteExtensionObject}), {}, {}};
    o.object->Move(&o.rect);
    return o;
}

namespace {

// The project file read by the archive a piece at a time, into the archive's own buffer.
class CProjectStream : public CFile {
public:
    explicit CProjectStream(const std::string& path)
    {
        std::string why;
        if (!m_reader.Open(path, kMaxProjectBytes, &why))
            throw HostError{why};
    }
    UINT Read(void* lpBuf, UINT nCount) override
    {
        std::string why;
        const long long n = m_reader.Read(lpBuf, nCount, &why);
        if (n < 0)
            throw HostError{why};
        return static_cast<UINT>(n);
    }
    ULONGLONG GetLength() const override { return m_reader.Size(); }
    ULONGLONG GetPosition() const override { return m_reader.Done(); }
    void Flush() override {}
    void Close() override {}

private:
    CRegularFileReader m_reader;
};

// What the archive reads from a project file in one piece.
constexpr int kLoadBuffer = 1 << 20;

} // namespace

void CProject::Load(const std::string& path, bool bKeepBytes)
{
    // Bytes that are kept are read whole; otherwise they pass through the archive's buffer and
    // a large project is never held twice.
    std::string bytes;
    std::unique_ptr<CFile> pFile;
    if (bKeepBytes) {
        std::string why;
        if (!TdReadRegularFile(path, kMaxProjectBytes, bytes, &why))
            throw HostError{why};
        pFile = std::make_unique<CBorrowedFile>(bytes.data(), bytes.size());
    } else {
        pFile = std::make_unique<CProjectStream>(path);
    }
    CFile& file = *pFile;
    CArchive ar(&file, CArchive::load, bKeepBytes ? 4096 : kLoadBuffer);
    std::vector<HostPage> loaded;
    try {
        char magic[8];
        if (ar.Read(magic, 8) != 8 || std::memcmp(magic, kMagic, 8) != 0)
            throw HostError{"'" + path + "' is not a Tierdrop project (no TDPROJ01 header)"};
        int version;
        ar >> version;
        if (version != kHostVersion)
            throw HostError{"'" + path + "' has project format version " + std::to_string(version) +
                            ", this host reads version " + std::to_string(kHostVersion)};
        DWORD nPages = ar.ReadCount();
        for (DWORD i = 0; i < nPages; ++i) {
            HostPage page;
            CString name;
            ar >> name;
            page.name = name.ToUtf8();
            try {
                CheckPageName(name); // a crafted file must not publish outside its folder
            } catch (const HostError& e) {
                throw HostError{"'" + path + "' holds a page that cannot be published: " + e.message};
            }
            DWORD nObjects = ar.ReadCount();
            for (DWORD k = 0; k < nObjects; ++k) {
                HostObject o = NewObject();
                ar >> o.rect.left >> o.rect.top >> o.rect.right >> o.rect.bottom;
                const auto start = static_cast<size_t>(ar.GetOffset());
                o.object->Serialize(ar);
                const size_t size = static_cast<size_t>(ar.GetOffset()) - start;
                if (bKeepBytes && size <= kKeptObjectBytes)
                    o.loaded.assign(bytes, start, size);
                else if (bKeepBytes)
                    o.loadedSettings = StoredSettings(std::string_view(bytes).substr(start, size));
                o.object->Move(&o.rect);
                page.objects.push_back(std::move(o));
            }
            loaded.push_back(std::move(page));
        }
        if (file.GetPosition() != file.GetLength() || ar.Read(magic, 1) != 0)
            throw HostError{"'" + path + "' has unexpected data after the last page (byte offset " +
                            std::to_string(ar.GetOffset()) + ")"};
    } catch (const CArchiveException& e) {
        CArchiveException named(e.m_cause, e.m_lOffset, CString::FromUtf8(path));
        throw HostError{"cannot read the project " + named.Describe()};
    }
    pages = std::move(loaded);
}

void CProject::Save(const std::string& path, bool bMayReplace) const
{
    ReplaceFile(path, bMayReplace, [&](CReplacingFile& out) {
        CSaveStream file(out);
        try {
            CArchive ar(&file, CArchive::store, kSaveBuffer);
            ar.Write(kMagic, 8);
            ar << kHostVersion;
            ar.WriteCount(static_cast<DWORD>(pages.size()));
            for (const HostPage& page : pages) {
                ar << CString::FromUtf8(page.name);
                ar.WriteCount(static_cast<DWORD>(page.objects.size()));
                for (const HostObject& o : page.objects) {
                    ar << static_cast<int>(o.rect.left) << static_cast<int>(o.rect.top)
                       << static_cast<int>(o.rect.right) << static_cast<int>(o.rect.bottom);
                    o.object->Serialize(ar);
                }
            }
            ar.Close();
        } catch (const CArchiveException& e) {
            throw HostError{std::string("cannot save the project '") + path + "': " + e.what()};
        }
        file.Finish();
        if (file.GetLength() > kMaxProjectBytes)
            throw HostError{"cannot save '" + path + "': the project would be " + std::to_string(file.GetLength()) +
                            " bytes, over the limit of " + std::to_string(kMaxProjectBytes >> 20) +
                            " MiB that a project is read with; nothing was written"};
        errno = file.Error();
        return file.Error() == 0;
    });
}

void CProject::LoadToKeep(const std::string& path, bool bKeepBytes)
{
    struct stat st{};
    const bool bRegular = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    TdLoadRegion::Scope region(bRegular ? static_cast<size_t>(st.st_size) : 0);
    Load(path, bKeepBytes);
}

void CProject::KeepUntilExit()
{
    static auto& kept = td::NewForProcess<std::vector<std::vector<HostPage>>>();
    kept.push_back(std::move(pages));
    pages.clear();
}

HostPage& CProject::Page(const std::string& name)
{
    if (name.empty()) {
        if (pages.empty())
            throw HostError{"the project has no pages"};
        return pages.front();
    }
    for (auto& p : pages)
        if (p.name == name)
            return p;
    std::string known;
    for (auto& p : pages)
        known += (known.empty() ? "" : ", ") + p.name;
    throw HostError{"the project has no page '" + name + "' (pages: " + known + ")"};
}

HostObject& CProject::Object(const std::string& pageName, int index)
{
    HostPage& page = Page(pageName);
    if (index < 0 || static_cast<size_t>(index) >= page.objects.size())
        throw HostError{"page '" + page.name + "' has no object " + std::to_string(index) + " (it has " +
                        std::to_string(page.objects.size()) + ")"};
    return page.objects[static_cast<size_t>(index)];
}

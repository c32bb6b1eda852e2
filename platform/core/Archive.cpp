/*
 * Reads and writes binary data through files on disk, files in memory and a buffered archive on
 * top of either. CArchive gathers small reads and writes in m_buf and passes them to its CFile in
 * larger pieces, while ReadText and WriteText handle strings with a length prefix. A file that is
 * created anew is written through a CReplacingFile, so the old contents stay until Close or the
 * destructor commits the new ones. When storing, close the archive before its file, or the
 * buffered bytes arrive too late. Failures travel as CFileException for the system's errors and
 * CArchiveException for bad data.
 */
#include "Archive.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "FileSystem.h"

namespace {

// Windows-1252 code points of the bytes 0x80 to 0x9F; the five unassigned bytes map to themselves.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// n units of a stored text: UTF-16LE when nCharSize is 2, else Windows-1252 bytes.
void DecodeText(const BYTE* in, size_t n, int nCharSize, WCHAR* out)
{
    // The caller must provide room for n units in out and n * nCharSize bytes in in.
    if (nCharSize == 2) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, in, n * 2);
        } else {
            // Puts each unit together from its low byte and then its high byte, whatever the
            // machine's own order is.
            for (size_t k = 0; k < n; ++k)
                out[k] = static_cast<char16_t>(in[2 * k] | (in[2 * k + 1] << 8));
        }
        return;
    }
    for (size_t k = 0; k < n; ++k) {
        const BYTE c = in[k];
        // Only 0x80 to 0x9F differ from the first 256 Unicode code points, so other bytes are
        // widened as they are. Byte 0x85, for example, takes entry 5 of the table.
        out[k] = (c >= 0x80 && c <= 0x9F) ? kCp1252High[c - 0x80] : static_cast<char16_t>(c);
    }
}

// Returns literals only, so what() can pass the pointer on without allocating and it stays valid
// after the exception is gone.
const char* CauseText(int cause)
{
    switch (cause) {
    case CArchiveException::endOfFile:
        return "the data ends too early";
    case CArchiveException::badIndex:
    case CArchiveException::badClass:
    case CArchiveException::badSchema:
        return "the data is not in the expected form";
    case CArchiveException::tooDeep:
        return "the menu is nested too deeply";
    case CArchiveException::readOnly:
        return "the archive is for reading only";
    case CArchiveException::writeOnly:
        return "the archive is for writing only";
    default:
        return "the data could not be read";
    }
}

} // namespace

const char* CArchiveException::what() const noexcept
{
    return CauseText(m_cause);
}

// Gives "'name': cause (stopped at byte offset n)"; the name part is left out when no file name is
// known.
std::string CArchiveException::Describe() const
{
    std::string s;
    if (!m_strFileName.IsEmpty()) {
        s += '\'';
        s += m_strFileName.ToUtf8();
        s += "': ";
    }
    s += CauseText(m_cause);
    s += " (stopped at byte offset " + std::to_string(m_lOffset) + ")";
    return s;
}

std::string CFileException::Describe() const
{
    std::string s(1, '\'');
    s += m_strFileName.ToUtf8();
    s += "': ";
    // An error without a system code, where m_lOsError is 0, gets a general text instead of
    // strerror's message for success.
    s += m_lOsError ? std::strerror(m_lOsError) : "file error";
    return s;
}

// ---- CFile ----

CFile::CFile() = default;

// Open fills in the exception, which is then thrown, so a constructed object always has an open
// file.
CFile::CFile(const WCHAR* lpszFileName, UINT nOpenFlags)
{
    CFileException e(CFileException::none, 0, CString());
    if (!Open(lpszFileName, nOpenFlags, &e))
        throw e;
}

CFile::~CFile()
{
    // m_nUncaught holds the number of exceptions in flight when the file was opened. Comparing
    // with it, and not with zero, lets a file opened and closed during some other unwinding still
    // be committed. A failed commit is not reported here; callers who need to know call Close.
    if (m_pReplacing) {
        // Normal scope exit closes as the class library does; unwinding keeps the old file.
        if (std::uncaught_exceptions() > m_nUncaught || !m_pReplacing->Commit())
            m_pReplacing->Abort();
        // The descriptor came from the replacing object, so it must not be closed a second time
        // below.
        m_fd = -1;
    }
    if (m_fd >= 0)
        ::close(m_fd);
}

// Gives up the new contents and leaves the old file as it was. Afterwards the object holds no open
// file, so a later Close or the destructor has nothing to commit.
void CFile::AbortReplace()
{
    if (m_pReplacing) {
        m_pReplacing->Abort();
        m_pReplacing.reset();
        m_fd = -1;
    }
}

// Returns FALSE on failure and, if pError is given, fills it with the cause, the system error and
// the name. Closing a file that was open before comes first and can itself throw.
BOOL CFile::Open(const WCHAR* lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    Close();
    m_strFileName = lpszFileName;
    int flags = O_CLOEXEC;
    if (nOpenFlags & modeReadWrite)
        flags |= O_RDWR;
    else if (nOpenFlags & modeWrite)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (nOpenFlags & modeCreate) {
        flags |= O_CREAT;
        if (!(nOpenFlags & modeNoTruncate))
            flags |= O_TRUNC;
    }
    std::string path = TdNativePath(m_strFileName);
    // Creating with truncation for writing does not touch the existing file: the data goes to a
    // replacement that takes its place on commit. Other modes work on the file directly, and only
    // they use the flags gathered above.
    if ((nOpenFlags & modeCreate) && !(nOpenFlags & modeNoTruncate) && (nOpenFlags & (modeWrite | modeReadWrite))) {
        auto replacing = std::make_unique<CReplacingFile>();
        if (replacing->Create(path)) {
            m_fd = replacing->GetHandle();
            m_pReplacing = std::move(replacing);
            m_nUncaught = std::uncaught_exceptions();
        }
    } else {
        m_fd = ::open(path.c_str(), flags, 0666);
    }
    if (m_fd < 0) {
        if (pError) {
            // Read before anything else, as later calls may change errno.
            int err = errno;
            pError->m_cause = err == ENOENT                   ? CFileException::fileNotFound
                              : err == EACCES || err == EISDIR ? CFileException::accessDenied
                                              : CFileException::genericException;
            pError->m_lOsError = err;
            pError->m_strFileName = m_strFileName;
        }
        return FALSE;
    }
    // Opening a folder for reading succeeds on Linux, so it is recognised here and refused with
    // the same cause that EISDIR gets above.
    struct stat st{};
    if (::fstat(m_fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        if (pError) {
            pError->m_cause = CFileException::accessDenied;
            pError->m_lOsError = EISDIR;
            pError->m_strFileName = m_strFileName;
        }
        return FALSE;
    }
    return TRUE;
}

// Keeps reading until nCount bytes are in, since the system may deliver fewer at a time. A smaller
// result therefore means the end of the file.
UINT CFile::Read(void* lpBuf, UINT nCount)
{
    size_t done = 0;
    auto* p = static_cast<char*>(lpBuf);
    while (done < nCount) {
        ssize_t n = ::read(m_fd, p + done, nCount - done);
        if (n < 0) {
            // A signal interrupted the call before any data moved; try again.
            if (errno == EINTR)
                continue;
            throw CFileException(CFileException::genericException, errno, m_strFileName);
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<UINT>(done);
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    size_t done = 0;
    auto* p = static_cast<const char*>(lpBuf);
    while (done < nCount) {
        ssize_t n = ::write(m_fd, p + done, nCount - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved first, because abandoning the replacement makes calls that can overwrite
            // errno.
            const int err = errno;
            AbortReplace(); // a cut-short file never takes the old one's place
            throw CFileException(err == ENOSPC ? CFileException::diskFull : CFileException::genericException, err,
                                 m_strFileName);
        }
        done += static_cast<size_t>(n);
    }
}

// Any nFrom other than begin and current counts from the end.
ULONGLONG CFile::Seek(long long lOff, UINT nFrom)
{
    off_t r = ::lseek(m_fd, lOff, nFrom == begin ? SEEK_SET : nFrom == current ? SEEK_CUR : SEEK_END);
    if (r < 0)
        throw CFileException(CFileException::genericException, errno, m_strFileName);
    return static_cast<ULONGLONG>(r);
}

ULONGLONG CFile::GetLength() const
{
    struct stat st{};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return 0;
    return static_cast<ULONGLONG>(st.st_size);
}

// Gives 0 for a closed file and for one that cannot seek, such as a pipe.
ULONGLONG CFile::GetPosition() const
{
    off_t r = m_fd < 0 ? 0 : ::lseek(m_fd, 0, SEEK_CUR);
    return r < 0 ? 0 : static_cast<ULONGLONG>(r);
}

void CFile::Flush()
{
    // Waits until the data has reached the device. EINVAL means that this kind of file does not
    // support syncing, which is not counted as a failure.
    if (m_fd >= 0 && ::fsync(m_fd) != 0 && errno != EINVAL)
        throw CFileException(CFileException::genericException, errno, m_strFileName);
}

void CFile::Close()
{
    if (m_pReplacing) {
        // The members are cleared before Commit can fail, so the destructor does not try to commit
        // again after the exception.
        std::unique_ptr<CReplacingFile> replacing = std::move(m_pReplacing);
        m_fd = -1;
        if (!replacing->Commit()) {
            const int err = errno;
            throw CFileException(err == ENOSPC ? CFileException::diskFull : CFileException::genericException, err,
                                 m_strFileName);
        }
        return;
    }
    if (m_fd >= 0) {
        int r = ::close(m_fd);
        // Forgotten before the result is checked: on Linux the descriptor is released even when
        // close reports EINTR, and a second close could hit a file opened since.
        m_fd = -1;
        if (r != 0 && errno != EINTR)
            throw CFileException(CFileException::genericException, errno, m_strFileName);
    }
}

// ---- CMemFile ----

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes ? nGrowBytes : 1024) {}

// Copies the buffer, so the caller may free it at once. With no grow size, later writes leave the
// growth to the vector.
CMemFile::CMemFile(const BYTE* lpBuffer, size_t nBufferSize)
    : m_data(lpBuffer, lpBuffer + nBufferSize), m_nGrowBytes(0)
{
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    // A seek may have left the position beyond the end; that reads as the end of the file.
    if (m_nPosition >= m_data.size())
        return 0;
    size_t n = std::min<size_t>(nCount, m_data.size() - m_nPosition);
    std::memcpy(lpBuf, m_data.data() + m_nPosition, n);
    m_nPosition += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    // Growing also fills any gap left by a seek past the end: with 10 bytes held, writing 5 at
    // position 20 gives 25 bytes, and those from 10 to 19 are zero.
    if (m_nPosition + nCount > m_data.size()) {
        size_t need = m_nPosition + nCount;
        if (m_nGrowBytes && need > m_data.capacity()) {
            // Rounds up to whole grow steps: 1500 bytes needed with steps of 1024 give 2048.
            // Taking at least double the old capacity keeps a long run of small writes from
            // copying the data each time.
            size_t cap = (need + m_nGrowBytes - 1) / m_nGrowBytes * m_nGrowBytes;
            m_data.reserve(std::max(cap, m_data.capacity() * 2));
        }
        m_data.resize(need);
    }
    if (nCount)
        std::memcpy(m_data.data() + m_nPosition, lpBuf, nCount);
    m_nPosition += nCount;
}

// A position past the end is accepted and the data grows only at the next write; one before the
// start throws and leaves the position unchanged.
ULONGLONG CMemFile::Seek(long long lOff, UINT nFrom)
{
    long long base = nFrom == begin ? 0 : nFrom == current ? static_cast<long long>(m_nPosition)
                                                           : static_cast<long long>(m_data.size());
    long long pos = base + lOff;
    if (pos < 0)
        throw CFileException(CFileException::badPath, EINVAL, CString());
    m_nPosition = static_cast<size_t>(pos);
    return m_nPosition;
}

void CMemFile::Attach(std::vector<BYTE> data)
{
    m_data = std::move(data);
    m_nPosition = 0;
}

// Hands the contents to the caller and leaves this file empty at position 0, ready for use again.
std::vector<BYTE> CMemFile::Detach()
{
    std::vector<BYTE> out;
    out.swap(m_data);
    m_nPosition = 0;
    return out;
}

// ---- CArchive ----

// A store writes to its file in pieces of at least this size: a large archive costs few
// calls, whatever the buffer asked for.
constexpr int kMinStoreBuffer = 64 << 10;

// A loading archive gets a buffer of at least 128 bytes, a storing one at least 64 KB, so an
// nBufSize of zero or less does no harm. The last parameter is ignored.
CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void*)
    : m_pFile(pFile), m_nMode(nMode),
      m_buf(static_cast<size_t>(std::max(nBufSize, (nMode & load) ? 128 : kMinStoreBuffer)))
{
}

// Flushes what is left only if neither Close nor Abort was called. The file itself is not closed
// here, but it must still exist, because the flush writes to it.
CArchive::~CArchive()
{
    if (!m_bClosed && IsStoring() && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Flush();
        } catch (...) {
            // a destructor may not throw; callers who care call Close
        }
    }
}

// Attaches the current offset and the file's name, which Describe turns into the message.
void CArchive::ThrowError(int cause) const
{
    throw CArchiveException(cause, GetOffset(), m_pFile ? m_pFile->GetFilePath() : CString());
}

void CArchive::Flush()
{
    if (IsStoring() && m_nCur > 0) {
        const size_t nSize = m_buf.size();
        // The buffer is handed over as a whole and may come back smaller, hence the size check
        // that follows.
        m_pFile->WriteBuffer(m_buf, static_cast<UINT>(m_nCur));
        if (m_buf.size() < nSize)
            m_buf.resize(nSize);
        // m_nBase counts the bytes that have left the buffer, which keeps offsets right across
        // flushes.
        m_nBase += m_nCur;
        m_nCur = 0;
    }
}

void CArchive::Close()
{
    if (m_bClosed)
        return;
    // Set before the flush, so that a flush that throws is not repeated by the destructor.
    m_bClosed = true;
    Flush();
}

// Drops the buffered bytes: with the archive marked closed, neither Close nor the destructor
// flushes them.
void CArchive::Abort()
{
    m_bClosed = true;
}

// Makes nNeeded unread bytes available from the start of the buffer, if the file has that many. It
// does not throw at the end of the file, so callers must check m_nMax.
void CArchive::FillBuffer(UINT nNeeded)
{
    // Keep the unread tail, then top up from the file.
    size_t left = m_nMax - m_nCur;
    // With 128 bytes held and 100 of them used, the last 28 move to the front. The ranges may
    // overlap, which memmove allows and memcpy does not.
    if (left && m_nCur)
        std::memmove(m_buf.data(), m_buf.data() + m_nCur, left);
    m_nBase += m_nCur;
    m_nCur = 0;
    m_nMax = left;
    if (m_buf.size() < nNeeded)
        m_buf.resize(nNeeded);
    while (m_nMax < nNeeded) {
        // Asks for all the free room, not just the missing bytes, so that the next small reads
        // need no call to the file.
        UINT n = m_pFile->Read(m_buf.data() + m_nMax, static_cast<UINT>(m_buf.size() - m_nMax));
        if (n == 0)
            break;
        m_nMax += n;
    }
}

// Returns fewer than nMax bytes only at the end of the file; EnsureReadSlow turns that into an
// exception. Reading from a storing archive throws.
UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    if (!IsLoading())
        ThrowError(CArchiveException::writeOnly);
    auto* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nMax) {
        if (m_nCur == m_nMax) {
            FillBuffer(1);
            if (m_nMax == 0)
                break;
        }
        size_t n = std::min<size_t>(nMax - done, m_nMax - m_nCur);
        std::memcpy(out + done, m_buf.data() + m_nCur, n);
        m_nCur += n;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CArchive::EnsureReadSlow(void* lpBuf, UINT n)
{
    if (Read(lpBuf, n) != n)
        ThrowError(CArchiveException::endOfFile);
}

// Fills the buffer and flushes each time it is full, so data of any length passes through in
// pieces. The last piece stays buffered until a later flush.
void CArchive::WriteSlow(const void* lpBuf, UINT nMax)
{
    if (!IsStoring())
        ThrowError(CArchiveException::readOnly);
    auto* in = static_cast<const BYTE*>(lpBuf);
    while (nMax) {
        if (m_nCur == m_buf.size())
            Flush();
        size_t n = std::min<size_t>(nMax, m_buf.size() - m_nCur);
        std::memcpy(m_buf.data() + m_nCur, in, n);
        m_nCur += n;
        in += n;
        nMax -= static_cast<UINT>(n);
    }
}

ULONGLONG CArchive::GetBytesLeft() const
{
    const ULONGLONG nLength = m_pFile->GetLength(), nPosition = m_pFile->GetPosition();
    // The file's position is already ahead by what is buffered, so the unread tail is added back.
    // With 1000 bytes in the file, 128 read and 100 used, 28 + 872 = 900 are left.
    return (m_nMax - m_nCur) + (nLength > nPosition ? nLength - nPosition : 0);
}

void CArchive::CopyMany(void* pTo, const void* pFrom, size_t n)
{
    std::memcpy(pTo, pFrom, n);
}

CArchive& CArchive::WriteText(const CString& s)
{
    const DWORD n = static_cast<DWORD>(s.GetLength());
    // The length's form, 0xFF 0xFFFE then the count in one, three or seven bytes, in one write.
    BYTE head[10] = {0xFF, 0xFE, 0xFF};
    UINT nHead = 3;
    // Five units give FF FE FF 05 and then 10 bytes of text; 300 units give FF FE FF FF 2C 01 and
    // then 600 bytes.
    if (n < 255) {
        head[nHead++] = static_cast<BYTE>(n);
    } else if (n < 0xFFFE) {
        head[nHead++] = 0xFF;
        head[nHead++] = static_cast<BYTE>(n);
        head[nHead++] = static_cast<BYTE>(n >> 8);
    } else {
        // Lengths from 0xFFFE up use four bytes after a word of 0xFFFF. With the head's three
        // bytes these seven fill the array exactly.
        for (BYTE b : {BYTE(0xFF), BYTE(0xFF), BYTE(0xFF), static_cast<BYTE>(n), static_cast<BYTE>(n >> 8),
                       static_cast<BYTE>(n >> 16), static_cast<BYTE>(n >> 24)})
            head[nHead++] = b;
    }
    Write(head, nHead);
    const WCHAR* p = s.GetString();
    if constexpr (std::endian::native == std::endian::little) {
        Write(p, n * 2); // the units are their own UTF-16LE form
        return *this;
    }
    // UTF-16LE units; chunked through a small buffer to keep this endian-independent.
    BYTE chunk[512];
    DWORD i = 0;
    while (i < n) {
        UINT k = 0;
        for (; k < sizeof(chunk) && i < n; ++i) {
            chunk[k++] = static_cast<BYTE>(p[i]);
            chunk[k++] = static_cast<BYTE>(p[i] >> 8);
        }
        Write(chunk, k);
    }
    return *this;
}

// Reads the forms WriteText makes and also single-byte texts, which lack the 0xFFFE mark. The
// length widens step by step: a byte, a word after 0xFF, four bytes after 0xFFFF.
CArchive& CArchive::ReadText(CString& s)
{
    int nCharSize = 1;
    DWORD nLength;
    BYTE bLen;
    *this >> bLen;
    if (bLen < 0xFF) {
        nLength = bLen;
    } else {
        WORD wLen;
        *this >> wLen;
        // This word is a mark, not a length: the text has two-byte units and its real length
        // starts over with a byte.
        if (wLen == 0xFFFE) {
            nCharSize = 2;
            *this >> bLen;
            if (bLen < 0xFF) {
                nLength = bLen;
                goto haveLength;
            }
            *this >> wLen;
        }
        if (wLen < 0xFFFF) {
            nLength = wLen;
        } else {
            DWORD dwLen;
            *this >> dwLen;
            nLength = dwLen;
        }
    }
haveLength:
    // Reckoned in size_t, as doubling a large 32-bit length would wrap.
    const size_t nBytes = static_cast<size_t>(nLength) * static_cast<size_t>(nCharSize);
    if (nLength == 0) {
        s.Empty();
        return *this;
    }
    if (m_nMax - m_nCur >= nBytes) {
        // The usual case: the whole text is buffered, and is decoded from there at once.
        WCHAR* p = s.SetLengthIn(m_texts, static_cast<int>(nLength));
        DecodeText(m_buf.data() + m_nCur, nLength, nCharSize, p);
        m_nCur += nBytes;
        return *this;
    }
    // Read in chunks so that a claimed length the data cannot hold fails without a huge allocation.
    CString out;
    BYTE chunk[8192];
    DWORD done = 0;
    while (done < nLength) {
        // At most 4096 units a turn, so that the chunk also holds them when they take two bytes
        // each.
        UINT units = static_cast<UINT>(std::min<DWORD>(nLength - done, sizeof(chunk) / 2));
        EnsureRead(chunk, units * static_cast<UINT>(nCharSize));
        // The text grows only after its bytes have arrived, and the pointer is fetched anew
        // because growing may move the text.
        WCHAR* p = out.GetBufferSetLength(static_cast<int>(done + units)) + done;
        DecodeText(chunk, units, nCharSize, p);
        done += units;
    }
    // The caller's string is replaced only once the whole text is in; if the data ends early it
    // keeps its old value.
    s = std::move(out);
    return *this;
}

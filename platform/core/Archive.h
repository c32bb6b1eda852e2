#pragma once
// CFile, CMemFile, CArchive and their exceptions, with the class library's byte forms.
#include "CObject.h"
#include "CString.h"

#include <bit>
#include <exception>
#include <memory>
#include <string>
#include <vector>

class CReplacingFile;

class TDAPI CException : public std::exception {
public:
    const char* what() const noexcept override { return "platform exception"; }
    void Delete() {}
};

class TDAPI CArchiveException : public CException {
public:
    enum {
        none,
        genericException,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema,
        tooDeep, // nesting beyond CArchive::kMaxDepth
    };
    explicit CArchiveException(int cause = genericException, ULONGLONG offset = 0, CString fileName = CString())
        : m_cause(cause), m_lOffset(offset), m_strFileName(std::move(fileName)) {}
    const char* what() const noexcept override;
    // A sentence for the user, naming the file and the byte offset where reading stopped.
    std::string Describe() const;

    int m_cause;
    ULONGLONG m_lOffset; // bytes of the archive consumed when the error arose
    CString m_strFileName;
};

class TDAPI CFileException : public CException {
public:
    enum { none, genericException, fileNotFound, badPath, accessDenied, diskFull, endOfFile };
    CFileException(int cause, int osError, CString fileName)
        : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {}
    const char* what() const noexcept override { return "file exception"; }
    std::string Describe() const;

    int m_cause;
    int m_lOsError;
    CString m_strFileName;
};

class TDAPI CFile : public CObject {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareDenyNone = 0x0040,
        modeNoTruncate = 0x0100,
        modeCreate = 0x1000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    // Opening with modeCreate and without modeNoTruncate replaces the file whole: what is
    // written goes to a new file beside it, which takes its place at Close (or when the CFile
    // goes out of scope normally). A failed write, or leaving by an exception, keeps the old
    // file; a link at the name is replaced, never written through.
    CFile();
    CFile(const WCHAR* lpszFileName, UINT nOpenFlags); // throws CFileException
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    virtual BOOL Open(const WCHAR* lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    virtual UINT Read(void* lpBuf, UINT nCount);
    virtual void Write(const void* lpBuf, UINT nCount);
    // What an archive hands over when its buffer is full: the first nCount bytes of buffer. A file
    // that passes pieces on whole may take the buffer by swapping it with one of its own, which
    // the archive then fills (sized again if it is smaller); by default the bytes are written.
    virtual void WriteBuffer(std::vector<BYTE>& buffer, UINT nCount) { Write(buffer.data(), nCount); }
    virtual ULONGLONG Seek(long long lOff, UINT nFrom);
    virtual ULONGLONG GetLength() const;
    virtual ULONGLONG GetPosition() const;
    virtual void Flush();
    virtual void Close();
    CString GetFilePath() const { return m_strFileName; }

protected:
    int m_fd = -1;
    CString m_strFileName;

private:
    void AbortReplace();
    std::unique_ptr<CReplacingFile> m_pReplacing;
    int m_nUncaught = 0; // exceptions in flight when it was opened
};

// A file in memory that grows in steps.
class TDAPI CMemFile : public CFile {
public:
    explicit CMemFile(UINT nGrowBytes = 1024);
    CMemFile(const BYTE* lpBuffer, size_t nBufferSize); // read-only view copied into the file
    ~CMemFile() override = default;

    BOOL Open(const WCHAR*, UINT, CFileException* = nullptr) override { return FALSE; }
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(long long lOff, UINT nFrom) override;
    ULONGLONG GetLength() const override { return m_data.size(); }
    ULONGLONG GetPosition() const override { return m_nPosition; }
    void Flush() override {}
    void Close() override {}

    void Attach(std::vector<BYTE> data);
    std::vector<BYTE> Detach();
    const std::vector<BYTE>& Data() const { return m_data; }

protected:
    std::vector<BYTE> m_data;
    size_t m_nPosition = 0;
    UINT m_nGrowBytes;
};

class TDAPI CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2 };
    // Nesting of records (menu branches) beyond this is refused, so that no reader or later
    // recursive walk of a tree can exhaust the stack. Real menus are a handful of levels deep.
    static constexpr int kMaxDepth = 1000;

    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return (m_nMode & load) != 0; }
    bool IsStoring() const { return (m_nMode & load) == 0; }
    CFile* GetFile() const { return m_pFile; }
    void Flush();
    void Close();
    void Abort();

    UINT Read(void* lpBuf, UINT nMax);       // returns what was there, possibly less
    void Write(const void* lpBuf, UINT nMax)
    {
        if (IsStoring() && m_buf.size() - m_nCur >= nMax) { // the usual case inline: it fits in the buffer
            __builtin_memcpy(m_buf.data() + m_nCur, lpBuf, nMax);
            m_nCur += nMax;
            return;
        }
        WriteSlow(lpBuf, nMax);
    }
    // Throws endOfFile when the data ends first.
    void EnsureRead(void* lpBuf, UINT n)
    {
        if (IsLoading() && m_nMax - m_nCur >= n) { // the usual case inline: all of it is buffered
            __builtin_memcpy(lpBuf, m_buf.data() + m_nCur, n);
            m_nCur += n;
            return;
        }
        EnsureReadSlow(lpBuf, n);
    }

    DWORD ReadCount()
    {
        WORD w;
        *this >> w;
        if (w != 0xFFFF)
            return w;
        DWORD dw;
        *this >> dw;
        return dw;
    }
    void WriteCount(DWORD dwCount)
    {
        if (dwCount < 0xFFFF) {
            *this << static_cast<WORD>(dwCount);
        } else {
            *this << static_cast<WORD>(0xFFFF);
            *this << dwCount;
        }
    }

    // Bytes consumed by loading, or written by storing, since the archive was opened.
    ULONGLONG GetOffset() const { return m_nBase + m_nCur; }
    // While loading: how many bytes are still there to read, buffered or in the file. A
    // reader can size a list from a claimed count no larger than the data could hold.
    ULONGLONG GetBytesLeft() const;
    [[noreturn]] void ThrowError(int cause) const;

    // Guards one level of record nesting; throws tooDeep past kMaxDepth.
    class Nesting {
    public:
        explicit Nesting(CArchive& ar) : m_ar(ar)
        {
            if (m_ar.m_nDepth >= kMaxDepth)
                m_ar.ThrowError(CArchiveException::tooDeep);
            ++m_ar.m_nDepth;
        }
        ~Nesting() { --m_ar.m_nDepth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        CArchive& m_ar;
    };
    // The same for a walk of a tree that keeps its own stack instead of recursing: Enter and
    // Leave one level at a time; the levels still entered are left when the guard goes.
    class NestingLevels {
    public:
        explicit NestingLevels(CArchive& ar) : m_ar(ar), m_nBase(ar.m_nDepth) {}
        ~NestingLevels() { m_ar.m_nDepth = m_nBase; }
        NestingLevels(const NestingLevels&) = delete;
        NestingLevels& operator=(const NestingLevels&) = delete;
        void Enter()
        {
            if (m_ar.m_nDepth >= kMaxDepth)
                m_ar.ThrowError(CArchiveException::tooDeep);
            ++m_ar.m_nDepth;
        }
        void Leave() { --m_ar.m_nDepth; }

    private:
        CArchive& m_ar;
        int m_nBase;
    };

    // Numbers in little-endian order; the usual cases inline, as a menu has millions of them.
    CArchive& operator<<(BYTE b)
    {
        Write(&b, 1);
        return *this;
    }
    CArchive& operator<<(WORD w)
    {
        const BYTE b[2] = {static_cast<BYTE>(w), static_cast<BYTE>(w >> 8)};
        Write(b, 2);
        return *this;
    }
    CArchive& operator<<(DWORD dw)
    {
        const BYTE b[4] = {static_cast<BYTE>(dw), static_cast<BYTE>(dw >> 8), static_cast<BYTE>(dw >> 16),
                           static_cast<BYTE>(dw >> 24)};
        Write(b, 4);
        return *this;
    }
    CArchive& operator<<(int i) { return *this << static_cast<DWORD>(i); }
    CArchive& operator<<(const CString& s)
    {
        // The usual case inline: a short text that fits in the buffer, after its length's form
        // 0xFF 0xFFFE and one byte.
        if constexpr (std::endian::native == std::endian::little) {
            const auto n = static_cast<UINT>(s.GetLength());
            if (n < 0xFF && IsStoring() && m_buf.size() - m_nCur >= 4 + 2 * static_cast<size_t>(n)) {
                BYTE* p = m_buf.data() + m_nCur;
                const UINT head = kShortTextForm | n << 24;
                __builtin_memcpy(p, &head, 4);
                CopyFew(p + 4, s.GetString(), 2 * static_cast<size_t>(n));
                m_nCur += 4 + 2 * static_cast<size_t>(n);
                return *this;
            }
        }
        return WriteText(s);
    }
    CArchive& operator>>(BYTE& b)
    {
        EnsureRead(&b, 1);
        return *this;
    }
    CArchive& operator>>(WORD& w)
    {
        BYTE b[2];
        EnsureRead(b, 2);
        w = static_cast<WORD>(b[0] | (b[1] << 8));
        return *this;
    }
    CArchive& operator>>(DWORD& dw)
    {
        BYTE b[4];
        EnsureRead(b, 4);
        dw = static_cast<DWORD>(b[0]) | (static_cast<DWORD>(b[1]) << 8) | (static_cast<DWORD>(b[2]) << 16) |
             (static_cast<DWORD>(b[3]) << 24);
        return *this;
    }
    CArchive& operator>>(int& i)
    {
        DWORD dw;
        *this >> dw;
        i = static_cast<int>(dw);
        return *this;
    }
    CArchive& operator>>(CString& s)
    {
        // The usual case inline: a short text in UTF-16, all of it buffered.
        if constexpr (std::endian::native == std::endian::little) {
            if (IsLoading() && m_nMax - m_nCur >= 4) {
                const BYTE* p = m_buf.data() + m_nCur;
                UINT head;
                __builtin_memcpy(&head, p, 4);
                const UINT n = head >> 24;
                if ((head & 0xFFFFFF) == kShortTextForm && n < 0xFF && m_nMax - m_nCur - 4 >= 2 * static_cast<size_t>(n)) {
                    if (n != 0)
                        CopyFew(s.SetLengthIn(m_texts, static_cast<int>(n)), p + 4, 2 * static_cast<size_t>(n));
                    else if (!s.IsEmpty())
                        s.Empty();
                    m_nCur += 4 + 2 * static_cast<size_t>(n);
                    return *this;
                }
            }
        }
        return ReadText(s);
    }

private:
    // The bytes 0xFF 0xFE 0xFF read as a little-endian number: the form of a UTF-16 text whose
    // length follows in one byte.
    static constexpr UINT kShortTextForm = 0xFFFEFF;
    // A copy of the few bytes of a menu's text. For a copy of bounded size compilers emit a
    // string instruction, which takes several times as long as these moves for so few bytes.
    static void CopyFew(void* pTo, const void* pFrom, size_t n)
    {
        auto* to = static_cast<BYTE*>(pTo);
        const auto* from = static_cast<const BYTE*>(pFrom);
        if (n >= 16 && n <= 32) { // the first and the last 16, overlapping
            __builtin_memcpy(to, from, 16);
            __builtin_memcpy(to + n - 16, from + n - 16, 16);
        } else if (n >= 8 && n < 16) {
            __builtin_memcpy(to, from, 8);
            __builtin_memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4 && n < 8) {
            __builtin_memcpy(to, from, 4);
            __builtin_memcpy(to + n - 4, from + n - 4, 4);
        } else if (n < 4) {
            for (size_t k = 0; k < n; ++k)
                to[k] = from[k];
        } else {
            CopyMany(to, from, n);
        }
    }
    static void CopyMany(void* pTo, const void* pFrom, size_t n);
    CArchive& WriteText(const CString& s);
    CArchive& ReadText(CString& s);
    void FillBuffer(UINT nNeeded);
    void EnsureReadSlow(void* lpBuf, UINT n);
    void WriteSlow(const void* lpBuf, UINT nMax);

    CFile* m_pFile;
    UINT m_nMode;
    std::vector<BYTE> m_buf;
    size_t m_nCur = 0;  // next byte in the buffer
    size_t m_nMax = 0;  // valid bytes in the buffer (loading)
    ULONGLONG m_nBase = 0; // bytes before the buffer's first: consumed (loading) or passed on (storing)
    int m_nDepth = 0;
    bool m_bClosed = false;
    TdTextPool m_texts; // the short texts loaded
};

#pragma once
// Files and folders: creating folders, copying files, splitting paths.
#include "CString.h"

#include <string>
#include <vector>

// Both separators of the original platform name folders here; UTF-8 on disk.
TDAPI std::string TdNativePath(const CString& path);

TDAPI BOOL CreateDirectoryW(LPCWSTR lpPathName, void* lpSecurityAttributes);
TDAPI BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_ACCESS_DENIED = 5;

// ---- whole files from outside, and files replaced whole ----

// The limit on a file read whole from outside: a project, a site description, the settings.
constexpr ULONGLONG TD_MAX_READ_BYTES = 64ull << 20;

// Reads a whole file of at most nLimit bytes. Only a regular file is read: a folder, a FIFO, a
// device or a socket is refused, and opening never blocks. On failure bytes is left alone and
// *pstrWhy (when given) holds a sentence naming the file.
TDAPI bool TdReadRegularFile(const std::string& path, ULONGLONG nLimit, std::string& bytes, std::string* pstrWhy);
// The same read a piece at a time, for a reader that takes the bytes as they come (a project
// read by an archive), so that the whole file is never held. Open makes the checks above; Read
// gives what follows, 0 at the end, and fails (-1) once more than nLimit bytes have come. On
// failure *pstrWhy holds the sentence TdReadRegularFile would give.
class TDAPI CRegularFileReader {
public:
    CRegularFileReader() = default;
    ~CRegularFileReader();
    CRegularFileReader(const CRegularFileReader&) = delete;
    CRegularFileReader& operator=(const CRegularFileReader&) = delete;
    bool Open(const std::string& path, ULONGLONG nLimit, std::string* pstrWhy);
    long long Read(void* pBuf, size_t nMax, std::string* pstrWhy);
    ULONGLONG Size() const { return m_nSize; } // as it was when opened
    ULONGLONG Done() const { return m_nDone; }

private:
    int m_fd = -1;
    std::string m_path;
    ULONGLONG m_nLimit = 0, m_nSize = 0, m_nDone = 0;
};
// The same checks without reading, for a reader that opens the file itself (the settings store);
// a missing file passes, since such a reader starts empty.
TDAPI bool TdCheckRegularFile(const std::string& path, ULONGLONG nLimit, std::string* pstrWhy);

// A file written whole and then put in place of its target. The bytes go to a new file with a
// unique name in the target's folder, created exclusively and never through a link; only a
// complete file takes the target's place, by a rename. A failure leaves the old file (or none),
// never a cut-short one, and a link at the target is replaced, never written through. An
// existing regular file's permissions carry over.
class TDAPI CReplacingFile {
public:
    static constexpr unsigned durable = 1;   // sync the file before the rename and the folder after it
    static constexpr unsigned noReplace = 2; // fail with EEXIST if the target exists by then
    // To Create: the caller knows nothing stands at the path, so there are no permissions to
    // keep, and the file is made without a name until Commit gives it its own where the system
    // allows (should a file have come there meanwhile, it is replaced all the same).
    static constexpr unsigned absent = 4;
    CReplacingFile() = default;
    ~CReplacingFile(); // removes the temporary file unless committed
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    // Each returns false with errno set; after a failure of Write or Commit the temporary file is gone.
    bool Create(const std::string& path, unsigned nFlags = 0);
    bool Write(const void* pData, size_t nSize);
    bool Commit(unsigned nFlags = 0);
    void Abort();

    // What the file is made from, kept in the write record when it is put in place (see below).
    void SetSource(std::string strSource) { m_strSource = std::move(strSource); }

    int GetHandle() const { return m_fd; }
    const std::string& GetTempPath() const { return m_strTemp; }
    // After Commit failed: whether the target was replaced all the same (only the folder's sync failed).
    bool IsReplaced() const { return m_bReplaced; }

private:
    int m_fd = -1;
    std::string m_strPath;
    std::string m_strTemp;
    std::string m_strSource;
    bool m_bReplaced = false;
};

// ---- the record of files this process put in place ----

// While a write record is open (the host opens one for a publish), every file a CReplacingFile
// puts in place is noted with its source. The host and the module share this library, so the
// host learns here what the module wrote, which the module never reports and which the file
// system cannot tell: inode numbers are reused as soon as a rename frees one.
TDAPI void TdOpenWriteRecord();
TDAPI void TdCloseWriteRecord();
// Which record is open, different for each record this process opens; 0 while none is.
TDAPI unsigned long long TdWriteRecordId();
// Whether the record holds the file now at path (a file since replaced by another does not
// count); *pstrSource gets the source it was noted with.
TDAPI bool TdRecordHolds(const std::string& path, std::string* pstrSource = nullptr);
// Notes the source of a file just put in place at path, for a writer that cannot give it before.
TDAPI void TdRecordSource(const std::string& path, const std::string& strSource);
// A source that names one version of a file: the same text means the same unchanged file, as
// long as it is not rewritten within the file system's time resolution. Empty when it cannot be
// found.
TDAPI std::string TdFileSourceKey(const std::string& path);

// The path with empty and "." parts left out, so that two spellings of one place compare equal.
TDAPI std::string TdPlainPath(const std::string& path);

// Removes what writers killed part-way left in folder: regular files named as CReplacingFile
// names its temporary files (".NAME.XXXXXXXX.tmp"; NAME as given, or any when empty), last
// changed before this process started and not locked by a writer still running. Returns how
// many were removed; *pEntries gets the name of every entry the folder had.
TDAPI int TdRemoveStaleTemporaries(const std::string& folder, const std::string& name = std::string(),
                                   std::vector<std::string>* pEntries = nullptr);

constexpr int _MAX_DRIVE = 3;
constexpr int _MAX_DIR = 256;
constexpr int _MAX_FNAME = 256;
constexpr int _MAX_EXT = 256;
// Splits a path into drive, folder (with its trailing separator), file name and extension (dot
// included). Any output may be null; outputs are cut to their _MAX_ sizes.
// Both "\\" and "/" separate folders: stored links may come from either kind of system.
TDAPI bool IsPathSeparator(WCHAR ch);
// The place of the last separator in the path, or -1.
TDAPI int ReverseFindSeparator(const CString& strPath);
TDAPI void _wsplitpath(const WCHAR* path, WCHAR* drive, WCHAR* dir, WCHAR* fname, WCHAR* ext);

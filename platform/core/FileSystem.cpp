#include "FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;

void SetErrorFromErrno(int err)
{
    switch (err) {
    case ENOENT:
        t_lastError = ERROR_PATH_NOT_FOUND;
        break;
    case EEXIST:
        t_lastError = ERROR_ALREADY_EXISTS;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        t_lastError = ERROR_ACCESS_DENIED;
        break;
    default:
        t_lastError = 0x1F; // ERROR_GEN_FAILURE
        break;
    }
}
} // namespace

std::string TdNativePath(const CString& path)
{
    CString p(path);
    p.Replace(u'\\', u'/');
    return p.ToUtf8();
}

DWORD GetLastError()
{
    return t_lastError;
}

BOOL CreateDirectoryW(LPCWSTR lpPathName, void*)
{
    std::string p = TdNativePath(CString(lpPathName));
    if (p.empty()) {
        t_lastError = ERROR_PATH_NOT_FOUND;
        return FALSE;
    }
    if (::mkdir(p.c_str(), 0777) == 0) {
        t_lastError = ERROR_SUCCESS;
        return TRUE;
    }
    SetErrorFromErrno(errno);
    return FALSE;
}

BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists)
{
    std::string src = TdNativePath(CString(lpExistingFileName));
    std::string dst = TdNativePath(CString(lpNewFileName));
    int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        t_lastError = errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
        return FALSE;
    }
    struct stat st{};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        t_lastError = ERROR_ACCESS_DENIED;
        return FALSE;
    }
    // Copying a file onto itself would empty it.
    struct stat dst_st{};
    if (::stat(dst.c_str(), &dst_st) == 0 && dst_st.st_dev == st.st_dev && dst_st.st_ino == st.st_ino) {
        ::close(in);
        t_lastError = ERROR_SUCCESS;
        return !bFailIfExists;
    }
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (bFailIfExists ? O_EXCL : O_TRUNC);
    int out = ::open(dst.c_str(), flags, 0666);
    if (out < 0) {
        int err = errno;
        ::close(in);
        t_lastError = err == EEXIST ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED;
        return FALSE;
    }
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
        ssize_t done = 0;
        while (done < n) {
            ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    ::close(in);
    if (::close(out) != 0)
        ok = false;
    t_lastError = ok ? ERROR_SUCCESS : 0x1F;
    return ok ? TRUE : FALSE;
}

LPWSTR lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength)
{
    if (!lpString1 || iMaxLength <= 0)
        return lpString1;
    int i = 0;
    if (lpString2)
        for (; i < iMaxLength - 1 && lpString2[i]; ++i)
            lpString1[i] = lpString2[i];
    lpString1[i] = 0;
    return lpString1;
}

int lstrlenW(LPCWSTR s)
{
    int n = 0;
    if (s)
        while (s[n])
            ++n;
    return n;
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
        if (*q == u'\\' || *q == u'/')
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

BOOL AfxExtractSubString(CString& rString, LPCWSTR lpszFullString, int iSubString, WCHAR chSep)
{
    rString.Empty();
    if (!lpszFullString || iSubString < 0)
        return FALSE;
    const WCHAR* p = lpszFullString;
    while (iSubString--) {
        while (*p && *p != chSep)
            ++p;
        if (!*p)
            return FALSE;
        ++p;
    }
    const WCHAR* q = p;
    while (*q && *q != chSep)
        ++q;
    rString = CString(p, static_cast<int>(q - p));
    return TRUE;
}

int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    long long prod = static_cast<long long>(nNumber) * nNumerator;
    long long d = nDenominator;
    bool neg = (prod < 0) != (d < 0);
    unsigned long long a = prod < 0 ? 0ULL - static_cast<unsigned long long>(prod) : static_cast<unsigned long long>(prod);
    unsigned long long b = d < 0 ? 0ULL - static_cast<unsigned long long>(d) : static_cast<unsigned long long>(d);
    unsigned long long q = (a + b / 2) / b;
    if (q > 0x7FFFFFFFULL + (neg ? 1 : 0))
        return -1;
    long long r = neg ? -static_cast<long long>(q) : static_cast<long long>(q);
    return static_cast<int>(r);
}

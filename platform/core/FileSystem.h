#pragma once
// Files, folders, paths and small text helpers of the original platform.
#include "CString.h"

#include <string>

// Both separators of the original platform name folders here; UTF-8 on disk.
TDAPI std::string TdNativePath(const CString& path);

TDAPI BOOL CreateDirectoryW(LPCWSTR lpPathName, void* lpSecurityAttributes);
TDAPI BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);
TDAPI DWORD GetLastError();

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;

// Copies at most nMax - 1 characters and always terminates when nMax is not zero.
TDAPI LPWSTR lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength);
TDAPI int lstrlenW(LPCWSTR s);

constexpr int _MAX_PATH = 260;
constexpr int _MAX_DRIVE = 3;
constexpr int _MAX_DIR = 256;
constexpr int _MAX_FNAME = 256;
constexpr int _MAX_EXT = 256;
// Splits a path into drive, folder (with its trailing separator), file name and extension (dot
// included). Any output may be null; outputs are cut to their _MAX_ sizes.
TDAPI void _wsplitpath(const WCHAR* path, WCHAR* drive, WCHAR* dir, WCHAR* fname, WCHAR* ext);

// Field iSubString of a text whose fields are separated by chSep; FALSE past the last field.
TDAPI BOOL AfxExtractSubString(CString& rString, LPCWSTR lpszFullString, int iSubString, WCHAR chSep = u'\n');

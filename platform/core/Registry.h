#pragma once
// The registry of the current user, kept as one settings file, and the application's profile
// on top of it.
//
// HKEY_CURRENT_USER is the INI file TdSettingsFilePath() ($XDG_CONFIG_HOME/tierdrop/hkcu.ini,
// by default ~/.config/tierdrop/hkcu.ini); each key path ("Software\Maker\Program\Section") is a
// group of it, each value a string entry. Each write takes its turn on the store's folder, reads
// the file again, and puts a new whole file in its place, so writers in several processes lose
// nothing; a turn not had within a few seconds in which the store stood still fails the write.
// Each reading reads the file as it is then. A store that is missing, unreadable, too big or damaged reads
// as empty. One that cannot be rewritten as it was read (a line that is not a setting, not UTF-8,
// too big, a link or not a file, not writable, or its lock not to be had) is left byte for byte:
// the write reports an error and says why on standard error.
#include "CString.h"

#include <optional>
#include <utility>
#include <vector>

struct TdRegKey;
using HKEY = TdRegKey*;
using LSTATUS = LONG;
using REGSAM = DWORD;

#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::intptr_t>(0x80000001)))

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr LONG ERROR_INVALID_HANDLE_REG = 6;
constexpr LONG ERROR_WRITE_FAULT = 29;
constexpr LONG ERROR_LOCK_VIOLATION = 33;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;

// The settings file; empty when neither XDG_CONFIG_HOME nor HOME gives a folder.
TDAPI CString TdSettingsFilePath();

// Opens the subkey below HKEY_CURRENT_USER (the only root), creating it when needed. A key
// that has no values yet exists only for the handle until a value is written. Opening does not
// look at the store: a store that cannot be written fails its writes.
TDAPI LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                              REGSAM samDesired, void* lpSecurityAttributes, HKEY* phkResult, DWORD* lpdwDisposition);
// Opens an existing subkey: ERROR_FILE_NOT_FOUND when it holds no values.
TDAPI LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, HKEY* phkResult);
// Strings only (REG_SZ, UTF-16 with its terminator). With a null lpData the size is reported;
// a buffer that is too small gives ERROR_MORE_DATA and the size needed.
TDAPI LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                               DWORD* lpcbData);
// Several string values of one key from one reading of the store: each one found, or none for a
// value that is missing or not a string.
TDAPI LSTATUS TdRegQueryStringValues(HKEY hKey, const std::vector<CString>& names,
                                     std::vector<std::optional<CString>>& values);
TDAPI LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                             DWORD cbData);
// Sets several string values of one key in one rewrite of the store: all of them, or none.
TDAPI LSTATUS TdRegSetStringValues(HKEY hKey, const std::vector<std::pair<CString, CString>>& values);
TDAPI LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
TDAPI LSTATUS RegCloseKey(HKEY hKey);

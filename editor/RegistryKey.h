#pragma once
// One open key of the current user's registry (Registry.h), closed with the object.
#include "Afx.h"

class CRegistryKey {
public:
    CRegistryKey() = default;
    ~CRegistryKey();
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // Creates or opens the subkey with full access; the key held before is closed only when
    // the new one opened. ERROR_SUCCESS or the registry's error.
    LONG Create(HKEY hKeyParent, LPCWSTR lpszKeyName);
    // Reads a string value into the buffer of *pnChars characters (terminator included); on
    // success *pnChars is the length read. A value that does not fit is an error.
    LONG QueryStringValue(LPCWSTR lpszValueName, LPWSTR pszValue, ULONG* pnChars) const;
    // Several values from one reading of the store, each read as QueryStringValue reads it into a
    // buffer of nChars characters: none for one that is missing or does not fit.
    LONG QueryStringValues(const std::vector<CString>& names, ULONG nChars, std::vector<std::optional<CString>>& values) const;
    LONG SetStringValue(LPCWSTR lpszValueName, LPCWSTR lpszValue);
    // Several (name, text) values in one write: all are stored or none.
    LONG SetStringValues(const std::vector<std::pair<CString, CString>>& values);
    void Close();
    HKEY GetSafeHandle() const { return m_hKey; }

private:
    HKEY m_hKey = nullptr;
};

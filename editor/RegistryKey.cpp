/*
 * Holds one registry handle, which Create opens and Close or the destructor releases. Reads and
 * writes without an open key return ERROR_INVALID_HANDLE_REG. Single values go straight to the
 * registry calls, groups through one batch call each.
 */
#include "RegistryKey.h"

CRegistryKey::~CRegistryKey()
{
    Close();
}

LONG CRegistryKey::Create(HKEY hKeyParent, LPCWSTR lpszKeyName)
{
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExW(hKeyParent, lpszKeyName, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr); // whether it was new is not needed, and costs a reading of the store
    if (rc != ERROR_SUCCESS)
        return rc;
    Close();
    m_hKey = key;
    return ERROR_SUCCESS;
}

LONG CRegistryKey::QueryStringValue(LPCWSTR lpszValueName, LPWSTR pszValue, ULONG* pnChars) const
{
    if (!m_hKey)
        return ERROR_INVALID_HANDLE_REG;
    if (!pszValue || !pnChars || *pnChars == 0)
        return ERROR_INVALID_PARAMETER;
    DWORD type = REG_NONE;
    // The registry counts bytes, the caller characters: 260 characters make 520 bytes.
    DWORD cb = static_cast<DWORD>(*pnChars * sizeof(WCHAR));
    LONG rc = RegQueryValueExW(m_hKey, lpszValueName, nullptr, &type, reinterpret_cast<BYTE*>(pszValue), &cb);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (type != REG_SZ)
        return ERROR_INVALID_PARAMETER; // only strings are read as strings
    // Stored strings may lack a terminator, so the last slot is zeroed to keep lstrlenW inside the
    // buffer.
    pszValue[*pnChars - 1] = 0;
    *pnChars = static_cast<ULONG>(lstrlenW(pszValue));
    return ERROR_SUCCESS;
}

LONG CRegistryKey::QueryStringValues(const std::vector<CString>& names, ULONG nChars,
                                     std::vector<std::optional<CString>>& values) const
{
    // Done before the handle check, so even a failed call leaves one empty entry per name.
    values.assign(names.size(), std::nullopt);
    if (!m_hKey)
        return ERROR_INVALID_HANDLE_REG;
    const LONG rc = TdRegQueryStringValues(m_hKey, names, values);
    for (auto& v : values)
        if (v && static_cast<ULONG>(v->GetLength()) >= nChars)
            v.reset(); // it and its terminator would not fit
    return rc;
}

LONG CRegistryKey::SetStringValue(LPCWSTR lpszValueName, LPCWSTR lpszValue)
{
    if (!m_hKey)
        return ERROR_INVALID_HANDLE_REG;
    // Null is stored as an empty string. The size includes the terminator: "ab" takes 6 bytes.
    const WCHAR* text = lpszValue ? lpszValue : u"";
    return RegSetValueExW(m_hKey, lpszValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>((lstrlenW(text) + 1) * sizeof(WCHAR)));
}

LONG CRegistryKey::SetStringValues(const std::vector<std::pair<CString, CString>>& values)
{
    if (!m_hKey)
        return ERROR_INVALID_HANDLE_REG;
    return TdRegSetStringValues(m_hKey, values);
}

void CRegistryKey::Close()
{
    if (m_hKey)
        RegCloseKey(m_hKey);
    // Lets Close run again, as the destructor does after an explicit Close.
    m_hKey = nullptr;
}

#pragma once
// The application object: the host's, which the module asks for its registry key and profile.
#include "CObject.h"
#include "CString.h"

struct TdIcon;
using HICON = TdIcon*;

class CWnd;

class TDAPI CWinApp : public CObject {
public:
    CWinApp(const WCHAR* pszRegistryKey, const WCHAR* pszProfileName);
    ~CWinApp() override;

    // The profile: values under "Software\<registry key>\<profile name>\<section>" of the
    // current user's registry (Registry.h). Reading a missing entry, or failing to read the
    // store, gives the default; writing reports FALSE when the store could not be written.
    CString GetProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszDefault = nullptr);
    BOOL WriteProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszValue); // null deletes
    UINT GetProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nValue);

    // An icon resource of the resource chain (platform/ui); null when there is none.
    HICON LoadIcon(UINT nIDResource) const;

    CString m_pszRegistryKey;
    CString m_pszProfileName;
    CWnd* m_pMainWnd = nullptr; // the application's main window, when it has one
};

// The one application object of the process, or null before it is made.
TDAPI CWinApp* AfxGetApp();

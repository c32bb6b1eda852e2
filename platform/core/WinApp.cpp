/*
 * Publishes the most recently constructed application object to AfxGetApp; a destructor withdraws
 * it only if still current.
 */
#include "WinApp.h"

namespace {
CWinApp* g_pApp = nullptr;
}

CWinApp::CWinApp(const WCHAR* pszRegistryKey, const WCHAR* pszProfileName)
    : m_pszRegistryKey(pszRegistryKey), m_pszProfileName(pszProfileName)
{
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
        g_pApp = nullptr;
}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

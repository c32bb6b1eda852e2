/*
 * Wraps the visual-styles library, looked up once in the constructor, around a single cached theme
 * handle. OpenTheme returns that handle or replaces it, DrawBackground paints with whatever it
 * holds, and the destructor lets go of it. Functions that could not be found leave null pointers,
 * which the callers test before use.
 */
#include "ThemeHelper.h"

#include "Wnd.h"

CThemeHelper::CThemeHelper()
{
    m_hUxTheme = GetModuleHandleW(u"UxTheme.dll");
    if (!m_hUxTheme) {
        m_hUxTheme = LoadLibraryW(u"UxTheme.dll");
        // GetModuleHandleW adds no reference, so only a library loaded here is freed in the
        // destructor.
        m_bOwnLibrary = m_hUxTheme != nullptr;
    }
    if (m_hUxTheme) {
        m_pfnOpenThemeData = reinterpret_cast<PFN_OpenThemeData>(GetProcAddress(m_hUxTheme, "OpenThemeData"));
        m_pfnCloseThemeData = reinterpret_cast<PFN_CloseThemeData>(GetProcAddress(m_hUxTheme, "CloseThemeData"));
        m_pfnDrawThemeBackground =
            reinterpret_cast<PFN_DrawThemeBackground>(GetProcAddress(m_hUxTheme, "DrawThemeBackground"));
        m_pfnIsAppThemed = reinterpret_cast<PFN_IsAppThemed>(GetProcAddress(m_hUxTheme, "IsAppThemed"));
    }
}

CThemeHelper::~CThemeHelper()
{
    // Must come before FreeLibrary, as the closing function lives in that library.
    CloseTheme(FALSE);
    if (m_bOwnLibrary && m_hUxTheme)
        FreeLibrary(m_hUxTheme);
}

bool CThemeHelper::WindowAlive(HWND hWnd)
{
    return !hWnd || IsWindow(hWnd);
}

BOOL CThemeHelper::IsAppThemed()
{
    return m_pfnIsAppThemed ? m_pfnIsAppThemed() : FALSE;
}

HTHEME CThemeHelper::OpenTheme(HWND hWnd, LPCWSTR pszClassList)
{
    if (!m_pfnOpenThemeData)
        return nullptr;
    WCHAR szClassList[260] = {};
    if (pszClassList)
        lstrcpynW(szClassList, pszClassList, 260);
    if (!szClassList[0] && hWnd)
        GetClassNameW(hWnd, szClassList, 260);

    const int n = lstrlenW(szClassList);
    if (m_hTheme && hWnd == m_hWndTheme && WindowAlive(hWnd) &&
        CString(szClassList).CompareNoCase(CString(m_szClassList).Left(n)) == 0)
        return m_hTheme;

    CloseTheme(FALSE);
    m_hTheme = m_pfnOpenThemeData(hWnd, szClassList);
    // A failed open leaves no handle, class list or window, so the next call tries again.
    m_szClassList[0] = 0;
    m_hWndTheme = nullptr;
    if (m_hTheme) {
        lstrcpynW(m_szClassList, szClassList, 260);
        m_hWndTheme = hWnd;
    }
    return m_hTheme;
}

void CThemeHelper::CloseTheme(BOOL bKeep)
{
    if (!m_hTheme || bKeep)
        return;
    // A handle whose window is gone is dropped without the call; the fields are cleared either
    // way.
    if (m_pfnCloseThemeData && WindowAlive(m_hWndTheme)) {
        try {
            m_pfnCloseThemeData(m_hTheme);
        } catch (...) {
        }
    }
    m_hTheme = nullptr;
    m_szClassList[0] = 0;
    m_hWndTheme = nullptr;
}

HRESULT CThemeHelper::DrawBackground(HDC hDC, int iPartId, int iStateId, const RECT* pRect, const RECT* pClipRect)
{
    if (!m_pfnDrawThemeBackground)
        return E_NOTIMPL;
    return m_pfnDrawThemeBackground(m_hTheme, hDC, iPartId, iStateId, pRect, pClipRect);
}

#pragma once
// Visual-styles functions found at run time, so that a system without "UxTheme.dll" still
// works: it then reports no visual style and draws nothing. One theme handle is kept open
// between paints.
#include "Afx.h"
#include "Gdi.h"
#include "UxTheme.h"

class CThemeHelper {
public:
    CThemeHelper();
    ~CThemeHelper();
    CThemeHelper(const CThemeHelper&) = delete;
    CThemeHelper& operator=(const CThemeHelper&) = delete;

    BOOL IsAppThemed();
    // The theme for the window and class list (the window's class when the list is empty),
    // reused while both stay the same and the window exists; null without one.
    HTHEME OpenTheme(HWND hWnd, LPCWSTR pszClassList);
    // Releases the cached theme unless bKeep is TRUE.
    void CloseTheme(BOOL bKeep);
    HRESULT DrawBackground(HDC hDC, int iPartId, int iStateId, const RECT* pRect, const RECT* pClipRect);

    HTHEME m_hTheme = nullptr;
    HMODULE m_hUxTheme = nullptr;
    BOOL m_bOwnLibrary = FALSE;
    WCHAR m_szClassList[260] = {};
    HWND m_hWndTheme = nullptr;

    PFN_OpenThemeData m_pfnOpenThemeData = nullptr;
    PFN_CloseThemeData m_pfnCloseThemeData = nullptr;
    PFN_DrawThemeBackground m_pfnDrawThemeBackground = nullptr;
    PFN_IsAppThemed m_pfnIsAppThemed = nullptr;

private:
    // A theme opened for no window belongs to the desktop, which never goes away.
    static bool WindowAlive(HWND hWnd);
};

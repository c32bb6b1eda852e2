#pragma once
// Types and part numbers of the visual-styles module "UxTheme.dll". The module itself is
// reached only through LoadLibraryW and GetProcAddress; it draws with the running Qt style,
// and is absent when TIERDROP_CLASSIC=1 is in the environment.
#include "Afx.h"

struct TdTheme;
using HTHEME = TdTheme*;

// Combo-box parts and the drop-down button's states.
constexpr int CP_DROPDOWNBUTTON = 1;
constexpr int CBXS_NORMAL = 1;
constexpr int CBXS_HOT = 2;
constexpr int CBXS_PRESSED = 3;
constexpr int CBXS_DISABLED = 4;

// The entry points, by the names the module exports them under.
using PFN_OpenThemeData = HTHEME (*)(HWND hwnd, LPCWSTR pszClassList);
using PFN_CloseThemeData = HRESULT (*)(HTHEME hTheme);
using PFN_DrawThemeBackground = HRESULT (*)(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* pRect,
                                            const RECT* pClipRect);
using PFN_IsAppThemed = BOOL (*)();

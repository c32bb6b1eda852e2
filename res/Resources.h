#pragma once
// The module's resource table.
#include "Afx.h"

// The toolbar bitmap's resource id.
constexpr UINT IDB_TOOLBAR = 31783;

extern const BYTE g_resDlmenu[];
extern const DWORD g_resDlmenuSize;
extern const BYTE g_resModernizr[];
extern const DWORD g_resModernizrSize;
extern const BYTE* const g_resToolbar;
extern const DWORD g_resToolbarSize;

extern const TdResourceEntry g_resourceTable[];
extern const size_t g_resourceCount;

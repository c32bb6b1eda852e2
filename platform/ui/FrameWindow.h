#pragma once
// The host's own top-level window, which owns the modal windows a module opens (the property
// sheet is given it as parent). It stays hidden: the host driver has no frame to show.
#include "Afx.h"

// Starts the windowing application on the first call. Null when there is no application.
TDAPI HWND TdCreateFrameWindow(const WCHAR* pszTitle);
TDAPI void TdDestroyFrameWindow(HWND hWnd);

#pragma once
// The shell's "open": a file or address handed to the desktop's own opener.
#include "WinUser.h"

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// Only the "open" verb is known; the file is opened as QDesktopServices opens it (a file URL
// for a path). Returns a value above 32 when the opener took it, as on the original platform;
// else 2 for a missing file, 5 for one that may not be read, 31 when nothing opens it, and
// says on standard error which file did not open and why.
TDAPI HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                              LPCWSTR lpDirectory, int nShowCmd);

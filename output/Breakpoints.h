#pragma once
// The font size per responsive breakpoint, kept as "%d" texts keyed by the breakpoint index.
#include "Afx.h"

// Field 0 of the value stored for the breakpoint, read as an integer; false when nothing is stored.
bool GetStoredFontSize(const CMapStringToString& map, int nBreakpoint, int& nSize);
// The breakpoint's font-size rule: its stored size, or nFontSize when none (or 0) is stored.
CString GetBreakpointCSS(const CMapStringToString& map, int nBreakpoint, int nFontSize);

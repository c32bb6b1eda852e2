#pragma once
// Which of the fonts the system enumerates the font box lists.
#include "Fonts.h"

// TrueType fonts only, not those of the symbol character set, and not the vertical forms of
// East Asian faces (names beginning with "@").
BOOL IsListedFont(const LOGFONTW* lplf, DWORD dwFontType);

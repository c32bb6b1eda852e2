#pragma once
// The named colours of the palette popup, in the order of its cells.
#include "Afx.h"

struct ColorTableEntry {
    COLORREF crColor;
    const WCHAR* szName;
};

constexpr int COLOR_TABLE_SIZE = 140;
extern const ColorTableEntry g_colorTable[COLOR_TABLE_SIZE];

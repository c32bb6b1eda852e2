#pragma once
// The placeholder in the host's design view and the object's minimum size.
#include "MenuStyle.h"

// The collapsed menu: a 48-pixel square with three bars, at the rectangle's top-left corner.
void DrawPlaceholder(HDC hDC, const RECT* pRect, const CMenuStyle& style);
// The height of the menu's font with the paddings above and below; at least 10 by 10.
void GetMenuMinimumSize(const CMenuStyle& style, int& nWidth, int& nHeight);
// The value at 96 dots per inch.
int ScaleTo96(int nValue, int nDpi);

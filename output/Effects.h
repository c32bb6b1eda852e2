#pragma once
// The keyframes and rules of the five level-change effects, appended after the base stylesheet.
#include "Afx.h"

// Appends the block of effect nAnimation (0 to 4); any other value appends nothing.
void AppendEffectBlock(CString& out, int nAnimation);

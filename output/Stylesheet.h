#pragma once
// The menu's stylesheet: the base rules with the settings put in, then the effect's block.
#include "MenuStyle.h"

CString GetMenuCSS(const CMenuStyle& style);

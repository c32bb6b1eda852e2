#pragma once
// What the page around the menu needs: script tags, the ready script, libraries and fonts.
#include "MenuStyle.h"

// The two script tags, pointing into the scripts' publish sub-folder.
CString GetMenuHeaderHtml(const CStringArray& publishFolders);
// The dlmenu initialisation for the element "$ID$".
CString GetMenuReadyScript();
// Adds the library the host supplies, and the menu's font family, each unless already there.
void IncludeMenuResources(CStringArray& list);
void IncludeMenuFonts(CStringArray& list, const CMenuStyle& style);

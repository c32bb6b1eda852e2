#pragma once
// The menu's markup: the wrapper with the placeholder "$ID$", the trigger and the nested lists.
#include "MenuItem.h"
#include "MenuStyle.h"

CString GetMenuHtml(const CMenuItemArray& items, const CMenuStyle& style, const CStringArray& publishFolders);
// Appends one item with its whole branch; "file://" links point into the published site.
void BuildMenu(const CMenuItem& item, CString& strOutput, int nDepth, const CStringArray& publishFolders);

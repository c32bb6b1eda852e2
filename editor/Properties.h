#pragma once
// The property sheet over an object's menu and style settings.
#include "MenuItem.h"
#include "MenuStyle.h"
#include "XmlDocument.h"

// Shows the sheet modally over copies of the menu and the settings it edits. On OK the copies
// replace the originals and the result is TRUE; otherwise nothing changes. The site structure
// is only read.
BOOL EditProperties(HWND hParent, CMenuItemArray& items, CMenuStyle& style, CXmlDocument& siteRoot);

#pragma once
// The whole menu on the system clipboard, in the registered format "SWR_MENU_DATA".
#include "Afx.h"
#include "MenuBarItem.h"
#include "OleClipboard.h"
#include "Wnd.h"

// Registered when the module is loaded.
extern CLIPFORMAT g_cfMenuData;

// Stores data (a CMenuBarItemArray) and makes it the clipboard's content. Errors are thrown;
// the clipboard then keeps what it had.
BOOL CopyMenuToClipboard(CObject& data);
// Reads the clipboard's menu into items; TRUE when items is not empty afterwards. A block
// that is not a menu throws the archive error and leaves items as they were.
BOOL PasteMenuFromClipboard(CMenuBarItemArray& items);
// Enables the page's "&Paste" exactly when the clipboard offers a menu.
void UpdatePasteButton(CWnd* page);

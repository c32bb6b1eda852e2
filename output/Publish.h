#pragma once
// Publish folders and file copying: where each kind of file goes in the published site.
#include "MenuItem.h"

// The sub-folder for the file's extension, in lower case, or an empty text. Each entry of the
// host's list is "extension|sub-folder"; a later matching entry wins over an earlier one.
CString GetPublishSubFolder(const CStringArray& publishFolders, const WCHAR* pszName);
// Makes sure the sub-folder for the file exists; returns its name and a separator, or "".
CString PrepareImagesFolder(const CStringArray& publishFolders, const WCHAR* pszFolder, const WCHAR* pszName);
// Writes the two script files and copies every file a menu item links with "file://".
int CopyMenuFiles(const CMenuItemArray& items, const CStringArray& publishFolders, const WCHAR* pszFolder);
// Copies the file the item links, and those of its whole branch.
void CopyLinkedFiles(const CStringArray& publishFolders, const WCHAR* pszFolder, const CMenuItem& item);

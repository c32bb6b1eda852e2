#pragma once
// A --folder entry, EXT|FOLDER, read as the module reads it.
#include "Project.h"

#include <string>

// Both fields in lower case and the folder with '/' for either separator: the text the module
// chooses by and writes to.
struct FolderEntry {
    CString extension;
    CString subFolder;
};
FolderEntry DecodeFolderEntry(const CString& entry);

// The sub-folder for an extension (given in lower case), chosen from the folder list as the
// module chooses it: the last matching entry wins.
std::string SubFolderFor(const CStringArray& folders, const WCHAR* extension);

// Throws HostError when the entry's folder would lead outside the publish folder.
void CheckFolderEntry(const CString& entry);

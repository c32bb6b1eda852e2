#include "FolderEntry.h"

FolderEntry DecodeFolderEntry(const CString& entry)
{
    CString lower = entry;
    lower.MakeLower();
    FolderEntry decoded;
    AfxExtractSubString(decoded.extension, lower, 0, u'|');
    AfxExtractSubString(decoded.subFolder, lower, 1, u'|');
    decoded.subFolder.Replace(u'\\', u'/'); // the module takes both separators
    return decoded;
}

std::string SubFolderFor(const CStringArray& folders, const WCHAR* extension)
{
    CString result;
    for (int i = 0; i < folders.GetSize(); ++i) {
        const FolderEntry entry = DecodeFolderEntry(folders[i]);
        if (entry.extension == extension)
            result = entry.subFolder;
    }
    return result.ToUtf8();
}

// The check runs on the text the module uses, so that no spelling of ".." or of a leading
// separator gets past it.
void CheckFolderEntry(const CString& entry)
{
    const CString sub = DecodeFolderEntry(entry).subFolder;
    bool bad = !sub.IsEmpty() && sub[0] == u'/';
    CString part;
    for (int i = 0; AfxExtractSubString(part, sub, i, u'/'); ++i)
        bad = bad || part == u"..";
    if (bad)
        throw HostError{"the folder entry '" + Printable(entry.ToUtf8()) + "' leads outside the publish folder"};
}

#include "SitewrightExtension.h"

namespace {

// Both separators name folders here; the host's folders end with "/".
bool IsSeparator(WCHAR ch)
{
    return ch == u'\\' || ch == u'/';
}

CString SafeText(const WCHAR* psz)
{
    return psz ? CString(psz) : CString();
}

} // namespace

CString CSitewrightExtension::PrepareImagesFolder(const WCHAR* pszFolder, const WCHAR* pszName)
{
    CString strSub = GetPublishSubFolder(SafeText(pszName));
    CreateFolderPath(SafeText(pszFolder) + strSub);
    if (strSub.IsEmpty())
        return CString();
    return strSub + u"/";
}

int CSitewrightExtension::CopyFiles(const WCHAR* pszFolder, const WCHAR*)
{
    const CString strFolder = SafeText(pszFolder);
    const CString strScripts = strFolder + PrepareImagesFolder(strFolder, u"x.js");
    WriteResourceToFile(u"modernizr.custom.js", u"JS", strScripts);
    WriteResourceToFile(u"jquery.dlmenu.js", u"JS", strScripts);
    for (int i = 0; i < m_arrMenuItems.GetSize(); ++i)
        CopyLinkedFiles(strFolder, &m_arrMenuItems[i]);
    return 1; // failures are skipped, never reported
}

void CSitewrightExtension::CopyLinkedFiles(const WCHAR* pszFolder, CMenuItem* pItem)
{
    int nPos = pItem->m_strUrl.Find(u"file://");
    if (nPos >= 0) {
        const CString strSource = pItem->m_strUrl.Mid(nPos + 7);
        const CString strName = GetFileNameFromPath(strSource);
        // Only a real file name: "", "." or ".." would name the folder itself or its parent.
        if (!strName.IsEmpty() && strName != u"." && strName != u"..") {
            const CString strFolder = SafeText(pszFolder);
            const CString strSub = PrepareImagesFolder(strFolder, strSource);
            CopyFileW(strSource, strFolder + strSub + strName, FALSE);
        }
    }
    for (int i = 0; i < pItem->m_arrChildren.GetSize(); ++i)
        CopyLinkedFiles(pszFolder, &pItem->m_arrChildren[i]);
}

void WriteResourceToFile(const WCHAR* pszName, const WCHAR* pszType, const WCHAR* pszFolder)
{
    // The module's own resources: the module this code is linked into.
    HMODULE hModule = TdModuleFromAddress(reinterpret_cast<const void*>(&WriteResourceToFile));
    HRSRC hInfo = FindResourceW(hModule, pszName, pszType);
    HGLOBAL hData = hInfo ? LoadResource(hModule, hInfo) : nullptr;
    const void* pData = hData ? LockResource(hData) : nullptr;
    if (!pData)
        return;
    const DWORD nSize = SizeofResource(hModule, hInfo);

    // The file gets a lower-case name; the host's folder keeps its letters.
    CString strFolder = SafeText(pszFolder);
    const bool bHasFolder = !strFolder.IsEmpty();
    while (!strFolder.IsEmpty() && IsSeparator(strFolder[strFolder.GetLength() - 1]))
        strFolder = strFolder.Left(strFolder.GetLength() - 1);
    CString strName = SafeText(pszName);
    strName.MakeLower();
    CString strPath = bHasFolder ? strFolder + u"/" + strName : strName;

    try {
        CFile file(strPath, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        file.Write(pData, nSize);
        file.Flush();
        file.Close();
    } catch (const CFileException&) {
        // A file that cannot be written is skipped.
    }
}

void CreateFolderPath(const WCHAR* pszPath)
{
    const CString strPath = SafeText(pszPath);
    for (int i = 1; i < strPath.GetLength(); ++i)
        if (IsSeparator(strPath[i]))
            CreateDirectoryW(strPath.Left(i), nullptr);
    CreateDirectoryW(strPath, nullptr); // existing or impossible folders are skipped
}

CString GetFileNameFromPath(const WCHAR* pszPath)
{
    const CString strPath = SafeText(pszPath);
    for (int i = strPath.GetLength() - 1; i >= 0; --i)
        if (IsSeparator(strPath[i]))
            return strPath.Mid(i + 1);
    return strPath;
}

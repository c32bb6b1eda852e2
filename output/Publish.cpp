#include "Publish.h"

#include "OutputText.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

CString SafeText(const WCHAR* psz)
{
    return psz ? CString(psz) : CString();
}

} // namespace

CString GetPublishSubFolder(const CStringArray& publishFolders, const WCHAR* pszName)
{
    WCHAR ext[_MAX_EXT];
    _wsplitpath(pszName, nullptr, nullptr, nullptr, ext);
    CString strExt(ext);
    if (strExt.IsEmpty())
        return CString();
    strExt.MakeLower();
    strExt.Remove(u'.');

    CString result;
    for (const CString& original : publishFolders) {
        CString entry = original;
        entry.MakeLower();
        CString field;
        AfxExtractSubString(field, entry, 0, u'|');
        if (field == strExt)
            AfxExtractSubString(result, entry, 1, u'|');
    }
    return result;
}

CString PrepareImagesFolder(const CStringArray& publishFolders, const WCHAR* pszFolder, const WCHAR* pszName)
{
    CString strSub = GetPublishSubFolder(publishFolders, SafeText(pszName));
    CreateFolderPath(SafeText(pszFolder) + strSub);
    if (strSub.IsEmpty())
        return CString();
    return strSub + u"/";
}

namespace {

// One copy for each destination. Where items of the menu link files of the same name, the
// markup leads each of them to one place, and the file there is the later item's in depth-first
// order: that one alone is copied. Should it fail, the one before it is tried, which leaves what
// copying every item in turn would leave.
void CopyEachLinkedFileOnce(const CMenuItemArray& items, const CStringArray& publishFolders, const CString& strFolder)
{
    std::vector<std::pair<CString, std::vector<CString>>> copies; // destination, sources in item order
    std::unordered_map<std::string, size_t> byDestination;
    std::vector<std::pair<const CMenuItemArray*, int>> stack{{&items, 0}};
    while (!stack.empty()) {
        auto& [list, next] = stack.back();
        if (next >= list->GetSize()) {
            stack.pop_back();
            continue;
        }
        const CMenuItem& item = list->GetAt(next++);
        const int nPos = item.m_strUrl.Find(u"file://");
        if (nPos >= 0) {
            const CString strSource = item.m_strUrl.Mid(nPos + 7);
            const CString strName = GetFileNameFromPath(strSource);
            // Only a real file name: "", "." or ".." would name the folder itself or its parent.
            if (!strName.IsEmpty() && strName != u"." && strName != u"..") {
                const CString strDest = strFolder + PrepareImagesFolder(publishFolders, strFolder, strSource) + strName;
                const auto [it, added] = byDestination.emplace(TdNativePath(strDest), copies.size());
                if (added)
                    copies.emplace_back(strDest, std::vector<CString>());
                copies[it->second].second.push_back(strSource);
            }
        }
        if (item.m_arrChildren.GetSize() > 0)
            stack.emplace_back(&item.m_arrChildren, 0);
    }
    for (const auto& [strDest, sources] : copies)
        for (auto source = sources.rbegin(); source != sources.rend(); ++source)
            if (CopyFileW(*source, strDest, FALSE))
                break;
}

} // namespace

int CopyMenuFiles(const CMenuItemArray& items, const CStringArray& publishFolders, const WCHAR* pszFolder)
{
    const CString strFolder = SafeText(pszFolder);
    const CString strSub = GetPublishSubFolder(publishFolders, u"x.js");
    const CString strScripts = strFolder + (strSub.IsEmpty() ? CString() : strSub + u"/");
    // In a publish the first object writes the two files and the others find them in place:
    // their folder is made only when one is still to be written. Every object of a publish asks
    // for them in the same folder, so they are looked up again only for another folder, and once
    // found in place they are not looked for again in the same record (the same publish).
    static std::mutex mutex;
    static CString lastScripts;
    static std::vector<ResourceFile> scripts;
    static unsigned long long inPlaceFor = 0; // the write record they were found in place in
    const std::lock_guard<std::mutex> lock(mutex);
    if (scripts.empty() || strScripts != lastScripts) {
        scripts = {FindResourceFile(u"modernizr.custom.js", u"JS", strScripts),
                   FindResourceFile(u"jquery.dlmenu.js", u"JS", strScripts)};
        lastScripts = strScripts;
        inPlaceFor = 0;
    }
    const unsigned long long record = TdWriteRecordId();
    if (record == 0 || record != inPlaceFor) {
        bool bFolderMade = false, bAllInPlace = true;
        for (const ResourceFile& script : scripts) {
            if (!script.pData || script.IsWritten())
                continue;
            if (!bFolderMade)
                CreateFolderPath(strFolder + strSub);
            bFolderMade = true;
            script.Write();
            bAllInPlace = bAllInPlace && script.IsWritten();
        }
        inPlaceFor = bAllInPlace ? record : 0;
    }
    CopyEachLinkedFileOnce(items, publishFolders, strFolder);
    return 1; // failures are skipped, never reported
}

void CopyLinkedFiles(const CStringArray& publishFolders, const WCHAR* pszFolder, const CMenuItem& item)
{
    int nPos = item.m_strUrl.Find(u"file://");
    if (nPos >= 0) {
        const CString strSource = item.m_strUrl.Mid(nPos + 7);
        const CString strName = GetFileNameFromPath(strSource);
        // Only a real file name: "", "." or ".." would name the folder itself or its parent.
        if (!strName.IsEmpty() && strName != u"." && strName != u"..") {
            const CString strFolder = SafeText(pszFolder);
            const CString strSub = PrepareImagesFolder(publishFolders, strFolder, strSource);
            CopyFileW(strSource, strFolder + strSub + strName, FALSE);
        }
    }
    for (const CMenuItem& child : item.m_arrChildren)
        CopyLinkedFiles(publishFolders, pszFolder, child);
}

ResourceFile FindResourceFile(const WCHAR* pszName, const WCHAR* pszType, const WCHAR* pszFolder)
{
    // The module's own resources: the module this code is linked into.
    HMODULE hModule = TdModuleFromAddress(reinterpret_cast<const void*>(&FindResourceFile));
    ResourceFile f;
    HRSRC hInfo = FindResourceW(hModule, pszName, pszType);
    HGLOBAL hData = hInfo ? LoadResource(hModule, hInfo) : nullptr;
    f.pData = hData ? LockResource(hData) : nullptr;
    if (!f.pData)
        return f;
    f.nSize = SizeofResource(hModule, hInfo);

    // The file gets a lower-case name; the host's folder keeps its letters.
    CString strFolder = SafeText(pszFolder);
    const bool bHasFolder = !strFolder.IsEmpty();
    while (!strFolder.IsEmpty() && IsPathSeparator(strFolder[strFolder.GetLength() - 1]))
        strFolder = strFolder.Left(strFolder.GetLength() - 1);
    CString strName = SafeText(pszName);
    strName.MakeLower();
    f.strPath = bHasFolder ? strFolder + u"/" + strName : strName;
    f.strNative = TdNativePath(f.strPath);
    f.strSource = "resource " + strName.ToUtf8() + " " + std::to_string(f.nSize) + " " +
                  std::to_string(reinterpret_cast<uintptr_t>(f.pData));
    return f;
}

bool ResourceFile::IsWritten() const
{
    // The same bytes are written once while the host keeps a write record (one publish).
    std::string held;
    return TdRecordHolds(strNative, &held) && held == strSource;
}

void ResourceFile::Write() const
{
    try {
        CFile file(strPath, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        file.Write(pData, nSize);
        file.Flush();
        file.Close();
        TdRecordSource(strNative, strSource);
    } catch (const CFileException&) {
        // A file that cannot be written is skipped.
    }
}

void WriteResourceToFile(const WCHAR* pszName, const WCHAR* pszType, const WCHAR* pszFolder)
{
    const ResourceFile f = FindResourceFile(pszName, pszType, pszFolder);
    if (f.pData && !f.IsWritten())
        f.Write();
}

void CreateFolderPath(const WCHAR* pszPath)
{
    const CString strPath = SafeText(pszPath);
    for (int i = 1; i < strPath.GetLength(); ++i)
        if (IsPathSeparator(strPath[i]))
            CreateDirectoryW(strPath.Left(i), nullptr);
    CreateDirectoryW(strPath, nullptr); // existing or impossible folders are skipped
}

CString GetFileNameFromPath(const WCHAR* pszPath)
{
    const CString strPath = SafeText(pszPath);
    const int nSeparator = ReverseFindSeparator(strPath);
    return nSeparator < 0 ? strPath : strPath.Mid(nSeparator + 1);
}


#include "SitewrightExtension.h"

int CSitewrightExtension::CopyFiles(const WCHAR*, const WCHAR*)
{
    return 1;
}

CString CSitewrightExtension::PrepareImagesFolder(const WCHAR*, const WCHAR*)
{
    return CString();
}

void CSitewrightExtension::CopyLinkedFiles(const WCHAR*, CMenuItem*) {}

void WriteResourceToFile(const WCHAR*, const WCHAR*, const WCHAR*) {}

void CreateFolderPath(const WCHAR*) {}

CString GetFileNameFromPath(const WCHAR* pszPath)
{
    return CString(pszPath);
}

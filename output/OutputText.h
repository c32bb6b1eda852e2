#pragma once
// Text and file helpers of the published output.
#include "Afx.h"

#include <string>

CString EncodeText(const WCHAR* pszText, BOOL bEncodeQuotes);
CString MakeIndent(int nDepth);
CString IntToText(int nValue);
CString ColorToHex(COLORREF clr);
CString FontSizeToPixelText(int nPoints);
// A font family as a stylesheet value: as it is when it is plain words (letters, digits, blanks
// and hyphens), else a quoted string, so that no name can end the rule or the style element.
CString FontFamilyText(const WCHAR* pszName);
CString ExtractField(const WCHAR* pszText, int nIndex, WCHAR chSeparator);
// Reads like the platform's text-to-integer conversion: blanks, a sign, digits, then stop.
int TextToInt(const WCHAR* pszText);
// The arrow of an entry with a sub-level: its size from the font, its top from the paddings.
int ArrowSize(int nFontSize);
int ArrowTop(int nPaddingTop, int nArrowSize, int nPaddingBottom);
void AddUnique(CStringArray& list, const WCHAR* pszText);
// One of the module's resources as a file in pszFolder: its bytes, where it goes and what the
// write record notes for it. pData is null when the module has no such resource.
struct ResourceFile {
    const void* pData = nullptr;
    DWORD nSize = 0;
    CString strPath;
    std::string strNative;
    std::string strSource;
    bool IsWritten() const; // by this process, in the publish running now, and still in place
    void Write() const;     // a failure is skipped
};
ResourceFile FindResourceFile(const WCHAR* pszName, const WCHAR* pszType, const WCHAR* pszFolder);
// Writes the resource unless it is written already.
void WriteResourceToFile(const WCHAR* pszName, const WCHAR* pszType, const WCHAR* pszFolder);
void CreateFolderPath(const WCHAR* pszPath);
// The text after the last separator, or the whole path when it has none.
CString GetFileNameFromPath(const WCHAR* pszPath);

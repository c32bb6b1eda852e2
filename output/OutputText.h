#pragma once
// Text and file helpers of the published output.
#include "Afx.h"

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
void WriteResourceToFile(const WCHAR* pszName, const WCHAR* pszType, const WCHAR* pszFolder);
void CreateFolderPath(const WCHAR* pszPath);
// The text after the last separator, or the whole path when it has none.
CString GetFileNameFromPath(const WCHAR* pszPath);

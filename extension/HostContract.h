/*
 * Fixes the binary interface through which the host drives an extension object. The host obtains
 * an object from PFN_CreateExtensionObject, calls it through the virtual table and returns it
 * through PFN_DeleteExtensionObject. Classes such as CString and CArchive cross this border, some
 * by value, so both sides must be built with the same definitions of them and the same C++ ABI.
 */
#pragma once
// The contract between the host and a Tierdrop module: the five exports and the table of
// operations of an extension object, in slot order. The host includes only this header.
#include "Afx.h"

// Calls go by position in the table, so inserting, removing or reordering a method makes a host
// built earlier call the wrong one. Since all but the destructor are pure, a module must define
// each, even if only to return an empty string.
class CExtensionObject {
public:
    // Virtual, so that deleting through this base type also runs the module's own destructor.
    virtual ~CExtensionObject() = default;                                     // 0
    virtual int GetVersion() = 0;                                               // 1
    virtual void Draw(HDC hDC, const RECT* pRect) = 0;                          // 2
    virtual void Properties(HWND hParent) = 0;                                  // 3
    virtual CString GetHtml(const WCHAR* pszUnused) = 0;                        // 4
    virtual CString GetHeaderHtml() = 0;                                        // 5
    virtual int CopyFiles(const WCHAR* pszFolder, const WCHAR* pszUnused) = 0;  // 6
    virtual void Move(const RECT* pRect) = 0;                                   // 7
    // One method for both directions: the archive's IsStoring() tells which, and reading must
    // follow the order of writing.
    virtual void Serialize(CArchive& ar) = 0;                                   // 8
    virtual int UseDIV() = 0;                                                   // 9
    virtual void GetMinimumSize(int& nWidth, int& nHeight) = 0;                 // 10
    virtual CString GetBkColor() = 0;                                           // 11
    virtual CString GetBkImage() = 0;                                           // 12
    virtual CString GetUniqueName() = 0;                                        // 13
    virtual void SetUniqueName(const WCHAR* pszName) = 0;                       // 14
    // CSitewrightExtension parses this text and hands the result to its property sheet, so it has
    // to arrive before Properties.
    virtual void SetSiteStructure(const WCHAR* pszXml) = 0;                     // 15
    virtual void SetID(int nID) = 0;                                            // 16
    virtual int IncludePngFix() = 0;                                            // 17
    // CSitewrightExtension counts the menu items at all levels, with or without an address. Its
    // default menu gives 4 + 16 + 12 = 32, so valid indices run from 0 to 31.
    virtual int GetURLCount() = 0;                                              // 18
    // The index runs in pre-order, sub-items directly after their parent: in the default menu 0 is
    // Home, 1 Blog, 2 Design and 18 Work.
    virtual CString GetURL(int nIndex) = 0;                                     // 19
    virtual void SetURL(int nIndex, const WCHAR* pszUrl) = 0;                   // 20
    virtual CString GetStartofPageHTML() = 0;                                   // 21
    virtual int GetAssetCount() = 0;                                            // 22
    virtual CString GetAssetFileName(int nIndex) = 0;                           // 23
    virtual void SetAssetFileName(int nIndex, const WCHAR* pszName) = 0;        // 24
    virtual CString GetDocumentReadyScript() = 0;                               // 25
    virtual void IncludeResource(CStringArray& list) = 0;                       // 26
    virtual CString GetTheme() = 0;                                             // 27
    // Replaces the earlier list. CSitewrightExtension uses it in GetHtml, GetHeaderHtml and
    // CopyFiles, so it must be set before them.
    virtual void SetPublishFolders(CStringArray& list) = 0;                     // 28
    virtual void SetRootFolder(const WCHAR* pszFolder) = 0;                     // 29
    virtual void SetSharedFolder(const WCHAR* pszFolder) = 0;                   // 30
    virtual void SetStyleSheet(const WCHAR* pszStyleSheet) = 0;                 // 31
    virtual CString GetBeginOfBodyHTML() = 0;                                   // 32
    virtual CString GetEndOfBodyHTML() = 0;                                     // 33
    virtual CString GetCSS() = 0;                                               // 34
    virtual void IncludeFonts(CStringArray& list) = 0;                          // 35
    virtual int GetDisplayMode() = 0;                                           // 36
    // Makes the breakpoint current; in CSitewrightExtension a breakpoint without a stored font
    // size leaves the size as it was.
    virtual void LoadBreakpointData(int nBreakpoint, int nUnused) = 0;          // 37
    virtual CString GetBreakPointCSS(int n1, int n2, int nBreakpoint, int n4) = 0; // 38
};

// The exports, looked up by these names.
using PFN_GetToolbarBitmap = HBITMAP (*)();
using PFN_GetToolbarText = int (*)(WCHAR* pszBuffer, unsigned int nSize);
using PFN_GetDescription = int (*)(WCHAR* pszBuffer, unsigned int nSize);
using PFN_CreateExtensionObject = CExtensionObject* (*)();
using PFN_DeleteExtensionObject = void (*)(CExtensionObject* pObject);

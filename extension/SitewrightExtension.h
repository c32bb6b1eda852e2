#pragma once
// The extension object: one drop-down menu with its settings, as the host sees it. The
// settings are its CMenuStyle part; publishing and drawing work on that part and the menu.
#include "HostContract.h"
#include "MenuItem.h"
#include "MenuStyle.h"
#include "XmlDocument.h"

class CSitewrightExtension : public CExtensionObject, public CMenuStyle {
public:
    CSitewrightExtension();
    ~CSitewrightExtension() override;
    CSitewrightExtension(const CSitewrightExtension&) = delete;
    CSitewrightExtension& operator=(const CSitewrightExtension&) = delete;

    // ---- the operation table ----
    int GetVersion() override;
    void Draw(HDC hDC, const RECT* pRect) override;
    void Properties(HWND hParent) override;
    CString GetHtml(const WCHAR* pszUnused) override;
    CString GetHeaderHtml() override;
    int CopyFiles(const WCHAR* pszFolder, const WCHAR* pszUnused) override;
    void Move(const RECT* pRect) override;
    void Serialize(CArchive& ar) override;
    int UseDIV() override;
    void GetMinimumSize(int& nWidth, int& nHeight) override;
    CString GetBkColor() override;
    CString GetBkImage() override;
    CString GetUniqueName() override;
    void SetUniqueName(const WCHAR* pszName) override;
    void SetSiteStructure(const WCHAR* pszXml) override;
    void SetID(int nID) override;
    int IncludePngFix() override;
    int GetURLCount() override;
    CString GetURL(int nIndex) override;
    void SetURL(int nIndex, const WCHAR* pszUrl) override;
    CString GetStartofPageHTML() override;
    int GetAssetCount() override;
    CString GetAssetFileName(int nIndex) override;
    void SetAssetFileName(int nIndex, const WCHAR* pszName) override;
    CString GetDocumentReadyScript() override;
    void IncludeResource(CStringArray& list) override;
    CString GetTheme() override;
    void SetPublishFolders(CStringArray& list) override;
    void SetRootFolder(const WCHAR* pszFolder) override;
    void SetSharedFolder(const WCHAR* pszFolder) override;
    void SetStyleSheet(const WCHAR* pszStyleSheet) override;
    CString GetBeginOfBodyHTML() override;
    CString GetEndOfBodyHTML() override;
    CString GetCSS() override;
    void IncludeFonts(CStringArray& list) override;
    int GetDisplayMode() override;
    void LoadBreakpointData(int nBreakpoint, int nUnused) override;
    CString GetBreakPointCSS(int n1, int n2, int nBreakpoint, int n4) override;

    // ---- the class's own operations ----
    void SetDefaults();
    void StoreBreakpointData();
    void BuildMenu(CMenuItem* pItem, CString& strOutput, int nDepth);
    int GetURLCountMenu(CMenuItem* pItem);
    CMenuItem* GetMenuItem(int nIndex, int& nCounter, CMenuItem* pParent);
    CString GetPublishSubFolder(const WCHAR* pszName);
    CString PrepareImagesFolder(const WCHAR* pszFolder, const WCHAR* pszName);
    void CopyLinkedFiles(const WCHAR* pszFolder, CMenuItem* pItem);

    // ---- members, in declaration order ----
    RECT m_rcPosition;
    int m_nID;
    CXmlDocument m_siteRoot;
    CMenuItemArray m_arrMenuItems;
    CStringArray m_arrPublishFolders;
    // the settings, m_strFontName to m_nReserved4: see CMenuStyle
    int m_nBreakpoint;
    CMapStringToString m_mapBreakpointData;

private:
    // Where GetURL or SetURL last found an item: its index and the path to it, one list and
    // position per level. Reading every index in order then walks the tree once, backwards
    // too. It is dropped whenever the shape of any menu tree changed since it was set.
    struct LinkCursor {
        int nIndex = -1;
        ULONGLONG nStamp = 0;
        std::vector<std::pair<CMenuItemArray*, int>> path;
    };
    LinkCursor m_linkCursor;

    CMenuItem* FindLinkItem(int nIndex);
    bool LinkCursorForward();
    void LinkCursorBack();
};

#pragma once
// The link dialog of a menu item: its text, its link (a web address with history, a page of
// the site with an optional bookmark, an e-mail address, a local file, or a smartlink action)
// and its target window. A stored link is taken apart to open on its kind; OK puts it together.
#include "AfxWin.h"
#include "UrlHistoryComboBox.h"
#include "XmlDocument.h"

constexpr UINT IDD_MENU_ITEM = 31784;

class CMenuItemDialog : public CDialog {
public:
    CMenuItemDialog();
    ~CMenuItemDialog() override;

    // The kinds of link: the indexes of the Link To list.
    enum { kindWeb = 0, kindPage = 1, kindEmail = 2, kindFile = 3, kindSmartLink = 4 };

    BOOL m_bAdd = TRUE;
    CXmlDocument* m_pSiteTree = nullptr; // borrowed
    CXmlNode* m_pCurrentPage = nullptr;  // the page the host is editing, found on opening
    CString m_strText;
    CUrlHistoryComboBox m_cbUrl;
    CString m_strUrl;
    CString m_strPage;
    int m_nLinkType = 0;
    CString m_strTarget;
    CString m_strFile;
    int m_nTarget = -1;
    int m_nSmartLink = 0; // index in the list of smartlink actions
    CComboBox m_cbTarget;
    CComboBox m_cbBookmark;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnChangeText();
    void OnSelchangeLinkType();
    void OnSelectPage();
    void OnSelchangeTarget();
    void OnSelchangeBookmark();
    void OnSelchangeSmartLink();
    void OnBrowse();

    void UpdateOkButton();
    CXmlNode* FindCurrentPage();
    CXmlNode* FindPageByName(const CString& strName);
    void FillBookmarks(CXmlNode* pNode);
    DECLARE_MESSAGE_MAP()

private:
    // One layout of the link row: which inputs show, the row label, what is enabled.
    void ShowLinkInputs(int nKind);
    void Show(int nID, bool bShow);
    void Enable(int nID, bool bEnable);
    void SelectBlankBookmark();
    bool m_bFocusSet = false;
};

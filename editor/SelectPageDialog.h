#pragma once
// The "Select Page" dialog: the site's folders and pages as a tree under "Web Site", for
// choosing a page to link to. Folders open but cannot be chosen; the last folder the user
// opened is remembered in the profile for the next run.
#include "ResizableDialog.h"
#include "XmlDocument.h"

constexpr UINT IDD_SELECT_PAGE = 31716;
// What the link dialog's Page box shows before a page is chosen; the picker ignores it.
inline constexpr WCHAR kSelectPagePrompt[] = u"Click 'Select' to choose a page";

// Folders and pages nested deeper than this are not listed: the tree control keeps its items
// on the call stack's depth when it walks or frees them.
constexpr int kMaxSiteLevels = 1000;

class CSelectPageDialog : public CResizableDialog {
public:
    CSelectPageDialog();
    ~CSelectPageDialog() override;

    CTreeCtrl m_tree;
    CXmlDocument* m_pSiteTree = nullptr; // set by the caller; only read
    CString m_strPage;                   // the page to show selected; set by the caller
    CXmlNode* m_pSelected = nullptr;     // the chosen page's element after OK
    HICON m_hIcon = nullptr;
    CImageList m_imageList;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    const LAYOUT_MAP_ENTRY* GetLayoutMap() const override;

    void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult);
    void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);

    // Lists the folders and pages below the element; false when some lay deeper than the tree
    // can hold and were left out.
    bool InsertChildren(CXmlNode* pElement, HTREEITEM hParent);
    HTREEITEM FindItemByText(const CString& strText);
    DECLARE_MESSAGE_MAP()

private:
    HTREEITEM m_hRoot = nullptr;
};

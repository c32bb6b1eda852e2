#pragma once
// The sheet's first page, "General": the menu as a tree under "Menu", which is the page's
// working copy of the menu until the sheet closes with OK.
#include "Afx.h"
#include "MenuItem.h"
#include "PropertySheet.h"
#include "ImageList.h"
#include "TreeCtrl.h"

class CXmlDocument;

class CGeneralPage : public CPropertyPage {
public:
    enum { IDD = 31782 };
    CGeneralPage();
    ~CGeneralPage() override;

    // Moves the item with its subtree below the new parent, after hAfter (TVI_FIRST,
    // TVI_LAST or a child); the item, or null when nothing moved.
    HTREEITEM MoveItem(HTREEITEM hItem, HTREEITEM hNewParent, HTREEITEM hAfter, BOOL bDropped);
    static void OpenHelpFile();
    // The manual beside a module file: its ".swx64", ".swx" and ".uswx" become ".pdf".
    static CString HelpFilePath(const CString& strModulePath);

    CTreeCtrl m_tree;
    CMenuItemArray m_arrItems;
    CXmlDocument* m_pSiteTree = nullptr;
    HTREEITEM m_hRoot = nullptr;
    CImageList m_imageList;
    CImageList* m_pDragImage = nullptr;
    BOOL m_bDragging = FALSE;
    HTREEITEM m_hDragItem = nullptr;
    HTREEITEM m_hDropTarget = nullptr;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnCopy();
    void OnPaste();
    void OnMoveUp();
    void OnMoveDown();
    void OnMoveLeft();
    void OnMoveRight();
    void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
    void OnTreeDeleteItem(NMHDR* pNMHDR, LRESULT* pResult);
    void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnCaptureChanged(CWnd* pWnd);
    void OnClipboardUpdate();
    void OnDestroy();

    // The tree anew: "Menu", open, with the items below it, and nothing selected.
    void ShowMenu(const CMenuItemArray& items);
    // Puts the items with their branches below "Menu", each with a copy of its fields.
    void FillTree(const CMenuItemArray& items);
    void TreeToItems(HTREEITEM hParent, CMenuItemArray& items);
    CString MakeUniqueText();
    BOOL TextExists(const CString& strText, HTREEITEM hItem);
    // The entry the buttons act on: the selection, unless that is "Menu".
    HTREEITEM SelectedEntry() const;
    // Where a move button takes the entry (MoveItem's parent and place); no parent where the
    // move does not apply.
    struct MoveTarget {
        HTREEITEM hParent = nullptr;
        HTREEITEM hAfter = nullptr;
    };
    MoveTarget TargetOf(HTREEITEM hItem, int nButton) const;
    void MoveSelected(int nButton);
    void UpdateButtons();
    void EndDrag();

    DECLARE_MESSAGE_MAP()
};

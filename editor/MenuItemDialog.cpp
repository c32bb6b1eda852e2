/*
 * Edits one menu link through controls bound to members by UpdateData. OnInitDialog splits the
 * stored link into a kind, a page, file or action, and a bookmark, then shows the inputs of that
 * kind. Handlers that change the link pull the controls into the members, alter them and push them
 * back; skipping the pull would overwrite what the user typed. The URL box carries m_strUrl for
 * every kind, even while hidden, so a link built by a handler survives the next pull. OnOK builds
 * the link itself only for files.
 */
#include "MenuItemDialog.h"
#include "31784-menu-item.h"

#include "SelectPageDialog.h"
#include "SiteWalk.h"

namespace {


// The smartlink actions, in the order of list 692.
const WCHAR* const kSmartLinks[] = {u"parent", u"child", u"next", u"previous",
                                    u"back",   u"close", u"print", u"reload"};
constexpr int kSmartLinkCount = 8;
constexpr WCHAR kSmartLinkScheme[] = u"smartlink://";

// Depth first, in stored order, below the element (which itself is not tested).
template <class Match>
CXmlNode* FindBelow(CXmlNode* pElement, const Match& match)
{
    return WalkSiteBelow(pElement, [&](CXmlNode* node, int) { return match(node) ? SiteStep::Stop : SiteStep::Descend; });
}

} // namespace

BEGIN_MESSAGE_MAP(CMenuItemDialog, CDialog)
    ON_EN_CHANGE(IDC_TEXT, OnChangeText)
    ON_CBN_SELCHANGE(IDC_LINK_TYPE, OnSelchangeLinkType)
    ON_BN_CLICKED(IDC_SELECT, OnSelectPage)
    ON_CBN_SELCHANGE(IDC_TARGET, OnSelchangeTarget)
    ON_CBN_SELCHANGE(IDC_BOOKMARK, OnSelchangeBookmark)
    ON_CBN_SELCHANGE(IDC_SMARTLINK, OnSelchangeSmartLink)
    ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CMenuItemDialog::CMenuItemDialog() : CDialog(IDD_MENU_ITEM, nullptr) {}

CMenuItemDialog::~CMenuItemDialog()
{
    if (m_hWnd)
        DestroyWindow(); // while the members bound to its controls still exist
}

void CMenuItemDialog::DoDataExchange(CDataExchange* pDX)
{
    // Runs in both directions: UpdateData(TRUE) fills all the bound members from the controls,
    // UpdateData(FALSE) writes them out. A member changed without a push is therefore lost at the
    // next pull.
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BOOKMARK, m_cbBookmark);
    DDX_Text(pDX, IDC_TEXT, m_strText);
    DDX_Text(pDX, IDC_PAGE, m_strPage);
    DDX_CBString(pDX, IDC_VALUE, m_strTarget);
    DDX_CBString(pDX, IDC_URL, m_strUrl);
    DDX_CBIndex(pDX, IDC_LINK_TYPE, m_nLinkType);
    DDX_Control(pDX, IDC_URL, m_cbUrl);
    DDX_Control(pDX, IDC_TARGET, m_cbTarget);
    DDX_CBIndex(pDX, IDC_TARGET, m_nTarget);
    DDX_Text(pDX, IDC_FILENAME, m_strFile);
    DDX_CBIndex(pDX, IDC_SMARTLINK, m_nSmartLink);
}

void CMenuItemDialog::Show(int nID, bool bShow)
{
    if (CWnd* w = GetDlgItem(nID))
        w->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CMenuItemDialog::Enable(int nID, bool bEnable)
{
    if (CWnd* w = GetDlgItem(nID))
        w->EnableWindow(bEnable ? TRUE : FALSE);
}

void CMenuItemDialog::SelectBlankBookmark()
{
    // Looks for the blank entry that FillBookmarks puts in the list; when the list has none, the
    // selection stays as it is.
    const int blank = m_cbBookmark.FindStringExact(-1, u"");
    if (blank != CB_ERR)
        m_cbBookmark.SetCurSel(blank);
}

// The inputs of each kind; the target controls and the bookmark list are set by the callers.
void CMenuItemDialog::ShowLinkInputs(int nKind)
{
    struct Layout {
        bool url, page, select, file, browse, smartlink;
        const WCHAR* label;
    };
    // Indexed by link kind, so the rows must keep the order of the kind enum.
    static const Layout kLayouts[] = {
        {true, false, false, false, false, false, u"&URL:"},
        {false, true, true, false, false, false, u"&Page:"},
        {true, false, false, false, false, false, u"T&o:"},
        {false, false, false, true, true, false, u"Filename:"},
        {false, false, false, false, false, true, u"Type:"},
    };
    // A kind outside the table, such as -1 for a list with no selection, gets the web layout
    // instead of reading past the array.
    const Layout& l = kLayouts[nKind >= 0 && nKind <= kindSmartLink ? nKind : kindWeb];
    Show(IDC_URL, l.url);
    Show(IDC_PAGE, l.page);
    Show(IDC_SELECT, l.select);
    Show(IDC_FILENAME, l.file);
    Show(IDC_BROWSE, l.browse);
    Show(IDC_SMARTLINK, l.smartlink);
    SetDlgItemText(IDC_ROW_LABEL, l.label);
}

BOOL CMenuItemDialog::OnInitDialog()
{
    // The base call binds the control members, so the history, bookmark and target lists can be
    // used only after it.
    CDialog::OnInitDialog();
    m_bFocusSet = false;
    m_cbUrl.LoadHistory(u"URL_History");
    m_pCurrentPage = FindCurrentPage();
    FillBookmarks(m_pCurrentPage);

    // An empty target counts as _self. A name other than the two known ones, such as "main", gives
    // index 2, the entry whose name the user types.
    if (m_strTarget.IsEmpty() || m_strTarget.CompareNoCase(u"_self") == 0)
        m_nTarget = 0;
    else if (m_strTarget.CompareNoCase(u"_blank") == 0)
        m_nTarget = 1;
    else
        m_nTarget = 2;
    m_cbTarget.SetCurSel(m_nTarget);

    Show(IDC_BROWSE, false);
    Show(IDC_FILENAME, false);

    // Taking the link apart.
    auto setKind = [this](int nKind) {
        m_nLinkType = nKind;
        if (CWnd* w = GetDlgItem(IDC_LINK_TYPE)) {
            // Borrows the list's handle for one call. The handle must be cleared again before the
            // object goes, or its destructor would destroy the control. The list is set together
            // with m_nLinkType because UpdateOkButton later reads the kind back from the control.
            CComboBox list;
            list.m_hWnd = w->m_hWnd;
            list.SetCurSel(nKind);
            list.m_hWnd = nullptr;
        }
    };
    auto externalLayout = [&] {
        setKind(kindWeb);
        Enable(IDC_TARGET, true);
        Enable(IDC_VALUE, true);
        Enable(IDC_BOOKMARK, false);
        ShowLinkInputs(kindWeb);
    };
    auto pageLayout = [&] {
        setKind(kindPage);
        Enable(IDC_TARGET, true);
        Enable(IDC_VALUE, true);
        Enable(IDC_BOOKMARK, true);
        Show(IDC_SELECT, true);
        Show(IDC_PAGE, true);
        Show(IDC_URL, false);
    };
    // Text before the first colon is taken as the scheme. Without a colon the link is tried as a
    // page of the site or a bookmark; a scheme not handled below is shown as a plain URL.
    const int colon = m_strUrl.Find(u':');
    if (colon >= 0) {
        CString scheme = m_strUrl.Left(colon);
        scheme.MakeLower();
        if (scheme == u"mailto") {
            setKind(kindEmail);
            Enable(IDC_TARGET, false);
            Enable(IDC_VALUE, false);
            Enable(IDC_BOOKMARK, false);
            ShowLinkInputs(kindEmail);
        } else if (scheme == u"file") {
            setKind(kindFile);
            Enable(IDC_TARGET, true);
            Enable(IDC_VALUE, true);
            Enable(IDC_BOOKMARK, false);
            ShowLinkInputs(kindFile);
            const int at = m_strUrl.Find(u"file://");
            if (at >= 0) {
                m_strFile = m_strUrl.Mid(at + 7);
                SetDlgItemText(IDC_FILENAME, m_strFile);
            }
        } else if (scheme == u"smartlink") {
            // The action's entry is selected; a link of no known action keeps the first entry
            // and stays as it is unless the user picks an action or another kind.
            for (int i = 0; i < kSmartLinkCount; ++i)
                if (m_strUrl == CString(kSmartLinkScheme) + kSmartLinks[i])
                    m_nSmartLink = i;
            // Borrowed handle again, cleared before the destructor runs.
            CComboBox actions;
            actions.m_hWnd = ::GetDlgItem(m_hWnd, IDC_SMARTLINK);
            actions.SetCurSel(m_nSmartLink);
            actions.m_hWnd = nullptr;
            setKind(kindSmartLink);
            Enable(IDC_TARGET, true);
            Enable(IDC_VALUE, true);
            Enable(IDC_BOOKMARK, false);
            ShowLinkInputs(kindSmartLink);
        } else {
            externalLayout();
        }
    } else {
        SetDlgItemText(IDC_ROW_LABEL, u"&Page:");
        m_strPage = kSelectPagePrompt;
        SetDlgItemText(IDC_PAGE, kSelectPagePrompt);
        bool found = false;
        if (m_strUrl.Find(u"./") >= 0) {
            // Cuts the page name out of the path: ./pages/about.html#top first gives
            // about.html#top, then about. The page is looked up by this name, not by its URL.
            CString name = m_strUrl.Mid(m_strUrl.ReverseFind(u'/') + 1);
            const int dot = name.ReverseFind(u'.');
            if (dot >= 0)
                name = name.Left(dot);
            m_strPage = name;
            if (CXmlNode* node = FindPageByName(name)) {
                found = true;
                pageLayout();
                SetDlgItemText(IDC_PAGE, m_strPage);
                // The list must hold this page's bookmarks before the part after # is searched for
                // below.
                FillBookmarks(node);
            }
        }
        const int hash = m_strUrl.Find(u'#');
        if (hash >= 0) {
            // For a link such as #top, with no path, the list still holds the current page's
            // bookmarks, so the bookmark is looked for there. A bookmark missing from the list
            // overrides a page found above, and the link is shown as a URL.
            const int entry = m_cbBookmark.FindStringExact(-1, m_strUrl.Mid(hash + 1));
            if (entry != CB_ERR) {
                found = true;
                m_cbBookmark.SetCurSel(entry);
                pageLayout();
            } else {
                found = false;
            }
        }
        if (!found)
            externalLayout();
    }

    if (m_strUrl.IsEmpty()) {
        // The kind has to be in the list first, because OnSelchangeLinkType begins by reading it
        // from there. That call also puts the focus on the page button.
        setKind(kindPage);
        OnSelchangeLinkType();
    }
    // Comes after the layouts, which switch the name box on regardless of the target; here it
    // stays on only for index 2.
    Enable(IDC_VALUE, m_nTarget == 2);
    if (!m_bAdd)
        SetWindowText(u"Edit Menu Item");
    UpdateOkButton();
    // The focus stays where a kind change put it.
    return m_bFocusSet ? FALSE : TRUE;
}

void CMenuItemDialog::OnSelchangeLinkType()
{
    // Saves the text typed so far before the push at the end rewrites the controls.
    UpdateData(TRUE);
    const int kind = m_nLinkType >= 0 && m_nLinkType <= kindSmartLink ? m_nLinkType : kindWeb;
    switch (kind) {
    case kindPage:
        m_strUrl.Empty();
        m_strPage = kSelectPagePrompt;
        break;
    case kindEmail:
        m_strUrl = u"mailto:";
        m_strTarget.Empty();
        m_nTarget = 0;
        break;
    case kindFile:
        m_strUrl = u"file://";
        m_strTarget.Empty();
        m_nTarget = 0;
        break;
    case kindSmartLink:
        // With no valid action selected, the first one is used, so the index below stays inside
        // the array.
        if (m_nSmartLink < 0 || m_nSmartLink >= kSmartLinkCount)
            m_nSmartLink = 0;
        m_strUrl = CString(kSmartLinkScheme) + kSmartLinks[m_nSmartLink];
        break;
    default: break; // the link stays as it is
    }
    Enable(IDC_TARGET, kind != kindEmail);
    Enable(IDC_VALUE, kind != kindEmail);
    if (kind == kindWeb)
        Enable(IDC_URL, true);
    ShowLinkInputs(kind);
    Enable(IDC_BOOKMARK, kind == kindPage);
    SelectBlankBookmark();
    if (kind == kindPage) {
        if (CWnd* select = GetDlgItem(IDC_SELECT)) {
            GotoDlgCtrl(select);
            m_bFocusSet = true;
        }
    } else if (kind == kindWeb || kind == kindEmail) {
        if (CWnd* edit = m_cbUrl.GetEditCtrl()) {
            edit->SetFocus();
            m_bFocusSet = true;
        }
    }
    // The new link and target reach the controls only here. The name box is then set by target
    // index, which overrides the broader enabling above; e-mail and file links have reset the
    // index to 0, so it ends up off for them.
    UpdateData(FALSE);
    Enable(IDC_VALUE, m_nTarget == 2);
}

void CMenuItemDialog::OnSelchangeTarget()
{
    UpdateData(TRUE);
    if (m_nTarget == 0)
        m_strTarget = u"_self";
    else if (m_nTarget == 1)
        m_strTarget = u"_blank";
    else
        m_strTarget.Empty();
    Enable(IDC_VALUE, m_nTarget == 2);
    UpdateData(FALSE);
}

void CMenuItemDialog::OnSelchangeBookmark()
{
    const int sel = m_cbBookmark.GetCurSel();
    if (sel == CB_ERR)
        return;
    UpdateData(TRUE);
    CString name;
    m_cbBookmark.GetLBText(sel, name);
    // Replaces the bookmark instead of adding a second one: ./a.html#x with "top" chosen becomes
    // ./a.html#top, and the blank entry leaves ./a.html.
    const int hash = m_strUrl.Find(u'#');
    if (name.IsEmpty()) {
        if (hash >= 0)
            m_strUrl = m_strUrl.Left(hash);
    } else if (m_nLinkType == kindPage) {
        m_strUrl = (hash >= 0 ? m_strUrl.Left(hash) : m_strUrl) + u"#" + name;
    }
    UpdateData(FALSE);
}

void CMenuItemDialog::OnSelchangeSmartLink()
{
    UpdateData(TRUE);
    if (m_nSmartLink >= 0 && m_nSmartLink < kSmartLinkCount)
        m_strUrl = CString(kSmartLinkScheme) + kSmartLinks[m_nSmartLink];
    UpdateData(FALSE);
}

void CMenuItemDialog::OnSelectPage()
{
    UpdateData(TRUE);
    CSelectPageDialog picker;
    picker.m_pSiteTree = m_pSiteTree;
    picker.m_strPage = m_strPage;
    if (picker.DoModal() != IDOK)
        return;
    if (CXmlNode* page = picker.m_pSelected) {
        m_strPage = page->GetAttribute(u"name");
        m_strUrl = page->GetAttribute(u"url");
        // Refilling empties the list, so the blank entry can be selected only afterwards.
        FillBookmarks(page);
    }
    m_nLinkType = kindPage;
    SelectBlankBookmark();
    UpdateData(FALSE);
}

void CMenuItemDialog::OnBrowse()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, u"All Files (*.*)|*.*||", nullptr);
    if (dialog.DoModal() != IDOK)
        return;
    UpdateData(TRUE);
    m_strFile = dialog.GetPathName();
    UpdateData(FALSE);
}

void CMenuItemDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_cbUrl.SaveHistory();
    if (m_nLinkType == kindFile)
        m_strUrl = CString(u"file://") + m_strFile;
    // Needed because CDialog::OnOK pulls the controls once more; without this push the file link
    // just built would be replaced by the URL box's old text.
    UpdateData(FALSE);
    CDialog::OnOK();
}

void CMenuItemDialog::OnChangeText()
{
    UpdateOkButton();
}

void CMenuItemDialog::UpdateOkButton()
{
    // Pulls every bound control, not only the text, so members changed beforehand must already be
    // in their controls.
    UpdateData(TRUE);
    Enable(IDOK, !m_strText.IsEmpty());
}

CXmlNode* CMenuItemDialog::FindCurrentPage()
{
    // The first match in document order wins; the root itself is not tested.
    return FindBelow(m_pSiteTree ? &m_pSiteTree->m_root : nullptr,
                     [](CXmlNode* n) { return n->GetAttribute(u"current_page").CompareNoCase(u"true") == 0; });
}

CXmlNode* CMenuItemDialog::FindPageByName(const CString& strName)
{
    return FindBelow(m_pSiteTree ? &m_pSiteTree->m_root : nullptr,
                     [&](CXmlNode* n) { return n->GetAttribute(u"name").CompareNoCase(strName) == 0; });
}

void CMenuItemDialog::FillBookmarks(CXmlNode* pNode)
{
    // Without a node the current page is used. With neither, or before the list is bound, the old
    // entries stay.
    if (!pNode)
        pNode = m_pCurrentPage;
    if (!pNode || !m_cbBookmark.GetSafeHwnd())
        return;
    m_cbBookmark.ResetContent();
    m_cbBookmark.AddString(u"");
    // Only direct children are listed. The node itself keeps the position of this walk, so the
    // loop must not start another one over the same node's children.
    for (CXmlNode* child = pNode->GetFirstChild(); child; child = pNode->GetNextChild())
        if (child->m_strName.CompareNoCase(u"bookmark") == 0)
            m_cbBookmark.AddString(child->GetAttribute(u"name"));
}

#include "UrlHistoryComboBox.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Values are read into a buffer of this many characters, terminator included.
constexpr ULONG kValueChars = 260;

} // namespace

BEGIN_MESSAGE_MAP(CUrlHistoryComboBox, CComboBox)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CUrlHistoryComboBox::~CUrlHistoryComboBox()
{
    FreeExtras(); // a window that outlives its box gives back nothing it owned
}

void CUrlHistoryComboBox::FreeExtras()
{
    if (!m_hWnd)
        return;
    for (int i = 0; i < GetCount(); ++i) {
        delete static_cast<CString*>(GetItemDataPtr(i));
        SetItemDataPtr(i, nullptr);
    }
}

void CUrlHistoryComboBox::OnDestroy()
{
    FreeExtras();
    m_key.Close();
    CComboBox::OnDestroy();
}

CString CUrlHistoryComboBox::ValueName(int nIndex) const
{
    CString name;
    name.Format(u"%s%d", m_strSection.GetString(), nIndex);
    return name;
}

void CUrlHistoryComboBox::LoadHistory(LPCWSTR lpszSection)
{
    CWinApp* app = AfxGetApp();
    if (!app || !m_hWnd)
        return;
    CString subKey;
    subKey.Format(u"Software\\%s\\%s\\%s", app->m_pszRegistryKey.GetString(), app->m_pszProfileName.GetString(),
                  lpszSection);
    if (m_key.Create(HKEY_CURRENT_USER, subKey) != ERROR_SUCCESS)
        return;
    m_strSection = lpszSection;
    // No more than the list keeps: a longer history in the store (written by hand, or by another
    // program) would only be cut again by the next save, and reading it all made opening slow.
    // All in one reading of the store, which each reading reads whole.
    std::vector<CString> names;
    for (int i = 0; i < m_nMaxEntries; ++i)
        names.push_back(ValueName(i));
    std::vector<std::optional<CString>> values;
    m_key.QueryStringValues(names, kValueChars, values);
    for (const auto& v : values) {
        if (!v || v->IsEmpty())
            break;
        const CString& value = *v;
        // "address|extra|...": the address before the first bar, the extra text up to the next.
        CString address = value, extra;
        const int bar = value.Find(u'|');
        if (bar >= 0) {
            address = value.Left(bar);
            extra = value.Mid(bar + 1);
            const int second = extra.Find(u'|');
            if (second >= 0)
                extra = extra.Left(second);
        }
        const int index = AddString(address);
        if (index >= 0)
            SetItemDataPtr(index, new CString(extra));
    }
}

BOOL CUrlHistoryComboBox::ReadEntry(int nIndex, CString& rText)
{
    WCHAR buffer[kValueChars] = {};
    ULONG chars = kValueChars;
    if (m_key.QueryStringValue(ValueName(nIndex), buffer, &chars) != ERROR_SUCCESS) {
        rText.Empty();
        return FALSE;
    }
    rText = buffer;
    return !rText.IsEmpty();
}

BOOL CUrlHistoryComboBox::WriteEntry(int nIndex, const CString& strText)
{
    return m_key.SetStringValue(ValueName(nIndex), strText) == ERROR_SUCCESS;
}

int CUrlHistoryComboBox::SaveHistory()
{
    CString candidate;
    GetWindowText(candidate);
    candidate.Trim();
    if (candidate.IsEmpty() || candidate.Find(u"./") >= 0 || candidate == u"http://")
        return -1;
    int index = FindStringExact(-1, candidate);
    if (index == CB_ERR) {
        if (GetCount() >= m_nMaxEntries) {
            delete static_cast<CString*>(GetItemDataPtr(0));
            DeleteString(0);
        }
        index = AddString(candidate);
        if (index >= 0)
            SetItemDataPtr(index, new CString);
    }
    WriteHistory();
    return index;
}

void CUrlHistoryComboBox::WriteHistory()
{
    // One write of the store for the whole list: each write reads and rewrites the whole file.
    std::vector<std::pair<CString, CString>> values;
    values.reserve(static_cast<size_t>(std::max(0, GetCount())));
    for (int i = 0; i < GetCount(); ++i) {
        CString address;
        GetLBText(i, address);
        const auto* extra = static_cast<const CString*>(GetItemDataPtr(i));
        values.emplace_back(ValueName(i), address + u"|" + (extra ? *extra : CString()));
    }
    if (!values.empty())
        m_key.SetStringValues(values);
}

#pragma once
// The editable drop-down box of the link dialog that remembers the addresses typed into it,
// in the registry under "Software\<registry key>\<profile name>\<section>", one value
// "<section><index>" per entry holding "address|extra text". Index 0 is the oldest entry.
#include "AfxWin.h"
#include "RegistryKey.h"

class CUrlHistoryComboBox : public CComboBox {
public:
    CUrlHistoryComboBox() = default;
    ~CUrlHistoryComboBox() override;

    // Opens the section's key and fills the list with at most m_nMaxEntries entries; nothing when
    // the key cannot be opened.
    void LoadHistory(LPCWSTR lpszSection);
    // Remembers the box's text; its list index, or -1 when nothing was stored.
    int SaveHistory();
    // Writes every entry to its value, all in one write of the store; values above the last
    // index stay as they are.
    void WriteHistory();
    BOOL ReadEntry(int nIndex, CString& rText);
    BOOL WriteEntry(int nIndex, const CString& strText);

    CString m_strSection;
    CRegistryKey m_key;
    int m_nMaxEntries = 16;

protected:
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void FreeExtras();
    CString ValueName(int nIndex) const;
};

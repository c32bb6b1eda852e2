#pragma once
// What a menu item and its clipboard record share: the five texts, in the order they are stored.
#include "Afx.h"

class CMenuEntry : public CObject {
public:
    CString m_strText;
    CString m_strUrl;
    CString m_strTarget;
    CString m_strReserved;
    CString m_strTextCopy;

    // Assigning one entry to another takes the five texts alone: an item and its record
    // exchange them so.
    CMenuEntry& operator=(const CMenuEntry&) = default;
    CMenuEntry& operator=(CMenuEntry&&) noexcept = default;

protected:
    CMenuEntry() = default;
    CMenuEntry(const CMenuEntry&) = default;
    CMenuEntry(CMenuEntry&&) noexcept = default;
    ~CMenuEntry() override = default;

    void SerializeTexts(CArchive& ar)
    {
        if (ar.IsStoring())
            ar << m_strText << m_strUrl << m_strTarget << m_strReserved << m_strTextCopy;
        else
            ar >> m_strText >> m_strUrl >> m_strTarget >> m_strReserved >> m_strTextCopy;
    }
};

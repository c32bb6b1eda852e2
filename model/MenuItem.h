#pragma once
// One entry of the menu tree; every item owns its sub-items by value.
#include "Afx.h"

class CMenuItem;

class CMenuItemArray : public CArray<CMenuItem, CMenuItem&> {
public:
    // The count, then each item in its own form (not the elements' bytes).
    void Serialize(CArchive& ar) override;
};

class CMenuItem : public CObject {
    DECLARE_SERIAL(CMenuItem)
public:
    // Copies are deep: the sub-items are held by value.
    CMenuItem();
    CMenuItem(const CMenuItem& src);
    CMenuItem(CMenuItem&& src) noexcept;
    CMenuItem& operator=(const CMenuItem& src);
    CMenuItem& operator=(CMenuItem&& src) noexcept;
    ~CMenuItem() override;

    void Serialize(CArchive& ar) override;

    CString m_strText;
    CString m_strUrl;
    CString m_strTarget;
    CString m_strReserved;
    CString m_strTextCopy;
    int m_bExpanded = 1;
    CMenuItemArray m_arrChildren;
};

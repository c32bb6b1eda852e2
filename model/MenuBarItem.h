#pragma once
// The clipboard's menu record: the five texts and the children of a CMenuItem, without
// the expanded flag.
#include "Afx.h"
#include "MenuItem.h"

class CMenuBarItem;

class CMenuBarItemArray : public CArray<CMenuBarItem, CMenuBarItem&> {
public:
    // The count, then each item. A failed read leaves the array as it was.
    void Serialize(CArchive& ar) override;
};

class CMenuBarItem : public CMenuEntry {
    DECLARE_SERIAL(CMenuBarItem)
public:
    // Copies are deep: the sub-items are held by value.
    CMenuBarItem();
    CMenuBarItem(const CMenuBarItem& src);
    CMenuBarItem(CMenuBarItem&& src) noexcept;
    CMenuBarItem& operator=(const CMenuBarItem& src);
    CMenuBarItem& operator=(CMenuBarItem&& src) noexcept;
    ~CMenuBarItem() override;

    void Serialize(CArchive& ar) override;

    CMenuBarItemArray m_arrChildren;
};

// Append converted copies of from's children (with their branches) to to's children.
// The caller copies the five texts of the item itself.
void CopyChildren(const CMenuItem& from, CMenuBarItem& to);
void CopyChildren(const CMenuBarItem& from, CMenuItem& to);

// A whole menu as the clipboard carries it, and back: each top-level item's five texts, then
// its converted children. Items made from records are expanded.
CMenuBarItemArray ToBarItems(const CMenuItemArray& items);
CMenuItemArray ToMenuItems(const CMenuBarItemArray& bars);

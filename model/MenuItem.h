#pragma once
// One entry of the menu tree; every item owns its sub-items by value.
#include "Afx.h"
#include "LoadRegion.h"
#include "MenuEntry.h"

class CMenuItem;

// Counts every change to the shape of any menu tree: an item made, destroyed, assigned or
// moved, or a list swapped or moved. A cursor into a tree (the link enumeration) keeps the
// count it saw and starts afresh when it differs, so nothing can change under it unseen.
ULONGLONG MenuTreeStamp();
void MenuTreeChanged();

// A project that is loaded to be resaved or published keeps its lists until the process ends:
// they may then come from the load region (TdLoadAllocator).
class CMenuItemArray : public CArray<CMenuItem, CMenuItem&, TdLoadAllocator<CMenuItem>> {
public:
    // Defined where CMenuItem is complete.
    CMenuItemArray();
    CMenuItemArray(const CMenuItemArray& src);
    CMenuItemArray(CMenuItemArray&& src) noexcept;
    CMenuItemArray& operator=(const CMenuItemArray& src);
    CMenuItemArray& operator=(CMenuItemArray&& src) noexcept;
    ~CMenuItemArray() override;
    void Swap(CMenuItemArray& other) noexcept;

    // The count, then each item in its own form (not the elements' bytes).
    void Serialize(CArchive& ar) override;

private:
    // Reads a list's count and makes room for the items that follow.
    DWORD LoadCount(CArchive& ar);
};

class CMenuItem : public CMenuEntry {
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

    int m_bExpanded = 1;
    CMenuItemArray m_arrChildren;

private:
    friend class CMenuItemArray;
    void SerializeFields(CArchive& ar); // what comes before the children: the texts, the flag
};

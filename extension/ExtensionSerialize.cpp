#include "SitewrightExtension.h"

namespace {
constexpr int kFormatVersion = 101;
}

void CSitewrightExtension::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kFormatVersion;
        ar << m_nID;
        m_arrMenuItems.Serialize(ar);
        const CMenuStyle& style = *this;
        ForEachSetting([&](auto, auto field) { ar << field(style); });
        m_mapBreakpointData.Serialize(ar);
        return;
    }

    // Everything is read into fresh values and taken over only once the whole object has
    // been read, so a damaged archive leaves the object as it was.
    int nVersion = 0;
    int nID = 0;
    CMenuItemArray items;
    CMenuStyle style;
    ar >> nVersion;
    ar >> nID;
    items.Serialize(ar);
    ForEachSetting([&](auto, auto field) { ar >> field(style); });
    // Older data has no map; the map then keeps what it held.
    // Loading adds to the entries already there, as the map's own reader does.
    CMapStringToString map(m_mapBreakpointData);
    bool bHasMap = nVersion >= kFormatVersion;
    if (bHasMap) {
        map.Serialize(ar);
    }

    m_nID = nID;
    m_arrMenuItems.Swap(items);
    static_cast<CMenuStyle&>(*this) = std::move(style);
    if (bHasMap)
        m_mapBreakpointData = std::move(map);
}

#pragma once
// A menu for the clipboard tests, and the conversions the General page makes around a copy
// and a paste.
#include "MenuBarItem.h"
#include "MenuItem.h"

#include <cstdio>
#include <string>

namespace menusample {

inline CMenuItem& AddItem(CMenuItemArray& list, const char16_t* text, const char16_t* url = u"",
                          const char16_t* target = u"", const char16_t* reserved = u"", const char16_t* copy = u"",
                          int expanded = 1)
{
    CMenuItem& item = list.AddNew();
    item.m_strText = text;
    item.m_strUrl = url;
    item.m_strTarget = target;
    item.m_strReserved = reserved;
    item.m_strTextCopy = copy;
    item.m_bExpanded = expanded;
    return item;
}

// Non-ASCII texts (a surrogate pair and a lone surrogate among them), collapsed branches,
// an item with nothing in it, and a chain five levels deep.
inline CMenuItemArray Build()
{
    // Each branch is filled before its next sibling is added: adding may move the siblings.
    CMenuItemArray menu;
    AddItem(menu, u"Start", u"index.html", u"", u"", u"Start");
    CMenuItem& about = AddItem(menu, u"\u00DCber uns", u"file:///home/s/\u00FC ber.html", u"_blank", u"keep",
                               u"\u00DCber uns", 0);
    CMenuItem& l2 = AddItem(about.m_arrChildren, u"\u65E5\u672C\u8A9E", u"mailto:a@example.com", u"_self");
    CMenuItem& l3 = AddItem(l2.m_arrChildren, u"L3 \u0394", u"l3.html", u"frame1", u"", u"", 0);
    CMenuItem& l4 = AddItem(l3.m_arrChildren, u"L4", u"#top");
    AddItem(l4.m_arrChildren, u"L5 \U0001F600 \xD800", u"http://example.com/?a=1&b=\u00E9", u"_top", u"r5", u"c5");
    AddItem(l4.m_arrChildren, u"L5b");
    AddItem(about.m_arrChildren, u"", u"", u"", u"", u"", 0);
    AddItem(menu, u"Kontakt \u00DF", u"kontakt.html", u"_parent", u"", u"", 0);
    return menu;
}

// One line per item, indented by depth; texts as UTF-16 unit numbers where they are not
// printable ASCII, so that a changed unit shows.
inline std::string Text(const CString& s)
{
    std::string out;
    for (char16_t u : s.str()) {
        if (u >= 0x20 && u < 0x7F && u != '|' && u != '\\') {
            out += static_cast<char>(u);
        } else {
            char buf[12];
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(u));
            out += buf;
        }
    }
    return out;
}

inline void DumpTo(std::string& out, const CMenuItemArray& list, int depth)
{
    for (const CMenuItem& item : list) {
        out += std::string(2 * depth, ' ') + Text(item.m_strText) + "|" + Text(item.m_strUrl) + "|" +
               Text(item.m_strTarget) + "|" + Text(item.m_strReserved) + "|" + Text(item.m_strTextCopy) +
               "|e" + std::to_string(item.m_bExpanded) + "\n";
        DumpTo(out, item.m_arrChildren, depth + 1);
    }
}

inline std::string Dump(const CMenuItemArray& list)
{
    std::string out;
    DumpTo(out, list, 0);
    return out;
}

inline std::string Dump(const CMenuBarItemArray& list)
{
    return Dump(ToMenuItems(list));
}

// What a paste must give back: the same tree with every branch expanded.
inline CMenuItemArray AllExpanded(CMenuItemArray list)
{
    for (CMenuItem& item : list) {
        item.m_bExpanded = 1;
        item.m_arrChildren = AllExpanded(item.m_arrChildren);
    }
    return list;
}

} // namespace menusample

#pragma once
// The published page's options, and the host's own rules for every menu of the page.
#include <string>
#include <vector>

struct PageOptions {
    std::string lang = "en";
    bool rtl = false;
    std::string backText; // the text of the menus' "back" entries; empty keeps the plug-in's own
    bool openAtTop = false; // menus open at their top level, not at the level of the current page
};

// The host's rules for the menus with these wrapper ids, written after all their stylesheets:
// a visible focus ring, texts that wrap, nothing wider than the page, an open menu that fits the
// window and stands above the page, and without JavaScript every level as a plain list.
std::string HostMenuStylesheet(const std::vector<std::string>& ids);

// The mark of the entry of the page being shown, which the plug-in finds: the menu's own hover
// colours (given as "#RRGGBB"), so that it reads as well as the user chose, and a bar at its
// start edge, so that it does not rest on colour alone.
std::string CurrentEntryStylesheet(const std::string& id, const std::string& textHover,
                                   const std::string& backgroundHover);

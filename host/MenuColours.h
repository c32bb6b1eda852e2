#pragma once
// The four menu colours of an object, read from its stored settings: for the mark of the current
// page's entry, and for the warning of publishing of menus whose colours are hard to read, as the
// Style page warns of them. The menus are published all the same.
#include "Project.h"

#include <ostream>

struct MenuColours {
    COLORREF text, textHover, background, backgroundHover;
};
MenuColours ReadMenuColours(const HostObject& object);

// "#RRGGBB", as the stylesheet writes colours.
std::string ColourText(COLORREF clr);

// The Style page's warning for each pair below the readable contrast, naming the page and object.
void WarnIfUnreadable(const MenuColours& colours, const std::string& page, size_t object, std::ostream& err);

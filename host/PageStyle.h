#pragma once
// The published page around the objects' output: each object's stylesheet kept to its own menu,
// mirrored on a right-to-left page, and the host's own rules for every menu of the page.
#include <string>
#include <vector>

struct PageOptions {
    std::string lang = "en";
    bool rtl = false;
    std::string backText; // the text of the menus' "back" entries; empty keeps the plug-in's own
    bool openAtTop = false; // menus open at their top level, not at the level of the current page
};

// An object's stylesheet (or breakpoint stylesheet) for the menu whose wrapper carries the element
// id `id`: its rules nested under that id, the wrapper's own class standing for the wrapper, so
// they reach this menu only; its keyframes, which are global to a page, renamed after the id and
// written after the rules; everything mirrored when the page is written right to left.
std::string ScopedStylesheet(const std::string& css, const std::string& id, bool rtl);

// The declarations of a rule's block (or of a keyframes block) turned for a right-to-left page:
// left and right swapped in property names and keywords, in four-side shorthands and in
// horizontal origins, and horizontal shadow offsets, moves, turns and skews reversed.
std::string MirroredDeclarations(const std::string& body);

// The host's rules for the menus with these wrapper ids, written after all their stylesheets:
// a visible focus ring, texts that wrap, nothing wider than the page, an open menu that fits the
// window and stands above the page, and without JavaScript every level as a plain list.
std::string HostMenuStylesheet(const std::vector<std::string>& ids);

// The mark of the entry of the page being shown, which the plug-in finds: the menu's own hover
// colours (given as "#RRGGBB"), so that it reads as well as the user chose, and a bar at its
// start edge, so that it does not rest on colour alone.
std::string CurrentEntryStylesheet(const std::string& id, const std::string& textHover,
                                   const std::string& backgroundHover);

// A JavaScript string literal that cannot end the script element it is written into.
std::string ScriptString(const std::string& text);

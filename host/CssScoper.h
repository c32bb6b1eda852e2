#pragma once
// Each menu's stylesheet kept to its own menu.
#include <string>

// An object's stylesheet (or breakpoint stylesheet) for the menu whose wrapper carries the element
// id `id`: its rules nested under that id, the wrapper's own class standing for the wrapper, so
// they reach this menu only; its keyframes, which are global to a page, renamed after the id and
// written after the rules; everything mirrored when the page is written right to left.
std::string ScopedStylesheet(const std::string& css, const std::string& id, bool rtl);

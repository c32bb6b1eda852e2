#pragma once
// A menu as plain text and back: the outline (one entry a line, leading tabs for the level, then
// the text, the address and the target between tabs), and the menu found in an HTML page.
// Entries are kept flat in menu order with their level, as the archive and the outline hold them,
// so that no reader or writer here walks a tree on the call stack.
#include "Project.h"

#include <string>
#include <string_view>
#include <vector>

struct OutlineEntry {
    int depth = 0; // 0 for the top level; at most one more than the entry before
    std::string text, url, target; // UTF-8
};
using Outline = std::vector<OutlineEntry>;

// Levels below the top that a menu may have: the archive refuses a deeper one.
constexpr int kMaxOutlineDepth = 999;

// Reads an outline; throws HostError "line N: ..." for a line that cannot be an entry, and for
// an outline without entries. Blank lines are skipped; CR LF line ends and a UTF-8 byte-order
// mark are taken.
Outline ReadOutline(std::string_view text);
// The outline of a menu, ending with a newline; empty fields at the end of a line are left out
// with their tab. Throws HostError for an entry a line cannot carry (no text, a tab or a line end
// in a field), naming the entry by its index.
std::string WriteOutline(const Outline& menu);

// The menu of an HTML page: the first <nav> holding a list of links, else the largest list
// (<ul> or <ol>) of <li> with <a>. Each <li> gives an entry (its link's text, href and target),
// a list inside it the entries one level below. Read forgivingly, as browsers read pages.
// Throws HostError when no list of links is found.
Outline ReadHtmlMenu(std::string_view html);

// Whether a file's content is an HTML page rather than an outline: its first character that is
// not white space is '<'.
bool LooksLikeHtml(std::string_view text);

// The menu of an object, read from its stored data.
Outline ReadObjectMenu(CExtensionObject& object);
// The object's stored data after its item list: its style settings, in their stored order.
std::vector<BYTE> StoredSettings(CExtensionObject& object);
// The same, from the bytes an object was read from.
std::vector<BYTE> StoredSettings(std::string_view stored);
// Gives the object `menu` in place of its own, through its stored data: each entry a new item as
// the editor adds one (its text also kept as the item's text copy, its branch shown unfolded);
// everything else the object stores stays as it was.
void ReplaceObjectMenu(CExtensionObject& object, const Outline& menu);

// The number of levels a menu has (0 for an empty one).
int OutlineLevels(const Outline& menu);

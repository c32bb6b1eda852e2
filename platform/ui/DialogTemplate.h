#pragma once
// Dialog templates: a dialog's caption, styles, font and controls in dialog units.
//
// A template is a text resource of type RT_DIALOG (one file per template in res/dialogs/,
// named after its id). Lines, with "#" starting a comment:
//
//   DIALOG  300 193                                  width and height in dialog units
//   CAPTION "Add Menu Item"
//   FONT    8 "MS Shell Dlg"                         points and face
//   STYLE   DS_MODALFRAME WS_POPUP WS_CAPTION WS_SYSMENU
//   CONTROL 142 EDIT "" 62 16 225 12 WS_BORDER WS_TABSTOP ES_AUTOHSCROLL
//   CONTROL 65535 STATIC "Te&xt:" 12 16 49 12 SS_LEFT
//   ITEMS   148 "External web address" "Page in this project"
//
// CONTROL: id, window class (BUTTON, STATIC, EDIT, COMBOBOX, SysTreeView32, msctls_updown32),
// text, left, top, width, height, then style names or numbers (0x...). Every control is
// WS_CHILD and WS_VISIBLE unless "NOT WS_VISIBLE" says otherwise. ITEMS lists the entries a
// combo box holds before the dialog's initialisation runs. Texts are in double quotes, UTF-8,
// with "" for a quote inside. The order of the CONTROL lines is the z-order and tab order.
#include "WinUser.h"

#include <string>
#include <vector>

struct TdDialogItem {
    int nID = 0;
    CString strClass;
    CString strText;
    DWORD dwStyle = 0;
    DWORD dwExStyle = 0;
    RECT rc{}; // dialog units: left, top, right, bottom
};

struct TdDialogTemplate {
    CString strCaption;
    CString strFace;     // as the template names it
    int nPointSize = 8;
    DWORD dwStyle = 0;
    DWORD dwExStyle = 0;
    SIZE size{};         // dialog units
    std::vector<TdDialogItem> items;
    std::vector<std::pair<int, std::vector<CString>>> comboItems; // id and entries, in order
};

// Parses a template text; false with a message naming the line when it is not well formed.
TDAPI bool TdParseDialogTemplate(const char* pText, size_t nLength, TdDialogTemplate& result, std::string* pError);
// Finds template nID in the resource chain and parses it.
TDAPI bool TdLoadDialogTemplate(UINT nID, TdDialogTemplate& result);
// The face that stands in for a template's face on this system: "MS Shell Dlg", "MS Shell
// Dlg 2", "MS Sans Serif" and "Microsoft Sans Serif" become "Liberation Sans"; others stay.
TDAPI CString TdDialogFontFace(const CString& strFace);
// The base units of a dialog font: the average width of its letters and its cell height, in
// pixels at the screen's resolution. x pixels = units * cx / 4, y pixels = units * cy / 8.
TDAPI SIZE TdDialogBaseUnits(const CString& strFace, int nPointSize);
// The font of a template: the stand-in face at its size (the caller deletes it).
TDAPI HFONT TdCreateDialogFont(const CString& strFace, int nPointSize);
// A rectangle in dialog units to pixels with the given base units, as MapDialogRect does.
TDAPI RECT TdMapDialogRect(const RECT& rcUnits, SIZE baseUnits);

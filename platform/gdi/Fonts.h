#pragma once
// Enumerating the installed fonts, over QFontDatabase.
#include "Gdi.h"

constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE OUT_STRING_PRECIS = 1;
constexpr BYTE OUT_STROKE_PRECIS = 3;
constexpr BYTE CLIP_STROKE_PRECIS = 2;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;

constexpr DWORD RASTER_FONTTYPE = 0x0001;
constexpr DWORD DEVICE_FONTTYPE = 0x0002;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

constexpr BYTE TMPF_FIXED_PITCH = 0x01; // set for variable pitch, as on the original platform
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

// Returns nonzero to go on enumerating.
using FONTENUMPROCW = int (*)(const LOGFONTW* lplf, const TEXTMETRICW* lptm, DWORD dwType, LPARAM lpData);

// Without a face name, one font per family (in the font database's order); with one, each
// style of that family. A family is named by its name alone, once however many foundries make
// it, and a face name is matched without regard to case. The type is TRUETYPE_FONTTYPE for scalable outline fonts (TrueType
// and OpenType), RASTER_FONTTYPE otherwise; the character set is SYMBOL_CHARSET for a family
// whose only writing system is Symbol, else ANSI_CHARSET. Faces that stored settings name and
// this system replaces by metric-compatible ones ("Arial" by "Liberation Sans", "Times New
// Roman", "Courier New", "Arial Narrow") are reported under their own names too when only the
// stand-in is installed. Returns the callback's last answer, or -1 when no font was reported.
TDAPI int EnumFontsW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam);

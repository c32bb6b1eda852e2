/*
 * Turns the text of a dialog resource into a TdDialogTemplate and supplies the font and unit
 * arithmetic to lay it out in pixels. Each line is cut into tokens, and its first word selects how
 * the rest is read; style words go through two name tables. The first error ends the parse, so the
 * line counter still stands on the line to report. For layout, the face and point size give a
 * font, the font gives the base units, and these scale the rectangles, which the parser leaves in
 * dialog units.
 */
#include "DialogTemplate.h"

#include "Gdi.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

struct StyleName {
    const char* name;
    DWORD value;
};

// The names a template may use; they are looked up for whatever class the control has.
constexpr StyleName kStyles[] = {
    {"WS_POPUP", WS_POPUP}, {"WS_CHILD", WS_CHILD}, {"WS_VISIBLE", WS_VISIBLE}, {"WS_DISABLED", WS_DISABLED},
    {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS}, {"WS_CLIPCHILDREN", WS_CLIPCHILDREN}, {"WS_CAPTION", WS_CAPTION},
    {"WS_BORDER", WS_BORDER}, {"WS_DLGFRAME", WS_DLGFRAME}, {"WS_VSCROLL", WS_VSCROLL}, {"WS_HSCROLL", WS_HSCROLL},
    {"WS_SYSMENU", WS_SYSMENU}, {"WS_THICKFRAME", WS_THICKFRAME}, {"WS_GROUP", WS_GROUP}, {"WS_TABSTOP", WS_TABSTOP},
    {"WS_MINIMIZEBOX", WS_MINIMIZEBOX}, {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX},
    {"DS_3DLOOK", DS_3DLOOK}, {"DS_FIXEDSYS", DS_FIXEDSYS}, {"DS_SETFONT", DS_SETFONT}, {"DS_MODALFRAME", DS_MODALFRAME},
    {"DS_CONTROL", DS_CONTROL}, {"DS_CENTER", DS_CENTER}, {"DS_SHELLFONT", DS_SHELLFONT},
    {"BS_PUSHBUTTON", BS_PUSHBUTTON}, {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON}, {"BS_CHECKBOX", BS_CHECKBOX},
    {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX}, {"BS_RADIOBUTTON", BS_RADIOBUTTON}, {"BS_GROUPBOX", BS_GROUPBOX},
    {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON}, {"BS_OWNERDRAW", BS_OWNERDRAW},
    {"SS_LEFT", SS_LEFT}, {"SS_CENTER", SS_CENTER}, {"SS_RIGHT", SS_RIGHT}, {"SS_ICON", SS_ICON},
    {"SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP}, {"SS_NOPREFIX", SS_NOPREFIX}, {"SS_NOTIFY", SS_NOTIFY},
    {"SS_CENTERIMAGE", SS_CENTERIMAGE}, {"SS_SUNKEN", SS_SUNKEN},
    {"ES_LEFT", ES_LEFT}, {"ES_CENTER", ES_CENTER}, {"ES_RIGHT", ES_RIGHT}, {"ES_MULTILINE", ES_MULTILINE},
    {"ES_UPPERCASE", ES_UPPERCASE}, {"ES_LOWERCASE", ES_LOWERCASE}, {"ES_PASSWORD", ES_PASSWORD},
    {"ES_AUTOVSCROLL", ES_AUTOVSCROLL}, {"ES_AUTOHSCROLL", ES_AUTOHSCROLL}, {"ES_NOHIDESEL", ES_NOHIDESEL},
    {"ES_READONLY", ES_READONLY}, {"ES_WANTRETURN", ES_WANTRETURN}, {"ES_NUMBER", ES_NUMBER},
    {"CBS_SIMPLE", CBS_SIMPLE}, {"CBS_DROPDOWN", CBS_DROPDOWN}, {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
    {"CBS_OWNERDRAWFIXED", CBS_OWNERDRAWFIXED}, {"CBS_OWNERDRAWVARIABLE", CBS_OWNERDRAWVARIABLE},
    {"CBS_AUTOHSCROLL", CBS_AUTOHSCROLL}, {"CBS_SORT", CBS_SORT}, {"CBS_HASSTRINGS", CBS_HASSTRINGS},
    {"CBS_NOINTEGRALHEIGHT", CBS_NOINTEGRALHEIGHT}, {"CBS_DISABLENOSCROLL", CBS_DISABLENOSCROLL},
    {"TVS_HASBUTTONS", TVS_HASBUTTONS}, {"TVS_HASLINES", TVS_HASLINES}, {"TVS_LINESATROOT", TVS_LINESATROOT},
    {"TVS_EDITLABELS", TVS_EDITLABELS}, {"TVS_DISABLEDRAGDROP", TVS_DISABLEDRAGDROP},
    {"TVS_SHOWSELALWAYS", TVS_SHOWSELALWAYS}, {"TVS_NOTOOLTIPS", TVS_NOTOOLTIPS}, {"TVS_CHECKBOXES", TVS_CHECKBOXES},
    {"TVS_TRACKSELECT", TVS_TRACKSELECT}, {"TVS_SINGLEEXPAND", TVS_SINGLEEXPAND},
    {"TVS_FULLROWSELECT", TVS_FULLROWSELECT},
    {"UDS_WRAP", UDS_WRAP}, {"UDS_SETBUDDYINT", UDS_SETBUDDYINT}, {"UDS_ALIGNRIGHT", UDS_ALIGNRIGHT},
    {"UDS_ALIGNLEFT", UDS_ALIGNLEFT}, {"UDS_AUTOBUDDY", UDS_AUTOBUDDY}, {"UDS_ARROWKEYS", UDS_ARROWKEYS},
    {"UDS_HORZ", UDS_HORZ}, {"UDS_NOTHOUSANDS", UDS_NOTHOUSANDS},
};

// Kept apart from kStyles because a match here must land in the extended style word; the table a
// name is found in decides its target.
constexpr StyleName kExStyles[] = {
    {"WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME}, {"WS_EX_TOPMOST", WS_EX_TOPMOST},
    {"WS_EX_TOOLWINDOW", WS_EX_TOOLWINDOW}, {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE},
    {"WS_EX_STATICEDGE", WS_EX_STATICEDGE},
};

// One line cut into words and quoted texts.
struct Token {
    // For a quoted text this is the content without the outer quotes and with doubled quotes
    // reduced to one.
    std::string text;
    // Tells "12" in quotes from the number 12, and an empty text from a missing one.
    bool quoted;
};

// Appends the tokens of one line to out. An empty or comment line succeeds with no tokens; the
// only failure is a quote left open at the end of the line, so a text can't span lines.
bool Tokenize(std::string_view line, std::vector<Token>& out, std::string& error)
{
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            // A comment starts only where a token could start: in a#b the sign is part of the
            // word, and within quotes it is plain text.
            break;
        } else if (c == '"') {
            std::string s;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '"') {
                    // Two quotes in a row stand for one and don't end the text, so "say ""hi""" is
                    // read as say "hi". This test has to come before the closing one.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        s += '"';
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                s += line[i++];
            }
            if (!closed) {
                error = "a text has no closing quote";
                return false;
            }
            // An empty text is still pushed, which keeps the later fields of a CONTROL line at
            // their fixed positions.
            out.push_back({s, true});
        } else {
            size_t j = i;
            // A quote also ends a word, so EDIT"" gives the word EDIT and then an empty text, even
            // without a space.
            while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' && line[j] != '"')
                ++j;
            out.push_back({std::string(line.substr(i, j - i)), false});
            i = j;
        }
    }
    return true;
}

// Succeeds only when the whole unquoted word is a number. Base 0 lets strtol take decimal, 0x
// hexadecimal and leading-zero octal, so 010 is 8.
bool Number(const Token& t, long& value)
{
    if (t.quoted || t.text.empty())
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but doesn't clear it on success, so an old value would make a
    // good number fail.
    errno = 0;
    value = std::strtol(t.text.c_str(), &end, 0);
    // The end check refuses words such as 12px. The range admits negative coordinates as well as
    // full 32-bit style masks such as 0x80000000.
    return errno == 0 && end && *end == '\0' && value >= -65536 && value <= 0xFFFFFFFFL;
}

// Tries a number first, then the ordinary names, then the extended ones. A number counts as an
// ordinary style, so extended bits can be set by name only. Names are compared with their case.
bool StyleValue(const Token& t, DWORD& value, bool& ex)
{
    long n = 0;
    if (Number(t, n)) {
        value = static_cast<DWORD>(n);
        ex = false;
        return true;
    }
    for (const StyleName& s : kStyles)
        if (t.text == s.name) {
            value = s.value;
            ex = false;
            return true;
        }
    for (const StyleName& s : kExStyles)
        if (t.text == s.name) {
            value = s.value;
            ex = true;
            return true;
        }
    return false;
}

// Styles from position i on: names, numbers and "NOT name".
bool Styles(const std::vector<Token>& tokens, size_t i, DWORD& style, DWORD& exStyle, std::string& error)
{
    // Words apply from left to right on top of the bits the caller passes in, so a later word can
    // undo an earlier one. Starting past the last token is valid and changes nothing.
    for (; i < tokens.size(); ++i) {
        bool remove = false;
        if (!tokens[i].quoted && tokens[i].text == "NOT") {
            remove = true;
            // Steps on to the name that NOT applies to; NOT as the last word has none and is an
            // error.
            if (++i >= tokens.size()) {
                error = "NOT without a style";
                return false;
            }
        }
        DWORD v = 0;
        bool ex = false;
        if (!StyleValue(tokens[i], v, ex)) {
            error = "unknown style " + tokens[i].text;
            return false;
        }
        DWORD& target = ex ? exStyle : style;
        // With WS_CHILD and WS_VISIBLE already set, NOT WS_VISIBLE leaves WS_CHILD alone. Names
        // whose value is 0, such as SS_LEFT, change nothing.
        target = remove ? (target & ~v) : (target | v);
    }
    return true;
}

} // namespace

// Fills result line by line. Repeated STYLE lines add up, CONTROL and ITEMS lines append, and a
// repeated DIALOG or CAPTION replaces the earlier value. After a failure result may hold the lines
// read so far, so callers should use it only when true is returned.
bool TdParseDialogTemplate(const char* pText, size_t nLength, TdDialogTemplate& result, std::string* pError)
{
    // Clears whatever an earlier parse left, since the lists below are only appended to.
    result = TdDialogTemplate{};
    // The view carries its own length, so the text needs no terminator; a null pointer is read as
    // an empty text.
    std::string_view text(pText ? pText : "", pText ? nLength : 0);
    bool haveSize = false;
    int lineNo = 0;
    std::string error;
    size_t pos = 0;
    while (pos <= text.size() && error.empty()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        std::vector<Token> t;
        if (!Tokenize(line, t, error))
            break;
        if (t.empty())
            continue;
        const std::string& key = t[0].text;
        long a = 0, b = 0, c = 0, d = 0, id = 0;
        if (t[0].quoted) {
            error = "a line starts with a text";
        } else if (key == "DIALOG") {
            // Both sizes must be positive; zero is refused as well.
            if (t.size() != 3 || !Number(t[1], a) || !Number(t[2], b) || a <= 0 || b <= 0)
                error = "DIALOG needs a width and a height";
            result.size = {static_cast<LONG>(a), static_cast<LONG>(b)};
            haveSize = true;
        } else if (key == "CAPTION") {
            if (t.size() != 2 || !t[1].quoted)
                error = "CAPTION needs one text";
            else
                result.strCaption = CString::FromUtf8(t[1].text);
        } else if (key == "FONT") {
            if (t.size() != 3 || !Number(t[1], a) || a <= 0 || a > 72 || !t[2].quoted)
                error = "FONT needs a size and a face";
            result.nPointSize = static_cast<int>(a);
            result.strFace = CString::FromUtf8(t[2].text);
        } else if (key == "STYLE") {
            // Token 0 is the keyword, so the styles start at 1; a bad one is reported through
            // error.
            Styles(t, 1, result.dwStyle, result.dwExStyle, error);
        } else if (key == "CONTROL") {
            TdDialogItem item;
            // Tokens 0 to 7 are the keyword and the seven required fields. The size test comes
            // first because the others index into the list. Left and top may be negative, width
            // and height may not, while zero is accepted.
            if (t.size() < 8 || !Number(t[1], id) || t[2].quoted || !t[3].quoted || !Number(t[4], a) ||
                !Number(t[5], b) || !Number(t[6], c) || !Number(t[7], d) || c < 0 || d < 0) {
                error = "CONTROL needs an id, a class, a text and a rectangle";
            } else {
                // -1 and 65535 both mean the static control id; storing one form lets later
                // comparisons use a single value.
                item.nID = static_cast<int>(id == -1 ? 65535 : id);
                item.strClass = CString::FromUtf8(t[2].text);
                item.strText = CString::FromUtf8(t[3].text);
                // The line gives width and height but the item stores edges: 62 16 225 12 becomes
                // left 62, top 16, right 287, bottom 28.
                item.rc = {static_cast<LONG>(a), static_cast<LONG>(b), static_cast<LONG>(a + c), static_cast<LONG>(b + d)};
                // Set before the style words are applied, so that NOT WS_VISIBLE has a bit to
                // remove.
                item.dwStyle = WS_CHILD | WS_VISIBLE;
                // The item joins the list only after its styles are accepted.
                if (Styles(t, 8, item.dwStyle, item.dwExStyle, error))
                    result.items.push_back(item);
            }
        } else if (key == "ITEMS") {
            if (t.size() < 2 || !Number(t[1], id)) {
                error = "ITEMS needs a control id";
            } else {
                std::vector<CString> entries;
                for (size_t i = 2; i < t.size() && error.empty(); ++i) {
                    if (!t[i].quoted)
                        error = "ITEMS takes texts only";
                    entries.push_back(CString::FromUtf8(t[i].text));
                }
                // An ITEMS line with no texts adds an empty list. The id isn't compared with the
                // controls, so the line may come before its combo box.
                result.comboItems.emplace_back(static_cast<int>(id), std::move(entries));
            }
        } else {
            error = "unknown line " + key;
        }
    }
    // Reached at the end of the text, so this error carries the number of the last line.
    if (error.empty() && !haveSize)
        error = "no DIALOG line";
    if (!error.empty()) {
        if (pError)
            *pError = "line " + std::to_string(lineNo) + ": " + error;
        return false;
    }
    return true;
}

// Returns false both when the resource is missing and when its text is malformed. In the first
// case result keeps its old content; in the second the parser has already reset it.
bool TdLoadDialogTemplate(UINT nID, TdDialogTemplate& result)
{
    HINSTANCE h = AfxFindResourceHandle(MAKEINTRESOURCEW(nID), RT_DIALOG);
    HRSRC r = FindResourceW(h, MAKEINTRESOURCEW(nID), RT_DIALOG);
    if (!r)
        return false;
    auto* p = static_cast<const char*>(LockResource(LoadResource(h, r)));
    return TdParseDialogTemplate(p, SizeofResource(h, r), result, nullptr);
}

CString TdDialogFontFace(const CString& strFace)
{
    static const WCHAR* const kStandIns[] = {u"MS Shell Dlg", u"MS Shell Dlg 2", u"MS Sans Serif",
                                             u"Microsoft Sans Serif"};
    for (const WCHAR* f : kStandIns)
        if (strFace.CompareNoCase(f) == 0 || strFace.IsEmpty())
            return u"Liberation Sans";
    return strFace;
}

HFONT TdCreateDialogFont(const CString& strFace, int nPointSize)
{
    LOGFONTW lf{};
    // A negative height asks for the character height without internal leading, which is what a
    // point size means. At 96 dpi, 8 points give 8 * 96 / 72 = 10.67, rounded to -11.
    lf.lfHeight = -MulDiv(nPointSize, TdScreenDpiY(), 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    // Cuts a long name to fit the fixed array, terminator included.
    lstrcpynW(lf.lfFaceName, TdDialogFontFace(strFace), LF_FACESIZE);
    return CreateFontIndirectW(&lf);
}

SIZE TdDialogBaseUnits(const CString& strFace, int nPointSize)
{
    // Used when the text can't be measured or measures as empty.
    SIZE units{6, 13};
    HFONT font = TdCreateDialogFont(strFace, nPointSize);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    static const WCHAR kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent{};
    // The 52 letters are measured together; dividing by 26, adding 1 and halving rounds their
    // average to the nearest pixel. A width of 338 gives 13, then 14 / 2 = 7, for an average of
    // 6.5.
    if (GetTextExtentPoint32W(dc, kLetters, 52, &extent) && extent.cx > 0 && extent.cy > 0)
        units = {(extent.cx / 26 + 1) / 2, extent.cy};
    // The font has to be out of the device context before it is deleted.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return units;
}

// Scales the four edges and not the width and height, so controls that share an edge in dialog
// units still share it in pixels. With base units 6 by 13, left 62 becomes 93 and right 287
// becomes 431.
RECT TdMapDialogRect(const RECT& rc, SIZE base)
{
    return {MulDiv(rc.left, base.cx, 4), MulDiv(rc.top, base.cy, 8), MulDiv(rc.right, base.cx, 4),
            MulDiv(rc.bottom, base.cy, 8)};
}

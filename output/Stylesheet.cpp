/*
 * Builds the menu's CSS as one text from a style's colours, font, paddings and effect number.
 * GetMenuCSS first turns the settings into texts, deriving the arrow measures from the font size
 * and the paddings, then appends the rules line by line through Line and Put, and lets
 * AppendEffectBlock add its part at the end. The code here keeps no state between calls. The order
 * of the rules is part of the result, because CSS lets the later of two rules win when their
 * selectors weigh the same.
 */
#include "Stylesheet.h"

#include "Effects.h"
#include "OutputText.h"

#include <cstdint>

namespace {

// A text known when compiling is appended without measuring it again.
template <size_t N>
void Put(CString& out, const WCHAR (&text)[N])
{
    // N counts the closing zero of the literal, which must stay out of the CSS.
    out.Append(text, static_cast<int>(N - 1));
}
// Takes the pieces that are not literals, such as a CString. A choice with ?: between literals of
// different lengths also lands here, because it decays to a pointer and its length is no longer
// known.
template <typename Piece>
void Put(CString& out, const Piece& piece)
{
    out += piece;
}

// Appends the pieces of one line and its CR LF.
template <typename... Pieces>
void Line(CString& out, const Pieces&... pieces)
{
    (Put(out, pieces), ...);
    Put(out, u"\r\n");
}

} // namespace

// Half the font's pixel size, rounded down: 12 points give "16" and so 8, 7 points give "9.3" and
// so 4. The smallest pixel text is "8", so the result is at least 4 and the border of nArrow - 2
// in GetMenuCSS stays positive.
int ArrowSize(int nFontSize)
{
    // Leading digits of the pixel text: "9.3" reads as 9.
    return TextToInt(FontSizeToPixelText(nFontSize)) / 2;
}

// Half of both vertical paddings, the arrow size and 2 more pixels: paddings of 10 and 10 with an
// arrow of 8 give 30 / 2 = 15.
int ArrowTop(int nPaddingTop, int nArrowSize, int nPaddingBottom)
{
    // Wraps like the 32-bit sum it was defined as, instead of overflowing.
    uint32_t sum = static_cast<uint32_t>(nPaddingTop) + static_cast<uint32_t>(nArrowSize) +
                   static_cast<uint32_t>(nPaddingBottom) + 2u;
    // The cast back to signed comes before the division, so a negative sum stays negative and is
    // rounded toward zero: -3 gives -1. Halving the unsigned sum would give a huge positive offset
    // instead.
    return static_cast<int32_t>(sum) / 2;
}

CString GetMenuCSS(const CMenuStyle& style)
{
    // Colours are turned into "#RRGGBB" once, as several rules share them. A COLORREF holds red in
    // its lowest byte, so 0x00FF8000 becomes "#0080FF".
    const CString strText = ColorToHex(style.m_clrText);
    const CString strBack = ColorToHex(style.m_clrBackground);
    const CString strTextHover = ColorToHex(style.m_clrTextHover);
    const CString strBackHover = ColorToHex(style.m_clrBackgroundHover);
    const int nArrow = ArrowSize(style.m_nFontSize);
    const CString strArrow = IntToText(nArrow);
    const CString strArrowBorder = IntToText(nArrow - 2);
    const CString strArrowTop = IntToText(ArrowTop(style.m_nPaddingTop, nArrow, style.m_nPaddingBottom));

    CString out;
    // Room for the text up front, so that the many small appends below need not keep moving it.
    out.Preallocate(12 * 1024);

    Line(out, u".dl-menuwrapper");
    Line(out, u"{");
    Line(out, u"   width: 100%;");
    Line(out, u"   float: left;");
    Line(out, u"   position: relative;");
    Line(out, u"   -webkit-perspective: 1000px;");
    Line(out, u"   perspective: 1000px;");
    Line(out, u"   -webkit-perspective-origin: 50% 200%;");
    Line(out, u"   perspective-origin: 50% 200%;");
    // A name that is not made of plain words comes back quoted and escaped. A comma is enough for
    // that, so a list such as "Arial, Helvetica" turns into one quoted family name.
    Line(out, u"   font-family: ", FontFamilyText(style.m_strFontName), u";");
    // The size keeps its fraction here, 9.3px for 7 points, while the arrow is reckoned from the
    // whole 9. Sizes above 96 points fall back to 12px.
    Line(out, u"   font-size: ", FontSizeToPixelText(style.m_nFontSize), u"px;");
    // Styles count 0 normal, 1 italic, 2 bold, 3 bold italic: from 2 up the weight is bold, and 1
    // and 3 are slanted.
    Line(out, style.m_nFontStyle < 2 ? u"   font-weight: normal;" : u"   font-weight: bold;");
    Line(out, style.m_nFontStyle == 1 || style.m_nFontStyle == 3 ? u"   font-style: italic;" : u"   font-style: normal;");
    Line(out, u"}");
    Line(out, u".dl-menuwrapper a");
    Line(out, u"{");
    Line(out, u"   text-decoration: none;");
    Line(out, u"}");
    Line(out, u".dl-menuwrapper:first-child ");
    Line(out, u"{");
    Line(out, u"   margin-right: 100px;");
    Line(out, u"}");
    Line(out, u".dl-menuwrapper button ");
    Line(out, u"{");
    Line(out, u"   background-color: ", strBack, u";");
    Line(out, u"   border: none;");
    Line(out, u"   width: 48px;");
    Line(out, u"   height: 45px;");
    // The button's own text is pushed far to the left and cut off by the hidden overflow; the bars
    // of the :after rule are what shows.
    Line(out, u"   text-indent: -900em;");
    Line(out, u"   overflow: hidden;");
    Line(out, u"   position: relative;");
    Line(out, u"   cursor: pointer;");
    Line(out, u"   outline: none;");
    Line(out, u"}");
    Line(out, u".dl-menuwrapper button:hover,");
    Line(out, u".dl-menuwrapper button.dl-active,");
    Line(out, u".dl-menuwrapper ul ");
    Line(out, u"{");
    Line(out, u"   background-color: ", strBackHover, u";");
    Line(out, u"}");
    Line(out, u".dl-menuwrapper button:after ");
    Line(out, u"{");
    Line(out, u"   content: \"\";");
    Line(out, u"   position: absolute;");
    // 68% wide with 16% left free on either side centres the bar.
    Line(out, u"   width: 68%;");
    Line(out, u"   height: 5px;");
    Line(out, u"   background-color: ", strText, u";");
    Line(out, u"   top: 10px;");
    Line(out, u"   left: 16%;");
    // One 5px bar and two unblurred shadows make the three bars of the icon. They start 10, 20 and
    // 30 pixels down, which leaves 10 pixels above and below in the 45px button.
    Line(out, u"   box-shadow: 0 10px 0 ", strText, u", 0 20px 0 ", strText, u";");
    Line(out, u"}");
    // This rule comes after the hover rule above, so lists keep the plain background.
    Line(out, u".dl-menuwrapper ul ");
    Line(out, u"{");
    Line(out, u"   background-color: ", strBack, u";");
    Line(out, u"}");
    Line(out, u".dl-menuwrapper ul ");
    Line(out, u"{");
    Line(out, u"   padding: 0;");
    Line(out, u"   list-style: none;");
    Line(out, u"   -webkit-transform-style: preserve-3d;");
    Line(out, u"   transform-style: preserve-3d;");
    Line(out, u"}");
    Line(out, u".dl-menuwrapper li ");
    Line(out, u"{");
    Line(out, u"   position: relative;");
    Line(out, u"}");
    Line(out, u".dl-menuwrapper li a ");
    Line(out, u"{");
    Line(out, u"   display: block;");
    Line(out, u"   position: relative;");
    // CSS reads the four values as top, right, bottom, left. The top and bottom values also go
    // into ArrowTop, so the arrow moves when they change.
    Line(out, u"   padding: ", IntToText(style.m_nPaddingTop), u"px ", IntToText(style.m_nPaddingRight), u"px ",
         IntToText(style.m_nPaddingBottom), u"px ", IntToText(style.m_nPaddingLeft), u"px;");
    Line(out, u"   line-height: 20px;");
    // Links carry their own weight, so bold is said here too or it never shows.
    Line(out, style.m_nFontStyle < 2 ? u"   font-weight: 300;" : u"   font-weight: bold;");
    Line(out, u"   color: ", strText, u";");
    Line(out, u"   outline: none;");
    Line(out, u"}");
    // Applies only below an element with the class no-touch, which Modernizr is known to set on
    // the page where it finds no touch support. Without that class links keep their plain colours
    // under the pointer.
    Line(out, u".no-touch .dl-menuwrapper li a:hover ");
    Line(out, u"{");
    Line(out, u"   color: ", strTextHover, u";");
    Line(out, u"   background-color: ", strBackHover, u";");
    Line(out, u"}");
    Line(out, u".dl-menuwrapper li.dl-back > a ");
    Line(out, u"{");
    // Overrides the left padding from the settings to leave room for the arrow that the back entry
    // shows on its left.
    Line(out, u"   padding-left: 30px;");
    Line(out, u"   background: rgba(0,0,0,0.1);");
    Line(out, u"}");
    Line(out, u".dl-menuwrapper li.dl-back:after,");
    // A link that is not the only child of its item has something beside it, such as a sub-list,
    // and only then gets an arrow.
    Line(out, u".dl-menuwrapper li > a:not(:only-child):after ");
    Line(out, u"{");
    Line(out, u"   position: absolute;");
    Line(out, u"   top: ", strArrowTop, u"px;");
    Line(out, u"   display: inline-block;");
    Line(out, u"   width: 0;");
    Line(out, u"   height: 0;");
    Line(out, u"   margin-left: ", strArrow, u"px;");
    Line(out, u"   vertical-align: middle;");
    // The triangle is drawn by borders round an empty box: the left one is coloured, the top and
    // bottom ones are clear. At 12 points it is 8 pixels wide and 2 * 6 = 12 high.
    Line(out, u"   border-left: ", strArrow, u"px solid ", strText, u";");
    Line(out, u"   border-top: ", strArrowBorder, u"px solid transparent;");
    Line(out, u"   border-bottom: ", strArrowBorder, u"px solid transparent;");
    Line(out, u"   border-right: 0 dotted;");
    Line(out, u"   content: \" \";");
    Line(out, u"}");
    Line(out, u".dl-menuwrapper li.dl-back:after ");
    Line(out, u"{");
    Line(out, u"   left: ", strArrow, u"px;");
    Line(out, u"   color: ", strText, u";");
    // The half turn makes the same triangle point left, for going back.
    Line(out, u"   -webkit-transform: rotate(180deg);");
    Line(out, u"   transform: rotate(180deg);");
    Line(out, u"}");
    Line(out, u".dl-menuwrapper li.dl-back:hover:after,");
    Line(out, u".dl-menuwrapper li > a:not(:only-child):hover:after ");
    Line(out, u"{");
    // Only the left border carries colour, so it is the only one to change on hover.
    Line(out, u"   border-left-color: ", strTextHover, u";");
    Line(out, u"}");
    Line(out, u".dl-menuwrapper li > a:after ");
    Line(out, u"{");
    Line(out, u"   right: 10px;");
    Line(out, u"   color: rgba(0,0,0,0.15);");
    Line(out, u"}");
    Line(out, u".dl-menuwrapper .dl-menu ");
    Line(out, u"{");
    Line(out, u"   margin: 5px 0 0 0;");
    Line(out, u"   position: absolute;");
    Line(out, u"   width: 100%;");
    // A closed menu is transparent but still laid out, so pointer events are switched off as well;
    // otherwise it would catch clicks meant for the page beneath it.
    Line(out, u"   opacity: 0;");
    Line(out, u"   pointer-events: none;");
    Line(out, u"   -webkit-transform: translateY(10px);");
    Line(out, u"   transform: translateY(10px);");
    Line(out, u"   -webkit-backface-visibility: hidden;");
    Line(out, u"   backface-visibility: hidden;");
    Line(out, u"}");
    Line(out, u".dl-menuwrapper .dl-menu.dl-menu-toggle ");
    Line(out, u"{");
    // The fade and the 10px slide are animated only while this class is set; without it the menu
    // changes state at once.
    Line(out, u"   transition: all 0.3s ease;");
    Line(out, u"}");
    // Three classes outweigh the two of the closed rule above, so this state wins wherever it
    // stands.
    Line(out, u".dl-menuwrapper .dl-menu.dl-menuopen ");
    Line(out, u"{");
    Line(out, u"   opacity: 1;");
    Line(out, u"   pointer-events: auto;");
    Line(out, u"   -webkit-transform: translateY(0px);");
    Line(out, u"   transform: translateY(0px);");
    Line(out, u"}");
    Line(out, u".dl-menuwrapper li .dl-submenu ");
    Line(out, u"{");
    Line(out, u"   display: none;");
    Line(out, u"}");
    // Inside a sub-level every entry is hidden first, along with the links of the entries that
    // lead to it. The heavier selectors of the next rule then bring back the path to the open
    // level and that level's own entries, but not those links.
    Line(out, u".dl-menu.dl-subview li,");
    Line(out, u".dl-menu.dl-subview li.dl-subviewopen > a,");
    Line(out, u".dl-menu.dl-subview li.dl-subview > a ");
    Line(out, u"{");
    Line(out, u"   display: none;");
    Line(out, u"}");
    Line(out, u".dl-menu.dl-subview li.dl-subview,");
    Line(out, u".dl-menu.dl-subview li.dl-subview .dl-submenu,");
    Line(out, u".dl-menu.dl-subview li.dl-subviewopen,");
    Line(out, u".dl-menu.dl-subview li.dl-subviewopen > .dl-submenu,");
    Line(out, u".dl-menu.dl-subview li.dl-subviewopen > .dl-submenu > li ");
    Line(out, u"{");
    Line(out, u"   display: block;");
    Line(out, u"}");
    // The copy of a sub-level that the script places in the wrapper during a level change.
    Line(out, u".dl-menuwrapper > .dl-submenu ");
    Line(out, u"{");
    Line(out, u"   position: absolute;");
    Line(out, u"   width: 100%;");
    // Equals the 45px button plus the menu's 5px top margin, so change these three numbers
    // together.
    Line(out, u"   top: 50px;");
    Line(out, u"   left: 0;");
    Line(out, u"   margin: 0;");
    Line(out, u"}");

    // Comes last so that the effect's rules win over base rules of equal weight.
    AppendEffectBlock(out, style.m_nAnimation);
    return out;
}

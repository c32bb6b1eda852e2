/*
 * Answers queries for system colours, lengths and window fonts out of the Qt application's
 * palette, style and fonts. Colours are read from the palette on each call, so nothing is cached
 * here. Lengths come from the style where it has them and otherwise from pixel counts for 96 dpi,
 * scaled to the screen. SystemParametersInfoW combines the same length and font helpers into one
 * structure for the caller.
 */
#include "SysParams.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QScreen>
#include <QStyle>

#include <cmath>
#include <cstring>

namespace {

COLORREF FromQColor(const QColor& c)
{
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

// Null when no GUI application can be had or the running one is not a widgets application, since
// QApplication::style needs the latter. Callers then fall back on a scaled fixed length.
QStyle* Style()
{
    return TdEnsureGuiApplication() && qobject_cast<QApplication*>(QCoreApplication::instance())
               ? QApplication::style()
               : nullptr;
}

// Turns a length meant for 96 dpi into one for the screen: 22 becomes 33 at 144 dpi.
int Scaled(int pixelsAt96)
{
    return MulDiv(pixelsAt96, TdScreenDpiY(), 96);
}

int ScrollBarExtent()
{
    QStyle* style = Style();
    int extent = style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    return extent > 0 ? extent : Scaled(17);
}

// Qt fonts are sized either in pixels or in points, and pixelSize() is -1 for the latter. Points
// are converted at 72 to the inch, so 9 points at 96 dpi give 12. The height is stored negative
// because that marks a character height rather than a cell height.
LOGFONTW ToLogFont(const QFont& font, bool bold = false)
{
    LOGFONTW lf{};
    const int dpi = TdScreenDpiY();
    if (font.pixelSize() > 0)
        lf.lfHeight = -font.pixelSize();
    else
        lf.lfHeight = -static_cast<LONG>(std::lround(font.pointSizeF() * dpi / 72.0));
    lf.lfWeight = bold ? FW_BOLD : static_cast<LONG>(font.weight());
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    // Cutting the name one short of the array keeps the terminating zero that the cleared
    // structure already holds there.
    QString family = font.family().left(LF_FACESIZE - 1);
    std::memcpy(lf.lfFaceName, family.utf16(), sizeof(WCHAR) * static_cast<size_t>(family.size()));
    return lf;
}

// Gives the font Qt uses for a widget class, with null asking for the general one. A
// QGuiApplication without widgets has no fonts per class, so its single font answers for every
// name.
QFont WidgetFont(const char* className)
{
    TdEnsureGuiApplication();
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QApplication::font(className);
    return QGuiApplication::font();
}

} // namespace

DWORD GetSysColor(int nIndex)
{
    if (!TdEnsureGuiApplication())
        return 0;
    const QPalette pal = QGuiApplication::palette();
    switch (nIndex) {
    case COLOR_WINDOW: return FromQColor(pal.color(QPalette::Active, QPalette::Base));
    case COLOR_WINDOWTEXT: return FromQColor(pal.color(QPalette::Active, QPalette::Text));
    case COLOR_HIGHLIGHT: return FromQColor(pal.color(QPalette::Active, QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT: return FromQColor(pal.color(QPalette::Active, QPalette::HighlightedText));
    case COLOR_BTNFACE: return FromQColor(pal.color(QPalette::Active, QPalette::Button));
    case COLOR_BTNSHADOW: return FromQColor(pal.color(QPalette::Active, QPalette::Dark));
    // The one colour read from the Disabled group; the others describe active elements.
    case COLOR_GRAYTEXT: return FromQColor(pal.color(QPalette::Disabled, QPalette::Text));
    case COLOR_BTNTEXT: return FromQColor(pal.color(QPalette::Active, QPalette::ButtonText));
    case COLOR_BTNHIGHLIGHT: return FromQColor(pal.color(QPalette::Active, QPalette::Light));
    case COLOR_3DDKSHADOW: return FromQColor(pal.color(QPalette::Active, QPalette::Shadow));
    case COLOR_3DLIGHT: return FromQColor(pal.color(QPalette::Active, QPalette::Midlight));
    case COLOR_INFOTEXT: return FromQColor(pal.color(QPalette::Active, QPalette::ToolTipText));
    case COLOR_INFOBK: return FromQColor(pal.color(QPalette::Active, QPalette::ToolTipBase));
    default: return 0;
    }
}

int GetSystemMetrics(int nIndex)
{
    switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        if (!TdEnsureGuiApplication())
            return 0;
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return 0;
        return nIndex == SM_CXSCREEN ? screen->geometry().width() : screen->geometry().height();
    }
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        // The original's thumbs are as long as its scroll bars are wide.
        return ScrollBarExtent();
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return Scaled(2);
    default:
        return 0;
    }
}

BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, void* pvParam, UINT)
{
    if (uiAction != SPI_GETNONCLIENTMETRICS || !pvParam)
        return FALSE;
    auto* ncm = static_cast<NONCLIENTMETRICSW*>(pvParam);
    const UINT full = sizeof(NONCLIENTMETRICSW);
    // The size of the structure without its last int, iPaddedBorderWidth.
    const UINT old = full - sizeof(int);
    if ((ncm->cbSize != full && ncm->cbSize != old) || (uiParam != 0 && uiParam != ncm->cbSize))
        return FALSE;
    const UINT cbSize = ncm->cbSize;
    NONCLIENTMETRICSW m{};
    m.cbSize = cbSize;
    m.iBorderWidth = 1;
    m.iScrollWidth = m.iScrollHeight = ScrollBarExtent();
    QStyle* style = Style();
    const int title = style ? style->pixelMetric(QStyle::PM_TitleBarHeight) : Scaled(22);
    m.iCaptionWidth = m.iCaptionHeight = title;
    m.iSmCaptionWidth = m.iSmCaptionHeight = title;
    m.iMenuWidth = m.iMenuHeight = Scaled(19);
    const QFont general = WidgetFont(nullptr);
    m.lfCaptionFont = ToLogFont(general, true);
    m.lfSmCaptionFont = ToLogFont(general);
    m.lfMenuFont = ToLogFont(WidgetFont("QMenu"));
    m.lfStatusFont = ToLogFont(WidgetFont("QStatusBar"));
    m.lfMessageFont = ToLogFont(WidgetFont("QMessageBox"));
    // Copies just as many bytes as the caller declared, so the shorter structure is not written
    // past its end. With the full size, iPaddedBorderWidth arrives as 0.
    std::memcpy(ncm, &m, cbSize);
    return TRUE;
}

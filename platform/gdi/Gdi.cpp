/*
 * Draws fills, text, focus rectangles and scroll arrows into QImages through handle-based device
 * contexts, and measures text for contexts that have no image. A handle is a plain pointer that
 * the entry points look up in one of two sets of live objects, so contexts must be registered by
 * NewDC and fonts by their constructor before use. A font keeps only its request until Resolve
 * turns it into a QFont with pixel ascent and descent, which measuring and drawing then share.
 * Colours, background mode and selected font live in the context and persist between calls. The
 * CDC wrappers forward to the same functions and add ownership of the handle.
 */
#include "Gdi.h"

#include "GdiObjects.h"
#include "ProcessLifetime.h"
#include "SysParams.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QScreen>
#include <QGuiApplication>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <unordered_set>

namespace {

// The font as Qt draws it, with the cell metrics the original platform reports for it.
struct ResolvedFont {
    QFont font;
    // Pixels above and below the baseline; their sum is the cell height that measuring and drawing
    // report.
    int ascent = 0;
    int descent = 0;
};

} // namespace

// A font as requested, plus its resolved form once needed. Construction and destruction keep the
// live set in step, which is what makes a handle valid.
struct TdFont : TdGdiObject {
    explicit TdFont(const LOGFONTW& lf);
    ~TdFont() override;
    // Kept exactly as requested, since GetObjectW hands it back; Resolve never writes its
    // substitutions here.
    LOGFONTW m_lf;
    std::unique_ptr<ResolvedFont> m_resolved; // made on first use, when an application exists
};

struct TdDeviceContext {
    QImage* pImage = nullptr; // null: the screen
    // Borrowed, and always a live font once NewDC has run: SelectObject checks what it stores, and
    // the font's destructor replaces itself here.
    HFONT hFont = nullptr;
    // Used behind text in OPAQUE mode and overwritten by each FillSolidRect.
    COLORREF clrBk = RGB(255, 255, 255);
    COLORREF clrText = RGB(0, 0, 0);
    int nBkMode = OPAQUE;
    HPALETTE hPalette = nullptr;
};

namespace {

// Handles are checked before use, so a stale or foreign pointer is refused, not followed.
std::unordered_set<TdDeviceContext*>& LiveDCs()
{
    static std::unordered_set<TdDeviceContext*> set;
    return set;
}

std::unordered_set<const TdGdiObject*>& LiveFonts()
{
    static std::unordered_set<const TdGdiObject*> set;
    return set;
}

TdDeviceContext* DC(HDC h)
{
    return h && LiveDCs().count(h) ? h : nullptr;
}

// The lookup compares addresses without reading through the handle. The cast holds because only
// TdFont's constructor adds to the set.
TdFont* Font(HGDIOBJ h)
{
    return h && LiveFonts().count(h) ? static_cast<TdFont*>(h) : nullptr;
}

// Fields not named here stay zero. The copy is limited to LF_FACESIZE units including the
// terminator, so a longer face name is cut.
LOGFONTW MakeLogFont(LONG height, LONG weight, const char16_t* face)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    return lf;
}

// Each stock font is made once, on its first request, and the same handle is returned afterwards;
// other indexes give null. The stock flag is what makes DeleteObject leave them alone.
TdFont* StockFont(int nObject)
{
    if (nObject == SYSTEM_FONT) {
        static TdFont* f = [] {
            auto& font = td::NewForProcess<TdFont>(MakeLogFont(16, FW_BOLD, u"System"));
            font.m_bStock = true;
            return &font;
        }();
        return f;
    }
    // The size is fixed by the resolution at the first request. At 96 DPI, 8 * 96 / 72 is 10.67,
    // rounded to 11, so lfHeight becomes -11, an em height.
    if (nObject == DEFAULT_GUI_FONT) {
        // 8 points at the screen's resolution: the dialog face of the original platform.
        static TdFont* f = [] {
            auto& font =
                td::NewForProcess<TdFont>(MakeLogFont(-MulDiv(8, TdScreenDpiY(), 72), FW_NORMAL, u"Sans Serif"));
            font.m_bStock = true;
            return &font;
        }();
        return f;
    }
    return nullptr;
}

// Font tables store the high byte first: 0x08 0x00 reads as 2048. The unsigned casts stop bytes
// above 127 from turning negative. The result is 0 to 65535, and the caller must have checked that
// offset + 1 lies inside the table.
int ReadBE16(const QByteArray& table, int offset)
{
    return (static_cast<unsigned char>(table[offset]) << 8) | static_cast<unsigned char>(table[offset + 1]);
}

// The outline's units per em and the ascent and descent the original platform scales.
bool WinMetrics(const QFont& font, int& upem, int& ascent, int& descent)
{
    QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return false;
    // Each size test covers the last byte read: bytes 18 and 19 of "head", 76 and 77 of "OS/2", 6
    // and 7 of "hhea".
    QByteArray head = raw.fontTable("head");
    QByteArray os2 = raw.fontTable("OS/2");
    if (head.size() < 20)
        return false;
    upem = ReadBE16(head, 18);
    if (os2.size() >= 78) {
        ascent = ReadBE16(os2, 74);
        descent = ReadBE16(os2, 76);
    } else {
        // Without a long enough "OS/2" table the "hhea" values serve. These are signed, and the
        // descent is negative below the baseline, so it is negated to match the positive descent
        // of the other branch.
        QByteArray hhea = raw.fontTable("hhea");
        if (hhea.size() < 8)
            return false;
        ascent = static_cast<int16_t>(ReadBE16(hhea, 4));
        descent = -static_cast<int16_t>(ReadBE16(hhea, 6));
    }
    // Callers divide by upem and by ascent + descent, so neither may be zero.
    return upem > 0 && ascent >= 0 && descent >= 0 && ascent + descent > 0;
}

// value * num / den rounded to nearest, halves upwards. Adding den before dividing by 2 * den adds
// one half; this holds for a positive den and a product that is not negative.
long long RoundedScale(long long value, long long num, long long den)
{
    return (2 * value * num + den) / (2 * den);
}

// A cell height of 0 asks for the platform's default height, that of its system font.
constexpr int kDefaultCellHeight = 16;
// Limits both em and cell heights in Resolve; a larger request is reduced to this, not refused.
constexpr int kMaxPixelSize = 16384;

// Turns the request into a QFont and cell metrics once, then returns the stored result. The
// pointer belongs to the font and dies with it. A failure gives null and is not stored, so a later
// call tries again.
const ResolvedFont* Resolve(TdFont* f)
{
    if (f->m_resolved)
        return f->m_resolved.get();
    if (!TdEnsureGuiApplication())
        return nullptr;
    const LOGFONTW& lf = f->m_lf;
    auto r = std::make_unique<ResolvedFont>();
    QFont& font = r->font;
    int faceLength = 0;
    // The name may fill all 32 units without a terminator, so the scan also stops at the array's
    // end.
    while (faceLength < LF_FACESIZE && lf.lfFaceName[faceLength])
        ++faceLength;
    if (faceLength)
        font.setFamily(QString::fromUtf16(lf.lfFaceName, faceLength));
    // The high four bits give the font family, the low ones the pitch: 0x31 is masked to 0x30 and
    // asks for a typewriter face. The hint guides Qt when the named family is not found.
    switch (lf.lfPitchAndFamily & 0xF0) {
    case 0x10: font.setStyleHint(QFont::Serif); break;
    case 0x20: font.setStyleHint(QFont::SansSerif); break;
    case 0x30: font.setStyleHint(QFont::TypeWriter); break;
    case 0x40: font.setStyleHint(QFont::Cursive); break;
    case 0x50: font.setStyleHint(QFont::Decorative); break;
    default: break;
    }
    // A weight of 0 means no preference and becomes 400; others are forced into Qt's range, so -5
    // becomes 1 and 2000 becomes 1000.
    LONG weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<LONG>(lf.lfWeight, 1, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    font.setKerning(false);
    font.setPixelSize(32); // any size: the outline's tables do not depend on it

    int upem = 0, winAscent = 0, winDescent = 0;
    // Read before the final size is known, because a cell height can be turned into an em height
    // only with these metrics.
    const bool haveMetrics = WinMetrics(font, upem, winAscent, winDescent);
    // The sign is removed in 64 bits, since the lowest LONG has no positive counterpart. For 2048
    // units per em, ascent 1854 and descent 434, a height of -16 gives ascent 14 and descent 3, a
    // cell of 17.
    if (lf.lfHeight < 0) {
        // The em height: ascent and descent are each scaled and rounded, as the original does.
        const long long ppem = std::min<long long>(-static_cast<long long>(lf.lfHeight), kMaxPixelSize);
        font.setPixelSize(static_cast<int>(ppem));
        if (haveMetrics) {
            r->ascent = static_cast<int>(RoundedScale(winAscent, ppem, upem));
            r->descent = static_cast<int>(RoundedScale(winDescent, ppem, upem));
        }
    } else {
        // The cell height, kept exactly; the glyphs get the nearest whole em height.
        const long long cell = std::min<long long>(lf.lfHeight ? lf.lfHeight : kDefaultCellHeight, kMaxPixelSize);
        const long long ppem = haveMetrics ? RoundedScale(cell, upem, winAscent + winDescent) : cell;
        // A tiny cell can round to an em height of 0, which Qt does not accept as a pixel size.
        font.setPixelSize(static_cast<int>(std::max<long long>(ppem, 1)));
        if (haveMetrics) {
            // Only the ascent is rounded; the descent takes the rest, so the two always add up to
            // the cell. With the metrics 2048, 1854 and 434, a cell of 16 gives em height 14,
            // ascent 13 and descent 3.
            r->ascent = static_cast<int>(RoundedScale(cell, winAscent, winAscent + winDescent));
            r->descent = static_cast<int>(cell) - r->ascent;
        }
    }
    // Without usable tables Qt's own metrics serve, taken after the final pixel size is set. The
    // cell then need not equal the requested height.
    if (!haveMetrics) {
        QFontMetrics fm(font);
        r->ascent = fm.ascent();
        r->descent = fm.descent();
    }
    f->m_resolved = std::move(r);
    return f->m_resolved.get();
}

QRgb ToRgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Brings a 64-bit sum or width back into a LONG, stopping at the limits instead of wrapping round.
LONG Clamp32(long long v)
{
    return static_cast<LONG>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Right and bottom are exclusive. The rectangle is cut to the image first: on an image 8 wide, -5
// to 10 becomes 0 to 8. One that is empty or wholly outside changes nothing.
void FillImage(QImage& image, const RECT& rc, COLORREF clr)
{
    // An unordered rectangle is filled as if it were ordered.
    long long left = std::min(rc.left, rc.right), right = std::max(rc.left, rc.right);
    long long top = std::min(rc.top, rc.bottom), bottom = std::max(rc.top, rc.bottom);
    left = std::max<long long>(left, 0);
    top = std::max<long long>(top, 0);
    right = std::min<long long>(right, image.width());
    bottom = std::min<long long>(bottom, image.height());
    if (left >= right || top >= bottom)
        return;
    const QRgb pixel = ToRgb(clr);
    // These formats hold one QRgb per pixel, so rows are written directly. The colour is opaque,
    // which makes its value the same with and without premultiplied alpha. Other formats go
    // through QPainter, which converts, and Source mode replaces the old pixels instead of
    // blending.
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        for (long long y = top; y < bottom; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
            std::fill(line + left, line + right, pixel);
        }
        break;
    default: {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                         static_cast<int>(bottom - top)),
                   QColor(pixel));
        break;
    }
    }
}

// Every context starts here with the system font selected. It is valid from its entry in the live
// set until DeleteDC, and a null image makes it a screen context.
TdDeviceContext* NewDC(QImage* pImage)
{
    auto* dc = new TdDeviceContext;
    dc->pImage = pImage;
    dc->hFont = StockFont(SYSTEM_FONT);
    LiveDCs().insert(dc);
    return dc;
}

} // namespace

TdFont::TdFont(const LOGFONTW& lf) : m_lf(lf)
{
    LiveFonts().insert(this);
}

// Leaving the live set makes the handle invalid for Font from here on.
TdFont::~TdFont()
{
    LiveFonts().erase(this);
    // A context never keeps a deleted font: it falls back to its initial one.
    for (TdDeviceContext* dc : LiveDCs())
        if (dc->hFont == this)
            dc->hFont = StockFont(SYSTEM_FONT);
}

QFont TdQFont(HFONT hFont)
{
    TdFont* f = Font(hFont);
    const ResolvedFont* r = f ? Resolve(f) : nullptr;
    return r ? r->font : QFont();
}

// A null image is refused, since NewDC would take it for the screen.
HDC TdCreateImageDC(QImage* pImage)
{
    return pImage ? NewDC(pImage) : nullptr;
}

QImage* TdImageFromDC(HDC hDC)
{
    TdDeviceContext* dc = DC(hDC);
    return dc ? dc->pImage : nullptr;
}

// Each call makes a new context, which the caller must release. The application check's result is
// not needed here: if it fails, the context still exists and measuring text fails in Resolve.
HDC GetDC(HWND)
{
    TdEnsureGuiApplication();
    return NewDC(nullptr);
}

// GetDC allocates a context per call, so releasing means deleting it.
int ReleaseDC(HWND, HDC hDC)
{
    return DeleteDC(hDC);
}

// The entry is removed before the memory is freed, so the live set never holds a dead pointer. The
// image and the selected font are borrowed and stay.
BOOL DeleteDC(HDC hDC)
{
    TdDeviceContext* dc = DC(hDC);
    if (!dc)
        return FALSE;
    LiveDCs().erase(dc);
    delete dc;
    return TRUE;
}

HGDIOBJ GetStockObject(int nObject)
{
    return StockFont(nObject);
}

int GetObjectW(HGDIOBJ hObject, int cbBuffer, void* pvObject)
{
    TdFont* f = Font(hObject);
    if (!f)
        return 0;
    if (!pvObject)
        return static_cast<int>(sizeof(LOGFONTW));
    // A short buffer gets a truncated structure: 60 bytes hold the 28 bytes before the face name
    // and its first 16 characters, without a terminator. A negative size counts as 0.
    int n = std::clamp(cbBuffer, 0, static_cast<int>(sizeof(LOGFONTW)));
    std::memcpy(pvObject, &f->m_lf, static_cast<size_t>(n));
    return n;
}

// The structure is copied, so the caller's may go away. The face is not looked up until first use,
// so an unknown name does not fail here.
HFONT CreateFontIndirectW(const LOGFONTW* pLogFont)
{
    return pLogFont ? new TdFont(*pLogFont) : nullptr;
}

// Only fonts can be selected. The context does not take ownership, and the returned font is what a
// caller selects again to restore the state.
HGDIOBJ SelectObject(HDC hDC, HGDIOBJ hObject)
{
    TdDeviceContext* dc = DC(hDC);
    TdFont* f = Font(hObject);
    if (!dc || !f)
        return nullptr;
    HGDIOBJ previous = dc->hFont;
    dc->hFont = f;
    return previous;
}

BOOL GetTextExtentPoint32W(HDC hDC, LPCWSTR lpString, int c, SIZE* psizl)
{
    TdDeviceContext* dc = DC(hDC);
    TdFont* f = dc ? Font(dc->hFont) : nullptr;
    // An empty string is valid, even with a null pointer: its width is 0 and its height still the
    // cell height. On failure the output is left untouched.
    if (!f || !psizl || c < 0 || (!lpString && c > 0))
        return FALSE;
    const ResolvedFont* r = Resolve(f);
    if (!r)
        return FALSE;
    // Each character advances by its own rounded width; the original does not kern here.
    QFontMetrics fm(r->font);
    long long width = 0;
    for (int i = 0; i < c; ++i) {
        int n = 1;
        // A surrogate pair is one character in two units; measured separately, its halves would
        // not give the glyph's width.
        if (i + 1 < c && QChar::isHighSurrogate(lpString[i]) && QChar::isLowSurrogate(lpString[i + 1]))
            n = 2;
        width += fm.horizontalAdvance(QString::fromUtf16(lpString + i, n));
        i += n - 1;
    }
    psizl->cx = Clamp32(width);
    psizl->cy = r->ascent + r->descent;
    return TRUE;
}

int GetDeviceCaps(HDC hDC, int nIndex)
{
    TdDeviceContext* dc = DC(hDC);
    if (!dc)
        return 0;
    // The primary screen is asked for only when a GUI application exists. Without one, a screen
    // context reports 0 for its size and 32 bits for its depth.
    QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                                    : nullptr;
    switch (nIndex) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        // An image context is like a memory context made for the screen.
        return TdScreenDpiY();
    case HORZRES:
        return dc->pImage ? dc->pImage->width() : screen ? screen->geometry().width() : 0;
    case VERTRES:
        return dc->pImage ? dc->pImage->height() : screen ? screen->geometry().height() : 0;
    case BITSPIXEL:
        return dc->pImage ? dc->pImage->depth() : screen ? screen->depth() : 32;
    case PLANES:
        return 1;
    case RASTERCAPS:
        return RC_BITBLT;
    default:
        return 0;
    }
}

COLORREF SetBkColor(HDC hDC, COLORREF color)
{
    TdDeviceContext* dc = DC(hDC);
    if (!dc)
        return CLR_INVALID;
    COLORREF previous = dc->clrBk;
    dc->clrBk = color;
    return previous;
}

COLORREF GetBkColor(HDC hDC)
{
    TdDeviceContext* dc = DC(hDC);
    return dc ? dc->clrBk : CLR_INVALID;
}

COLORREF SetTextColor(HDC hDC, COLORREF color)
{
    TdDeviceContext* dc = DC(hDC);
    if (!dc)
        return CLR_INVALID;
    COLORREF previous = dc->clrText;
    dc->clrText = color;
    return previous;
}

// The modes are 1 and 2, so 0 as an answer can only mean failure, and the old mode is then kept.
int SetBkMode(HDC hDC, int mode)
{
    TdDeviceContext* dc = DC(hDC);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    int previous = dc->nBkMode;
    dc->nBkMode = mode;
    return previous;
}

namespace {

// Example: "A&&B &C&" becomes "A&B C". A lone "&" at the end marks nothing and is dropped.
QString WithoutPrefixes(LPCWSTR text, int n, bool keep)
{
    QString s = QString::fromUtf16(text, n);
    if (keep)
        return s;
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&') && i + 1 < s.size())
            ++i; // "&x" shows "x", "&&" shows "&"
        else if (s[i] == QLatin1Char('&'))
            continue;
        out += s[i];
    }
    return out;
}

RECT Ordered(const RECT& rc)
{
    return RECT{std::min(rc.left, rc.right), std::min(rc.top, rc.bottom), std::max(rc.left, rc.right),
                std::max(rc.top, rc.bottom)};
}

void InvertPixel(QImage& image, int x, int y)
{
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return;
    QRgb p = image.pixel(x, y);
    image.setPixel(x, y, qRgb(255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p)));
}

} // namespace

// Prefixes are removed before measuring, so the extent belongs to the text that is drawn. The
// position comes from that extent, then background and glyphs are painted in that order.
int DrawTextW(HDC hDC, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    TdDeviceContext* dc = DC(hDC);
    TdFont* f = dc ? Font(dc->hFont) : nullptr;
    if (!f || !lprc || (!lpchText && cchText != 0))
        return 0;
    // A negative count means the text ends at its terminator.
    if (cchText < 0)
        cchText = lstrlenW(lpchText);
    const ResolvedFont* r = Resolve(f);
    if (!r)
        return 0;
    const QString text = WithoutPrefixes(lpchText, cchText, (format & DT_NOPREFIX) != 0);
    // Measured as GetTextExtentPoint32W does: advances without kerning.
    const std::u16string units = text.toStdU16String();
    SIZE extent{0, 0};
    GetTextExtentPoint32W(hDC, units.c_str(), static_cast<int>(units.size()), &extent);
    // Returns before any painting, and before alignment, so left and top stay as given.
    if (format & DT_CALCRECT) {
        lprc->right = lprc->left + extent.cx;
        lprc->bottom = lprc->top + extent.cy;
        return extent.cy;
    }
    const RECT rc = *lprc;
    LONG x = rc.left;
    // In a rectangle from 0 to 100, text 40 wide starts at 30. Text wider than the rectangle
    // extends past both sides. Centring wins when DT_RIGHT is set too.
    if (format & DT_CENTER)
        x = rc.left + (rc.right - rc.left - extent.cx) / 2;
    else if (format & DT_RIGHT)
        x = rc.right - extent.cx;
    LONG y = rc.top;
    // The vertical flags count only together with DT_SINGLELINE; otherwise the text starts at the
    // top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rc.top + (rc.bottom - rc.top - extent.cy) / 2;
        else if (format & DT_BOTTOM)
            y = rc.bottom - extent.cy;
    }
    // A screen context has no pixels, but the caller still gets the height.
    if (!dc->pImage)
        return extent.cy;
    QPainter p(dc->pImage);
    // The clip applies to the background as well as the glyphs. It needs an ordered rectangle,
    // while the alignment above uses the caller's edges as they are.
    if (!(format & DT_NOCLIP)) {
        RECT o = Ordered(rc);
        p.setClipRect(QRect(o.left, o.top, o.right - o.left, o.bottom - o.top));
    }
    // Fills only the text's own cell, not the whole rectangle.
    if (dc->nBkMode == OPAQUE)
        p.fillRect(QRect(x, y, extent.cx, extent.cy), QColor(ToRgb(dc->clrBk)));
    p.setFont(r->font);
    p.setPen(QColor(ToRgb(dc->clrText)));
    // Qt places text by its baseline, hence the added ascent: a top of 10 and an ascent of 13 put
    // the baseline at 23.
    p.drawText(QPointF(x, y + r->ascent), text);
    return extent.cy;
}

BOOL DrawFocusRect(HDC hDC, LPCRECT lprc)
{
    TdDeviceContext* dc = DC(hDC);
    if (!dc || !lprc)
        return FALSE;
    if (!dc->pImage)
        return TRUE;
    const RECT rc = Ordered(*lprc);
    if (rc.right <= rc.left || rc.bottom <= rc.top)
        return TRUE;
    QImage& image = *dc->pImage;
    // Counting from the rectangle's own corner makes the pattern move with it, so the same
    // rectangle always hits the same pixels.
    auto dot = [&](int x, int y) {
        if (((x - rc.left) + (y - rc.top)) % 2 == 0)
            InvertPixel(image, x, y);
    };
    // No pixel may be visited twice, as a second inversion would undo the first. The rows
    // therefore take the corners, the columns skip them, and a rectangle one pixel high or wide
    // has its single line drawn once.
    for (int x = rc.left; x < rc.right; ++x) {
        dot(x, rc.top);
        if (rc.bottom - 1 > rc.top)
            dot(x, rc.bottom - 1);
    }
    for (int y = rc.top + 1; y < rc.bottom - 1; ++y) {
        dot(rc.left, y);
        if (rc.right - 1 > rc.left)
            dot(rc.right - 1, y);
    }
    return TRUE;
}

BOOL DrawFrameControl(HDC hDC, LPRECT lprc, UINT uType, UINT uState)
{
    TdDeviceContext* dc = DC(hDC);
    if (!dc || !lprc || uType != DFC_SCROLL)
        return FALSE;
    if (!dc->pImage)
        return TRUE;
    // A temporary wrapper around the caller's context gives access to the fill helpers.
    CDC cdc;
    cdc.Attach(hDC);
    // Every fill below changes the context's background colour, so it is saved here and put back
    // at the end.
    const COLORREF savedBk = dc->clrBk;
    RECT rc = Ordered(*lprc);
    const bool pushed = (uState & DFCS_PUSHED) != 0;
    cdc.FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
    if (pushed || (uState & DFCS_FLAT)) {
        cdc.Draw3dRect(&rc, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    } else {
        cdc.Draw3dRect(&rc, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        RECT inner{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
        cdc.Draw3dRect(&inner, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
    // A triangle whose height is a third of the smaller side, centred (one pixel further
    // down and right when pushed).
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    // For a 17 by 17 button, (17 - 4) / 3 gives 4 lines. Very small buttons still get one.
    const int t = std::max(1, (std::min(w, h) - 4) / 3);
    const int cx = rc.left + w / 2 + (pushed ? 1 : 0);
    const int cy = rc.top + h / 2 + (pushed ? 1 : 0);
    const UINT dir = uState & 0x000F;
    auto arrow = [&](int ox, int oy, COLORREF clr) {
        for (int i = 0; i < t; ++i) {
            // Half the length of line i, not counting its middle pixel. With t = 4, an up arrow
            // has rows of 1, 3, 5 and 7 pixels from the top, a down arrow the reverse. Directions
            // other than up, down and right take the last branch with growing columns and so point
            // left.
            const int half = (dir == DFCS_SCROLLDOWN || dir == DFCS_SCROLLRIGHT) ? t - 1 - i : i;
            const int along = i - t / 2;
            if (dir == DFCS_SCROLLUP || dir == DFCS_SCROLLDOWN)
                cdc.FillSolidRect(cx - half + ox, cy + along + oy, 2 * half + 1, 1, clr);
            else
                cdc.FillSolidRect(cx + along + ox, cy - half + oy, 1, 2 * half + 1, clr);
        }
    };
    // The highlight copy, one pixel down and right, must come first: the shadow arrow then covers
    // all but its edge.
    if (uState & DFCS_INACTIVE) {
        arrow(1, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        arrow(0, 0, GetSysColor(COLOR_BTNSHADOW));
    } else {
        arrow(0, 0, GetSysColor(COLOR_BTNTEXT));
    }
    // Without this the wrapper's destructor would delete the caller's context.
    cdc.Detach();
    dc->clrBk = savedBk;
    return TRUE;
}

// A null palette deselects. The palette is only recorded, as drawing here does not consult it.
// Null is returned both on failure and when none was selected before.
HPALETTE SelectPalette(HDC hDC, HPALETTE hPal, BOOL)
{
    TdDeviceContext* dc = DC(hDC);
    if (!dc || (hPal && !dynamic_cast<TdPalette*>(hPal)))
        return nullptr;
    HPALETTE previous = dc->hPalette;
    dc->hPalette = hPal;
    return previous;
}

UINT RealizePalette(HDC hDC)
{
    return 0;
}

// ---- CDC ----

CDC::~CDC()
{
    // A derived class that has already given the handle back leaves null here, so it is not
    // deleted twice.
    if (m_hDC)
        ::DeleteDC(Detach());
    for (CGdiObject* o : m_temporaries) {
        o->Detach(); // a wrapper of a borrowed handle
        delete o;
    }
}

// Takes ownership of a wrapper. Each selection adds one, and all stay until the context is
// destroyed, so the returned pointers must not outlive it.
CGdiObject* CDC::Temporary(CGdiObject* pObject)
{
    m_temporaries.push_back(pObject);
    return pObject;
}

// A null font or a failed selection gives null and leaves the selected font as it was.
CFont* CDC::SelectObject(CFont* pFont)
{
    HGDIOBJ previous = pFont ? ::SelectObject(m_hDC, pFont->m_hObject) : nullptr;
    if (!previous)
        return nullptr;
    auto* wrapper = new CFont;
    wrapper->m_hObject = previous;
    return static_cast<CFont*>(Temporary(wrapper));
}

CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground)
{
    HPALETTE previous = ::SelectPalette(m_hDC, pPalette ? pPalette->m_hObject : nullptr, bForceBackground);
    if (!previous)
        return nullptr;
    auto* wrapper = new CPalette;
    wrapper->m_hObject = previous;
    return static_cast<CPalette*>(Temporary(wrapper));
}

UINT CDC::RealizePalette()
{
    return ::RealizePalette(m_hDC);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    if (lpRect)
        Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
                   clrBottomRight);
}

// The second colour owns the top-right and bottom-left corners. For 4 by 3 pixels the top edge
// covers x 0 to 2, the right edge all three rows. The last fill leaves the second colour as the
// background colour.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, clrBottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, clrBottomRight);
}

// Refuses while a handle is held, because replacing it would lose the only reference that gets it
// deleted.
BOOL CDC::Attach(HDC hDC)
{
    if (!hDC || m_hDC)
        return FALSE;
    m_hDC = hDC;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    m_hDC = nullptr;
    return h;
}

// The background colour changes even for a screen context or an empty rectangle, where no pixel
// does.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    TdDeviceContext* dc = DC(m_hDC);
    if (!dc || !lpRect)
        return;
    dc->clrBk = clr;
    if (dc->pImage)
        FillImage(*dc->pImage, *lpRect, clr);
}

// The far edges are added in 64 bits and clamped. A negative size reaches the other way: x = 10
// with cx = -4 fills 6 to 10.
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    RECT rc{x, y, Clamp32(static_cast<long long>(x) + cx), Clamp32(static_cast<long long>(y) + cy)};
    FillSolidRect(&rc, clr);
}

// The size stays 0 by 0 when measuring fails, as with no context attached.
SIZE CDC::GetTextExtent(const CString& str) const
{
    SIZE size{0, 0};
    ::GetTextExtentPoint32W(m_hDC, str, str.GetLength(), &size);
    return size;
}

// The window is not consulted: m_hWnd stays null and the context is a screen one.
CClientDC::CClientDC(CWnd*)
{
    m_hDC = ::GetDC(m_hWnd);
}

// Runs before the base destructor; Detach clears the handle, so that one finds nothing left to
// delete.
CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}

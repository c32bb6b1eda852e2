#include "Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QRawFont>

#include <cstring>
#include <vector>

namespace {

bool IsOutlineSfnt(const QString& family)
{
    if (!QFontDatabase::isSmoothlyScalable(family))
        return false;
    // TrueType and OpenType carry a font header table; other outline formats do not.
    QFont font(family);
    font.setPixelSize(16);
    return !QRawFont::fromFont(font).fontTable("head").isEmpty();
}

bool IsSymbolOnly(const QString& family)
{
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    return systems.size() == 1 && systems.front() == QFontDatabase::Symbol;
}

// Reports one style of a family; returns the callback's answer.
int Report(const QString& family, const QString& style, FONTENUMPROCW proc, LPARAM lParam,
           const QString& name = QString())
{
    const bool trueType = IsOutlineSfnt(family);
    const bool fixed = QFontDatabase::isFixedPitch(family, style);
    QFont font = QFontDatabase::font(family, style, 12);
    font.setPixelSize(16);
    QFontMetrics fm(font);

    LOGFONTW lf{};
    lf.lfHeight = fm.ascent() + fm.descent();
    lf.lfWidth = fm.averageCharWidth();
    lf.lfWeight = QFontDatabase::weight(family, style);
    if (lf.lfWeight <= 0)
        lf.lfWeight = FW_NORMAL;
    lf.lfItalic = QFontDatabase::italic(family, style) ? 1 : 0;
    lf.lfCharSet = IsSymbolOnly(family) ? SYMBOL_CHARSET : ANSI_CHARSET;
    lf.lfOutPrecision = trueType ? OUT_STROKE_PRECIS : OUT_STRING_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = DRAFT_QUALITY;
    lf.lfPitchAndFamily = fixed ? FIXED_PITCH : VARIABLE_PITCH;
    const QString face = (name.isEmpty() ? family : name).left(LF_FACESIZE - 1);
    std::memcpy(lf.lfFaceName, face.utf16(), sizeof(WCHAR) * static_cast<size_t>(face.size()));

    TEXTMETRICW tm{};
    tm.tmHeight = lf.lfHeight;
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    tm.tmExternalLeading = fm.leading();
    tm.tmAveCharWidth = lf.lfWidth;
    tm.tmMaxCharWidth = fm.maxWidth();
    tm.tmWeight = lf.lfWeight;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = TdScreenDpiY();
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic;
    tm.tmPitchAndFamily = static_cast<BYTE>((fixed ? 0 : TMPF_FIXED_PITCH) |
                                            (trueType ? TMPF_VECTOR | TMPF_TRUETYPE : 0));
    tm.tmCharSet = lf.lfCharSet;
    return proc(&lf, &tm, trueType ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE, lParam);
}

// Faces the module's settings name, which this system draws with metric-compatible ones. They
// are listed under the name a stored setting uses, as long as the stand-in is installed.
const struct {
    const char* alias;
    const char* standIn;
} kMetricAliases[] = {
    {"Arial", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
};

QString RegularStyle(const QString& family)
{
    const QStringList styles = QFontDatabase::styles(family);
    for (const char* name : {"Regular", "Normal", "Book", "Roman", "Medium"})
        if (styles.contains(QLatin1String(name), Qt::CaseInsensitive))
            for (const QString& s : styles)
                if (s.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    return s;
    return styles.isEmpty() ? QString() : styles.front();
}

} // namespace

int EnumFontsW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam)
{
    if (!lpProc || !TdEnsureGuiApplication())
        return -1;
    int result = -1;
    const QStringList families = QFontDatabase::families();
    // The aliases whose stand-in is installed while the face itself is not.
    std::vector<std::pair<QString, QString>> aliases;
    for (const auto& a : kMetricAliases)
        if (!families.contains(QLatin1String(a.alias), Qt::CaseInsensitive) &&
            families.contains(QLatin1String(a.standIn)))
            aliases.emplace_back(QLatin1String(a.alias), QLatin1String(a.standIn));
    if (lpLogfont && *lpLogfont) {
        const QString wanted = QString::fromUtf16(lpLogfont);
        QString family, name;
        for (const QString& f : families)
            if (f.compare(wanted, Qt::CaseInsensitive) == 0)
                family = f;
        for (const auto& [alias, standIn] : aliases)
            if (alias.compare(wanted, Qt::CaseInsensitive) == 0)
                family = standIn, name = alias;
        if (family.isEmpty())
            return -1;
        for (const QString& style : QFontDatabase::styles(family))
            if ((result = Report(family, style, lpProc, lParam, name)) == 0)
                return 0;
        return result;
    }
    for (const QString& family : families) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        if ((result = Report(family, RegularStyle(family), lpProc, lParam)) == 0)
            return 0;
    }
    for (const auto& [alias, standIn] : aliases)
        if ((result = Report(standIn, RegularStyle(standIn), lpProc, lParam, alias)) == 0)
            return 0;
    return result;
}

#include "Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QRawFont>

#include <algorithm>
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

// Reports one style of a family under the face name; returns the callback's answer.
int Report(const QString& family, const QString& style, FONTENUMPROCW proc, LPARAM lParam, const QString& name)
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
    const QString face = name.left(LF_FACESIZE - 1);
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

// The font database names a family that several foundries make "Family [Foundry]", once per
// foundry; a face name, like a browser's font-family, is the family name alone.
QString WithoutFoundry(const QString& family)
{
    if (!family.endsWith(QLatin1Char(']')))
        return family;
    const qsizetype open = family.lastIndexOf(QLatin1String(" ["));
    return open > 0 ? family.left(open) : family;
}

// One entry per face name, in the database's order: the name and the database family that
// stands for it, a TrueType or OpenType one where a foundry offers one.
struct Face {
    QString name;
    QString family;
};

std::vector<Face> Faces()
{
    std::vector<Face> faces;
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        const QString name = WithoutFoundry(family);
        auto same = std::find_if(faces.begin(), faces.end(), [&](const Face& f) {
            return f.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (same == faces.end())
            faces.push_back({name, family});
        else if (!IsOutlineSfnt(same->family) && IsOutlineSfnt(family))
            same->family = family;
    }
    return faces;
}

const Face* FindFace(const std::vector<Face>& faces, const QString& name)
{
    for (const Face& f : faces)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

} // namespace

int EnumFontsW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam)
{
    if (!lpProc || !TdEnsureGuiApplication())
        return -1;
    int result = -1;
    const std::vector<Face> faces = Faces();
    // The aliases whose stand-in is installed while the face itself is not.
    std::vector<Face> aliases;
    for (const auto& a : kMetricAliases)
        if (!FindFace(faces, QLatin1String(a.alias)))
            if (const Face* standIn = FindFace(faces, QLatin1String(a.standIn)))
                aliases.push_back({QLatin1String(a.alias), standIn->family});
    if (lpLogfont && *lpLogfont) {
        const QString wanted = QString::fromUtf16(lpLogfont);
        const Face* face = FindFace(faces, wanted);
        if (!face)
            face = FindFace(aliases, wanted);
        if (!face)
            return -1;
        for (const QString& style : QFontDatabase::styles(face->family))
            if ((result = Report(face->family, style, lpProc, lParam, face->name)) == 0)
                return 0;
        return result;
    }
    std::vector<Face> listed = faces;
    listed.insert(listed.end(), aliases.begin(), aliases.end());
    for (const Face& face : listed)
        if ((result = Report(face.family, RegularStyle(face.family), lpProc, lParam, face.name)) == 0)
            return 0;
    return result;
}

/*
 * Builds small fonts in memory and registers them with Qt. The outline font is a TrueType file:
 * its tables are written field by field in big-endian order, collected in a map by tag, then
 * joined behind a directory of checksums, offsets and lengths. The bitmap font is plain BDF text.
 * Both builders return bytes and keep no state; AddFont hands such bytes to QFontDatabase, which
 * needs a running QGuiApplication.
 */
#include "TestFonts.h"

#include <QFontDatabase>

#include <algorithm>
#include <map>

namespace TdTest {

namespace {

// Writes the low 16 bits, high byte first. Negative values are passed as their two's complement:
// 0x10000 - 200 is written as FF 38, which reads back as -200.
void U16(QByteArray& b, int v)
{
    b.append(static_cast<char>((v >> 8) & 0xFF));
    b.append(static_cast<char>(v & 0xFF));
}

void U32(QByteArray& b, quint32 v)
{
    U16(b, static_cast<int>(v >> 16));
    U16(b, static_cast<int>(v & 0xFFFF));
}

// Sums the table as big-endian 32-bit words, wrapping on overflow. The argument is a copy, so the
// zero padding does not change the caller's table or the length written for it.
quint32 CheckSum(QByteArray t)
{
    while (t.size() % 4)
        t.append('\0');
    quint32 sum = 0;
    for (int i = 0; i < t.size(); i += 4)
        sum += (quint32(uchar(t[i])) << 24) | (quint32(uchar(t[i + 1])) << 16) | (quint32(uchar(t[i + 2])) << 8) |
               quint32(uchar(t[i + 3]));
    return sum;
}

// Every character of [first, last] shows glyph 1, through the glyph index array.
QByteArray Cmap(int first, int last, bool symbol)
{
    QByteArray sub;
    const int segCount = 2;
    U16(sub, 4);
    U16(sub, 0); // length, patched below
    U16(sub, 0);
    U16(sub, segCount * 2);
    // The binary search fields follow from segCount: for two segments the search range is 4, the
    // selector 1 and the shift 0.
    U16(sub, 4);
    U16(sub, 1);
    U16(sub, 0);
    U16(sub, last);
    U16(sub, 0xFFFF);
    U16(sub, 0);
    U16(sub, first);
    U16(sub, 0xFFFF);
    U16(sub, 0);
    // The closing segment holds only 0xFFFF; adding 1 wraps it to glyph 0, the missing glyph.
    U16(sub, 1);
    U16(sub, 4); // from this offset: skip both range offsets to the glyph array
    U16(sub, 0);
    for (int c = first; c <= last; ++c)
        U16(sub, 1);
    // The length is known only now: 32 bytes of header and segments plus two per character, so
    // 0x20 to 0x17F (352 characters) gives 736, or 0x2E0.
    sub[2] = char((sub.size() >> 8) & 0xFF);
    sub[3] = char(sub.size() & 0xFF);
    QByteArray t;
    U16(t, 0);
    U16(t, 1);
    U16(t, 3);
    U16(t, symbol ? 0 : 1);
    U32(t, 12);
    return t + sub;
}

QByteArray Name(const QString& family)
{
    QString ps = family;
    ps.remove(QLatin1Char(' '));
    ps.remove(QLatin1Char('@'));
    // The map iterates by ascending id, the order in which name records have to stand.
    const std::map<int, QString> names{{1, family}, {2, QStringLiteral("Regular")}, {4, family}, {6, ps}};
    QByteArray strings;
    QByteArray t;
    U16(t, 0);
    U16(t, static_cast<int>(names.size()));
    // The strings begin after the 6-byte header and the 12-byte records, here at 54. Record
    // lengths count UTF-16 bytes, so "Regular" is 14.
    U16(t, 6 + 12 * static_cast<int>(names.size()));
    for (const auto& [id, text] : names) {
        QByteArray s;
        for (QChar ch : text)
            U16(s, ch.unicode());
        U16(t, 3);
        U16(t, 1);
        U16(t, 0x409);
        U16(t, id);
        U16(t, s.size());
        U16(t, strings.size());
        strings += s;
    }
    return t + strings;
}

} // namespace

QByteArray MakeOutlineFont(const QString& family, bool symbol, const char* vendor)
{
    const int first = symbol ? 0xF020 : 0x20;
    const int last = symbol ? 0xF0FF : 0x17F;
    const int numGlyphs = 2;
    // Sorted by tag bytes, which puts "OS/2" before "cmap" and gives the directory the ascending
    // order it needs.
    std::map<QByteArray, QByteArray> tables;

    QByteArray head;
    U32(head, 0x00010000);
    U32(head, 0x00010000);
    U32(head, 0);
    U32(head, 0x5F0F3CF5);
    U16(head, 0x000B);
    U16(head, 1000);
    head.append(16, '\0');
    U16(head, 0);
    U16(head, 0);
    U16(head, 600);
    U16(head, 800);
    U16(head, 0);
    U16(head, 8);
    U16(head, 2);
    // Selects the short loca format, whose entries are byte offsets divided by two; the loca table
    // below must match.
    U16(head, 0);
    U16(head, 0);
    tables["head"] = head;

    QByteArray hhea;
    U32(hhea, 0x00010000);
    U16(hhea, 800);
    U16(hhea, 0x10000 - 200);
    U16(hhea, 0);
    U16(hhea, 600);
    U16(hhea, 0);
    U16(hhea, 0);
    U16(hhea, 550);
    U16(hhea, 1);
    U16(hhea, 0);
    U16(hhea, 0);
    hhea.append(8, '\0');
    U16(hhea, 0);
    U16(hhea, numGlyphs);
    tables["hhea"] = hhea;

    QByteArray maxp;
    U32(maxp, 0x00010000);
    U16(maxp, numGlyphs);
    U16(maxp, 4);
    U16(maxp, 1);
    U16(maxp, 0);
    U16(maxp, 0);
    U16(maxp, 2);
    maxp.append(16, '\0');
    tables["maxp"] = maxp;

    QByteArray hmtx;
    for (int g = 0; g < numGlyphs; ++g) {
        U16(hmtx, 600);
        U16(hmtx, 50);
    }
    tables["hmtx"] = hmtx;

    // Glyph 0 is empty, glyph 1 a square of 500 x 700 units.
    QByteArray glyf;
    U16(glyf, 1);
    U16(glyf, 50);
    U16(glyf, 0);
    U16(glyf, 550);
    U16(glyf, 700);
    U16(glyf, 3);
    U16(glyf, 0);
    glyf.append(4, '\x01');
    // Coordinates are stored as differences from the previous point: x runs 50, 550, 550, 50 and,
    // with the next loop, y runs 0, 0, 700, 700.
    for (int dx : {50, 500, 0, -500})
        U16(glyf, dx & 0xFFFF);
    for (int dy : {0, 0, 700, 0})
        U16(glyf, dy & 0xFFFF);
    while (glyf.size() % 4)
        glyf.append('\0');
    tables["glyf"] = glyf;

    QByteArray loca;
    // Equal first and second entries make glyph 0 empty. Glyph 1 takes the rest: 34 bytes padded
    // to 36, stored as 18.
    U16(loca, 0);
    U16(loca, 0);
    U16(loca, glyf.size() / 2);
    tables["loca"] = loca;

    tables["cmap"] = Cmap(first, last, symbol);
    tables["name"] = Name(family);

    QByteArray os2;
    U16(os2, 4);
    U16(os2, 600);
    U16(os2, 400);
    U16(os2, 5);
    U16(os2, 0);
    for (int i = 0; i < 8; ++i)
        U16(os2, 100);
    U16(os2, 50);
    U16(os2, 250);
    U16(os2, 0);
    os2.append(10, '\0');
    U32(os2, symbol ? 0 : 0xF); // Basic Latin, Latin-1, Extended-A and -B
    U32(os2, 0);
    U32(os2, 0);
    U32(os2, 0);
    // Reads exactly four bytes, so vendor must point to at least that many.
    os2.append(vendor, 4);
    U16(os2, 0x40);
    U16(os2, first);
    U16(os2, last);
    U16(os2, 800);
    U16(os2, 0x10000 - 200);
    U16(os2, 0);
    U16(os2, 800);
    U16(os2, 200);
    U32(os2, symbol ? 0x80000000u : 1u); // the symbol code page, or Latin 1
    U32(os2, 0);
    U16(os2, 500);
    U16(os2, 700);
    U16(os2, 0);
    U16(os2, 0x20);
    U16(os2, 1);
    tables["OS/2"] = os2;

    QByteArray post;
    U32(post, 0x00030000);
    U32(post, 0);
    U16(post, 0x10000 - 100);
    U16(post, 50);
    post.append(20, '\0');
    tables["post"] = post;

    const int n = static_cast<int>(tables.size());
    int pow2 = 1, log2 = 0;
    // Finds the largest power of two not above n. Ten tables give 8 and 3, hence a search range of
    // 128 and a shift of 32.
    while (pow2 * 2 <= n) {
        pow2 *= 2;
        ++log2;
    }
    QByteArray font;
    U32(font, 0x00010000);
    U16(font, n);
    U16(font, pow2 * 16);
    U16(font, log2);
    U16(font, n * 16 - pow2 * 16);
    int offset = 12 + 16 * n;
    QByteArray body;
    for (const auto& [tag, data] : tables) {
        font.append(tag);
        U32(font, CheckSum(data));
        // The body's size before the append is where this table starts; the padding afterwards
        // keeps the next start on a multiple of four.
        U32(font, static_cast<quint32>(offset + body.size()));
        U32(font, static_cast<quint32>(data.size()));
        body += data;
        while (body.size() % 4)
            body.append('\0');
    }
    return font + body;
}

QByteArray MakeBitmapFont(const QString& family)
{
    QString s;
    s += QStringLiteral("STARTFONT 2.1\n");
    s += QStringLiteral("FONT -tierdrop-%1-medium-r-normal--13-120-75-75-c-80-iso8859-1\n").arg(family);
    s += QStringLiteral("SIZE 12 75 75\nFONTBOUNDINGBOX 8 13 0 -2\n");
    s += QStringLiteral("STARTPROPERTIES 8\nFAMILY_NAME \"%1\"\nWEIGHT_NAME \"Medium\"\nSLANT \"R\"\n").arg(family);
    s += QStringLiteral("PIXEL_SIZE 13\nFONT_ASCENT 11\nFONT_DESCENT 2\n");
    s += QStringLiteral("CHARSET_REGISTRY \"ISO8859\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\n");
    s += QStringLiteral("CHARS %1\n").arg(0xFF - 0x20 + 1);
    for (int c = 0x20; c <= 0xFF; ++c) {
        s += QStringLiteral("STARTCHAR C%1\nENCODING %1\nSWIDTH 615 0\nDWIDTH 8 0\nBBX 8 13 0 -2\nBITMAP\n").arg(c);
        // The row count must match the height in BBX. 7E sets the middle six of eight pixels, and
        // the space stays blank.
        for (int row = 0; row < 13; ++row)
            s += c == 0x20 ? QStringLiteral("00\n") : QStringLiteral("7E\n");
        s += QStringLiteral("ENDCHAR\n");
    }
    s += QStringLiteral("ENDFONT\n");
    return s.toLatin1();
}

QStringList AddFont(const QByteArray& data)
{
    int id = QFontDatabase::addApplicationFontFromData(data);
    return id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
}

} // namespace TdTest

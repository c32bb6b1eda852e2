// tdicons TOOLBAR.bmp OUTDIR: the desktop icons from the module's toolbar picture, as
// OUTDIR/48x48/apps/tierdrop.png, OUTDIR/256x256/apps/tierdrop.png and
// OUTDIR/scalable/apps/tierdrop.svg. The picture's white is its background and becomes clear;
// its pixels are scaled whole, so the bars stay sharp.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QColor>
#include <QImage>
#include <QTextStream>

#include <cstdio>

namespace {

// Only pure white counts as background: a pixel of 0xFEFEFE stays visible. The alpha value is not
// looked at.
bool Background(QRgb c)
{
    return qRed(c) == 0xFF && qGreen(c) == 0xFF && qBlue(c) == 0xFF;
}

bool WritePng(const QImage& picture, int size, const QString& folder)
{
    // The copy needs a format with an alpha channel, or the cleared pixels could not be stored as
    // transparent.
    QImage clear = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < clear.height(); ++y)
        for (int x = 0; x < clear.width(); ++x)
            if (Background(clear.pixel(x, y)))
                clear.setPixel(x, y, qRgba(0, 0, 0, 0));
    // %2 is filled twice by one arg call, giving "48x48" for 48.
    const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
    // The aspect ratio is kept, so a 32x16 picture becomes 48x24. White is cleared before scaling,
    // and the fast mode copies pixels without blending them.
    return QDir().mkpath(dir) &&
           clear.scaled(size, size, Qt::KeepAspectRatio, Qt::FastTransformation).save(dir + "/tierdrop.png", "PNG");
}

// One rectangle per run of pixels of one colour on a row.
bool WriteSvg(const QImage& picture, const QString& folder)
{
    const QString dir = folder + "/scalable/apps";
    QFile file(dir + "/tierdrop.svg");
    if (!QDir().mkpath(dir) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 %1 %2\" "
                          "shape-rendering=\"crispEdges\">\n")
               .arg(picture.width())
               .arg(picture.height());
    // The view box is measured in picture pixels, so each rectangle is one unit high. A row of two
    // red, two white and one blue pixel gives a rectangle at 0 of width 2 and one at 4 of width 1;
    // the white run writes nothing and stays clear.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width();) {
            const QRgb c = picture.pixel(x, y);
            int end = x + 1;
            while (end < picture.width() && picture.pixel(end, y) == c)
                ++end;
            if (!Background(c))
                out << QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"1\" fill=\"%4\"/>\n")
                           .arg(x)
                           .arg(y)
                           .arg(end - x)
                           .arg(QColor(c).name());
            x = end;
        }
    out << "</svg>\n";
    // The stream buffers its text. Without this flush a failed write could go unseen by the error
    // check below.
    out.flush();
    return file.error() == QFile::NoError;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt takes its own options, such as -platform, out of argc and argv here, so the arguments
    // must be counted afterwards.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tdicons TOOLBAR.bmp OUTDIR\n");
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) {
        std::fprintf(stderr, "tdicons: cannot read the picture %s\n", argv[1]);
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    // Stops at the first failure with exit code 1; icons already written stay in place.
    for (int size : {48, 256})
        if (!WritePng(picture, size, folder)) {
            std::fprintf(stderr, "tdicons: cannot write the %d pixel icon into %s\n", size, argv[2]);
            return 1;
        }
    if (!WriteSvg(picture, folder)) {
        std::fprintf(stderr, "tdicons: cannot write the scalable icon into %s\n", argv[2]);
        return 1;
    }
    return 0;
}

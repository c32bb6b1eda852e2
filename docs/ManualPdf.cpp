// Builds the help manual: the Markdown of docs/ laid out with Qt's own text layout and written
// with its PDF writer, the pictures taken from a folder of rendered PNG files.
//   tdmanual MANUAL.md PICTURES OUT.pdf
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include <cstdio>
#include <vector>

namespace {

// Widest a picture may be, in the layout's units (1/96 inch): the text width of A4 in print.
constexpr double kMaxPictureWidth = 600;

QImage MissingPicture(const QString& name)
{
    QImage image(480, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::darkGray);
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("(%1 is not rendered in this build)").arg(name));
    return image;
}

// Every picture of the text becomes a resource of the document, at most as wide as the page.
int AddPictures(QTextDocument& doc, const QString& folder)
{
    struct Use {
        int position;
        int length;
        QTextImageFormat format;
    };
    std::vector<Use> uses;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment f = it.fragment();
            if (f.isValid() && f.charFormat().isImageFormat())
                uses.push_back({f.position(), f.length(), f.charFormat().toImageFormat()});
        }
    int missing = 0;
    for (Use& use : uses) {
        const QString name = use.format.name();
        QImage image(folder + QLatin1Char('/') + name);
        if (image.isNull()) {
            std::fprintf(stderr, "tdmanual: note: no picture %s in %s\n", qPrintable(name), qPrintable(folder));
            image = MissingPicture(name);
            ++missing;
        }
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
        const double width = std::min<double>(image.width(), kMaxPictureWidth);
        use.format.setWidth(width);
        use.format.setHeight(width * image.height() / image.width());
        QTextCursor cursor(&doc);
        cursor.setPosition(use.position);
        cursor.setPosition(use.position + use.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(use.format);
    }
    return missing;
}

// Each chapter starts on a page of its own.
void BreakBeforeChapters(QTextDocument& doc)
{
    bool first = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 1)
            continue;
        if (!first) {
            QTextCursor cursor(block);
            QTextBlockFormat format = block.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.setBlockFormat(format);
        }
        first = false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: tdmanual MANUAL.md PICTURES OUT.pdf\n");
        return 2;
    }
    // Laying out text needs fonts, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tdmanual: cannot read %s\n", argv[1]);
        return 1;
    }
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
    doc.setMarkdown(QString::fromUtf8(in.readAll()), QTextDocument::MarkdownDialectGitHub);
    const int missing = AddPictures(doc, QString::fromLocal8Bit(argv[2]));
    BreakBeforeChapters(doc);

    const QString out = QString::fromLocal8Bit(argv[3]);
    const QString partial = out + QStringLiteral(".part");
    {
        QPdfWriter writer(partial);
        writer.setTitle(QStringLiteral("Tierdrop"));
        writer.setCreator(QStringLiteral("Tierdrop"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                         QPageLayout::Millimeter));
        doc.print(&writer);
    }
    // Written beside and renamed, so that a failed build leaves no half manual behind.
    QFile::remove(out);
    if (!QFile::rename(partial, out)) {
        std::fprintf(stderr, "tdmanual: cannot write %s\n", argv[3]);
        return 1;
    }
    std::printf("tdmanual: wrote %s (%d picture(s) missing)\n", argv[3], missing);
    return 0;
}

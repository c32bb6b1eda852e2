// The design view: `preview` draws an object into a PNG file; `get minsize` asks its minimum size.
#include "DesignPreview.h"

#include "Gdi.h"

#include <QBuffer>
#include <QImage>

#include <iostream>

namespace {

// Larger views are refused rather than allocated.
constexpr long long kMaxSide = 16384;

} // namespace

// Paints the object into an image in memory, encodes that as PNG in memory too, and touches path
// only in the last call, so a refused size or a failed encoding writes nothing. The object itself
// is moved to the origin and not moved back.
void WritePreviewPng(HostObject& object, const std::string& path)
{
    // Widened before subtracting: a right of 2000000000 and a left of -2000000000 are 4000000000
    // apart, too much for 32 bits.
    const long long width = static_cast<long long>(object.rect.right) - object.rect.left;
    const long long height = static_cast<long long>(object.rect.bottom) - object.rect.top;
    // These limits also keep the narrowing casts below exact.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        throw HostError{"the object's stored size " + std::to_string(width) + " x " + std::to_string(height) +
                        " cannot be drawn (each side must be 1 to " + std::to_string(kMaxSide) + ")"};
    TdEnsureGuiApplication();
    QImage view(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (view.isNull())
        throw HostError{"no memory for a view of " + std::to_string(width) + " x " + std::to_string(height)};
    // A new QImage holds uninitialised pixels, so whatever the object leaves unpainted would
    // otherwise be random.
    view.fill(Qt::white);

    // As the design view does: place the object, then let it paint at its place.
    RECT rc{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    HDC dc = TdCreateImageDC(&view);
    // A stored rectangle from (30, 40) to (230, 140) is drawn from (0, 0) to (200, 100), filling
    // the image exactly.
    object.object->Move(&rc);
    object.object->Draw(dc, &rc);
    DeleteDC(dc);

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!view.save(&buffer, "PNG"))
        throw HostError{"cannot encode '" + path + "' as PNG"};
    // The size is passed because PNG data contains zero bytes.
    WriteFileAtomically(path, std::string(png.constData(), static_cast<size_t>(png.size())));
}

namespace {

const RegisterHostCommand kPreview{HostCommand{
    "preview", "preview PROJECT OUT.png [--page NAME] [--object N]   draw the object as the design view shows it",
    {"--page", "--object"}, {}, 2, 2, [](HostContext& c) {
        CProject project(c.module);
        project.Load(c.args.positional[0]);
        HostObject& object = project.Object(c.args.Get("--page"), c.args.GetInt("--object", 0));
        const std::string& out = c.args.positional[1];
        WritePreviewPng(object, out);
        // Reached only when the size was accepted and the file written, since WritePreviewPng
        // throws otherwise.
        std::cout << "wrote " << out << " (" << object.rect.right - object.rect.left << " x "
                  << object.rect.bottom - object.rect.top << ")\n";
        return 0;
    },
    "Draws the object's placeholder at its stored size, as the design view paints it, into a PNG.\n"}};

const RegisterGetter kMinSize{"minsize", [](GetterContext& g) {
                                  // Both start at zero, so the answer is defined even for an
                                  // object that sets neither.
                                  int width = 0, height = 0;
                                  g.object.object->GetMinimumSize(width, height);
                                  return std::to_string(width) + " " + std::to_string(height) + "\n";
                              },
                              "the object's minimum width and height in pixels"};

} // namespace

/*
 * Reads the stored settings of each object on each page back through an archive and writes one
 * warning line to err for a colour pair whose contrast is below kTdReadableContrast. Normal and
 * hover colours are judged separately, so one object can give two lines.
 */
#include "ColourWarnings.h"
#include "Contrast.h"
#include "MenuOutline.h"

void WarnUnreadableColours(const CProject& project, std::ostream& err)
{
    for (const HostPage& page : project.pages)
        for (size_t k = 0; k < page.objects.size(); ++k) {
            // The four menu colours follow the font name, its size and a reserved value.
            const std::vector<BYTE> settings = StoredSettings(*page.objects[k].object);
            CMemFile file(settings.data(), settings.size());
            CArchive ar(&file, CArchive::load);
            CString font;
            int size, reserved, text, textHover, background, backgroundHover;
            // The archive carries no field names, so these reads must follow the stored order and
            // types exactly. The size and reserved values are read only to reach the colours
            // behind them.
            ar >> font >> size >> reserved >> text >> textHover >> background >> backgroundHover;
            const std::pair<const WCHAR*, std::pair<int, int>> pairs[] = {
                {u"Text on background", {text, background}},
                {u"Text hover on background hover", {textHover, backgroundHover}}};
            for (const auto& [what, colours] : pairs)
                if (TdContrastRatio(static_cast<COLORREF>(colours.first), static_cast<COLORREF>(colours.second)) <
                    kTdReadableContrast)
                    err << "tierdrop-host: warning: page " << page.name << ", object " << k << ": "
                        << TdContrastNote(what, static_cast<COLORREF>(colours.first),
                                          static_cast<COLORREF>(colours.second)).ToUtf8()
                        << "\n";
        }
}

#include "MenuColours.h"
#include "Contrast.h"
#include "MenuOutline.h"

#include <cstdio>

namespace {

MenuColours DecodeColours(const std::vector<BYTE>& settings)
{
    // The four menu colours follow the font name, its size and a reserved value.
    CBorrowedFile file(settings.data(), settings.size());
    CArchive ar(&file, CArchive::load, 256); // a few dozen bytes are read
    CString font;
    int size, reserved, text, textHover, background, backgroundHover;
    ar >> font >> size >> reserved >> text >> textHover >> background >> backgroundHover;
    return {static_cast<COLORREF>(text), static_cast<COLORREF>(textHover), static_cast<COLORREF>(background),
            static_cast<COLORREF>(backgroundHover)};
}

} // namespace

MenuColours ReadMenuColours(const HostObject& object)
{
    if (!object.loadedSettings.empty())
        return DecodeColours(object.loadedSettings);
    if (object.loaded.empty())
        return DecodeColours(StoredSettings(*object.object));
    // Publishing changes no colour of an object (a breakpoint changes its font size only), so the
    // bytes it was read from serve. The pages of a site mostly carry the same menu: the colours
    // of the same bytes are not read again.
    thread_local std::string last;
    thread_local MenuColours colours{};
    if (object.loaded != last) {
        colours = DecodeColours(StoredSettings(object.loaded));
        last = object.loaded;
    }
    return colours;
}

std::string ColourText(COLORREF clr)
{
    char s[8];
    std::snprintf(s, sizeof s, "#%02X%02X%02X", GetRValue(clr), GetGValue(clr), GetBValue(clr));
    return s;
}

void WarnIfUnreadable(const MenuColours& c, const std::string& page, size_t object, std::ostream& err)
{
    const std::pair<const WCHAR*, std::pair<COLORREF, COLORREF>> pairs[] = {
        {u"Text on background", {c.text, c.background}},
        {u"Text hover on background hover", {c.textHover, c.backgroundHover}}};
    for (const auto& [what, colours] : pairs)
        if (TdContrastRatio(colours.first, colours.second) < kTdReadableContrast)
            err << "tierdrop-host: warning: page " << page << ", object " << object << ": "
                << TdContrastNote(what, colours.first, colours.second).ToUtf8() << "\n";
}

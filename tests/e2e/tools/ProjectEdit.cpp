// tdp-edit: changes style settings of objects in a host project file (.tdp).
//
//   tdp-edit PROJECT [--page NAME] [--object N | --all] SETTING...
//
// SETTING is one of
//   --animation I          effect index (0 to 4 are the five effects)
//   --font-size P          size in points, also stored for the current breakpoint (-1)
//   --font-style S         0 normal, 1 italic, 2 bold, 3 bold italic
//   --font-name NAME
//   --colour WHICH=RRGGBB  WHICH: text, background, text-hover, background-hover
//   --breakpoint-size I=P  store P points for breakpoint I, as OK on the style page does there
//
// The project is read and written in the host's format, the objects through their own Serialize,
// so everything else in the file stays as it was.
#include "SitewrightExtension.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr char kMagic[8] = {'T', 'D', 'P', 'R', 'O', 'J', '0', '1'};

struct Failure {
    std::string message;
};

struct Object {
    int rect[4];
    std::unique_ptr<CSitewrightExtension> ext;
};

struct Page {
    CString name;
    std::vector<Object> objects;
};

std::vector<Page> Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Failure{"cannot read '" + path + "': " + std::strerror(errno)};
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::string bytes = ss.str();
    CMemFile file(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    char magic[8];
    int version = 0;
    if (ar.Read(magic, 8) != 8 || std::memcmp(magic, kMagic, 8) != 0)
        throw Failure{"'" + path + "' is not a Tierdrop project"};
    ar >> version;
    if (version != 1)
        throw Failure{"'" + path + "' has project format version " + std::to_string(version)};
    std::vector<Page> pages(ar.ReadCount());
    for (Page& page : pages) {
        ar >> page.name;
        page.objects.resize(ar.ReadCount());
        for (Object& o : page.objects) {
            ar >> o.rect[0] >> o.rect[1] >> o.rect[2] >> o.rect[3];
            o.ext = std::make_unique<CSitewrightExtension>();
            o.ext->Serialize(ar);
        }
    }
    return pages;
}

void Save(const std::string& path, const std::vector<Page>& pages)
{
    CMemFile file(64 * 1024);
    {
        CArchive ar(&file, CArchive::store);
        ar.Write(kMagic, 8);
        ar << 1;
        ar.WriteCount(static_cast<DWORD>(pages.size()));
        for (const Page& page : pages) {
            ar << page.name;
            ar.WriteCount(static_cast<DWORD>(page.objects.size()));
            for (const Object& o : page.objects) {
                ar << o.rect[0] << o.rect[1] << o.rect[2] << o.rect[3];
                o.ext->Serialize(ar);
            }
        }
        ar.Close();
    }
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.Data().data()), static_cast<std::streamsize>(file.Data().size()));
        if (!out.flush())
            throw Failure{"cannot write '" + tmp + "'"};
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0)
        throw Failure{"cannot replace '" + path + "': " + std::strerror(errno)};
}

int Number(const std::string& s, const std::string& what)
{
    size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(s, &used);
    } catch (...) {
        used = 0;
    }
    if (s.empty() || used != s.size())
        throw Failure{what + " must be a whole number, not '" + s + "'"};
    return v;
}

COLORREF Colour(const std::string& hex)
{
    std::string h = !hex.empty() && hex[0] == '#' ? hex.substr(1) : hex;
    if (h.size() != 6 || h.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw Failure{"a colour is six hexadecimal digits RRGGBB, not '" + hex + "'"};
    unsigned v = static_cast<unsigned>(std::stoul(h, nullptr, 16));
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

std::pair<std::string, std::string> Pair(const std::string& s, const std::string& option)
{
    auto eq = s.find('=');
    if (eq == std::string::npos)
        throw Failure{option + " wants NAME=VALUE, not '" + s + "'"};
    return {s.substr(0, eq), s.substr(eq + 1)};
}

using Setting = std::pair<std::string, std::string>;

void Apply(CSitewrightExtension& o, const Setting& s)
{
    const auto& [name, value] = s;
    if (name == "--animation") {
        o.m_nAnimation = Number(value, name);
    } else if (name == "--font-size") {
        o.m_nFontSize = Number(value, name);
        o.StoreBreakpointData();
    } else if (name == "--font-style") {
        o.m_nFontStyle = Number(value, name);
    } else if (name == "--font-name") {
        o.m_strFontName = CString::FromUtf8(value);
    } else if (name == "--colour") {
        auto [which, hex] = Pair(value, name);
        COLORREF c = Colour(hex);
        if (which == "text")
            o.m_clrText = c;
        else if (which == "background")
            o.m_clrBackground = c;
        else if (which == "text-hover")
            o.m_clrTextHover = c;
        else if (which == "background-hover")
            o.m_clrBackgroundHover = c;
        else
            throw Failure{"--colour knows text, background, text-hover and background-hover, not '" + which + "'"};
    } else if (name == "--breakpoint-size") {
        auto [index, points] = Pair(value, name);
        o.m_mapBreakpointData.SetAt(IntToText(Number(index, "the breakpoint")), IntToText(Number(points, name)));
    }
}

int Run(const std::vector<std::string>& args)
{
    std::string path, pageName;
    int objectIndex = 0;
    bool all = false;
    std::vector<Setting> settings;
    const std::vector<std::string> settingNames = {"--animation", "--font-size",  "--font-style",
                                                   "--font-name", "--colour",     "--breakpoint-size"};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size())
                throw Failure{"the option " + a + " needs a value"};
            return args[++i];
        };
        if (a == "--page")
            pageName = value();
        else if (a == "--object")
            objectIndex = Number(value(), a);
        else if (a == "--all")
            all = true;
        else if (std::find(settingNames.begin(), settingNames.end(), a) != settingNames.end())
            settings.emplace_back(a, value());
        else if (a.rfind("--", 0) == 0 || !path.empty())
            throw Failure{"unexpected argument '" + a + "'"};
        else
            path = a;
    }
    if (path.empty() || settings.empty())
        throw Failure{"usage: tdp-edit PROJECT [--page NAME] [--object N | --all] SETTING..."};

    std::vector<Page> pages = Load(path);
    int changed = 0;
    for (Page& page : pages) {
        if (!all && !(pageName.empty() ? &page == &pages.front() : page.name.ToUtf8() == pageName))
            continue;
        for (size_t k = 0; k < page.objects.size(); ++k) {
            if (!all && static_cast<int>(k) != objectIndex)
                continue;
            for (const Setting& s : settings)
                Apply(*page.objects[k].ext, s);
            ++changed;
        }
    }
    if (changed == 0)
        throw Failure{"no object of '" + path + "' matches the page and object given"};
    Save(path, pages);
    std::cout << "changed " << changed << " object(s) of " << path << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const Failure& f) {
        std::cerr << "tdp-edit: " << f.message << "\n";
    } catch (const CArchiveException& e) {
        std::cerr << "tdp-edit: " << e.Describe() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "tdp-edit: " << e.what() << "\n";
    }
    return 1;
}

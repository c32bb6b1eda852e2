// tdp-edit: changes settings of objects in a host project file (.tdp) that the host can only
// change through the property sheet. The project is read and written by the host's project unit,
// the objects through their own Serialize, so everything else in the file stays as it was.
#include "MenuOutline.h"
#include "OutputText.h"
#include "Project.h"
#include "SitewrightExtension.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

// The module is linked in: its factory pair makes the objects.
extern "C" CExtensionObject* CreateExtensionObject();
extern "C" void DeleteExtensionObject(CExtensionObject* pObject);

namespace {

// Run cuts the closing newline off this text when it puts it in an error message, so the text has
// to keep ending in exactly one.
const char kUsage[] = "usage: tdp-edit PROJECT [--page NAME] [--object N | --all] SETTING...\n";
const char kHelp[] =
    "\n"
    "Changes the object N (from 0, default 0) of the page NAME (default: the first page), or with\n"
    "--all every object of the project, and saves the project. SETTING is one of\n"
    "  --animation I          the effect, 0 to 4 (Effect 1 to Effect 5)\n"
    "  --font-size P          the size in points, 6 to 96, also stored for the main layout\n"
    "  --font-style S         0 normal, 1 italic, 2 bold, 3 bold italic\n"
    "  --font-name NAME       the font family\n"
    "  --colour WHICH=RRGGBB  WHICH: text, background, text-hover, background-hover\n"
    "  --breakpoint-size I=P  P points (6 to 96) for breakpoint I (0 or more), as OK on the style\n"
    "                         page stores it there\n"
    "  --menu FILE            the whole menu from FILE (UTF-8): one item a line, TEXT, then\n"
    "                         optionally a tab and the address, and a tab and the target; each\n"
    "                         leading tab puts the item one level below the item before it\n"
    "  --chains N=DEPTH       the whole menu as N chains of DEPTH items \"I0\", \"I1\"..., each\n"
    "                         the only sub-item of the one before (a deep menu beyond what a\n"
    "                         menu file of the read limit could hold)\n";

// Turns "RRGGBB", with or without a leading '#', into a COLORREF, which holds red in its lowest
// byte: "#FF8000" is parsed as 0xFF8000 and becomes RGB(255, 128, 0), stored as 0x0080FF.
COLORREF Colour(const std::string& hex)
{
    std::string h = !hex.empty() && hex[0] == '#' ? hex.substr(1) : hex;
    // Checked before std::stoul, which would accept a sign, leading spaces or a 0x prefix and
    // would silently stop at the first character that is no digit.
    if (h.size() != 6 || h.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw HostError{"a colour is six hexadecimal digits RRGGBB, not '" + hex + "'"};
    unsigned v = static_cast<unsigned>(std::stoul(h, nullptr, 16));
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// Splits at the first '=', so "a=b=c" gives "a" and "b=c". Either half may come out empty; the
// callers check what they get.
std::pair<std::string, std::string> Pair(const std::string& s, const std::string& option)
{
    auto eq = s.find('=');
    if (eq == std::string::npos)
        throw HostError{option + " wants NAME=VALUE, not '" + s + "'"};
    return {s.substr(0, eq), s.substr(eq + 1)};
}

// Both bounds belong to the range. The text in what names the value in the error message, so
// callers pass the option or a phrase such as "the depth".
int InRange(const std::string& s, const std::string& what, int low, int high)
{
    const int v = ParseInt(s, what);
    if (v < low || v > high)
        throw HostError{what + " must be " + std::to_string(low) + " to " + std::to_string(high) + ", not " + s};
    return v;
}

// The menu file, an outline as `tierdrop-host menu` reads it; items as that file gives them.
void ReadMenu(const std::string& path, CMenuItemArray& menu)
{
    Outline outline;
    try {
        outline = ReadOutline(ReadFile(path));
    } catch (const HostError& e) {
        throw HostError{path + ": " + e.message};
    }
    CMenuItemArray items;
    // levels[d] points to the list that takes the next item of depth d; the last entry is the
    // child list of the item added last.
    std::vector<CMenuItemArray*> levels{&items};
    for (const OutlineEntry& e : outline) {
        CMenuItem item;
        item.m_strText = CString::FromUtf8(e.text);
        item.m_strUrl = CString::FromUtf8(e.url);
        item.m_strTarget = CString::FromUtf8(e.target);
        // Going back to a shallower depth drops the deeper lists. After items of depth 0, 1 and 2
        // there are four entries; another item of depth 1 cuts them to two, and the last is then
        // the child list of the depth 0 item. An entry may be at most one level deeper than the
        // one before it, or resize would add null pointers.
        levels.resize(static_cast<size_t>(e.depth) + 1);
        CMenuItemArray& level = *levels.back();
        const int i = level.Add(item);
        // The address is taken after Add, which may move the items of this level. Pointers into
        // the children of those items were dropped by the resize above, and the lists further up
        // are not touched, so the remaining pointers stay valid.
        levels.push_back(&level.ElementAt(i).m_arrChildren);
    }
    // The old menu is replaced only after the whole file has been read, so a read error leaves it
    // as it was.
    menu.RemoveAll();
    for (int i = 0; i < items.GetSize(); ++i)
        menu.Add(items.ElementAt(i));
}

using Setting = std::pair<std::string, std::string>;

// Sets one option on one object in memory. A bad value throws before its own field is assigned,
// but settings applied earlier stay on the object; the file is unaffected because Run saves only
// after the last object.
void Apply(CSitewrightExtension& o, const Setting& s)
{
    const auto& [name, value] = s;
    if (name == "--animation") {
        o.m_nAnimation = InRange(value, name, 0, 4);
    } else if (name == "--font-size") {
        o.m_nFontSize = InRange(value, name, 6, 96);
        // Comes after the assignment so that the new size is the one in place when the breakpoint
        // data is stored.
        o.StoreBreakpointData();
    } else if (name == "--font-style") {
        o.m_nFontStyle = InRange(value, name, 0, 3);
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
            throw HostError{"--colour knows text, background, text-hover and background-hover, not '" + which + "'"};
    } else if (name == "--breakpoint-size") {
        auto [index, points] = Pair(value, name);
        const int i = InRange(index, "the breakpoint", 0, 999);
        // The map holds text on both sides: "3=14" stores "14" under the key "3".
        o.m_mapBreakpointData.SetAt(IntToText(i), IntToText(InRange(points, name, 6, 96)));
    } else if (name == "--menu") {
        ReadMenu(value, o.m_arrMenuItems);
    } else if (name == "--chains") {
        auto [chains, depth] = Pair(value, name);
        const int n = InRange(chains, "the number of chains", 0, 100000);
        const int d = InRange(depth, "the depth", 1, CArchive::kMaxDepth);
        // Like --menu, this replaces the whole menu, so the later of the two on the command line
        // wins. Zero chains leave the menu empty.
        o.m_arrMenuItems.RemoveAll();
        for (int c = 0; c < n; ++c) {
            // Each chain starts again at the top-level list, and list then steps into the children
            // of the item just made: 2=3 gives two top-level items I0, each holding I1, which
            // holds I2.
            CMenuItemArray* list = &o.m_arrMenuItems;
            for (int i = 0; i < d; ++i) {
                CMenuItem& item = list->AddNew();
                item.m_strText.Format(u"I%d", i);
                list = &item.m_arrChildren;
            }
        }
    }
}

int Run(const std::vector<std::string>& args)
{
    std::string path, pageName;
    int objectIndex = 0;
    bool all = false;
    std::vector<Setting> settings;
    const std::vector<std::string> settingNames = {"--animation", "--font-size", "--font-style",    "--font-name",
                                                   "--colour",    "--menu",      "--breakpoint-size",
                                                   "--chains"};
    // Looked for before the other arguments are parsed, so a help option wins wherever it stands,
    // even in the place of another option's value.
    if (std::find(args.begin(), args.end(), "--help") != args.end() ||
        std::find(args.begin(), args.end(), "-h") != args.end()) {
        std::cout << kUsage << kHelp;
        return 0;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves the loop's own index on, so the value is not parsed again as an argument. It is
        // taken as it stands, even when it begins with "--".
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size())
                throw HostError{"the option " + a + " needs a value"};
            return args[++i];
        };
        if (a == "--page")
            pageName = value();
        else if (a == "--object")
            objectIndex = InRange(value(), a, 0, 999);
        else if (a == "--all")
            all = true;
        else if (std::find(settingNames.begin(), settingNames.end(), a) != settingNames.end())
            settings.emplace_back(a, value());
        else if (a.rfind("--", 0) == 0 || !path.empty())
            throw HostError{"unexpected argument '" + a + "'"};
        else
            path = a;
    }
    if (path.empty() || settings.empty())
        throw HostError{std::string(kUsage, sizeof kUsage - 2) + " (tdp-edit --help tells more)"};

    CProject project(CObjectFactory{CreateExtensionObject, DeleteExtensionObject});
    project.Load(path);
    int changed = 0;
    for (HostPage& page : project.pages) {
        // Without --all, an empty name selects the first page by its address, while a given name
        // selects every page that bears it. With --all, both --page and --object are ignored.
        if (!all && !(pageName.empty() ? &page == &project.pages.front() : page.name == pageName))
            continue;
        for (size_t k = 0; k < page.objects.size(); ++k) {
            if (!all && static_cast<int>(k) != objectIndex)
                continue;
            // Settings run in command-line order, so a repeated option ends with its last value.
            // The unchecked cast relies on the project's objects coming from the linked module's
            // factory.
            for (const Setting& s : settings)
                Apply(static_cast<CSitewrightExtension&>(*page.objects[k].object), s);
            ++changed;
        }
    }
    // Thrown before Save, so a page or object that does not exist leaves the file unwritten.
    if (changed == 0)
        throw HostError{"no object of '" + path + "' matches the page and object given"};
    project.Save(path);
    std::cout << "changed " << changed << " object(s) of " << path << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const HostError& e) {
        std::cerr << "tdp-edit: " << e.message << "\n";
    } catch (const CArchiveException& e) {
        std::cerr << "tdp-edit: " << e.Describe() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "tdp-edit: " << e.what() << "\n";
    }
    return 1;
}

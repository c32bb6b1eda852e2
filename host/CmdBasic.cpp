// The project commands: new, get, links, relink, resave, info, demo.
#include "Gdi.h"
#include "HostApp.h"
#include "LoadRegion.h"
#include "DesignPreview.h"
#include "Project.h"
#include "PublishSite.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <sstream>
#include <sys/stat.h>

const std::vector<std::string> kDefaultPages = {"index"};

// Builds the project in memory only; saving is left to the caller. Each name is checked before its
// page gets objects, and compared with the pages already added, so index,about,index throws at the
// third name. A throw discards the whole project.
CProject MakeProject(CLoadedModule& module, const std::vector<std::string>& pageNames, int objectsPerPage)
{
    CProject project(module);
    for (const auto& name : pageNames) {
        CheckPageName(DecodeOutside(name, "the page name"));
        for (const auto& p : project.pages)
            if (p.name == name)
                throw HostError{"the page name '" + name + "' is given twice"};
        HostPage page{name, {}};
        for (int i = 0; i < objectsPerPage; ++i)
            page.objects.push_back(project.NewObject());
        project.pages.push_back(std::move(page));
    }
    return project;
}

namespace {

// Empty entries between commas are kept: a,,b gives three names, the middle one empty. A trailing
// comma adds nothing, and an empty string gives an empty list.
std::vector<std::string> SplitList(const std::string& s)
{
    std::vector<std::string> out;
    std::string cur;
    std::istringstream in(s);
    while (std::getline(in, cur, ','))
        out.push_back(cur);
    return out;
}

// Any failure of stat counts as absent, including a folder that may not be searched or a link
// whose target is gone.
bool Exists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

// The reference points into project, so it must not outlive it.
HostObject& SelectedObject(HostContext& c, CProject& project)
{
    return project.Object(c.args.Get("--page"), c.args.GetInt("--object", 0));
}

// Must stay above the commands: their static objects copy this list while being built, and statics
// in one source file are built from top to bottom.
const std::vector<std::string> kSelect = {"--page", "--object"};

// Takes a by value, so the shared kSelect list is left unchanged when a command appends its own
// options.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The two numbers after the option lists are the least and most positional arguments. The options
// and the page names are checked before Save, so a bad one ends the command before the project is
// written.
const RegisterHostCommand kNew{HostCommand{
    "new", "new PROJECT [--pages NAME,...] [--objects N] [--force]   create a project, one menu per page",
    {"--pages", "--objects"}, {"--force"}, 1, 1,
    [](HostContext& c) {
        const std::string& path = c.args.positional[0];
        if (Exists(path) && !c.args.Has("--force"))
            throw HostError{"'" + path + "' exists already; give --force to replace it"};
        CProjectFile file(path);
        std::vector<std::string> names = c.args.Has("--pages") ? SplitList(c.args.Get("--pages"))
                                                               : kDefaultPages;
        int n = c.args.GetInt("--objects", 1);
        // The limit is per page: three pages with --objects 100 make 300 menus.
        if (n < 1 || n > 100)
            throw HostError{"--objects must be between 1 and 100"};
        CProject project = MakeProject(c.module, names, n);
        // The existence check ran before the file object was made, so Save is told about --force
        // as well.
        file.Save(project, c.args.Has("--force"));
        std::cout << "created " << path << " with " << names.size() << " page(s)\n";
        return 0;
    },
    "Writes a new project file. Each page (default: one page, index) gets N menus (default 1,\n"
    "at most 100) with the default menu and style. A page name becomes the published file name\n"
    "NAME.html, so it names no folder. An existing file is kept unless --force is given.\n"}};

// Works on a loaded copy and never saves, so the folder entries and breakpoint data set here last
// only for this run.
const RegisterHostCommand kGet{HostCommand{
    "get",
    "get PROJECT WHAT [--page NAME] [--object N] [--folder ENTRY]... [--load I] [--breakpoint I] [--site FILE]"
    "   write one operation's result",
    Concat(kSelect, {"--folder", "--load", "--breakpoint", "--site"}), {}, 0, 2,
    [](HostContext& c) {
        // A project given without a WHAT also ends here, before its file is opened.
        if (c.args.positional.size() < 2) {
            std::cout << "WHAT is one of:\n" << GetterList();
            return 0;
        }
        const std::string& what = c.args.positional[1];
        auto& getters = HostGetters();
        auto it = getters.find(what);
        // Looked up before loading, so a mistyped WHAT is reported without reading the project.
        if (it == getters.end()) {
            std::string known;
            for (auto& g : getters)
                known += (known.empty() ? "" : ", ") + g.first;
            throw HostError{"unknown WHAT '" + what + "'; known: " + known};
        }
        CProject project(c.module);
        project.Load(c.args.positional[0]);
        HostPage& page = project.Page(c.args.Get("--page"));
        HostObject& object = SelectedObject(c, project);
        int load = c.args.GetInt("--load", 0);
        CStringArray folders = ToStringArray(c.args.All("--folder"), "the folder entry");
        // The whole page is prepared, not just the selected object, because the getter receives
        // the page too and may ask its other objects. Folders are set before the breakpoint data
        // is loaded.
        for (HostObject& o : page.objects) {
            if (c.args.Has("--folder"))
                o.object->SetPublishFolders(folders);
            if (c.args.Has("--load"))
                o.object->LoadBreakpointData(load, 0);
        }
        GetterContext g{c, project, page, object};
        std::string out = it->second(g);
        // Written by length with no line end added, so the output holds just the getter's bytes. A
        // failed write, such as on a full disk, turns into exit code 1 after the flush.
        std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
        std::cout.flush();
        return std::cout ? 0 : 1;
    },
    "Writes to standard output what one operation of one object returns, exactly as the module\n"
    "returns it (UTF-8). The object is number N (from 0) of the page NAME (default: the first\n"
    "page). Before the call every object of the page is given the --folder entries and, with\n"
    "--load I, the data of breakpoint I (-1 is the main size). Without WHAT, lists the WHATs.\n\n" +
        std::string(kFolderEntryHelp)}};

const RegisterGetter kHtml{"html", [](GetterContext& g) { return ToUtf8(g.object.object->GetHtml(u"")); },
                           "the menu's markup, with the $ID$ placeholder"};

// Also what the shell completes --page with.
const RegisterGetter kPages{"pages",
                            [](GetterContext& g) {
                                std::string out;
                                for (const HostPage& p : g.project.pages)
                                    out += p.name + "\n";
                                return out;
                            },
                            "the project's page names, one a line"};

const RegisterHostCommand kLinks{HostCommand{
    "links", "links PROJECT [--page NAME] [--object N]   list every menu item's link by index", kSelect, {}, 1, 1,
    [](HostContext& c) {
        CProject project(c.module);
        project.Load(c.args.positional[0]);
        CExtensionObject& o = *SelectedObject(c, project).object;
        int n = o.GetURLCount();
        std::string out = std::to_string(n) + "\n";
        // Rising order suits the extension's link cursor, which moves on from the last item found
        // instead of searching from the top. A menu with links a.html and b.html prints 2, then 0
        // and a.html, then 1 and b.html.
        for (int i = 0; i < n; ++i)
            out += std::to_string(i) + "\t" + ToUtf8(o.GetURL(i)) + "\n";
        std::cout << out;
        return 0;
    },
    "Writes the number of links, then one line per menu item: its index (depth first, from 0),\n"
    "a tab and its address. relink takes the same index.\n"}};

// Saving is the last step that can fail: a bad index or an undecodable URL throws first and leaves
// the stored project as it was.
const RegisterHostCommand kRelink{HostCommand{
    "relink", "relink PROJECT INDEX URL [--page NAME] [--object N]   change one item's link and save", kSelect, {}, 3,
    3, [](HostContext& c) {
        const std::string& path = c.args.positional[0];
        CProjectFile file(path); // held until saved: another change of this project waits
        CProject project(c.module);
        file.Load(project);
        CExtensionObject& o = *SelectedObject(c, project).object;
        int index = ParseInt(c.args.positional[1], "the item index");
        int n = o.GetURLCount();
        // The index counts within the selected object alone. With 32 items, 0 to 31 pass and 32 is
        // refused.
        if (index < 0 || index >= n)
            throw HostError{"item index " + std::to_string(index) + " is outside the menu (0 to " +
                            std::to_string(n - 1) + ")"};
        o.SetURL(index, DecodeOutside(c.args.positional[2], "the URL"));
        file.Save(project);
        std::cout << "item " << index << " of " << path << " now links to " << c.args.positional[2] << "\n";
        return 0;
    },
    "Gives the item INDEX (as links lists them) the address URL and saves the project. A second\n"
    "command that changes the same project meanwhile waits until this one has saved.\n"
    "A local file is linked as file:///PATH; publish copies it into the site.\n"}};

const RegisterHostCommand kResave{HostCommand{
    "resave", "resave PROJECT OUT   load every object and store it again into OUT", {}, {}, 2, 2,
    [](HostContext& c) {
        CProjectFile out(c.args.positional[1]); // before reading, in case OUT is PROJECT
        CProject project(c.module);
        project.LoadToKeep(c.args.positional[0]);
        // The order from here on matters. Save still reads the loaded objects, so it comes before
        // the region is given back. KeepUntilExit comes before that too, because project itself
        // goes out of scope only at the return. Afterwards only the argument text is used.
        out.Save(project);
        project.KeepUntilExit();
        TdLoadRegion::GiveBackBeforeExit(); // nothing loaded is used again
        std::cout << "saved " << c.args.positional[1] << "\n";
        return 0;
    },
    "Reads PROJECT, lets every object store itself again and writes the result to OUT.\n"}};

// Puts the 14-byte bitmap file header in front of the bits, which already begin with their own
// 40-byte header. The file is written only once it is complete in memory.
void WriteBitmapFile(HBITMAP hBitmap, const std::string& path)
{
    std::vector<BYTE> dib;
    if (!TdGetBitmapBits(hBitmap, dib) || dib.size() < sizeof(BITMAPINFOHEADER))
        throw HostError{"the module gave no toolbar bitmap"};
    const DWORD fileSize = static_cast<DWORD>(14 + dib.size());
    const DWORD offset = 14 + 40; // no colour table at 24 bits
    std::string out = "BM";
    // Writes the three header fields low byte first, whatever the machine's byte order. For 16 by
    // 16 pixels at 24 bits, the bits take 40 + 768 = 808 bytes, so the file size is 822, stored as
    // 36 03 00 00. The middle field is reserved and zero.
    for (DWORD v : {fileSize, DWORD(0), offset})
        for (int k = 0; k < 4; ++k)
            out += static_cast<char>((v >> (8 * k)) & 0xFF);
    out.append(reinterpret_cast<const char*>(dib.data()), dib.size());
    WriteFileAtomically(path, out);
}

const RegisterHostCommand kInfo{HostCommand{
    "info", "info [--bitmap OUT.bmp]   toolbar text, description, version; the toolbar bitmap as a file",
    {"--bitmap"}, {}, 0, 0, [](HostContext& c) {
        WCHAR buf[256];
        c.module.GetToolbarText(buf, 256);
        // Converted at once, because the next call reuses buf.
        std::string text = ToUtf8(CString(buf));
        c.module.GetDescription(buf, 256);
        std::string description = ToUtf8(CString(buf));
        // The version is asked of an object, so one is made in a project that is never saved.
        CProject scratch(c.module);
        HostObject o = scratch.NewObject();
        if (c.args.Has("--bitmap")) {
            HBITMAP h = c.module.GetToolbarBitmap();
            // Frees the bitmap on every way out of this block, including when WriteBitmapFile
            // throws.
            struct Free {
                HBITMAP h;
                ~Free() { DeleteObject(h); }
            } owned{h};
            WriteBitmapFile(h, c.args.Get("--bitmap"));
        }
        std::cout << "toolbar text: " << text << "\n"
                  << "description: " << description << "\n"
                  << "version: " << o.object->GetVersion() << "\n"
                  << "module: " << c.module.m_path << "\n";
        if (c.args.Has("--bitmap"))
            std::cout << "bitmap: " << c.args.Get("--bitmap") << "\n";
        return 0;
    },
    "Shows what the module tells the host about itself; --bitmap writes its toolbar bitmap.\n"}};

// Items of the default menu by index: the first and the last of its 32 items.
constexpr int kHomeItem = 0;
// These indexes count depth first, as SetURL does, and hold only for the default menu. If that
// menu changes, they must follow.
constexpr int kAboutItem = 31;

const RegisterHostCommand kDemo{HostCommand{
    "demo", "demo OUTDIR   publish a demo site of three pages into OUTDIR", {}, {}, 1, 1, [](HostContext& c) {
        const std::string& dir = c.args.positional[0];
        // An existing folder is reused. Only the last part of the path is created, so its parent
        // must exist.
        if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)
            throw HostError{"cannot create the folder '" + dir + "': " + std::strerror(errno)};
        CProject project = MakeProject(c.module, {"index", "about", "contact"}, 1);
        for (HostPage& page : project.pages) {
            // front() is valid because MakeProject was asked for one object per page.
            CExtensionObject& o = *page.objects.front().object;
            o.SetURL(kHomeItem, u"./index.html");
            o.SetURL(kAboutItem, u"./about.html");
        }
        // The links are set before this, so the saved project, the preview and the published pages
        // all carry them. The file object is a temporary, gone by the end of this statement.
        CProjectFile(dir + "/demo.tdp").Save(project);
        WritePreviewPng(project.pages.front().objects.front(), dir + "/preview.png");
        // A result other than 0 becomes the exit code and suppresses the closing message, but the
        // project file and preview already written stay in the folder.
        int rc = PublishProject(project, dir, {"js|scripts"}, {}, std::cout);
        if (rc == 0)
            std::cout << "demo project: " << dir << "/demo.tdp\nopen " << dir << "/index.html in a browser\n";
        return rc;
    },
    "Makes a project of three pages (index, about, contact) with one menu each, saves it as\n"
    "OUTDIR/demo.tdp, draws OUTDIR/preview.png and publishes the site into OUTDIR with the\n"
    "scripts in OUTDIR/scripts.\n"}};

} // namespace

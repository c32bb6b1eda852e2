// `menu PROJECT --export | --import FILE`: an object's menu out as an outline, and in again from
// an outline or an HTML page.
#include "HostApp.h"
#include "MenuOutline.h"

#include <iostream>

namespace {

// Export only reads the project, while import changes it. Import reads and parses its whole source
// before it opens the project file, so a source that cannot be read as a menu stops the command
// before the project is held or loaded.
const RegisterHostCommand kMenu{HostCommand{
    "menu", "menu PROJECT --export | --import FILE [--page NAME] [--object N]   a menu out as an outline, or in",
    {"--page", "--object", "--import"}, {"--export"}, 1, 1,
    [](HostContext& c) {
        const std::string& path = c.args.positional[0];
        // The two tests are equal both when neither option is given and when both are, so one
        // comparison refuses either case.
        if (c.args.Has("--export") == c.args.Has("--import"))
            throw HostError{"menu wants one of --export and --import FILE"};
        if (c.args.Has("--export")) {
            CProject project(c.module);
            project.Load(path);
            const std::string out = WriteOutline(ReadObjectMenu(*project.Object(c.args.Get("--page"), c.args.GetInt("--object", 0)).object));
            std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
            // Flushed before the stream is tested, so that a failed write, on a full disk for
            // instance, ends in exit code 1.
            std::cout.flush();
            return std::cout ? 0 : 1;
        }
        const std::string source = c.args.Get("--import");
        const std::string text = ReadFile(source);
        DecodeOutside(text, "'" + source + "'");
        Outline menu;
        try {
            menu = LooksLikeHtml(text) ? ReadHtmlMenu(text) : ReadOutline(text);
        } catch (const HostError& e) {
            // The readers are given only the text, so the file's name is put in front of their
            // message here.
            throw HostError{source + ": " + e.message};
        }
        CProjectFile file(path); // held until saved: another change of this project waits
        CProject project(c.module);
        // Loaded only once the file is held: with an earlier load, Save could overwrite a change
        // another command had made in between.
        file.Load(project);
        // This changes the project in memory; an exception here leaves Save unreached.
        ReplaceObjectMenu(*project.Object(c.args.Get("--page"), c.args.GetInt("--object", 0)).object, menu);
        file.Save(project);
        // Told after Save has returned. Three entries on two levels read "3 entries at 2 levels",
        // a single one "1 entry at 1 level".
        std::cout << "read " << menu.size() << " entr" << (menu.size() == 1 ? "y" : "ies") << " at "
                  << OutlineLevels(menu) << " level" << (OutlineLevels(menu) == 1 ? "" : "s") << " from " << source
                  << "; saved " << path << "\n";
        return 0;
    },
    "--export writes the menu of object N (from 0) of the page NAME (default: the first page) to\n"
    "standard output as an outline: UTF-8, one entry a line, a leading tab for each level below\n"
    "the top, the text, then a tab and the address, then a tab and the target; empty fields at\n"
    "the end of a line are left out with their tab.\n\n"
    "--import FILE replaces that menu with the one in FILE and saves the project. FILE is an\n"
    "outline as --export writes it, or an HTML page: then the menu is the first <nav> holding a\n"
    "list of links, else the largest list (<ul> or <ol>) of <li> with <a>; each link gives the\n"
    "entry's text, address (href) and target, a list inside an item the entries below it. Nothing\n"
    "is written when FILE holds no menu; an outline's faults are named by line. The outline does\n"
    "not carry which branches the editor shows folded: imported entries are shown unfolded.\n"}};

} // namespace

// `edit PROJECT`: the object's property sheet, as the site builder opens it, and the project
// saved again only when the object's stored data changed.
#include "HostApp.h"
#include "FrameWindow.h"
#include "Project.h"
#include "Publish.h"

#include <cstdlib>
#include <iostream>

namespace {

bool HasDisplay()
{
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v)
            return true;
    return false;
}

std::string StoredBytes(const HostObject& o)
{
    CMemFile file(4096);
    CArchive ar(&file, CArchive::store);
    o.object->Serialize(ar);
    ar.Close();
    const auto& data = file.Data();
    return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

struct FrameWindow {
    HWND hWnd = TdCreateFrameWindow(u"tierdrop-host");
    ~FrameWindow() { TdDestroyFrameWindow(hWnd); }
};

const RegisterHostCommand kEdit{HostCommand{
    "edit",
    "edit PROJECT [--page NAME] [--object N] [--site FILE]   edit an object in its property sheet and save the "
    "project if it changed",
    {"--page", "--object", "--site"}, {}, 1, 1, [](HostContext& c) {
        // A sheet on no screen would wait for ever for a user who cannot see it.
        if (!HasDisplay())
            throw HostError{"edit opens a window and needs a display: DISPLAY or WAYLAND_DISPLAY is not set"};
        const std::string& path = c.args.positional[0];
        CProjectFile file(path); // held while the sheet is open: another change of this project waits
        CProject project(c.module);
        file.Load(project);
        HostPage& page = project.Page(c.args.Get("--page"));
        HostObject& object = project.Object(page.name, c.args.GetInt("--object", 0));
        const CString site = c.args.Has("--site") ? ReadSiteFile(c.args.Get("--site"))
                                                  : CString::FromUtf8(HostSiteStructure(project, page.name));
        object.object->SetSiteStructure(site);

        const std::string before = StoredBytes(object);
        {
            FrameWindow frame;
            if (!frame.hWnd)
                throw HostError{"cannot open a window on this display"};
            object.object->Properties(frame.hWnd);
        }
        if (StoredBytes(object) == before) {
            std::cout << "the object is unchanged; " << path << " is left as it was\n";
            return 0;
        }
        file.Save(project);
        std::cout << "the object changed; saved " << path << "\n";
        return 0;
    },
    "Opens the property sheet of object N (default 0) of page NAME (default: the first page) on\n"
    "the display in DISPLAY. The page picker shows the project's pages, NAME as the current one,\n"
    "or the site described in FILE. When the sheet closes the project is saved again, replacing\n"
    "the file only once the new one is complete, if the object's stored data changed; the command\n"
    "says which. OK without a change can still change the data: the tree stores which branches\n"
    "were open, and the font size is recorded for the current breakpoint. While the sheet is open,\n"
    "other commands that change the project wait for it."}};

} // namespace

// `edit PROJECT`: the object's property sheet, as the site builder opens it, and the project
// saved again only when the object's stored data changed.
#include "HostApp.h"
#include "Dialog.h"
#include "FrameWindow.h"
#include "Project.h"
#include "PublishSite.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool HasDisplay()
{
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v)
            return true;
    return false;
}

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Qt ends the program when it cannot reach the X server, so a local server is tried first: its
// socket, abstract or in /tmp/.X11-unix. Other displays are left to Qt.
bool XServerAnswers()
{
    const std::string display = Env("DISPLAY");
    const std::string qpa = Env("QT_QPA_PLATFORM");
    if (display.empty() || !Env("WAYLAND_DISPLAY").empty() || !(qpa.empty() || qpa == "xcb"))
        return true;
    std::string rest = display.compare(0, 5, "unix:") == 0 ? display.substr(4) : display;
    if (rest.empty() || rest[0] != ':')
        return true;
    const std::string socketPath = "/tmp/.X11-unix/X" + rest.substr(1, rest.find('.') - 1); // ":N.S": server N
    for (bool bAbstract : {true, false}) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return true;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const size_t at = bAbstract ? 1 : 0; // an abstract name starts with a zero byte
        socketPath.copy(addr.sun_path + at, std::min(socketPath.size(), sizeof addr.sun_path - at - 1));
        const socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + socketPath.size());
        const bool bConnected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
        ::close(fd);
        if (bConnected)
            return true;
    }
    return false;
}

// A box someone can see and answer: not on a display that is drawn off the screen.
bool CanShowBoxes()
{
    const std::string qpa = Env("QT_QPA_PLATFORM");
    return HasDisplay() && qpa.compare(0, 9, "offscreen") != 0 && qpa.compare(0, 7, "minimal") != 0 &&
           XServerAnswers();
}

// Started from the desktop there is no terminal to read a message: it is shown as well.
void ShowError(const std::string& message)
{
    if (CanShowBoxes())
        MessageBoxW(nullptr, CString::FromUtf8(message), CString::FromUtf8("tierdrop-host: " + message),
                    MB_OK | MB_ICONHAND);
}

// A lock held for longer than this is taken for another open sheet.
constexpr int kLockWaitMs = 3000;

bool EndsWith(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A project file named from the desktop that is not there yet is made, if the user says so.
// False when the user declined.
bool OfferToCreate(CLoadedModule& module, const std::string& path)
{
    struct stat st{};
    if (!EndsWith(path, ".tdp") || ::lstat(path.c_str(), &st) == 0 || errno != ENOENT || !CanShowBoxes())
        return true;
    const std::string question = "'" + path + "' does not exist. Create it with a menu on the page " +
                                 kDefaultPages.front() + "?";
    if (MessageBoxW(nullptr, CString::FromUtf8(question), CString::FromUtf8("tierdrop-host: " + question),
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    CProjectFile(path).Save(MakeProject(module, kDefaultPages, 1), false);
    std::cout << "created " << path << "\n";
    return true;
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
        if (!XServerAnswers())
            throw HostError{"edit opens a window and needs a display: no X server answers on " + Env("DISPLAY")};
        const std::string& path = c.args.positional[0];
        if (!OfferToCreate(c.module, path)) { // the user has answered: no box for it
            std::cerr << "tierdrop-host: '" << path << "' does not exist; nothing was created\n";
            return 1;
        }
        // Held while the sheet is open: another change of this project waits.
        CProjectFile file(path, kLockWaitMs);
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
    "other commands that change the project wait for it; another edit of it gives up after a few\n"
    "seconds. On a display, errors are shown in a message box as well, and a PROJECT ending in\n"
    ".tdp that does not exist is offered to be made with the default page.\n",
    ShowError}};

} // namespace

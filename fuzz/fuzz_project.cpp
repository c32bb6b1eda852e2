// Feeds arbitrary bytes to the host's project reader as a file on disk, through the
// read-change-write a command runs (lock, load, save): a refused file must leave its folder
// exactly as it was, and a project that loads must save and load back to the same bytes.
#include "HostApp.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <unistd.h>

namespace {

CLoadedModule* g_module = nullptr;
std::string g_dir;

std::set<std::string> Names()
{
    std::set<std::string> names;
    if (DIR* d = ::opendir(g_dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static CWinApp app(u"TierdropHost", u"tierdrop-host");
    g_module = new CLoadedModule(ExecutableFolder() + "/Tierdrop.uswx"); // as the host loads it
    // A memory-backed folder where there is one: each run writes the file.
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : tmp && *tmp ? tmp : "/tmp";
    std::string templ = base + "/td-fuzz-project-XXXXXX";
    if (!::mkdtemp(templ.data()))
        std::abort();
    g_dir = templ;
    std::atexit([] {
        ::unlink((g_dir + "/p.tdp").c_str());
        ::rmdir(g_dir.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = g_dir + "/p.tdp";
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(input.data(), static_cast<std::streamsize>(size));
    try {
        CProjectFile file(path);
        CProject project(*g_module);
        file.Load(project);
        file.Save(project);
    } catch (const HostError&) {
        if (ReadFile(path) != input || Names() != std::set<std::string>{"p.tdp"})
            std::abort(); // a refused file was changed, or something was left beside it
        return 0;
    }
    const std::string saved = ReadFile(path);
    CProject again(*g_module);
    again.Load(path);
    again.Save(path);
    if (ReadFile(path) != saved || Names() != std::set<std::string>{"p.tdp"})
        std::abort();
    return 0;
}

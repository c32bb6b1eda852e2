#pragma once
// The host driver's view of a loaded module and its command line.
#include "Project.h"

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The module, loaded by path, seen only through its exports.
class CLoadedModule : public CObjectFactory {
public:
    explicit CLoadedModule(const std::string& path); // throws HostError
    ~CLoadedModule();
    CLoadedModule(const CLoadedModule&) = delete;
    CLoadedModule& operator=(const CLoadedModule&) = delete;

    PFN_GetToolbarBitmap GetToolbarBitmap;
    PFN_GetToolbarText GetToolbarText;
    PFN_GetDescription GetDescription;
    std::string m_path;

private:
    void* m_handle;
};

// Parsed command line: positional words and options (an option may repeat).
struct Args {
    std::vector<std::string> positional;
    std::multimap<std::string, std::string> options;
    std::vector<std::string> All(const std::string& name) const;
    std::string Get(const std::string& name, const std::string& fallback = "") const;
    bool Has(const std::string& name) const { return options.count(name) != 0; }
    int GetInt(const std::string& name, int fallback) const; // throws HostError when not a number
};

struct HostContext {
    CLoadedModule& module;
    const Args& args;
};

// Commands register themselves; each file of host/ may add its own.
struct HostCommand {
    std::string name;
    std::string usage;   // shown by --help
    std::vector<std::string> valueOptions; // options that take a value, e.g. "--page"
    std::vector<std::string> flagOptions;  // options without a value
    size_t minPositional;
    size_t maxPositional;
    std::function<int(HostContext&)> run;
    std::string help;    // what `COMMAND --help` adds below the usage line
    // Also given each error, once printed: a command run from the desktop shows it there too.
    std::function<void(const std::string&)> showError = nullptr;
};
std::vector<HostCommand>& HostCommands();
struct RegisterHostCommand {
    explicit RegisterHostCommand(HostCommand command) { HostCommands().push_back(std::move(command)); }
};

// `get PROJECT WHAT`: each WHAT registers what it writes. The object is the selected one
// (--page, --object), after --folder entries and --load have been applied.
struct GetterContext {
    HostContext& host;
    CProject& project;
    HostPage& page;
    HostObject& object;
};
using Getter = std::function<std::string(GetterContext&)>;
std::map<std::string, Getter>& HostGetters();
std::map<std::string, std::string>& HostGetterHelp(); // one line per WHAT, for `get` without WHAT
struct RegisterGetter {
    RegisterGetter(const std::string& what, Getter getter, const std::string& help = "")
    {
        HostGetters()[what] = std::move(getter);
        HostGetterHelp()[what] = help;
    }
};
// The WHATs with their lines, as `get` without WHAT and `get --help` show them.
std::string GetterList();

// How a --folder entry is written, for the help of every command that takes one.
extern const char* const kFolderEntryHelp;
// Where the module is looked for, for --help and the manual page.
extern const char* const kModuleHelp;

// The manual page (roff) and the bash completion script, made from the commands' table and help.
void WriteManPage(std::ostream& out, const std::string& version);
void WriteBashCompletion(std::ostream& out);

// A project of the named pages, each holding objectsPerPage new objects; throws HostError.
CProject MakeProject(CLoadedModule& module, const std::vector<std::string>& pageNames, int objectsPerPage);
// The pages `new` makes when none are named.
extern const std::vector<std::string> kDefaultPages;


#pragma once
// The host driver's view of a loaded module, a project file and its command line.
#include "HostContract.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A failure the user is told about; the command exits non-zero and writes nothing.
struct HostError {
    std::string message;
};

// The module, loaded by path, seen only through its exports.
class CLoadedModule {
public:
    explicit CLoadedModule(const std::string& path); // throws HostError
    ~CLoadedModule();
    CLoadedModule(const CLoadedModule&) = delete;
    CLoadedModule& operator=(const CLoadedModule&) = delete;

    PFN_GetToolbarBitmap GetToolbarBitmap;
    PFN_GetToolbarText GetToolbarText;
    PFN_GetDescription GetDescription;
    PFN_CreateExtensionObject CreateExtensionObject;
    PFN_DeleteExtensionObject DeleteExtensionObject;
    std::string m_path;

private:
    void* m_handle;
};

struct ObjectDeleter {
    CLoadedModule* module;
    void operator()(CExtensionObject* p) const { module->DeleteExtensionObject(p); }
};
using ObjectPtr = std::unique_ptr<CExtensionObject, ObjectDeleter>;

struct HostObject {
    RECT rect{0, 0, 100, 48};
    ObjectPtr object;
};

struct HostPage {
    std::string name;
    std::vector<HostObject> objects;
};

// The project file: "TDPROJ01", the host's format version, then pages with their objects.
class CProject {
public:
    explicit CProject(CLoadedModule& module) : m_module(module) {}
    void Load(const std::string& path);        // throws HostError naming the file and offset
    // Writes beside and renames over (see WriteFileAtomically); a command that changes a project
    // it has read saves through CProjectFile (Project.h), which holds the project's lock.
    void Save(const std::string& path, bool bMayReplace = true) const;
    HostObject NewObject() const;              // defaults at (0, 0, 100, 48)

    HostPage& Page(const std::string& name);   // throws HostError for an unknown page
    HostObject& Object(const std::string& pageName, int index);

    std::vector<HostPage> pages;

private:
    CLoadedModule& m_module;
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

// Page names become published file names, so they must be plain names. The check runs on the
// text the module sees; throws HostError.
void CheckPageName(const CString& name);

// Outside text (an argument, a file) decoded as the module will see it. Text that is not
// well-formed UTF-8 is refused with a HostError naming `what` and the byte offset of the fault.
CString DecodeOutside(const std::string& bytes, const std::string& what);
// Bytes fit for a message: controls and every byte above 0x7F shown as \xHH.
std::string Printable(const std::string& bytes);

// Helpers shared by the commands.
std::string ToUtf8(const CString& s);
CStringArray ToStringArray(const std::vector<std::string>& items, const std::string& what); // throws HostError
// A file the user named (a project, a picture): written to a new file with a unique name beside
// it, synced, and renamed over it, so a failure leaves the old file whole. A link to a regular
// file is followed and the file it leads to replaced; anything else but a regular file at the
// path is refused. Throws HostError telling what became of the file.
void WriteFileAtomically(const std::string& path, const std::string& bytes, bool bMayReplace = true);
// A file in the publish folder: written beside and renamed into place the same way, but whatever
// stands at the path, a link included, is replaced and never written through.
void WriteSiteFile(const std::string& path, const std::string& bytes);
// A whole regular file of at most TD_MAX_READ_BYTES (64 MiB), read without blocking on a FIFO;
// throws HostError naming the file.
std::string ReadFile(const std::string& path);
// A whole decimal number, the whole text; throws HostError naming `what` otherwise.
int ParseInt(const std::string& text, const std::string& what);

// tierdrop-host: loads the Tierdrop module and drives it as the site builder does.
#include "HostApp.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

std::vector<HostCommand>& HostCommands()
{
    // The list is built on the first call, so a caller that runs before main, such as a static
    // initialiser, still finds it ready.
    static std::vector<HostCommand> commands;
    return commands;
}

std::map<std::string, Getter>& HostGetters()
{
    static std::map<std::string, Getter> getters;
    return getters;
}

std::map<std::string, std::string>& HostGetterHelp()
{
    static std::map<std::string, std::string> help;
    return help;
}

std::string GetterList()
{
    // Two passes: the longest name sets the column where the help texts start, then each line is
    // padded to it.
    size_t width = 0;
    for (const auto& g : HostGetters())
        width = std::max(width, g.first.size());
    std::string out;
    for (const auto& g : HostGetters()) {
        const std::string& line = HostGetterHelp()[g.first];
        // The gap is width + 3 less the name's length: with a longest name of 8, a name of 5 gets
        // 6 spaces and the longest gets 3. A getter without a help text gets no padding, so its
        // line has no trailing blanks.
        out += "  " + g.first + (line.empty() ? "" : std::string(width + 3 - g.first.size(), ' ') + line) + "\n";
    }
    return out;
}

const char* const kModuleHelp =
    "The module is loaded from " TD_MODULEDIR_FROM_BIN " (from this program's folder) where it is\n"
    "installed, else from beside this program, unless --plugin names another.\n";

const char* const kFolderEntryHelp =
    "A folder ENTRY is EXT|FOLDER: files ending in .EXT are published into the sub-folder FOLDER of\n"
    "the site, for example --folder 'js|scripts' puts the script files into scripts/. Quote the\n"
    "entry, since the shell reads | as a pipe. Case does not matter; for an extension given twice\n"
    "the later entry wins; FOLDER must stay inside the site.\n";

std::vector<std::string> Args::All(const std::string& name) const
{
    std::vector<std::string> out;
    auto range = options.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
        out.push_back(it->second);
    return out;
}

std::string Args::Get(const std::string& name, const std::string& fallback) const
{
    auto it = options.find(name);
    // An option given with an empty value returns that empty text; the fallback is for an option
    // that is absent.
    return it == options.end() ? fallback : it->second;
}

int Args::GetInt(const std::string& name, int fallback) const
{
    return Has(name) ? ParseInt(Get(name), "the value of " + name) : fallback;
}

namespace {

void PrintUsage(std::ostream& out)
{
    out << "usage: tierdrop-host [--plugin PATH] COMMAND ...\n"
           "       tierdrop-host COMMAND --help | --help | --version\n\ncommands:\n";
    for (const auto& c : HostCommands())
        out << "  " << c.usage << "\n";
    out << "\n" << kModuleHelp << "A --folder ENTRY is EXT|FOLDER, for example 'js|scripts'.\n"
           "tierdrop-host COMMAND --help tells more about one command.\n";
}

void PrintCommandHelp(const HostCommand& c, std::ostream& out)
{
    out << "usage: tierdrop-host " << c.usage << "\n";
    if (!c.help.empty())
        out << "\n" << c.help;
}

bool AsksForHelp(const std::vector<std::string>& words)
{
    // The search starts after the command's own name, so words must not be empty. The word counts
    // wherever it stands, even where an option's value would be.
    return std::any_of(words.begin() + 1, words.end(), [](const std::string& w) { return w == "--help" || w == "-h"; });
}

const HostCommand* FindCommand(const std::string& name)
{
    const auto& commands = HostCommands();
    auto it = std::find_if(commands.begin(), commands.end(), [&](const HostCommand& c) { return c.name == name; });
    // The pointer leads into the command list itself, so it holds only while no command is added;
    // main keeps it for the whole run.
    return it == commands.end() ? nullptr : &*it;
}

// The installed layout first, then the build tree, where the module lies beside the host.
std::string DefaultModulePath()
{
    const std::string folder = ExecutableFolder();
    const std::string installed = folder + "/" TD_MODULEDIR_FROM_BIN "/Tierdrop.uswx";
    // realpath gives null when the installed file does not exist, which selects the fallback
    // below. Its result is allocated with malloc and must be freed here.
    if (char* real = ::realpath(installed.c_str(), nullptr)) {
        std::string path = real;
        std::free(real);
        return path;
    }
    return folder + "/Tierdrop.uswx";
}

// The command a line runs, if it names one: its errors may be shown as well as printed.
const HostCommand* CommandOf(const std::vector<std::string>& words)
{
    // In "--plugin PATH COMMAND" the command is word 2. With nothing after PATH, index 2 is past
    // the end and the result is null, which Fail accepts.
    const size_t at = words.size() >= 2 && words[0] == "--plugin" ? 2 : 0;
    return at < words.size() ? FindCommand(words[at]) : nullptr;
}

int Fail(const HostCommand* c, const std::string& message)
{
    std::cerr << "tierdrop-host: " << message << "\n";
    if (c && c->showError)
        c->showError(message);
    return 1;
}

// Sorts the words after the command's name into options and positional words, by the option names
// the command declares. Throws HostError for an unknown option, a missing value or a wrong number
// of positional words.
Args Parse(const HostCommand& c, const std::vector<std::string>& words)
{
    Args a;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // A bare "--" and words with a single dash, such as "-5", are taken as positional.
        if (w.size() > 2 && w.compare(0, 2, "--") == 0) {
            std::string name = w, value;
            bool inlineValue = false;
            // Only the first "=" divides, so "--name=a=b" gives the option "--name" the value
            // "a=b".
            if (auto eq = w.find('='); eq != std::string::npos) {
                name = w.substr(0, eq);
                value = w.substr(eq + 1);
                inlineValue = true;
            }
            if (std::find(c.valueOptions.begin(), c.valueOptions.end(), name) != c.valueOptions.end()) {
                if (!inlineValue) {
                    if (i + 1 >= words.size())
                        throw HostError{"the option " + name + " needs a value"};
                    // The next word is taken as the value whatever it looks like, even if it
                    // starts with "--"; advancing i keeps it from being read again.
                    value = words[++i];
                }
                a.options.emplace(name, value);
            } else if (!inlineValue &&
                       std::find(c.flagOptions.begin(), c.flagOptions.end(), name) != c.flagOptions.end()) {
                a.options.emplace(name, "");
            } else {
                throw HostError{"'" + c.name + "' does not know the option " + name};
            }
        } else {
            a.positional.push_back(w);
        }
    }
    if (a.positional.size() < c.minPositional || a.positional.size() > c.maxPositional)
        throw HostError{"usage: tierdrop-host " + c.usage};
    return a;
}

} // namespace

int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    // A large menu is a million small blocks. Without fast bins they are merged as they are
    // freed, instead of in one long pass at some later large free (at exit, a third of a resave).
    mallopt(M_MXFAST, 0);
#endif
    // Past a file-size limit a write fails (EFBIG) rather than ending the program, so that the
    // temporary file is removed and the message given.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> words(argv + 1, argv + argc);
    // Looked up before the arguments are checked, so that a bad argument can also be reported
    // through the command's showError.
    const HostCommand* command = CommandOf(words);
    // Every argument may reach the module as text, so each must be the text it looks like.
    try {
        for (size_t i = 0; i < words.size(); ++i) {
            const bool afterOption = i > 0 && words[i - 1].compare(0, 2, "--") == 0;
            // Called for its check alone; the result is dropped. Numbers count from 1: a bad third
            // word after "--folder" is named "argument 3, after --folder,".
            DecodeOutside(words[i],
                          "argument " + std::to_string(i + 1) + (afterOption ? ", after " + words[i - 1] + "," : ""));
        }
    } catch (const HostError& e) {
        return Fail(command, e.message);
    }
    std::string plugin = DefaultModulePath();
    // The option is recognised only as the first word. It is removed with its path so that from
    // here on words[0] is the command.
    if (words.size() >= 2 && words[0] == "--plugin") {
        plugin = words[1];
        words.erase(words.begin(), words.begin() + 2);
    }
    if (!words.empty() && words[0] == "--version") {
        std::cout << "tierdrop-host " TD_VERSION "\n";
        return 0;
    }
    // For the build: the manual page and the shell completion, from the commands' own help.
    if (words.size() == 1 && words[0] == "--man") {
        WriteManPage(std::cout, TD_VERSION);
        // The stream's state becomes the exit status, so a build can notice output that failed.
        return std::cout ? 0 : 1;
    }
    if (words.size() == 1 && words[0] == "--bash-completion") {
        WriteBashCompletion(std::cout);
        return std::cout ? 0 : 1;
    }
    // An unknown name after "help" fails this test and gets the general usage below.
    if (words.size() == 2 && words[0] == "help" && FindCommand(words[1])) {
        PrintCommandHelp(*FindCommand(words[1]), std::cout);
        return 0;
    }
    if (words.empty() || words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        // Help that was asked for goes to standard output with status 0; an empty command line is
        // a usage error, sent to standard error with status 2.
        PrintUsage(words.empty() ? std::cerr : std::cout);
        return words.empty() ? 2 : 0;
    }
    const HostCommand* it = FindCommand(words[0]);
    if (!it) {
        std::cerr << "tierdrop-host: unknown command '" << words[0] << "'\n";
        PrintUsage(std::cerr);
        return 2;
    }
    // Comes before Parse, so that help is given even when required words are missing, and without
    // loading the module.
    if (AsksForHelp(words)) {
        PrintCommandHelp(*it, std::cout);
        return 0;
    }
    try {
        // Parsed before the module is loaded, so a wrong command line fails early.
        Args args = Parse(*it, std::vector<std::string>(words.begin() + 1, words.end()));
        // The application object the module asks for its registry key and profile name.
        CWinApp app(u"TierdropHost", u"tierdrop-host");
        AfxSetResourceHandle(TdRegisterModule(reinterpret_cast<const void*>(&main), nullptr, 0));
        // Declared after app, so it is destroyed before it, also when run throws. Both are gone by
        // the time a handler below calls Fail.
        CLoadedModule module(plugin);
        HostContext ctx{module, args};
        return it->run(ctx);
    } catch (const HostError& e) {
        return Fail(it, e.message);
    } catch (const CArchiveException& e) {
        return Fail(it, e.Describe());
    } catch (const CFileException& e) {
        return Fail(it, e.Describe());
    } catch (const std::exception& e) {
        return Fail(it, e.what());
    }
}

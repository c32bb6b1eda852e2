// The manual page and the bash completion, both made from the command table at build time so
// that a command's usage and help are written once, in its registration.
#include "HostApp.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <ostream>
#include <sstream>

namespace {

// A usage line with its continuation lines joined: "NAME ARGS...   what it does".
std::string OneLine(const std::string& usage)
{
    // Each line end, with the spaces that indent the next line, becomes one space: "get PROJECT\n
    // WHAT" gives "get PROJECT WHAT". SplitUsage needs this, because it takes the first run of
    // three spaces for the end of the synopsis and would otherwise cut at an indent.
    std::string out;
    for (size_t i = 0; i < usage.size(); ++i) {
        if (usage[i] == '\n') {
            while (i + 1 < usage.size() && usage[i + 1] == ' ')
                ++i;
            out += ' ';
        } else {
            out += usage[i];
        }
    }
    return out;
}

struct Usage {
    std::string synopsis; // "publish PROJECT OUTDIR [--folder ENTRY]..."
    std::string summary;  // "publish every page into OUTDIR"
};

// Cuts the joined usage at its first run of three spaces, so a synopsis must hold no such run
// itself. A usage without one is all synopsis with an empty summary, for which WriteManPage leaves
// the summary line out.
Usage SplitUsage(const HostCommand& c)
{
    const std::string line = OneLine(c.usage);
    const size_t gap = line.find("   ");
    if (gap == std::string::npos)
        return {line, ""};
    // The gap may be wider than three spaces; all of it is dropped. When nothing but spaces
    // follows, the summary is empty.
    size_t start = line.find_first_not_of(' ', gap);
    return {line.substr(0, gap), start == std::string::npos ? "" : line.substr(start)};
}

// The placeholders of a synopsis: the positional ones in order, and each option's value.
struct Placeholders {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
};

// Goes through the synopsis word by word, with the bracket depth and the option still waiting for
// its value as state. "publish PROJECT OUTDIR [--folder ENTRY]..." gives the positional words
// PROJECT and OUTDIR and, when --folder is among the command's value options, the value ENTRY for
// it.
Placeholders ReadPlaceholders(const HostCommand& c)
{
    Placeholders p;
    std::istringstream words(SplitUsage(c).synopsis);
    std::string word, pendingOption;
    // Dropped, so that positional 0 is the first word after the command, which is how the script's
    // $n counts.
    words >> word; // the command's name
    int depth = 0;
    while (words >> word) {
        // Opening brackets count before the word is judged and closing ones after it, so a word
        // that carries both, as "[FILE]" does, is judged as inside the brackets and is not listed
        // as positional.
        const int opens = static_cast<int>(std::count(word.begin(), word.end(), '['));
        std::string bare;
        for (char ch : word)
            if (ch != '[' && ch != ']')
                bare += ch;
        // The mark of repetition is no part of the name: "ENTRY]..." has lost its bracket by now
        // and becomes "ENTRY". A word that is only "..." is left alone, and is ignored below as it
        // has no capital.
        if (bare.size() > 3 && bare.compare(bare.size() - 3, 3, "...") == 0)
            bare.resize(bare.size() - 3);
        depth += opens;
        if (!pendingOption.empty()) {
            // The word after a value option is its value whatever its case or depth, so this test
            // comes before the others. An option written twice keeps the later placeholder.
            p.values[pendingOption] = bare;
            pendingOption.clear();
        } else if (bare.compare(0, 2, "--") == 0) {
            // A flag leaves nothing pending, so the word after it is judged on its own.
            if (std::find(c.valueOptions.begin(), c.valueOptions.end(), bare) != c.valueOptions.end())
                pendingOption = bare;
        } else if (depth == 0 && !bare.empty() && std::isupper(static_cast<unsigned char>(bare[0]))) {
            p.positional.push_back(bare);
        }
        depth -= static_cast<int>(std::count(word.begin(), word.end(), ']'));
    }
    return p;
}

// ---- roff ----

// Text for a roff line: backslashes kept, a dash that starts a word is a minus (options, -1),
// and a line that would read as a request starts with a zero-width character.
std::string Roff(const std::string& text)
{
    // In "--page" both dashes become minuses, the second because a dash comes before it and not a
    // letter or digit; the dash in "drop-down" stays a hyphen.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\\')
            out += "\\e";
        else if (ch == '-' && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1]))))
            out += "\\-";
        else
            out += ch;
    }
    // Only the first character matters, since roff looks for a request at the start of a line. The
    // callers therefore pass one line at a time.
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

// A help text: its lines as they are, a blank line starting a new paragraph (indented below the
// command's tag).
void WriteHelpText(std::ostream& out, const std::string& text)
{
    // The blank line is only remembered, and .IP is written when a line of text follows. Several
    // blank lines thus make one paragraph break, and blank lines at the end make none.
    std::istringstream lines(text);
    std::string line;
    bool paragraph = false;
    while (std::getline(lines, line)) {
        if (line.empty()) {
            paragraph = true;
            continue;
        }
        if (paragraph)
            out << ".IP\n";
        paragraph = false;
        out << Roff(line) << "\n";
    }
}

// ---- bash ----

std::string Join(const std::vector<std::string>& items, const char* separator = " ")
{
    // The separator goes in only once something has been written, so an empty list gives an empty
    // string.
    std::string out;
    for (const auto& s : items)
        out += (out.empty() ? "" : separator) + s;
    return out;
}

// What completes a placeholder; empty: nothing to offer.
std::string CompletionFor(const std::string& option, const std::string& placeholder)
{
    // The option is tested before the placeholder, so --page offers page names whatever its value
    // is called in the usage. Positional words come with an empty option and are judged by
    // placeholder alone.
    if (option == "--page")
        return "_tierdrop_host_pages";
    if (placeholder == "PROJECT")
        return "_filedir tdp";
    if (placeholder == "OUTDIR")
        return "_filedir -d";
    if (placeholder == "WHAT") {
        // The names are those registered when the script is made. They end up between single
        // quotes in the script, so a name must not hold one, nor a blank, at which compgen would
        // split it.
        std::vector<std::string> whats;
        for (const auto& g : HostGetters())
            whats.push_back(g.first);
        return "_tierdrop_host_words '" + Join(whats) + "'";
    }
    if (placeholder == "FILE" || placeholder == "PATH" || placeholder == "OUT")
        return "_filedir";
    // The part after the last dot is the file type to offer: OUT.png gives "_filedir png". OUT
    // alone and OUTDIR have been answered above.
    if (auto dot = placeholder.rfind('.'); dot != std::string::npos && placeholder.compare(0, 3, "OUT") == 0)
        return "_filedir " + placeholder.substr(dot + 1);
    if (placeholder.find('|') != std::string::npos) { // a choice: ltr|rtl
        // "ltr|rtl" becomes the two words "ltr rtl".
        std::string words = placeholder;
        std::replace(words.begin(), words.end(), '|', ' ');
        return "_tierdrop_host_words '" + words + "'";
    }
    return "";
}

// A case statement on KEY: the patterns that share a completion joined.
void WriteCase(std::ostream& out, const std::string& key, const std::map<std::string, std::vector<std::string>>& by,
               const std::string& indent = "")
{
    // The map goes from action to patterns, so keys with the same completion share one branch,
    // such as 'get 0'|'publish 0') _filedir tdp ;;. A pattern that holds a space must come already
    // quoted, or the shell would not read it as one pattern. An empty map still gives a valid case
    // statement.
    out << indent << "    case \"" << key << "\" in\n";
    for (const auto& [action, patterns] : by)
        out << indent << "        " << Join(patterns, "|") << ") " << action << " ;;\n";
    out << indent << "    esac\n";
}

} // namespace

// The fixed text below is roff already, with its dashes escaped by hand. What comes from the
// command table goes through Roff, directly or in WriteHelpText. The version is written as it is
// between double quotes, so it must not hold one.
void WriteManPage(std::ostream& out, const std::string& version)
{
    out << ".\\\" Made by tierdrop-host --man from its commands' help.\n"
           ".TH TIERDROP\\-HOST 1 \"\" \"tierdrop-host "
        << version
        << "\" \"User Commands\"\n"
           ".SH NAME\n"
           "tierdrop\\-host \\- make, edit and publish Tierdrop drop\\-down menus\n"
           ".SH SYNOPSIS\n"
           ".B tierdrop\\-host\n"
           "[\\fB\\-\\-plugin\\fR \\fIPATH\\fR] \\fICOMMAND\\fR ...\n"
           ".br\n"
           ".B tierdrop\\-host\n"
           "\\fICOMMAND\\fR \\fB\\-\\-help\\fR | \\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n"
           ".SH DESCRIPTION\n"
           ".B tierdrop\\-host\n"
           "loads the Tierdrop module and drives it as the site builder does: it keeps projects of\n"
           "pages holding menus, opens a menu's property sheet, and publishes the pages with their\n"
           "menus.\n"
           ".PP\n";
    WriteHelpText(out, kModuleHelp);
    out << ".SH COMMANDS\n";
    for (const HostCommand& c : HostCommands()) {
        const Usage u = SplitUsage(c);
        // .TP takes the line after it as the tag of an indented paragraph, here the synopsis in
        // bold; what follows is set below it.
        out << ".TP\n.B " << Roff(u.synopsis) << "\n";
        // The registered summary "publish every page into OUTDIR" is printed as "Publish every
        // page into OUTDIR.", and .IP then starts the help text as a paragraph of its own at the
        // same indent. Without a summary the help follows the tag directly.
        if (std::string summary = u.summary; !summary.empty()) {
            summary[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(summary[0])));
            out << Roff(summary + ".") << "\n.IP\n";
        }
        WriteHelpText(out, c.help);
        // The getters register apart from the command, so their list is added here. .RS and .RE
        // set it one level further in and return to the old indent.
        if (c.name == "get") {
            out << ".IP\nWHAT is one of:\n.RS\n";
            for (const auto& [what, line] : HostGetterHelp())
                out << ".TP\n.B " << Roff(what) << "\n" << Roff(line) << "\n";
            out << ".RE\n";
        }
    }
    out << ".SH ENVIRONMENT\n"
           ".TP\n.B DISPLAY\n.TQ\n.B WAYLAND_DISPLAY\n"
           "The display that \\fBedit\\fR opens the property sheet on.\n"
           ".TP\n.B TIERDROP_JQUERY\n"
           "The jQuery 1.11.1 file that \\fBpublish\\fR copies into the site, instead of the one\n"
           "installed with the program.\n"
           ".TP\n.B XDG_CONFIG_HOME\n"
           "The settings (the link dialog's address history) are kept in\n"
           ".IR $XDG_CONFIG_HOME/tierdrop/hkcu.ini .\n"
           ".SH EXIT STATUS\n"
           "0 when the command did its work, 1 when it failed (the reason is printed, and nothing\n"
           "is written), 2 when no command or an unknown one was given.\n"
           ".SH SEE ALSO\n"
           "The manual of the property sheet,\n"
           ".IR Tierdrop.pdf ,\n"
           "beside the module, which the sheet's Help button opens.\n";
}

// First turns the command table into maps from completion to keys, then writes the script around
// the case statements made from them. The script works in a fixed order: command name, the value
// of an option, an option, and last a positional word. Each step returns when it applies, so a
// later one can rely on the earlier ones not having matched.
void WriteBashCompletion(std::ostream& out)
{
    // Each case statement maps what completes to the "COMMAND ..." keys that it completes.
    std::vector<std::string> names;
    std::map<std::string, std::vector<std::string>> options, values, byOption, byPosition;
    for (const HostCommand& c : HostCommands()) {
        names.push_back(c.name);
        // Only the word list offered after a dash gets the flags and --help; the takes_value list
        // below must name just the options that are followed by a value.
        std::vector<std::string> all = c.valueOptions;
        all.insert(all.end(), c.flagOptions.begin(), c.flagOptions.end());
        all.push_back("--help");
        options["_tierdrop_host_words '" + Join(all) + "'"].push_back(c.name);
        // Written for every command, also with an empty list, so that $takes_value fits the
        // command when the script counts words.
        values["takes_value='" + Join(c.valueOptions) + "'"].push_back(c.name);
        const Placeholders p = ReadPlaceholders(c);
        for (const auto& [option, placeholder] : p.values)
            if (std::string action = CompletionFor(option, placeholder); !action.empty())
                byOption[action].push_back("'" + c.name + " " + option + "'");
        // The index also counts placeholders that have no completion, so the numbers stay in step
        // with the words on the line.
        for (size_t i = 0; i < p.positional.size(); ++i)
            if (std::string action = CompletionFor("", p.positional[i]); !action.empty())
                byPosition[action].push_back("'" + c.name + " " + std::to_string(i) + "'");
    }
    // The helper functions come first. _init_completion and _filedir belong to the bash-completion
    // package; with -s the former also splits --option=value and sets $split. The page names are
    // fetched by running the host itself on the project, with IFS set to a line end so that a name
    // with blanks stays one choice.
    out << "# bash completion for tierdrop-host, made by `tierdrop-host --bash-completion` from its\n"
           "# commands.\n\n"
           "_tierdrop_host_words()\n"
           "{\n"
           "    COMPREPLY=($(compgen -W \"$1\" -- \"$cur\"))\n"
           "}\n\n"
           "# A word as the shell will pass it, its quotes and backslashes taken off and a leading ~/\n"
           "# expanded, into ret; nothing on the line is run.\n"
           "_tierdrop_host_dequote()\n"
           "{\n"
           "    local word=$1 out= q= i ch\n"
           "    for ((i = 0; i < ${#word}; i++)); do\n"
           "        ch=${word:i:1}\n"
           "        if [[ $q == \"'\" ]]; then\n"
           "            [[ $ch == \"'\" ]] && q= || out+=$ch\n"
           "        elif [[ $ch == '\\' && $q != \"'\" ]]; then\n"
           "            ((i++))\n"
           "            out+=${word:i:1}\n"
           "        elif [[ $q == '\"' ]]; then\n"
           "            [[ $ch == '\"' ]] && q= || out+=$ch\n"
           "        elif [[ $ch == \"'\" || $ch == '\"' ]]; then\n"
           "            q=$ch\n"
           "        else\n"
           "            out+=$ch\n"
           "        fi\n"
           "    done\n"
           "    [[ $out == \"~/\"* ]] && out=$HOME/${out#\"~/\"}\n"
           "    ret=$out\n"
           "}\n\n"
           "# The page names of the project on the line, as the host itself reads them.\n"
           "_tierdrop_host_pages()\n"
           "{\n"
           "    local ret host project\n"
           "    _tierdrop_host_dequote \"${words[0]}\"\n"
           "    host=$ret\n"
           "    _tierdrop_host_dequote \"$tierdrop_project\"\n"
           "    project=$ret\n"
           "    [[ -f $project ]] || return\n"
           "    local IFS=$'\\n'\n"
           "    compopt -o filenames 2>/dev/null # a page name may need quoting\n"
           "    COMPREPLY=($(compgen -W \"$(\"$host\" \"${tierdrop_plugin[@]}\" get \"$project\" pages 2>/dev/null)\" -- "
           "\"$cur\"))\n"
           "}\n\n"
           "_tierdrop_host()\n"
           "{\n"
           "    local cur prev words cword split ret\n"
           "    _init_completion -s || return\n"
           "    local tierdrop_plugin=() at=1\n"
           "    if [[ ${words[1]-} == --plugin ]]; then\n"
           "        if ((cword == 2)); then\n"
           "            _filedir uswx\n"
           "            return\n"
           "        fi\n"
           "        _tierdrop_host_dequote \"${words[2]-}\"\n"
           "        tierdrop_plugin=(--plugin \"$ret\")\n"
           "        at=3\n"
           "    fi\n"
           "    if ((cword <= at)); then\n"
           "        _tierdrop_host_words '"
        << Join(names)
        << " --help --version --plugin'\n"
           "        return\n"
           "    fi\n"
           "    local command=${words[at]} takes_value=\n";
    // This must come before the counting loop, which needs $takes_value to know which options are
    // followed by a word to skip.
    WriteCase(out, "$command", values);
    // For "publish --folder X a.tdp " with the cursor at the end, the loop skips --folder together
    // with X, takes a.tdp as the project and leaves n at 1, so the key becomes 'publish 1', the
    // second positional word.
    out << "    # The positional words before the cursor; an option's value is none of them.\n"
           "    local j n=0 tierdrop_project=\n"
           "    for ((j = at + 1; j < cword; j++)); do\n"
           "        case ${words[j]} in\n"
           "            --*=*) ;;\n"
           "            --*) [[ \" $takes_value \" == *\" ${words[j]} \"* ]] && ((j++)) ;;\n"
           "            *)\n"
           "                ((n == 0)) && tierdrop_project=${words[j]}\n"
           "                ((n++))\n"
           "                ;;\n"
           "        esac\n"
           "    done\n"
           "    if [[ \" $takes_value \" == *\" $prev \"* ]]; then\n";
    // The script returns after this case even when no pattern matched: an option's value must not
    // be completed as a positional word.
    WriteCase(out, "$command $prev", byOption, "    ");
    out << "        return\n"
           "    fi\n"
           "    [[ $split == true ]] && return\n"
           "    if [[ $cur == -* ]]; then\n";
    WriteCase(out, "$command", options, "    ");
    out << "        return\n"
           "    fi\n";
    // Reached only when the word is neither an option nor an option's value. $n starts at 0, as
    // the positions recorded above do.
    WriteCase(out, "$command $n", byPosition);
    out << "}\n"
           "complete -F _tierdrop_host tierdrop-host\n";
}

// The `publish` command: the folder made and held, the files decided, then every page published.
#include "FolderEntry.h"
#include "HostApp.h"
#include "LinkedFiles.h"
#include "LoadRegion.h"
#include "MenuColours.h"
#include "PageText.h"
#include "PageQueue.h"
#include "PageWriter.h"
#include "PublishFolder.h"
#include "PublishSite.h"
#include "Smartlinks.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <unordered_set>
#include <unistd.h>

namespace {

constexpr const char* kJQueryName = "jquery-1.11.1.min.js";
constexpr const char* kJQueryRelative = "node_modules/jquery/dist/jquery.min.js";
constexpr const char* kScriptNames[] = {"modernizr.custom.js", "jquery.dlmenu.js"};

// jQuery 1.11.1 from the locked npm package: TIERDROP_JQUERY, the copy installed with this
// program, or node_modules in a folder above this program (the repository when it runs from a
// build folder), or above the current folder.
std::string FindJQuery()
{
    if (const char* env = std::getenv("TIERDROP_JQUERY"); env && *env) {
        if (!IsFile(env))
            throw HostError{std::string("TIERDROP_JQUERY names '") + env + "', which is not a file"};
        return env;
    }
    if (std::string installed = ExecutableFolder() + "/" TD_DATADIR_FROM_BIN "/" + kJQueryName; IsFile(installed))
        return installed;
    std::vector<std::string> starts{ExecutableFolder()};
    if (char cwd[PATH_MAX]; ::getcwd(cwd, sizeof cwd))
        starts.emplace_back(cwd);
    for (std::string dir : starts) {
        for (;;) {
            std::string candidate = (dir == "/" ? std::string() : dir) + "/" + kJQueryRelative;
            if (IsFile(candidate))
                return candidate;
            auto slash = dir.rfind('/');
            if (slash == std::string::npos || dir == "/")
                break;
            dir = slash == 0 ? "/" : dir.substr(0, slash);
        }
    }
    throw HostError{std::string("cannot find jQuery 1.11.1: no ") + kJQueryRelative +
                    " above this program or the current folder; run `npm ci` in the repository or set "
                    "TIERDROP_JQUERY to the file"};
}

// The pages as the site reader wants them. It decodes nothing, so only what would end an
// attribute or a tag is escaped.
std::string SiteStructure(const CProject& project, const std::string& current)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<site>\n";
    for (const HostPage& p : project.pages) {
        xml += "<page name=\"" + HtmlText(p.name) + "\" url=\"./" + HtmlText(p.name) + ".html\"";
        if (p.name == current)
            xml += " current_page=\"true\"";
        xml += "/>\n";
    }
    xml += "</site>\n";
    return xml;
}

std::string Replace(std::string s, const std::string& from, const std::string& to)
{
    for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
        s.replace(pos, from.size(), to);
    return s;
}

void CopyFileTo(const std::string& from, const std::string& to)
{
    WriteSiteFile(to, ReadFile(from));
}

// One publish: what its steps share, from the checked folder entries to the pages written.
// The pages of a site mostly carry menus of one style, whose texts the module gives again and
// again: a text the same as the last one given is not converted again.
class CUtf8Memo {
public:
    const std::string& Of(const CString& text)
    {
        // memcmp: a comparison of char16_t texts goes a unit at a time.
        const size_t n = static_cast<size_t>(text.GetLength());
        if (!m_bSet || n != static_cast<size_t>(m_text.GetLength()) ||
            std::memcmp(text.GetString(), m_text.GetString(), n * sizeof(WCHAR)) != 0) {
            m_utf8 = ToUtf8(text);
            m_text = text;
            m_bSet = true;
        }
        return m_utf8;
    }

private:
    bool m_bSet = false;
    CString m_text;
    std::string m_utf8;
};

struct PublishRun {
    PublishRun(CProject& p, const std::vector<std::string>& folders, const std::vector<int>& widths, std::ostream& out,
               const PageOptions& o)
        : project(p), breakpoints(widths), log(out), options(o), folderList(ToStringArray(folders, "the folder entry"))
    {
    }
    CProject& project;
    const std::vector<int>& breakpoints;
    std::ostream& log;
    const PageOptions& options;
    CStringArray folderList;
    std::string jquery;
    std::string base;   // the publish folder without a trailing separator
    std::string folder; // with the one the module wants
    std::string scriptSub, scriptPrefix;
    CString moduleFolder;
    std::vector<std::string> pageNames;
    std::vector<LinkedFile> linked;
    std::vector<size_t> linkedEnd; // where each object's entries end, objects in publish order
    std::vector<std::vector<int>> smartlinks; // each object's items with smartlinks, in publish order
    std::map<std::string, size_t> winner;
    size_t objectIndex = 0;
    CScopedStyles styles;
    bool bJQueryCopied = false;
    std::unordered_set<std::string> present; // the publish folder's entries when it began
    CUtf8Memo header, css, ready;
    std::ostringstream notes; // what the page being built tells, logged before it is written
    std::vector<CUtf8Memo> breakpointCss; // by breakpoint index
};

// The publish folder made, and found writable.
void OpenPublishFolder(PublishRun& run, const std::string& outDir)
{
    MakeFolders(outDir);
    std::string base = outDir;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string folder = base == "/" ? base : base + "/"; // the module wants the trailing separator
    if (::access(base.c_str(), W_OK | X_OK) != 0)
        throw HostError{"cannot write into the publish folder '" + base + "': " + std::strerror(errno)};
    run.base = base;
    run.folder = folder;
}

// The files the publish writes itself, and the linked files, decided before any is written.
void DecideFiles(PublishRun& run)
{
    const std::string& folder = run.folder;
    run.scriptSub = SubFolderFor(run.folderList, u"js");
    run.scriptPrefix = run.scriptSub.empty() ? std::string() : run.scriptSub + "/";
    run.moduleFolder = CString::FromUtf8(folder);
    std::map<std::string, std::string> own;
    for (const HostPage& page : run.project.pages) {
        run.pageNames.push_back(page.name);
        own[TdPlainPath(folder + page.name + ".html")] = "the page " + page.name;
    }
    for (const char* name : kScriptNames)
        own[TdPlainPath(folder + run.scriptPrefix + name)] = std::string("the menu's script ") + name;
    own[TdPlainPath(folder + run.scriptPrefix + kJQueryName)] = std::string("the script ") + kJQueryName;
    // One walk over every object's links finds both what the publish copies and what it rewrites.
    for (HostPage& page : run.project.pages)
        for (HostObject& ho : page.objects) {
            std::vector<int>& smartlinks = run.smartlinks.emplace_back();
            const int n = ho.object->GetURLCount();
            for (int i = 0; i < n; ++i) {
                const CString url = ho.object->GetURL(i);
                AddLinkedFile(run.linked, url, i, page.name, folder, run.folderList);
                if (IsSmartlink(url))
                    smartlinks.push_back(i);
            }
            run.linkedEnd.push_back(run.linked.size());
        }
    run.winner = DecideLinkedFiles(run.linked, own);
}

// What a publish killed part-way left behind in the folders this one writes.
void RemoveStaleTemporaries(PublishRun& run)
{
    std::vector<std::string> written{TdPlainPath(run.base), TdPlainPath(run.folder + run.scriptSub)};
    for (const auto& [dest, w] : run.winner)
        written.push_back(TdPlainPath(dest.substr(0, dest.rfind('/') + 1)));
    std::sort(written.begin(), written.end());
    written.erase(std::unique(written.begin(), written.end()), written.end());
    const std::string base = TdPlainPath(run.base);
    for (const std::string& f : written) {
        std::vector<std::string> entries;
        TdRemoveStaleTemporaries(f, std::string(), f == base ? &entries : nullptr);
        run.present.insert(entries.begin(), entries.end());
    }
}

// The object's part of its page, the n-th of the page; its files are copied on the way.
PublishedObject PublishObject(PublishRun& run, CPublishSite& site, size_t pageIndex, CExtensionObject& o, int n,
                              std::vector<std::string>& headers, CStringArray& resources, CStringArray& fonts)
{
    const HostPage& page = run.project.pages[pageIndex];
    const std::string& folder = run.folder;
    PublishedObject p;
    p.id = "tdmenu-" + std::to_string(n);
    // Nothing the object publishes reads the site structure; the editor's page picker
    // does, and `edit` gives it.
    o.SetPublishFolders(run.folderList);
    const std::string& header = run.header.Of(o.GetHeaderHtml());
    if (std::find(headers.begin(), headers.end(), header) == headers.end())
        headers.push_back(header);
    o.IncludeResource(resources);
    o.IncludeFonts(fonts);
    // The object keeps its smartlinks; only the published markup has them resolved.
    const auto smartlinks = RewriteSmartlinks(o, run.smartlinks[run.objectIndex], run.pageNames, pageIndex, site);
    p.html = o.GetHtml(u"");
    RestoreLinks(o, smartlinks);
    o.LoadBreakpointData(-1, 0);
    p.css = run.css.Of(o.GetCSS());
    run.breakpointCss.resize(run.breakpoints.size());
    for (size_t i = 0; i < run.breakpoints.size(); ++i) {
        o.LoadBreakpointData(static_cast<int>(i), 0);
        p.breakpointCss.push_back(run.breakpointCss[i].Of(o.GetBreakPointCSS(0, 0, static_cast<int>(i), 0)));
    }
    p.ready = Replace(run.ready.Of(o.GetDocumentReadyScript()), "$ID$", p.id);
    const MenuColours c = ReadMenuColours(page.objects[static_cast<size_t>(n - 1)]);
    WarnIfUnreadable(c, page.name, static_cast<size_t>(n - 1), std::cerr);
    p.currentEntryCss = CurrentEntryStylesheet(p.id, ColourText(c.textHover), ColourText(c.backgroundHover));

    // The module writes its two files and copies the linked ones, and never reports a
    // failure: the record of what this process put in place tells.
    o.CopyFiles(run.moduleFolder, u"");
    // The first object writes the script files; the others find them in place.
    for (const char* name : kScriptNames) {
        const std::string path = folder + run.scriptPrefix + name;
        if (run.objectIndex == 0 && !TdRecordHolds(path))
            throw HostError{"the publish folder '" + folder + run.scriptPrefix + "' could not be written: " +
                            name + (::access(path.c_str(), F_OK) == 0 ? " was not replaced" : " is missing")};
    }
    CheckLinkedFiles(run.linked, run.winner, run.objectIndex ? run.linkedEnd[run.objectIndex - 1] : 0,
                     run.linkedEnd[run.objectIndex], run.notes);
    ++run.objectIndex;
    return p;
}

// The page's script tags: jQuery, copied with the first page that asks for it.
std::vector<std::string> PageScripts(PublishRun& run, const HostPage& page, const CStringArray& resources)
{
    std::vector<std::string> scripts;
    for (int i = 0; i < resources.GetSize(); ++i) {
        std::string name = ToUtf8(resources[i]);
        if (name != kJQueryName) {
            run.notes << "note: the page " << page.name << " asks for " << name << ", which this host does not supply\n";
            continue;
        }
        if (!run.bJQueryCopied) {
            MakeFolders(run.folder + run.scriptSub);
            CopyFileTo(run.jquery, run.folder + run.scriptPrefix + kJQueryName);
            run.bJQueryCopied = true;
        }
        scripts.push_back(run.scriptPrefix + name);
    }
    return scripts;
}

void PublishPage(PublishRun& run, CPublishSite& site, CPageQueue& queue, size_t pageIndex)
{
    HostPage& page = run.project.pages[pageIndex];
    std::vector<std::string> headers;
    CStringArray resources, fonts;
    std::vector<PublishedObject> published;
    int n = 0;
    for (HostObject& ho : page.objects)
        published.push_back(PublishObject(run, site, pageIndex, *ho.object, ++n, headers, resources, fonts));
    const std::vector<std::string> scripts = PageScripts(run, page, resources);

    // A page the folder did not have when the publish began has no permissions to keep.
    const unsigned flags = run.present.count(page.name + ".html") ? 0 : CReplacingFile::absent;
    queue.Begin(run.folder + page.name + ".html", flags, run.notes.str());
    run.notes.str(std::string());
    {
        CPageWriter writer(queue);
        WritePage(writer, page, scripts, headers, published, run.breakpoints, run.options, run.styles);
    }
    queue.End();
}

PageOptions PageOptionsFrom(const Args& args)
{
    PageOptions o;
    o.lang = args.Get("--lang", o.lang);
    // A language tag: letters, then parts of letters and digits after hyphens.
    bool good = !o.lang.empty() && o.lang.size() <= 35 && std::isalpha(static_cast<unsigned char>(o.lang[0])) &&
                o.lang.back() != '-' && o.lang.find("--") == std::string::npos;
    for (char ch : o.lang)
        good = good && (std::isalnum(static_cast<unsigned char>(ch)) || ch == '-');
    if (!good)
        throw HostError{"--lang wants a language tag such as en or pt-BR, not '" + o.lang + "'"};
    const std::string dir = args.Get("--dir", "ltr");
    if (dir != "ltr" && dir != "rtl")
        throw HostError{"--dir is ltr or rtl, not '" + dir + "'"};
    o.rtl = dir == "rtl";
    o.backText = args.Get("--back-text");
    const std::string openAt = args.Get("--open-at", "current");
    if (openAt != "current" && openAt != "top")
        throw HostError{"--open-at is current or top, not '" + openAt + "'"};
    o.openAtTop = openAt == "top";
    if (args.Has("--back-text") && o.backText.empty())
        throw HostError{"--back-text wants a text"};
    return o;
}

std::vector<int> ParseWidths(const std::string& list)
{
    std::vector<int> widths;
    std::istringstream in(list);
    for (std::string w; std::getline(in, w, ',');) {
        const int v = ParseInt(w, "each width of --breakpoints");
        if (v <= 0)
            throw HostError{"--breakpoints wants widths in pixels separated by commas, not '" + list + "'"};
        widths.push_back(v);
    }
    if (widths.empty())
        throw HostError{"--breakpoints wants at least one width"};
    return widths;
}

const RegisterHostCommand kPublish{HostCommand{
    "publish",
    "publish PROJECT OUTDIR [--folder ENTRY]... [--breakpoints W0,W1,...] [--lang TAG] [--dir ltr|rtl]\n"
    "          [--back-text TEXT] [--open-at current|top]   publish every page into OUTDIR",
    {"--folder", "--breakpoints", "--lang", "--dir", "--back-text", "--open-at"}, {}, 2, 2, [](HostContext& c) {
        PageOptions options = PageOptionsFrom(c.args);
        CProject project(c.module);
        project.LoadToKeep(c.args.positional[0], true);
        std::vector<int> widths;
        if (c.args.Has("--breakpoints"))
            widths = ParseWidths(c.args.Get("--breakpoints"));
        const std::string& dir = c.args.positional[1];
        int rc = PublishProject(project, dir, c.args.All("--folder"), widths, std::cout, options);
        if (rc == 0 && !project.pages.empty())
            std::cout << "open " << dir << "/" << project.pages.front().name << ".html in a browser\n";
        project.KeepUntilExit(); // the menus are freed with the process
        TdLoadRegion::GiveBackBeforeExit();
        return rc;
    },
    "Writes OUTDIR/NAME.html for every page, the menus' script files, jQuery and every local file\n"
    "a menu links to. --breakpoints gives the layout widths in pixels: breakpoint I applies up\n"
    "to width WI. jQuery 1.11.1 comes from TIERDROP_JQUERY or node_modules above this program.\n"
    "Each file is written beside its place and put there only when complete (a new page without\n"
    "a name until then, any other file renamed into place), so a failure leaves no file cut\n"
    "short; a link in OUTDIR is replaced, not written through. A sub-folder of OUTDIR that is a\n"
    "link must lead to a folder inside OUTDIR. A linked file that is missing or not a regular\n"
    "file is named with its page and not copied. Where menu entries link files of one name, the\n"
    "later entry's file is published and every link of that name leads to it; standard error\n"
    "names both entries. A linked file that would take the place of a page or a script this\n"
    "publish writes is refused, and nothing is published.\n"
    "A publish holds OUTDIR for its whole run: a second publish into it waits, saying so. Temporary\n"
    "files that a killed publish left in the folders it writes are removed.\n"
    "The pages say they are in the language TAG (default en) and are written right to left with\n"
    "--dir rtl, which mirrors the menus. --back-text gives the text of the menus' back entries\n"
    "(default: back).\n"
    "A menu opens at the level that holds the entry of the page it is on, that entry marked in\n"
    "the menu's hover colours with a bar at its start; --open-at top opens every menu at its top\n"
    "level.\n\n" +
        std::string(kFolderEntryHelp)}};

} // namespace

int PublishProject(CProject& project, const std::string& outDir, const std::vector<std::string>& folders,
                   const std::vector<int>& breakpoints, std::ostream& log, const PageOptions& options)
{
    if (outDir.empty())
        throw HostError{"no publish folder given"};
    PublishRun run(project, folders, breakpoints, log, options);
    for (int i = 0; i < run.folderList.GetSize(); ++i)
        CheckFolderEntry(run.folderList[i]);
    run.jquery = FindJQuery();

    OpenPublishFolder(run, outDir);
    const CPublishFolderLock lock(run.base);
    CheckSubFolderLinks(run.base, run.folderList);
    DecideFiles(run);
    RemoveStaleTemporaries(run);

    const CWriteRecordScope record;
    CPublishSite site([&] { return SiteStructure(project, std::string()); });
    CPageQueue queue(log); // the log is the queue's until it is finished
    try {
        for (size_t pageIndex = 0; pageIndex < project.pages.size(); ++pageIndex)
            PublishPage(run, site, queue, pageIndex);
        queue.Finish();
    } catch (...) {
        // The pages handed over are written whole, as when each was written in turn; what
        // the page that failed had noted is told, unless a page before it failed.
        const bool bWriteFailed = queue.Failed();
        queue.Stop();
        if (!bWriteFailed)
            log << run.notes.str();
        throw;
    }
    return 0;
}

std::string HostSiteStructure(const CProject& project, const std::string& currentPage)
{
    return SiteStructure(project, currentPage);
}

// Publishing: the `publish` command, the page around each object's output, and the `get`
// WHATs of the published texts.
#include "MenuColours.h"
#include "HostApp.h"
#include "PublishSite.h"
#include "Smartlinks.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <tuple>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kJQueryName = "jquery-1.11.1.min.js";
constexpr const char* kJQueryRelative = "node_modules/jquery/dist/jquery.min.js";
constexpr const char* kEol = "\r\n"; // the module's own line ends, kept for the whole page

bool IsFile(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The sub-folder for an extension, chosen from the folder list as the module chooses it: on the
// decoded text, the last matching entry wins, both fields in lower case.
std::string SubFolderFor(const CStringArray& folders, const WCHAR* extension)
{
    CString result;
    for (int i = 0; i < folders.GetSize(); ++i) {
        CString lower = folders[i];
        lower.MakeLower();
        CString field;
        AfxExtractSubString(field, lower, 0, u'|');
        if (field == extension)
            AfxExtractSubString(result, lower, 1, u'|');
    }
    result.Replace(u'\\', u'/'); // the module takes both separators
    return result.ToUtf8();
}

// A sub-folder must stay inside the publish folder. The check runs on the text the module uses:
// the decoded entry in lower case, with either separator.
void CheckFolderEntry(const CString& entry)
{
    CString sub;
    AfxExtractSubString(sub, entry, 1, u'|');
    sub.MakeLower();
    sub.Replace(u'\\', u'/');
    bool bad = !sub.IsEmpty() && sub[0] == u'/';
    CString part;
    for (int i = 0; AfxExtractSubString(part, sub, i, u'/'); ++i)
        bad = bad || part == u"..";
    if (bad)
        throw HostError{"the folder entry '" + Printable(entry.ToUtf8()) + "' leads outside the publish folder"};
}

// The publish folder's own real path, against which links in it are judged.
std::string RealPath(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        throw HostError{"cannot find the publish folder '" + path + "': " + std::strerror(errno)};
    std::string out(real);
    std::free(real);
    return out;
}

// A sub-folder of the publish folder that is a link is followed only when it leads to a folder
// inside the publish folder: anything else would send the published files elsewhere.
void CheckSubFolderLinks(const std::string& base, const CStringArray& folders)
{
    const std::string root = RealPath(base);
    for (int i = 0; i < folders.GetSize(); ++i) {
        CString sub;
        AfxExtractSubString(sub, folders[i], 1, u'|');
        sub.MakeLower();
        sub.Replace(u'\\', u'/');
        std::string path = base;
        CString part;
        for (int k = 0; AfxExtractSubString(part, sub, k, u'/'); ++k) {
            if (part.IsEmpty() || part == u".")
                continue;
            path += '/';
            path += part.ToUtf8();
            struct stat st{};
            if (::lstat(path.c_str(), &st) != 0)
                break; // the module makes the rest as plain folders
            if (!S_ISLNK(st.st_mode))
                continue;
            char* real = ::realpath(path.c_str(), nullptr);
            const std::string to = real ? real : "";
            std::free(real);
            const bool inside =
                !to.empty() && (root == "/" || to == root || to.compare(0, root.size() + 1, root + "/") == 0);
            if (!inside || !IsFolder(to))
                throw HostError{"the sub-folder '" + path + "' of the publish folder is a link " +
                                (to.empty() ? std::string("that leads nowhere")
                                 : !inside  ? "to '" + to + "', outside the publish folder"
                                            : "to '" + to + "', which is not a folder") +
                                "; nothing is published through it"};
        }
    }
}

void MakeFolders(const std::string& path)
{
    std::string sofar;
    std::istringstream parts(path);
    if (!path.empty() && path.front() == '/')
        sofar = "/";
    for (std::string part; std::getline(parts, part, '/');) {
        if (part.empty())
            continue;
        sofar += (sofar.empty() || sofar.back() == '/' ? "" : "/") + part;
        if (::mkdir(sofar.c_str(), 0777) != 0 && errno != EEXIST)
            throw HostError{"cannot create the publish folder '" + sofar + "': " + std::strerror(errno)};
        if (!IsFolder(sofar))
            throw HostError{"cannot create the publish folder '" + sofar + "': a file of that name is in the way"};
    }
}

// A file a menu item links with "file://", and where the module copies it.
struct LinkedFile {
    std::string url;
    std::string source; // the local path, as the module opens it
    std::string dest;
    std::string page;
    int item = 0; // the item's index in its menu
};

std::string Entry(const LinkedFile& f)
{
    return "'" + f.url + "' (page " + f.page + ", item " + std::to_string(f.item) + ")";
}

void AddLinkedFiles(std::vector<LinkedFile>& files, CExtensionObject& o, const std::string& page,
                    const std::string& folder, const CStringArray& folders)
{
    const int n = o.GetURLCount();
    for (int i = 0; i < n; ++i) {
        const CString url = o.GetURL(i);
        const int pos = url.Find(u"file://");
        if (pos < 0)
            continue;
        const CString source = url.Mid(pos + 7);
        const int slash = ReverseFindSeparator(source);
        const CString name = source.Mid(slash + 1);
        if (name.IsEmpty() || name == u"." || name == u"..")
            continue; // the module copies nothing for these
        WCHAR ext[_MAX_EXT];
        _wsplitpath(source, nullptr, nullptr, nullptr, ext);
        CString extension(ext);
        extension.MakeLower();
        extension.Remove(u'.');
        const std::string sub = extension.IsEmpty() ? std::string() : SubFolderFor(folders, extension);
        files.push_back({url.ToUtf8(), TdNativePath(source),
                         TdPlainPath(folder + (sub.empty() ? "" : sub + "/") + name.ToUtf8()), page, i});
    }
}

bool SameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    struct stat sa{}, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Which file each place gets, decided once for the whole publish: the later entry, as the
// module copies them and as the markup leads every link of that name there. Each other file
// meant for the same place is named. A linked file never takes the place of a page or a script
// the publish writes itself: that is refused before anything is written.
std::map<std::string, size_t> DecideLinkedFiles(const std::vector<LinkedFile>& files,
                                                const std::map<std::string, std::string>& own)
{
    std::map<std::string, std::vector<size_t>> byPlace;
    for (size_t i = 0; i < files.size(); ++i) {
        const LinkedFile& f = files[i];
        if (const auto it = own.find(f.dest); it != own.end())
            throw HostError{"the page " + f.page + " links '" + f.url + "', which would be published as '" + f.dest +
                            "', in place of " + it->second + "; give the linked file another name (nothing was "
                            "published)"};
        byPlace[f.dest].push_back(i);
    }
    std::map<std::string, size_t> winner;
    for (const auto& [dest, entries] : byPlace) {
        const size_t w = entries.back();
        winner[dest] = w;
        std::vector<size_t> losers; // the first entry of each other file
        for (size_t i : entries)
            if (!SameFile(files[i].source, files[w].source) &&
                std::none_of(losers.begin(), losers.end(), [&](size_t k) { return SameFile(files[k].source, files[i].source); }))
                losers.push_back(i);
        for (size_t i : losers)
            std::cerr << "tierdrop-host: warning: " << Entry(files[i]) << " and " << Entry(files[w])
                      << " are both published as '" << dest << "': both links lead to the file of the later, '"
                      << files[w].source << "'\n";
    }
    return winner;
}

// The module skips what it cannot copy and says nothing. After the object whose entries are
// files[begin, end) has copied its files: name each that is missing, and each place whose file
// is one of these entries but does not hold it, judged by what this process wrote.
void CheckLinkedFiles(const std::vector<LinkedFile>& files, const std::map<std::string, size_t>& winner, size_t begin,
                      size_t end, std::ostream& log)
{
    for (size_t i = begin; i < end; ++i) {
        const LinkedFile& f = files[i];
        struct stat st{};
        const bool exists = ::stat(f.source.c_str(), &st) == 0;
        if (!exists || !S_ISREG(st.st_mode)) {
            log << "note: the page " << f.page << " links '" << f.url << "', which "
                << (exists ? "is not a regular file" : "does not exist")
                << ": it is not copied, so the published link will not work\n";
            continue;
        }
        if (winner.at(f.dest) != i)
            continue;
        const std::string key = TdFileSourceKey(f.source);
        struct stat at{};
        const bool itself = ::lstat(f.dest.c_str(), &at) == 0 && S_ISREG(at.st_mode) && at.st_dev == st.st_dev &&
                            at.st_ino == st.st_ino;
        std::string held;
        if (!itself && !(TdRecordHolds(f.dest, &held) && held == key))
            throw HostError{"could not copy '" + f.source + "', linked from the page " + f.page + ", to '" + f.dest +
                            "'"};
    }
}

// Holds the publish folder from before the first file to after the last: a second publish into
// the same folder waits here, so that a site is never made of two.
class CPublishFolderLock {
public:
    explicit CPublishFolderLock(const std::string& folder)
    {
        bool bWaited = false;
        for (;;) {
            m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (m_fd < 0)
                throw HostError{"cannot open the publish folder '" + folder + "': " + std::strerror(errno)};
            if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
                if (errno != EWOULDBLOCK)
                    Fail(folder);
                if (!bWaited)
                    std::cerr << "tierdrop-host: waiting for another publish into '" << folder
                              << "' to end (Ctrl+C stops waiting; nothing has been written yet)\n";
                bWaited = true;
                int r;
                while ((r = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) {
                }
                if (r != 0)
                    Fail(folder);
            }
            // The folder may have been replaced while this waited: lock the one now there.
            struct stat held{}, now{};
            if (::fstat(m_fd, &held) == 0 && ::stat(folder.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
                held.st_ino == now.st_ino)
                return;
            ::close(m_fd);
            MakeFolders(folder);
        }
    }
    ~CPublishFolderLock() { ::close(m_fd); }
    CPublishFolderLock(const CPublishFolderLock&) = delete;
    CPublishFolderLock& operator=(const CPublishFolderLock&) = delete;

private:
    [[noreturn]] void Fail(const std::string& folder)
    {
        const int err = errno;
        ::close(m_fd);
        throw HostError{"cannot lock the publish folder '" + folder + "': " + std::strerror(err)};
    }
    int m_fd = -1;
};

// What this process puts in place while a publish runs, and only then.
struct CWriteRecordScope {
    CWriteRecordScope() { TdOpenWriteRecord(); }
    ~CWriteRecordScope() { TdCloseWriteRecord(); }
};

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

struct PublishedObject {
    std::string id;
    CString html; // as the module gave it: converted and given its id only on the way out
    std::string css;
    std::vector<std::string> breakpointCss; // by breakpoint index
    std::string ready;
    std::string currentEntryCss; // the mark of the current page's entry
};

[[noreturn]] void PageFailed(const std::string& path)
{
    throw HostError{"cannot write '" + path + "': " + std::strerror(errno) + " (a file there before is unchanged)"};
}

// The first '$' in [p, end), or end; four units at a time.
const WCHAR* FindDollar(const WCHAR* p, const WCHAR* end)
{
    constexpr std::uint64_t kOnes = 0x0001000100010001ull, kHigh = 0x8000800080008000ull, kDollars = kOnes * u'$';
    for (; end - p >= 4; p += 4) {
        std::uint64_t units;
        std::memcpy(&units, p, sizeof units);
        const std::uint64_t x = units ^ kDollars; // a zero unit where a '$' is
        if ((x - kOnes) & ~x & kHigh)
            break;
    }
    while (p < end && *p != u'$')
        ++p;
    return p;
}

// Hands the page to its file a piece at a time, so that a page of any size costs one small
// buffer beside the module's own text. The file takes the page's place only when complete.
class CPageWriter {
public:
    CPageWriter(CReplacingFile& file, const std::string& path) : m_file(file), m_path(path)
    {
        m_buf.reserve(kPiece + 4 * kUnits);
    }
    CPageWriter& operator+=(std::string_view s)
    {
        m_buf.append(s);
        if (m_buf.size() >= kPiece)
            Flush();
        return *this;
    }
    // The module's text in UTF-8, with every "$ID$" replaced by the element id: one pass, each
    // piece searched for a '$' as it is converted.
    void PutModuleText(const CString& text, const std::string& id)
    {
        const WCHAR* pch = text.GetString();
        const WCHAR* const end = pch + text.GetLength();
        while (pch < end) {
            const WCHAR* stop = end - pch > static_cast<std::ptrdiff_t>(kUnits) ? pch + kUnits : end;
            const WCHAR* dollar = FindDollar(pch, stop);
            const bool bId = dollar < stop && end - dollar >= 4 && dollar[1] == u'I' && dollar[2] == u'D' &&
                             dollar[3] == u'$';
            if (dollar < stop)
                stop = bId ? dollar : dollar + 1;
            else if (stop < end && stop[-1] >= 0xD800 && stop[-1] <= 0xDBFF)
                ++stop; // a surrogate pair stays in one piece
            CString::AppendUtf8(pch, static_cast<size_t>(stop - pch), m_buf);
            pch = stop;
            if (bId) {
                m_buf += id;
                pch += 4;
            }
            if (m_buf.size() >= kPiece)
                Flush();
        }
    }
    void Flush()
    {
        if (!m_file.Write(m_buf.data(), m_buf.size()))
            PageFailed(m_path);
        m_buf.clear();
    }

private:
    static constexpr size_t kPiece = 1 << 20;
    static constexpr size_t kUnits = 1 << 16;
    CReplacingFile& m_file;
    const std::string& m_path;
    std::string m_buf;
};

// Pages of a site mostly carry menus of the same style under the same ids: each distinct
// stylesheet is scoped once per publish. Only a few are kept, so memory stays flat.
class CScopedStyles {
public:
    const std::string& Scoped(const std::string& css, const std::string& id, bool rtl)
    {
        auto key = std::make_tuple(css, id, rtl);
        if (const auto it = m_scoped.find(key); it != m_scoped.end())
            return it->second;
        if (m_scoped.size() >= kKept)
            m_scoped.clear();
        return m_scoped.emplace(std::move(key), ScopedStylesheet(css, id, rtl)).first->second;
    }
    const std::string& Host(const std::vector<std::string>& ids)
    {
        if (ids != m_hostIds || m_host.empty()) {
            m_host = HostMenuStylesheet(ids);
            m_hostIds = ids;
        }
        return m_host;
    }

private:
    static constexpr size_t kKept = 64;
    std::map<std::tuple<std::string, std::string, bool>, std::string> m_scoped;
    std::vector<std::string> m_hostIds;
    std::string m_host;
};

void WritePage(CPageWriter& out, const HostPage& page, const std::vector<std::string>& scripts,
               const std::vector<std::string>& headers, const std::vector<PublishedObject>& objects,
               const std::vector<int>& breakpoints, const PageOptions& options, CScopedStyles& styles)
{
    const std::string title = HtmlText(page.name);
    auto line = [&](const std::string& s) {
        out += s;
        out += kEol;
    };
    line("<!DOCTYPE html>");
    line("<html lang=\"" + HtmlText(options.lang) + "\"" + (options.rtl ? " dir=\"rtl\"" : "") + " class=\"no-js\">");
    line("<head>");
    line("<meta charset=\"utf-8\">");
    line("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
    line("<title>" + title + "</title>");
    for (const auto& src : scripts)
        line("<script src=\"" + HtmlText(src) + "\"></script>");
    for (const auto& h : headers)
        out += h;
    line("<style>");
    // Each menu's rules reach that menu only; the host's own come after all of them.
    std::vector<std::string> ids;
    for (const auto& o : objects) {
        out += styles.Scoped(o.css, o.id, options.rtl);
        ids.push_back(o.id);
    }
    // Narrower layouts come last so that they win over wider ones.
    std::vector<size_t> order(breakpoints.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return breakpoints[a] > breakpoints[b]; });
    for (size_t i : order) {
        line("@media (max-width: " + std::to_string(breakpoints[i]) + "px)");
        line("{");
        for (const auto& o : objects)
            out += styles.Scoped(o.breakpointCss[i], o.id, options.rtl);
        line("}");
    }
    out += styles.Host(ids);
    for (const auto& o : objects)
        out += o.currentEntryCss;
    line("</style>");
    line("</head>");
    line("<body>");
    for (size_t i = 0; i < objects.size(); ++i) {
        line(objects.size() == 1 ? "<nav aria-label=\"Site menu\">"
                                 : "<nav aria-label=\"Site menu " + std::to_string(i + 1) + "\">");
        out.PutModuleText(objects[i].html, objects[i].id);
        line("</nav>");
    }
    line("<main>");
    line("<h1>" + title + "</h1>");
    line("<p>This is the page " + title + " of the published site.</p>");
    line("</main>");
    if (!objects.empty()) {
        line("<script>");
        line("$(document).ready(function () {");
        if (!options.backText.empty())
            line("   $.fn.dlmenu.defaults.backText = " + ScriptString(options.backText) + ";");
        if (options.openAtTop)
            line("   $.fn.dlmenu.defaults.openAt = \"top\";");
        for (const auto& o : objects)
            out += o.ready;
        line("});");
        line("</script>");
    }
    line("</body>");
    line("</html>");
    out.Flush();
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
        project.Load(c.args.positional[0]);
        std::vector<int> widths;
        if (c.args.Has("--breakpoints"))
            widths = ParseWidths(c.args.Get("--breakpoints"));
        const std::string& dir = c.args.positional[1];
        int rc = PublishProject(project, dir, c.args.All("--folder"), widths, std::cout, options);
        if (rc == 0 && !project.pages.empty())
            std::cout << "open " << dir << "/" << project.pages.front().name << ".html in a browser\n";
        return rc;
    },
    "Writes OUTDIR/NAME.html for every page, the menus' script files, jQuery and every local file\n"
    "a menu links to. --breakpoints gives the layout widths in pixels: breakpoint I applies up\n"
    "to width WI. jQuery 1.11.1 comes from TIERDROP_JQUERY or node_modules above this program.\n"
    "Each file is written beside its place and renamed into it, so a failure leaves no file cut\n"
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

// ---- the published texts, one operation each ----

CExtensionObject& Selected(GetterContext& g)
{
    return *g.object.object;
}

const RegisterGetter kCss{"css", [](GetterContext& g) { return ToUtf8(Selected(g).GetCSS()); },
                          "the stylesheet: base rules and the chosen effect"};
const RegisterGetter kBpCss{"bpcss", [](GetterContext& g) {
                                int i = g.host.args.GetInt("--breakpoint", -1);
                                return ToUtf8(Selected(g).GetBreakPointCSS(0, 0, i, 0));
                            },
                            "the font-size rule of breakpoint --breakpoint I"};
const RegisterGetter kHeader{"header", [](GetterContext& g) { return ToUtf8(Selected(g).GetHeaderHtml()); },
                             "the two script tags for the page head"};
const RegisterGetter kReady{"ready", [](GetterContext& g) { return ToUtf8(Selected(g).GetDocumentReadyScript()); },
                            "the document-ready script, with the $ID$ placeholder"};

// The include lists are the page's: every object of the page adds to the same list.
std::string ListText(const CStringArray& list)
{
    std::string out;
    for (int i = 0; i < list.GetSize(); ++i)
        out += ToUtf8(list[i]) + "\n";
    return out;
}
const RegisterGetter kResources{"resources", [](GetterContext& g) {
                                    CStringArray list;
                                    for (HostObject& o : g.page.objects)
                                        o.object->IncludeResource(list);
                                    return ListText(list);
                                },
                                "the files the page's objects ask the host for, one a line"};
const RegisterGetter kFonts{"fonts", [](GetterContext& g) {
                                CStringArray list;
                                for (HostObject& o : g.page.objects)
                                    o.object->IncludeFonts(list);
                                return ListText(list);
                            },
                            "the font families of the page's objects, one a line"};

} // namespace

int PublishProject(CProject& project, const std::string& outDir, const std::vector<std::string>& folders,
                   const std::vector<int>& breakpoints, std::ostream& log, const PageOptions& options)
{
    if (outDir.empty())
        throw HostError{"no publish folder given"};
    CStringArray folderList = ToStringArray(folders, "the folder entry");
    for (int i = 0; i < folderList.GetSize(); ++i)
        CheckFolderEntry(folderList[i]);
    const std::string jquery = FindJQuery();

    MakeFolders(outDir);
    std::string base = outDir;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string folder = base == "/" ? base : base + "/"; // the module wants the trailing separator
    if (::access(base.c_str(), W_OK | X_OK) != 0)
        throw HostError{"cannot write into the publish folder '" + base + "': " + std::strerror(errno)};
    const CPublishFolderLock lock(base);

    CheckSubFolderLinks(base, folderList);
    const std::string scriptSub = SubFolderFor(folderList, u"js");
    const std::string scriptPrefix = scriptSub.empty() ? std::string() : scriptSub + "/";
    const CString moduleFolder = CString::FromUtf8(folder);
    const char* const scriptNames[] = {"modernizr.custom.js", "jquery.dlmenu.js"};

    // The files the publish writes itself, and the linked files, decided before any is written.
    std::map<std::string, std::string> own;
    std::vector<std::string> pageNames;
    for (const HostPage& page : project.pages) {
        pageNames.push_back(page.name);
        own[TdPlainPath(folder + page.name + ".html")] = "the page " + page.name;
    }
    for (const char* name : scriptNames)
        own[TdPlainPath(folder + scriptPrefix + name)] = std::string("the menu's script ") + name;
    own[TdPlainPath(folder + scriptPrefix + kJQueryName)] = std::string("the script ") + kJQueryName;
    std::vector<LinkedFile> linked;
    std::vector<size_t> linkedEnd; // where each object's entries end, objects in publish order
    for (HostPage& page : project.pages)
        for (HostObject& ho : page.objects) {
            AddLinkedFiles(linked, *ho.object, page.name, folder, folderList);
            linkedEnd.push_back(linked.size());
        }
    const std::map<std::string, size_t> winner = DecideLinkedFiles(linked, own);

    // What a publish killed part-way left behind in the folders this one writes.
    std::vector<std::string> written{TdPlainPath(base), TdPlainPath(folder + scriptSub)};
    for (const auto& [dest, w] : winner)
        written.push_back(TdPlainPath(dest.substr(0, dest.rfind('/') + 1)));
    std::sort(written.begin(), written.end());
    written.erase(std::unique(written.begin(), written.end()), written.end());
    for (const std::string& f : written)
        TdRemoveStaleTemporaries(f);

    const CWriteRecordScope record;
    size_t objectIndex = 0;
    CScopedStyles styles;
    bool bJQueryCopied = false;
    CPublishSite site([&] { return SiteStructure(project, std::string()); });
    for (size_t pageIndex = 0; pageIndex < project.pages.size(); ++pageIndex) {
        HostPage& page = project.pages[pageIndex];
        std::vector<std::string> headers;
        CStringArray resources, fonts;
        std::vector<PublishedObject> published;
        int n = 0;
        for (HostObject& ho : page.objects) {
            CExtensionObject& o = *ho.object;
            PublishedObject p;
            p.id = "tdmenu-" + std::to_string(++n);
            // Nothing the object publishes reads the site structure; the editor's page picker
            // does, and `edit` gives it.
            o.SetPublishFolders(folderList);
            std::string header = ToUtf8(o.GetHeaderHtml());
            if (std::find(headers.begin(), headers.end(), header) == headers.end())
                headers.push_back(header);
            o.IncludeResource(resources);
            o.IncludeFonts(fonts);
            // The object keeps its smartlinks; only the published markup has them resolved.
            const auto smartlinks = RewriteSmartlinks(o, pageNames, pageIndex, site);
            p.html = o.GetHtml(u"");
            RestoreLinks(o, smartlinks);
            o.LoadBreakpointData(-1, 0);
            p.css = ToUtf8(o.GetCSS());
            for (size_t i = 0; i < breakpoints.size(); ++i) {
                o.LoadBreakpointData(static_cast<int>(i), 0);
                p.breakpointCss.push_back(ToUtf8(o.GetBreakPointCSS(0, 0, static_cast<int>(i), 0)));
            }
            p.ready = Replace(ToUtf8(o.GetDocumentReadyScript()), "$ID$", p.id);
            const MenuColours c = ReadMenuColours(o);
            WarnIfUnreadable(c, page.name, static_cast<size_t>(n - 1), std::cerr);
            p.currentEntryCss = CurrentEntryStylesheet(p.id, ColourText(c.textHover), ColourText(c.backgroundHover));

            // The module writes its two files and copies the linked ones, and never reports a
            // failure: the record of what this process put in place tells.
            o.CopyFiles(moduleFolder, u"");
            // The first object writes the script files; the others find them in place.
            for (const char* name : scriptNames) {
                const std::string path = folder + scriptPrefix + name;
                if (objectIndex == 0 && !TdRecordHolds(path))
                    throw HostError{"the publish folder '" + folder + scriptPrefix + "' could not be written: " +
                                    name + (::access(path.c_str(), F_OK) == 0 ? " was not replaced" : " is missing")};
            }
            CheckLinkedFiles(linked, winner, objectIndex ? linkedEnd[objectIndex - 1] : 0, linkedEnd[objectIndex], log);
            ++objectIndex;
            published.push_back(std::move(p));
        }

        std::vector<std::string> scripts;
        for (int i = 0; i < resources.GetSize(); ++i) {
            std::string name = ToUtf8(resources[i]);
            if (name != kJQueryName) {
                log << "note: the page " << page.name << " asks for " << name << ", which this host does not supply\n";
                continue;
            }
            if (!bJQueryCopied) {
                MakeFolders(folder + scriptSub);
                CopyFileTo(jquery, folder + scriptPrefix + kJQueryName);
                bJQueryCopied = true;
            }
            scripts.push_back(scriptPrefix + name);
        }

        const std::string path = folder + page.name + ".html";
        CReplacingFile file;
        if (!file.Create(path))
            PageFailed(path);
        CPageWriter writer(file, path);
        WritePage(writer, page, scripts, headers, published, breakpoints, options, styles);
        if (!file.Commit())
            PageFailed(path);
        log << "wrote " << path << "\n";
    }
    return 0;
}

std::string HostSiteStructure(const CProject& project, const std::string& currentPage)
{
    return SiteStructure(project, currentPage);
}

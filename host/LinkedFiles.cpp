/*
 * Lists the local files that menu links name, settles which of them each published path receives,
 * and checks the copies afterwards. AddLinkedFile appends entries in link order, DecideLinkedFiles
 * maps each destination to the index of its last entry, and CheckLinkedFiles takes one object's
 * range of entries once its files are copied. The indices point into the shared list, so it must
 * keep its order after the decision, and each entry checked must have been part of it.
 */
#include "LinkedFiles.h"
#include "FolderEntry.h"

#include <algorithm>
#include <iostream>
#include <sys/stat.h>

namespace {

std::string Entry(const LinkedFile& f)
{
    return "'" + f.url + "' (page " + f.page + ", item " + std::to_string(f.item) + ")";
}

// Device and inode decide, so two spellings of a path, or a link and its target, count as one
// file. A path that cannot be read equals only the same text.
bool SameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    struct stat sa{}, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace

void AddLinkedFile(std::vector<LinkedFile>& files, const CString& url, int item, const std::string& page,
                   const std::string& folder, const CStringArray& folders)
{
    const int pos = url.Find(u"file://");
    if (pos < 0)
        return;
    const CString source = url.Mid(pos + 7);
    const int slash = ReverseFindSeparator(source);
    const CString name = source.Mid(slash + 1);
    if (name.IsEmpty() || name == u"." || name == u"..")
        return; // the module copies nothing for these
    WCHAR ext[_MAX_EXT];
    _wsplitpath(source, nullptr, nullptr, nullptr, ext);
    CString extension(ext);
    extension.MakeLower();
    extension.Remove(u'.');
    const std::string sub = extension.IsEmpty() ? std::string() : SubFolderFor(folders, extension);
    // The folder is joined as it is, so it must end in a separator when it is not empty.
    files.push_back({url.ToUtf8(), TdNativePath(source),
                     TdPlainPath(folder + (sub.empty() ? "" : sub + "/") + name.ToUtf8()), page, item});
}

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
        // Indices arrive in rising order, so the last of each list is the later entry.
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
        // A place holds only its winner's file; checking a loser against it would report a failure
        // where there is none.
        if (winner.at(f.dest) != i)
            continue;
        const std::string key = TdFileSourceKey(f.source);
        struct stat at{};
        // A file linked from the very place it is published to needs no copy. lstat keeps a
        // symbolic link at the destination from passing as the file itself.
        const bool itself = ::lstat(f.dest.c_str(), &at) == 0 && S_ISREG(at.st_mode) && at.st_dev == st.st_dev &&
                            at.st_ino == st.st_ino;
        std::string held;
        // Unless it is that same file, the place must be on record as written from this source; a
        // file that merely exists there does not count.
        if (!itself && !(TdRecordHolds(f.dest, &held) && held == key))
            throw HostError{"could not copy '" + f.source + "', linked from the page " + f.page + ", to '" + f.dest +
                            "'"};
    }
}

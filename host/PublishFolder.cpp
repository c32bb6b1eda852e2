/*
 * Makes the publish folder, takes an exclusive lock on it, and refuses links below it that lead
 * out of it or to no folder. The lock opens the folder itself, so the folder has to exist first;
 * MakeFolders runs again from inside the lock only when the folder at the path is no longer the
 * one that was locked. Failures leave as HostError.
 */
#include "PublishFolder.h"
#include "FolderEntry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// The publish folder's own real path, against which links in it are judged.
std::string RealPath(const std::string& path)
{
    // Given a null buffer, realpath allocates the result, so it is freed here once copied.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        throw HostError{"cannot find the publish folder '" + path + "': " + std::strerror(errno)};
    std::string out(real);
    std::free(real);
    return out;
}

} // namespace

void CheckSubFolderLinks(const std::string& base, const CStringArray& folders)
{
    // Both sides of the later comparison are absolute paths without links; the base as typed may
    // be relative or be a link itself.
    const std::string root = RealPath(base);
    for (int i = 0; i < folders.GetSize(); ++i) {
        const CString sub = DecodeFolderEntry(folders[i]).subFolder;
        std::string path = base;
        CString part;
        for (int k = 0; AfxExtractSubString(part, sub, k, u'/'); ++k) {
            // These parts name no new level: "a//b/./c" is checked as a, a/b and a/b/c.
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
            // The added slash keeps out a neighbour with a longer name: under "/srv/site",
            // "/srv/site/img" is inside and "/srv/site2" is not. The root folder is a case apart,
            // since "/" plus a slash would match no real path.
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
    // An absolute path starts from "/", a relative one from nothing: "/a//b" makes /a, then /a/b.
    std::string sofar(!path.empty() && path.front() == '/' ? 1 : 0, '/');
    std::istringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');) {
        if (part.empty())
            continue;
        if (!sofar.empty() && sofar.back() != '/')
            sofar.push_back('/');
        sofar.append(part);
        // A level that exists already is fine, also when another process has just made it; the
        // check below tells a folder from a file.
        if (::mkdir(sofar.c_str(), 0777) != 0 && errno != EEXIST)
            throw HostError{"cannot create the publish folder '" + sofar + "': " + std::strerror(errno)};
        if (!IsFolder(sofar))
            throw HostError{"cannot create the publish folder '" + sofar + "': a file of that name is in the way"};
    }
}

CPublishFolderLock::CPublishFolderLock(const std::string& folder)
{
    bool bWaited = false;
    for (;;) {
        m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            throw HostError{"cannot open the publish folder '" + folder + "': " + std::strerror(errno)};
        // Tried without blocking first, so that the message appears only when there is a wait.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK)
                Fail(folder);
            if (!bWaited)
                std::cerr << "tierdrop-host: waiting for another publish into '" << folder
                          << "' to end (Ctrl+C stops waiting; nothing has been written yet)\n";
            bWaited = true;
            int r;
            // A signal can interrupt the wait without the lock being held, so it is taken up
            // again.
            while ((r = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) {
            }
            if (r != 0)
                Fail(folder);
        }
        // The folder may have been replaced while this waited: lock the one now there.
        struct stat held{}, now{};
        // Device and inode together identify a folder. A lock on one that was renamed or removed
        // would not hold back a publish that opens its successor.
        if (::fstat(m_fd, &held) == 0 && ::stat(folder.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
            held.st_ino == now.st_ino)
            return;
        ::close(m_fd);
        MakeFolders(folder);
    }
}

CPublishFolderLock::~CPublishFolderLock()
{
    ::close(m_fd);
}

void CPublishFolderLock::Fail(const std::string& folder)
{
    // Kept first because close may change errno. The descriptor is closed here since the
    // destructor does not run when the constructor throws.
    const int err = errno;
    ::close(m_fd);
    throw HostError{"cannot lock the publish folder '" + folder + "': " + std::strerror(err)};
}

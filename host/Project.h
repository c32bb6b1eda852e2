#pragma once
// A project on disk for a read-change-write: the lock that makes commands changing one project
// run one after the other, and the save that replaces the file whole.
#include "HostApp.h"

#include <string>

// Holds an advisory lock on the project file from construction to destruction: a second command
// that changes the same project waits here until the first is done, so neither change is lost.
// Load and Save run under the lock. The lock is on the file itself; since a save puts a new file
// in its place, a waiting command locks again until it holds the file that is now at the path.
// A path that holds no file yet is not locked: there is nothing to lose. A path that holds
// something other than a regular file (or a link to one) is refused.
class CProjectFile {
public:
    explicit CProjectFile(std::string path); // throws HostError
    ~CProjectFile();
    CProjectFile(const CProjectFile&) = delete;
    CProjectFile& operator=(const CProjectFile&) = delete;

    const std::string& Path() const { return m_path; }
    bool Existed() const { return m_fd >= 0; } // a file was at the path when the lock was taken
    void Load(CProject& project) const;        // throws HostError naming the file and offset
    // Replaces the file whole (see WriteFileAtomically); with bMayReplace false a file that has
    // appeared at the path meanwhile is kept and the save refused.
    void Save(const CProject& project, bool bMayReplace = true) const;

private:
    std::string m_path;
    int m_fd = -1;
};

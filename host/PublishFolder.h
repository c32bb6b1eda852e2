#pragma once
// The publish folder on disk: made, held for the whole publish, and its sub-folders checked.
#include "Project.h"

#include <string>

bool IsFile(const std::string& path);
bool IsFolder(const std::string& path);

// Makes every level of the path; throws HostError.
void MakeFolders(const std::string& path);

// A sub-folder of the publish folder that is a link is followed only when it leads to a folder
// inside the publish folder: anything else would send the published files elsewhere.
void CheckSubFolderLinks(const std::string& base, const CStringArray& folders);

// Holds the publish folder from before the first file to after the last: a second publish into
// the same folder waits here, so that a site is never made of two.
class CPublishFolderLock {
public:
    explicit CPublishFolderLock(const std::string& folder);
    ~CPublishFolderLock();
    CPublishFolderLock(const CPublishFolderLock&) = delete;
    CPublishFolderLock& operator=(const CPublishFolderLock&) = delete;

private:
    [[noreturn]] void Fail(const std::string& folder);
    int m_fd = -1;
};

// What this process puts in place while a publish runs, and only then.
struct CWriteRecordScope {
    CWriteRecordScope() { TdOpenWriteRecord(); }
    ~CWriteRecordScope() { TdCloseWriteRecord(); }
};

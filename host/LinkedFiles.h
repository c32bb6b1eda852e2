#pragma once
// The local files menu items link with "file://": where each is published, which one a place
// gets when several are meant for it, and whether the module's copy took.
#include "Project.h"

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

// A file a menu item links with "file://", and where the module copies it.
struct LinkedFile {
    std::string url;
    std::string source; // the local path, as the module opens it
    std::string dest;
    std::string page;
    int item = 0; // the item's index in its menu
};

// Adds the file the item's link names, if it names one, with where the module copies it under
// folder.
void AddLinkedFile(std::vector<LinkedFile>& files, const CString& url, int item, const std::string& page,
                   const std::string& folder, const CStringArray& folders);

// Which file each place gets, decided once for the whole publish: the later entry, as the
// module copies them and as the markup leads every link of that name there. Each other file
// meant for the same place is named. A linked file never takes the place of a page or a script
// the publish writes itself: that is refused before anything is written.
std::map<std::string, size_t> DecideLinkedFiles(const std::vector<LinkedFile>& files,
                                                const std::map<std::string, std::string>& own);

// The module skips what it cannot copy and says nothing. After the object whose entries are
// files[begin, end) has copied its files: name each that is missing, and each place whose file
// is one of these entries but does not hold it, judged by what this process wrote.
void CheckLinkedFiles(const std::vector<LinkedFile>& files, const std::map<std::string, size_t>& winner, size_t begin,
                      size_t end, std::ostream& log);

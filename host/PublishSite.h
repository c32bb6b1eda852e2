#pragma once
#include "HostApp.h"
#include "PageStyle.h"

#include <ostream>

// Publishes every page of the project into outDir; returns the exit status of the command. A
// menu whose colours are hard to read is named on standard error and published all the same.
int PublishProject(CProject& project, const std::string& outDir, const std::vector<std::string>& folders,
                   const std::vector<int>& breakpoints, std::ostream& log, const PageOptions& options = {});

// The site description the host gives its objects while the page named currentPage is the
// one being edited or published.
std::string HostSiteStructure(const CProject& project, const std::string& currentPage);

// A site description from a file, as `--site FILE` gives it; throws HostError, also for text
// that is not UTF-8.
CString ReadSiteFile(const std::string& path);

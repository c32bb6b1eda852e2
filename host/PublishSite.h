#pragma once
#include "HostApp.h"
#include "MenuColours.h"
#include "PageStyle.h"

#include <ostream>

// Publishes every page of the project into outDir; returns the exit status of the command.
// colours, when given, are those of every object page by page (as WarnUnreadableColours gives).
int PublishProject(CProject& project, const std::string& outDir, const std::vector<std::string>& folders,
                   const std::vector<int>& breakpoints, std::ostream& log, const PageOptions& options = {},
                   const std::vector<MenuColours>* colours = nullptr);

// The site description the host gives its objects while the page named currentPage is the
// one being edited or published.
std::string HostSiteStructure(const CProject& project, const std::string& currentPage);

// A site description from a file, as `--site FILE` gives it; throws HostError, also for text
// that is not UTF-8.
CString ReadSiteFile(const std::string& path);

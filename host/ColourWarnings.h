#pragma once
// Publishing tells which menus have colours that are hard to read, as the Style page does; it
// publishes them all the same.
#include "Project.h"

#include <ostream>

void WarnUnreadableColours(const CProject& project, std::ostream& err);

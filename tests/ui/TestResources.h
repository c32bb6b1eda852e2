#pragma once
// Dialog templates of a test, found through the resource chain like the module's own.
#include "AfxWin.h"

namespace tdtest {

// Adds a module of templates (RT_DIALOG, id and text) to the chain; lives for the process.
void AddTestTemplates(std::initializer_list<std::pair<UINT, const char*>> templates);

} // namespace tdtest

#pragma once
// Text written into the published page where markup or a script would read it as its own.
#include <string>

// Escapes what would end an HTML attribute or tag (& < > ").
std::string HtmlText(const std::string& s);

// A JavaScript string literal that cannot end the script element it is written into.
std::string ScriptString(const std::string& text);

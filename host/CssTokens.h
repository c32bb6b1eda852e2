#pragma once
// A stylesheet read as a browser reads it, as far as the host's rewriting needs: names, strings
// and comments, escapes, and blocks that end only at their own closing bracket.
#include <functional>
#include <string>

namespace css {

constexpr const char* kEol = "\r\n";
constexpr size_t npos = std::string::npos;

bool IsNameChar(char c);
bool IsLineEnd(char c);
std::string Trim(const std::string& s);

// Index just past the escape whose backslash is at i, a character following it: up to six hex
// digits and the one blank after them (a CR LF is one), or else the one character after it.
// A line end a hex escape takes as its blank does not end a string.
size_t EscapeEnd(const std::string& s, size_t i);

// Index just past the string or comment that starts at i, or i when none starts there. As in
// CSS, a line end that is not escaped ends a string too (and is not part of it).
size_t SkipQuoted(const std::string& s, size_t i);

// The first of `stops` at i or after, outside strings, comments and nested blocks. As in CSS, a
// block ends only at its own closing bracket: "}" does not end a "(" block.
size_t FindTopLevel(const std::string& s, size_t i, const char* stops);

// The text with whatever it leaves open closed at its end (a comment, a string, brackets), so
// that nothing written after it can be swallowed by it. A closing bracket that closes nothing
// makes the statement one a browser drops: the result is then empty.
std::string Contained(std::string text);

// Calls change on every name token outside strings and comments; it may rewrite the token.
std::string EachName(const std::string& s, const std::function<void(std::string&)>& change);

} // namespace css

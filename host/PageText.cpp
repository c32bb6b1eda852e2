/*
 * Two stateless escapers copy text byte by byte, one for markup and one for script source,
 * replacing only what that context would interpret.
 */
#include "PageText.h"

// Apostrophes pass unchanged, so an attribute holding the result needs double quotes.
std::string HtmlText(const std::string& s)
{
    std::string out;
    for (char ch : s) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch; break;
        }
    }
    return out;
}

std::string ScriptString(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, UTF-8 bytes would otherwise be negative and pass the
        // control-character test below.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x7F) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
            // U+2028 and U+2029 end a line in older script engines.
            out += (text[i + 2] & 1) ? "\\u2029" : "\\u2028";
            // Skips the two bytes after 0xE2; the loop's own step passes 0xE2 itself.
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

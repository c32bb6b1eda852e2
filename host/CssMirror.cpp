/*
 * Mirrors a block of declarations as text, without building a tree. EachDeclaration cuts the block
 * at braces and semicolons and hands each property and value to MirrorDeclaration, which first
 * makes the change that the kind of property calls for, then swaps left and right in the name and
 * the value. SplitValue and Join take lists apart and rebuild them, and Negated turns the sign of
 * a single length or angle. What is not recognised as a declaration is copied as it stands.
 */
#include "CssMirror.h"
#include "CssTokens.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

using namespace css;

namespace {

// Calls change(property, value) on every declaration of a block, keyframe steps included,
// keeping the text around them as it is.
std::string EachDeclaration(const std::string& body, const std::function<void(std::string&, std::string&)>& change)
{
    // The lambda handles the text from start up to a delimiter, and the loop below then copies the
    // delimiter and moves start past it. Keeping that order is what leaves braces and semicolons
    // in place.
    std::string out;
    size_t start = 0;
    auto segment = [&](size_t end) {
        const std::string seg = body.substr(start, end - start);
        // A selector or keyframe step such as "from" has no colon, so its name stays empty and the
        // segment is copied unchanged.
        const size_t colon = FindTopLevel(seg, 0, ":");
        const std::string name = colon == npos ? std::string() : Trim(seg.substr(0, colon));
        bool isDeclaration = !name.empty();
        for (char c : name)
            isDeclaration = isDeclaration && IsNameChar(c);
        if (!isDeclaration) {
            out += seg;
            return;
        }
        // Only blanks can stand before the name here, since the trimmed text before the colon is
        // all name characters. The first match is therefore the name itself.
        const size_t nameStart = seg.find(name);
        const size_t valueStart = seg.find_first_not_of(" \t\r\n", colon + 1);
        if (valueStart == npos) {
            out += seg;
            return;
        }
        const size_t valueEnd = seg.find_last_not_of(" \t\r\n") + 1;
        std::string value = seg.substr(valueStart, valueEnd - valueStart);
        std::string property = name;
        change(property, value);
        // The offsets belong to seg, not to the changed strings, so property and value may grow or
        // shrink. For " left : 2px " the blanks and the colon survive, and only "left" and "2px"
        // are replaced.
        out += seg.substr(0, nameStart) + property + seg.substr(nameStart + name.size(), valueStart - nameStart - name.size()) +
               value + seg.substr(valueEnd);
    };
    for (size_t i = 0; i < body.size();) {
        // A semicolon or brace inside a string or comment must not end a declaration.
        if (size_t j = SkipQuoted(body, i); j != i) {
            i = j;
            continue;
        }
        if (body[i] == '{' || body[i] == '}' || body[i] == ';') {
            segment(i);
            out += body[i];
            start = i + 1;
        }
        ++i;
    }
    // The last declaration may lack its semicolon, so the rest of the body is handled here.
    segment(body.size());
    return out;
}

// The parts of a value separated at the top level by `separator` (a blank or a comma).
std::vector<std::string> SplitValue(const std::string& value, char separator)
{
    // Blank-separated lists drop empty parts, so a run of blanks counts as one separator. Comma
    // lists keep them, so that arguments hold their positions: "a,,b" gives three parts, and an
    // empty value still gives one.
    std::vector<std::string> parts;
    const char stops[] = {separator, separator == ' ' ? '\t' : separator, '\0'};
    size_t i = 0;
    while (i <= value.size()) {
        size_t e = FindTopLevel(value, i, stops);
        if (e == npos)
            e = value.size();
        std::string part = Trim(value.substr(i, e - i));
        if (!part.empty() || separator != ' ')
            parts.push_back(part);
        i = e + 1;
    }
    return parts;
}

std::string Join(const std::vector<std::string>& parts, const char* separator)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? separator : "") + parts[i];
    return out;
}

std::string Negated(const std::string& v)
{
    const std::string t = Trim(v);
    if (t.empty())
        return v;
    if (t[0] == '-')
        return t.substr(1);
    if (t[0] == '+')
        return t.substr(1).insert(0, 1, '-');
    // Zero stays zero, whatever its unit.
    const size_t digits = t.find_first_not_of("0.");
    // Only the first character that is neither 0 nor a point matters. "0.5em" stops at the 5 and
    // becomes "-0.5em"; "0px" stops at the p and "0" at nothing, so both stay unsigned.
    if (digits != 0 && (digits == npos || !(t[digits] >= '1' && t[digits] <= '9')))
        return t;
    return "-" + t;
}

// translateX(a) becomes translateX(-a), and so on for everything that moves or turns sideways.
std::string MirroredTransform(const std::string& value)
{
    // Only the first argument of these functions is negated: translate(10px, 5px) becomes
    // translate(-10px, 5px). Functions outside the set, such as scale or translateY, are copied
    // unchanged.
    static const std::set<std::string> kFirstArgument = {"translatex", "translate", "translate3d", "rotate",
                                                         "rotatey",    "rotatez",   "skew",        "skewx",
                                                         "skewy"};
    std::string out;
    size_t i = 0;
    while (i < value.size()) {
        size_t open = value.find('(', i);
        if (open == npos) {
            out += value.substr(i);
            break;
        }
        size_t nameStart = open;
        while (nameStart > i && IsNameChar(value[nameStart - 1]))
            --nameStart;
        // The lower-case name serves the lookup only; the output takes the name from value in its
        // own case.
        std::string name = value.substr(nameStart, open - nameStart);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Brackets nested in the arguments are stepped over, so this finds the function's own
        // closing bracket. If there is none, the arguments run to the end and no bracket is added.
        size_t close = FindTopLevel(value, open + 1, ")");
        if (close == npos)
            close = value.size();
        std::string args = value.substr(open + 1, close - open - 1);
        if (kFirstArgument.count(name)) {
            std::vector<std::string> parts = SplitValue(args, ',');
            // A comma split returns at least one part, even for empty arguments, so parts[0]
            // exists.
            parts[0] = Negated(parts[0]);
            args = Join(parts, ", ");
        }
        out += value.substr(i, open + 1 - i) + args + (close < value.size() ? ")" : "");
        i = close + 1;
    }
    return out;
}

void MirrorDeclaration(std::string& property, std::string& value)
{
    std::string lower = property;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto endsWith = [&](const char* tail) {
        const size_t n = std::strlen(tail);
        return lower.size() >= n && lower.compare(lower.size() - n, n, tail) == 0;
    };
    static const std::set<std::string> kFourSides = {"margin", "padding", "inset", "border-width", "border-style",
                                                     "border-color"};

    if (kFourSides.count(lower)) {
        std::vector<std::string> parts = SplitValue(value, ' ');
        // The order is top, right, bottom, left, so "1px 2px 3px 4px" becomes "1px 4px 3px 2px".
        // With fewer values the right and left sides are equal and nothing needs to move.
        if (parts.size() == 4) {
            std::swap(parts[1], parts[3]);
            value = Join(parts, " ");
        }
    } else if (endsWith("transform")) {
        // Matching by ending takes in prefixed names such as -webkit-transform. It also lets in
        // text-transform, whose keywords have no bracket and so pass through unchanged.
        value = MirroredTransform(value);
    } else if (endsWith("box-shadow") || lower == "text-shadow") {
        // The split is at top-level commas, so a colour such as rgba(0, 0, 0, 0.5) stays in one
        // piece.
        std::vector<std::string> shadows = SplitValue(value, ',');
        for (std::string& shadow : shadows) {
            std::vector<std::string> parts = SplitValue(shadow, ' ');
            for (std::string& p : parts)
                if (p != "inset" && !p.empty() && (std::isdigit(static_cast<unsigned char>(p[0])) || p[0] == '-' ||
                                                   p[0] == '+' || p[0] == '.')) {
                    // The first number is the horizontal offset, wherever the colour stands.
                    // Stopping after it leaves the vertical offset, blur and spread alone: "red
                    // 2px 3px" becomes "red -2px 3px".
                    p = Negated(p);
                    break;
                }
            shadow = Join(parts, " ");
        }
        value = Join(shadows, ", ");
    } else if (endsWith("-origin")) {
        std::vector<std::string> parts = SplitValue(value, ' ');
        if (!parts.empty() && parts[0].size() > 1 && parts[0].back() == '%') {
            const double x = std::atof(parts[0].c_str());
            std::string text = std::to_string(100 - x);
            // "30%" gives "70.000000", cut to "70." and then to "70". The point stops the erasing,
            // so zeros of the whole number are kept.
            text.erase(text.find_last_not_of('0') + 1);
            if (text.back() == '.')
                text.pop_back();
            parts[0] = text + "%";
            value = Join(parts, " ");
        }
    }
    auto swapSides = [](std::string& name) {
        if (name == "left")
            name = "right";
        else if (name == "right")
            name = "left";
    };
    // Sides in the property's name: border-left-color, padding-right, left.
    std::vector<std::string> words;
    // Empty words are kept, so a leading dash as in -webkit- comes back when the words are joined.
    for (size_t i = 0, dash; i <= property.size(); i = dash + 1) {
        dash = property.find('-', i);
        if (dash == npos)
            dash = property.size();
        words.push_back(property.substr(i, dash - i));
    }
    for (std::string& w : words)
        swapSides(w);
    property = Join(words, "-");
    // Here a side must be a whole name: "left" is swapped, but "menu-left" is not, because a dash
    // belongs to a name. Strings and comments are passed over.
    value = EachName(value, swapSides);
}

} // namespace

// ScopedStylesheet renames keyframe references before it calls this. The other order would turn an
// animation named "left" into "right" before it could be matched with its keyframes.
std::string MirroredDeclarations(const std::string& body)
{
    return EachDeclaration(body, MirrorDeclaration);
}

#include "PageStyle.h"
#include "CssTokens.h"

using css::kEol;

std::string HostMenuStylesheet(const std::vector<std::string>& ids)
{
    if (ids.empty())
        return std::string();
    std::string menus;
    for (const std::string& id : ids)
        menus += (menus.empty() ? "#" : ", #") + id;
    if (ids.size() > 1)
        menus = ":is(" + menus + ")";
    // Each selector outweighs the menu's own rule for the same element.
    static const char* const kRules[] = {
        // A ring of white on black shows on any background, at 4.5:1 at least for one of them.
        "& .dl-trigger:focus-visible,",
        "&.dl-menuwrapper li a:focus-visible",
        "{",
        "   outline: 3px solid #FFFFFF;",
        "   outline-offset: -3px;",
        "   box-shadow: inset 0 0 0 5px #000000;",
        "}",
        // Nothing of a level change, nor a long text, may widen the page. The clip is on the
        // wrapper's parent: on the wrapper, which sets the perspective, it would keep taps off
        // the open list.
        ":has(> &.dl-menuwrapper)",
        "{",
        "   overflow-x: clip;",
        "}",
        "&.dl-menuwrapper",
        "{",
        "   max-width: 100%;",
        "}",
        "&.dl-menuwrapper li a",
        "{",
        "   overflow-wrap: anywhere;",
        "}",
        // The plug-in measures the room below the trigger when it opens the menu.
        "&.dl-menuwrapper .dl-menu",
        "{",
        "   max-height: var(--dl-room, calc(100vh - 50px));",
        "   overflow-y: auto;",
        "   overscroll-behavior: contain;",
        "}",
        "&.dl-menuwrapper > .dl-submenu",
        "{",
        "   max-height: var(--dl-room, calc(100vh - 50px));",
        "   overflow: hidden;",
        "}",
        "&.dl-menuwrapper:has(> .dl-menuopen, > .dl-menu-toggle)",
        "{",
        "   z-index: 1000;",
        "}",
        // Without the script every level is a plain list of links under the trigger.
        ".no-js &.dl-menuwrapper .dl-menu",
        "{",
        "   position: static;",
        "   opacity: 1;",
        "   pointer-events: auto;",
        "   transform: none;",
        "   max-height: none;",
        "   overflow: visible;",
        "}",
        ".no-js &.dl-menuwrapper li .dl-submenu",
        "{",
        "   display: block;",
        "   padding-inline-start: 1.5em;",
        "}",
        ".no-js &.dl-menuwrapper li > a:not(:only-child):after",
        "{",
        "   content: none;",
        "}",
    };
    std::string out = menus + kEol + "{" + kEol;
    for (const char* line : kRules)
        out += std::string(line) + kEol;
    return out + "}" + kEol;
}

std::string CurrentEntryStylesheet(const std::string& id, const std::string& textHover,
                                   const std::string& backgroundHover)
{
    // Flat rules of their own, after the host's block for all menus.
    const std::string current = "#" + id + ".dl-menuwrapper li a[aria-current=\"page\"]";
    const std::string lines[] = {
        current, "{",
        "   color: " + textHover + ";",
        "   background-color: " + backgroundHover + ";",
        "}",
        // The link is positioned already; the logical sides turn with the page's direction.
        current + "::before", "{",
        "   content: \"\";",
        "   position: absolute;",
        "   inset-block: 0;",
        "   inset-inline-start: 0;",
        "   width: 4px;",
        "   background-color: currentColor;",
        "}",
    };
    std::string out;
    for (const std::string& line : lines)
        out += line + kEol;
    return out;
}

#include "PageWriter.h"
#include "CssScoper.h"
#include "PageText.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

constexpr const char* kEol = "\r\n"; // the module's own line ends, kept for the whole page

} // namespace

[[noreturn]] void PageFailed(const std::string& path, int err)
{
    throw HostError{"cannot write '" + path + "': " + std::strerror(err) + " (a file there before is unchanged)"};
}

void CPageWriter::PutModuleText(CString& text, const std::string& id)
{
    const WCHAR* pch = text.GetString();
    const WCHAR* const end = pch + text.GetLength();
    // What a large text has converted goes back to the system as the conversion goes on, while
    // the page's writing is what the publish waits for, rather than all of it when it is freed.
    const bool bDiscard = end - pch >= static_cast<std::ptrdiff_t>(kDiscardUnits);
    const WCHAR* discarded = pch;
    while (pch < end) {
        if (bDiscard && pch - discarded >= static_cast<std::ptrdiff_t>(kDiscardUnits)) {
            TdDiscard(const_cast<WCHAR*>(discarded), static_cast<size_t>(pch - discarded) * sizeof(WCHAR));
            discarded = pch;
        }
        // A piece at a time, converted in one pass: plain ASCII narrowed, the rest as UTF-8 (at
        // most three bytes a unit), "$ID$" replaced by the id.
        const WCHAR* stop = end - pch > static_cast<std::ptrdiff_t>(kUnits) ? pch + kUnits : end;
        if (stop < end && stop[-1] >= 0xD800 && stop[-1] <= 0xDBFF)
            ++stop; // a surrogate pair stays in one piece
        char* const start = m_buf.Room(3 * static_cast<size_t>(stop - pch));
        char* dst = start;
        while (pch < stop) {
            const size_t plain = CString::NarrowAscii(pch, static_cast<size_t>(stop - pch), dst, u'$');
            pch += plain;
            dst += plain;
            if (pch == stop)
                break;
            if (*pch == u'$') {
                const bool bId = end - pch >= 4 && pch[1] == u'I' && pch[2] == u'D' && pch[3] == u'$';
                // The id is written after this piece, where there is room for it.
                if (bId)
                    break;
                *dst++ = '$';
                ++pch;
                continue;
            }
            const WCHAR* run = pch; // up to the next ASCII unit, so no surrogate pair is split
            while (pch < stop && *pch >= 0x80)
                ++pch;
            m_wide.clear();
            CString::AppendUtf8(run, static_cast<size_t>(pch - run), m_wide);
            std::memcpy(dst, m_wide.data(), m_wide.size());
            dst += m_wide.size();
        }
        m_buf.Used(static_cast<size_t>(dst - start));
        if (pch < stop) {
            m_buf.Append(id);
            pch += 4;
        }
        if (m_buf.Size() >= kPiece)
            Flush();
    }
    text.Empty();
}

void CPageWriter::Flush()
{
    if (m_buf.Empty())
        return;
    m_queue.Put(std::move(m_buf));
    m_buf = m_queue.TakeBuffer();
}

const std::string& CScopedStyles::Scoped(const std::string& css, const std::string& id, bool rtl)
{
    auto key = std::make_tuple(css, id, rtl);
    if (const auto it = m_scoped.find(key); it != m_scoped.end())
        return it->second;
    if (m_scoped.size() >= kKept)
        m_scoped.clear();
    return m_scoped.emplace(std::move(key), ScopedStylesheet(css, id, rtl)).first->second;
}

const std::string& CScopedStyles::Host(const std::vector<std::string>& ids)
{
    if (ids != m_hostIds || m_host.empty()) {
        m_host = HostMenuStylesheet(ids);
        m_hostIds = ids;
    }
    return m_host;
}

void WritePage(CPageWriter& out, const HostPage& page, const std::vector<std::string>& scripts,
               const std::vector<std::string>& headers, std::vector<PublishedObject>& objects,
               const std::vector<int>& breakpoints, const PageOptions& options, CScopedStyles& styles)
{
    const std::string title = HtmlText(page.name);
    auto line = [&](const std::string& s) {
        out += s;
        out += kEol;
    };
    line("<!DOCTYPE html>");
    line("<html lang=\"" + HtmlText(options.lang) + "\"" + (options.rtl ? " dir=\"rtl\"" : "") + " class=\"no-js\">");
    line("<head>");
    line("<meta charset=\"utf-8\">");
    line("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
    line("<title>" + title + "</title>");
    for (const auto& src : scripts)
        line("<script src=\"" + HtmlText(src) + "\"></script>");
    for (const auto& h : headers)
        out += h;
    line("<style>");
    // Each menu's rules reach that menu only; the host's own come after all of them.
    std::vector<std::string> ids;
    for (const auto& o : objects) {
        out += styles.Scoped(o.css, o.id, options.rtl);
        ids.push_back(o.id);
    }
    // Narrower layouts come last so that they win over wider ones.
    std::vector<size_t> order(breakpoints.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return breakpoints[a] > breakpoints[b]; });
    for (size_t i : order) {
        line("@media (max-width: " + std::to_string(breakpoints[i]) + "px)");
        line("{");
        for (const auto& o : objects)
            out += styles.Scoped(o.breakpointCss[i], o.id, options.rtl);
        line("}");
    }
    out += styles.Host(ids);
    for (const auto& o : objects)
        out += o.currentEntryCss;
    line("</style>");
    line("</head>");
    line("<body>");
    for (size_t i = 0; i < objects.size(); ++i) {
        line(objects.size() == 1 ? "<nav aria-label=\"Site menu\">"
                                 : "<nav aria-label=\"Site menu " + std::to_string(i + 1) + "\">");
        out.PutModuleText(objects[i].html, objects[i].id);
        line("</nav>");
    }
    line("<main>");
    line("<h1>" + title + "</h1>");
    line("<p>This is the page " + title + " of the published site.</p>");
    line("</main>");
    if (!objects.empty()) {
        line("<script>");
        line("$(document).ready(function () {");
        if (!options.backText.empty())
            line("   $.fn.dlmenu.defaults.backText = " + ScriptString(options.backText) + ";");
        if (options.openAtTop)
            line("   $.fn.dlmenu.defaults.openAt = \"top\";");
        for (const auto& o : objects)
            out += o.ready;
        line("});");
        line("</script>");
    }
    line("</body>");
    line("</html>");
    out.Flush();
}

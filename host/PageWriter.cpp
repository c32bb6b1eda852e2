#include "PageWriter.h"
#include "CssScoper.h"
#include "PageText.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

constexpr const char* kEol = "\r\n"; // the module's own line ends, kept for the whole page

// The first '$' in [p, end), or end; four units at a time.
const WCHAR* FindDollar(const WCHAR* p, const WCHAR* end)
{
    constexpr std::uint64_t kOnes = 0x0001000100010001ull, kHigh = 0x8000800080008000ull, kDollars = kOnes * u'$';
    for (; end - p >= 4; p += 4) {
        std::uint64_t units;
        std::memcpy(&units, p, sizeof units);
        const std::uint64_t x = units ^ kDollars; // a zero unit where a '$' is
        if ((x - kOnes) & ~x & kHigh)
            break;
    }
    while (p < end && *p != u'$')
        ++p;
    return p;
}

} // namespace

[[noreturn]] void PageFailed(const std::string& path, int err)
{
    throw HostError{"cannot write '" + path + "': " + std::strerror(err) + " (a file there before is unchanged)"};
}

void CPageWriter::PutModuleText(const CString& text, const std::string& id)
{
    const WCHAR* pch = text.GetString();
    const WCHAR* const end = pch + text.GetLength();
    while (pch < end) {
        const WCHAR* stop = end - pch > static_cast<std::ptrdiff_t>(kUnits) ? pch + kUnits : end;
        const WCHAR* dollar = FindDollar(pch, stop);
        const bool bId = dollar < stop && end - dollar >= 4 && dollar[1] == u'I' && dollar[2] == u'D' &&
                         dollar[3] == u'$';
        if (dollar < stop)
            stop = bId ? dollar : dollar + 1;
        else if (stop < end && stop[-1] >= 0xD800 && stop[-1] <= 0xDBFF)
            ++stop; // a surrogate pair stays in one piece
        CString::AppendUtf8(pch, static_cast<size_t>(stop - pch), m_buf);
        pch = stop;
        if (bId) {
            m_buf += id;
            pch += 4;
        }
        if (m_buf.size() >= kPiece)
            Flush();
    }
}

void CPageWriter::Flush()
{
    if (m_buf.empty())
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
               const std::vector<std::string>& headers, const std::vector<PublishedObject>& objects,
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

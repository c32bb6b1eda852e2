// Reading a generated site description of about 100 KB, 1 MB and 10 MB (characters; the
// UTF-16 text is twice that in bytes), side by side with pugixml loading the same UTF-16
// text into its DOM. Compare our time with pugixml's at each size, and time per character
// across sizes.
#include <benchmark/benchmark.h>

#include "XmlDocument.h"

#include <pugixml.hpp>

#include <map>
#include <string>

namespace {

std::u16string Number(int n)
{
    return CString::FromUtf8(std::to_string(n)).str();
}

// Branches of folders six deep, pages at every level, a few bookmarks in each page, as the
// site builder describes a large project.
std::u16string MakeSite(size_t nChars)
{
    std::u16string s = u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<site>\r\n";
    int folders = 0, pages = 0;
    while (s.size() < nChars) {
        std::u16string indent = u"  ";
        for (int depth = 0; depth < 6; ++depth, indent += u"  ") {
            s += indent + u"<folder name=\"Folder " + Number(++folders) + u"\">\r\n";
            for (int p = 0; p < 3; ++p) {
                const std::u16string n = Number(++pages);
                s += indent + u"  <page name=\"Page " + n + (p == 1 ? u" \u00DCber &amp; uns" : u"") +
                     u"\" url=\"./folder" + Number(folders) + u"/page" + n + u".html\" current_page=\"" +
                     (pages == 1 ? u"true" : u"false") + u"\">\r\n";
                for (int b = 0; b < 1 + pages % 4; ++b)
                    s += indent + u"    <bookmark name=\"section" + Number(b) + u"\"/>\r\n";
                s += indent + u"  </page>\r\n";
            }
        }
        for (int depth = 6; depth-- > 0;)
            s += std::u16string(static_cast<size_t>(depth + 1) * 2, u' ') + u"</folder>\r\n";
    }
    s += u"</site>\r\n";
    return s;
}

const std::u16string& Site(size_t nChars)
{
    static std::map<size_t, std::u16string> sites;
    auto it = sites.find(nChars);
    if (it == sites.end())
        it = sites.emplace(nChars, MakeSite(nChars)).first;
    return it->second;
}

void SetCounters(benchmark::State& state, const std::u16string& text)
{
    const double chars = static_cast<double>(text.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size() * 2));
    state.counters["chars"] = chars;
    state.counters["per_char"] = benchmark::Counter(chars, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}

void BM_SiteReader(benchmark::State& state)
{
    const std::u16string& text = Site(static_cast<size_t>(state.range(0)));
    CXmlDocument doc;
    for (auto _ : state) {
        doc.Parse(text.c_str());
        benchmark::DoNotOptimize(doc.m_root.m_children.GetCount());
    }
    SetCounters(state, text);
}

void BM_Pugixml(benchmark::State& state)
{
    const std::u16string& text = Site(static_cast<size_t>(state.range(0)));
    pugi::xml_document doc;
    for (auto _ : state) {
        pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size() * sizeof(char16_t), pugi::parse_default,
                                                   pugi::encoding_utf16_le);
        benchmark::DoNotOptimize(r.status);
    }
    SetCounters(state, text);
}

} // namespace

BENCHMARK(BM_SiteReader)->Arg(100 << 10)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pugixml)->Arg(100 << 10)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

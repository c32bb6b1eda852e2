// Reading a generated site description of about 100 KB, 1 MB and 10 MB (characters; the
// UTF-16 text is twice that in bytes), side by side with pugixml loading the same UTF-16
// text into its DOM. Compare our time with pugixml's at each size, and time per character
// across sizes. Beside the warm runs:
// - bytes_per_element: what the document holds after reading (its copy of the text
//   included, as pugixml's count includes its own), divided by the elements;
// - BM_*Cold: one reading in a fresh process, page faults and all, for each iteration;
// - BM_SiteReaderTeardown: destroying the tree of the largest text, to compare with its parse.
#include <benchmark/benchmark.h>

#include "XmlDocument.h"

#include <pugixml.hpp>

#include <chrono>
#include <memory>
#include <vector>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

size_t HeapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

size_t CountElements(CXmlNode& node)
{
    size_t n = 1;
    std::vector<CXmlNode*> stack{&node};
    while (!stack.empty()) {
        CXmlNode* p = stack.back();
        stack.pop_back();
        for (CXmlNode* c = p->GetFirstChild(); c; c = p->GetNextChild(), ++n)
            stack.push_back(c);
    }
    return n;
}

// The two readers, each once on the text: parse and measure what stays.
struct OurReader {
    CXmlDocument doc;
    void Read(const std::u16string& text) { doc.Parse(text.c_str()); }
    size_t Elements() { return CountElements(doc.m_root); }
};

struct PugiReader {
    pugi::xml_document doc;
    void Read(const std::u16string& text)
    {
        pugi::xml_parse_result r =
            doc.load_buffer(text.data(), text.size() * sizeof(char16_t), pugi::parse_default, pugi::encoding_utf16_le);
        benchmark::DoNotOptimize(r.status);
    }
    size_t Elements()
    {
        return doc.select_nodes("//*").size();
    }
};

template <class Reader>
void Warm(benchmark::State& state)
{
    const std::u16string& text = Site(static_cast<size_t>(state.range(0)));
    Reader reader;
    for (auto _ : state)
        reader.Read(text);
    SetCounters(state, text);
    Reader fresh;
    const size_t before = HeapInUse();
    fresh.Read(text);
    const size_t held = HeapInUse() - before;
    state.counters["bytes_per_element"] = static_cast<double>(held) / static_cast<double>(fresh.Elements());
}

void BM_SiteReader(benchmark::State& state)
{
    Warm<OurReader>(state);
}

void BM_Pugixml(benchmark::State& state)
{
    Warm<PugiReader>(state);
}

// A fresh process reads once: TD_SITE_COLD names the reader and the size; the child makes
// the text, times one reading and prints the seconds.
template <class Reader>
void ColdChild(size_t nChars)
{
    const std::u16string& text = Site(nChars);
    Reader reader;
    const auto start = std::chrono::steady_clock::now();
    reader.Read(text);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.9f\n", seconds);
    std::fflush(stdout);
    std::_Exit(0);
}

const bool kColdChild = [] {
    if (const char* run = std::getenv("TD_SITE_COLD")) {
        const size_t nChars = std::strtoull(run + 1, nullptr, 10);
        if (run[0] == 'o')
            ColdChild<OurReader>(nChars);
        else
            ColdChild<PugiReader>(nChars);
    }
    return true;
}();

double ColdRun(char reader, size_t nChars)
{
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return -1;
    self[n] = 0;
    const std::string run = "TD_SITE_COLD=" + std::string(1, reader) + std::to_string(nChars);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(const_cast<char*>(run.c_str()));
    env.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char* argv[] = {self, nullptr};
    pid_t pid;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return -1;
    }
    char buf[64] = {};
    const ssize_t got = ::read(fds[0], buf, sizeof buf - 1);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::atof(buf) : -1;
}

void Cold(benchmark::State& state, char reader)
{
    for (auto _ : state) {
        const double seconds = ColdRun(reader, static_cast<size_t>(state.range(0)));
        if (seconds < 0) {
            state.SkipWithError("the fresh process failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_SiteReaderCold(benchmark::State& state)
{
    Cold(state, 'o');
}

void BM_PugixmlCold(benchmark::State& state)
{
    Cold(state, 'p');
}

void BM_SiteReaderTeardown(benchmark::State& state)
{
    const std::u16string& text = Site(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<CXmlDocument>();
        doc->Parse(text.c_str());
        state.ResumeTiming();
        doc.reset();
    }
}

} // namespace

BENCHMARK(BM_SiteReader)->Arg(100 << 10)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pugixml)->Arg(100 << 10)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiteReaderCold)->Arg(10 << 20)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlCold)->Arg(10 << 20)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiteReaderTeardown)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

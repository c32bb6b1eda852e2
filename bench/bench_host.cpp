// The host driver on menus of a million items, run as the user runs it: `get html` on a flat
// menu, `publish` of a menu in chains 100 deep and `resave` of both. Wall time per run and the
// peak resident memory of the host process are reported; the peak is also given per byte of
// the published page. Publish and resave also give per_write: their time over that of writing
// the same number of bytes the same safe way (a new file beside, renamed into place, synced
// as the host syncs it), measured right after in the same run. With TD_BASE_HOST naming
// another build's tierdrop-host, every command is run with it too in the same process, so the
// two are compared as ratios from one run (a build whose link rewriting is quadratic takes
// hours to publish the deep menu: compare such a build with --benchmark_filter=GetHtml).
#include <benchmark/benchmark.h>

#include "FileSystem.h"
#include "HostRun.h"
#include "SitewrightExtension.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using benchhost::Folder;
using benchhost::Run;
using benchhost::RunResult;
using benchhost::ThisHost;

constexpr int kItems = 1000000;

// A project of one page with one object, written in the host's file form.
std::string MakeProject(const char* name, bool bDeep)
{
    const std::string path = Folder() + "/" + name + ".tdp";
    CSitewrightExtension o;
    o.m_arrMenuItems.RemoveAll();
    CMenuItemArray* list = &o.m_arrMenuItems;
    for (int i = 0; i < kItems; ++i) {
        if (!bDeep || i % 100 == 0)
            list = &o.m_arrMenuItems;
        CMenuItem& item = list->AddNew();
        item.m_strText.Format(u"I%d", i);
        item.m_strUrl.Format(u"./p%d.html", i % 1000); // the project stays within the host's 64 MiB
        if (bDeep)
            list = &item.m_arrChildren;
    }
    CFile file(CString::FromUtf8(path), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    ar.Write("TDPROJ01", 8);
    ar << 1;           // host format version
    ar.WriteCount(1);  // pages
    ar << CString(u"index");
    ar.WriteCount(1);  // objects
    for (int v : {0, 0, 100, 48})
        ar << v;
    o.Serialize(ar);
    ar.Close();
    return path;
}

const std::string& Project(bool bDeep)
{
    static std::string flat, deep;
    std::string& p = bDeep ? deep : flat;
    if (p.empty())
        p = MakeProject(bDeep ? "deep" : "flat", bDeep);
    return p;
}

// Runs the host as often as the state asks; the mean peak in bytes, or -1 when a run failed.
// The runs' total time goes to pSeconds.
double RunAll(benchmark::State& state, const std::vector<std::string>& args, double* pSeconds = nullptr)
{
    double peak = 0;
    int runs = 0;
    for (auto _ : state) {
        ::sync();
        RunResult r = Run(args);
        if (r.seconds < 0) {
            state.SkipWithError("the host failed");
            return -1;
        }
        state.SetIterationTime(r.seconds);
        if (pSeconds)
            *pSeconds += r.seconds;
        peak += r.peakBytes;
        ++runs;
    }
    peak /= runs;
    state.counters["peak_MB"] = peak / 1e6;
    return peak;
}

// Seconds to write n bytes into a new file beside path and rename it over path.
double WriteReference(const std::string& path, size_t n, unsigned nFlags)
{
    const std::string piece(1 << 20, 'x');
    ::sync(); // each timed writer starts with nothing of the last one's still to write back
    const auto start = std::chrono::steady_clock::now();
    CReplacingFile file;
    bool ok = file.Create(path);
    for (size_t done = 0; ok && done < n; done += piece.size())
        ok = file.Write(piece.data(), std::min(piece.size(), n - done));
    ok = ok && file.Commit(nFlags);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ok ? seconds : -1;
}

// The host's time over the reference writer's for the file it wrote, as a counter.
void PerWrite(benchmark::State& state, double hostSeconds, const std::string& written, unsigned nFlags)
{
    struct stat st{};
    if (::stat(written.c_str(), &st) != 0)
        return;
    // The median of five: a sync's time varies most on a shared machine.
    std::vector<double> times;
    for (int i = 0; i < 5; ++i)
        times.push_back(WriteReference(Folder() + "/reference", static_cast<size_t>(st.st_size), nFlags));
    std::sort(times.begin(), times.end());
    if (times.front() > 0) {
        state.counters["per_write"] = hostSeconds / times[2];
        state.counters["write_ms"] = times[2] * 1e3;
    }
}

void GetHtml(benchmark::State& state, std::string host)
{
    RunAll(state, {host, "get", Project(false), "html"});
}

void Publish(benchmark::State& state, std::string host)
{
    const std::string out = Folder() + "/site";
    double seconds = 0;
    const double peak = RunAll(state, {host, "publish", Project(true), out}, &seconds);
    struct stat st{};
    if (peak < 0 || ::stat((out + "/index.html").c_str(), &st) != 0 || st.st_size == 0)
        return;
    state.counters["page_MB"] = static_cast<double>(st.st_size) / 1e6;
    state.counters["peak_per_page_byte"] = peak / static_cast<double>(st.st_size);
    PerWrite(state, seconds / static_cast<double>(state.iterations()), out + "/index.html", 0);
}

// The project is saved as every save is: synced before and after its rename.
void Resave(benchmark::State& state, std::string host, bool bDeep)
{
    const std::string out = Folder() + "/resaved.tdp";
    double seconds = 0;
    if (RunAll(state, {host, "resave", Project(bDeep), out}, &seconds) < 0)
        return;
    PerWrite(state, seconds / static_cast<double>(state.iterations()), out, CReplacingFile::durable);
}

const bool kRegistered = [] {
    std::vector<std::pair<std::string, std::string>> hosts{{"this", ThisHost()}};
    if (const char* base = std::getenv("TD_BASE_HOST"); base && *base)
        hosts.emplace_back("base", base);
    for (const auto& [name, path] : hosts) {
        benchmark::RegisterBenchmark(("BM_HostGetHtml/flat/" + name).c_str(), GetHtml, path)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    }
    for (const auto& [name, path] : hosts) {
        benchmark::RegisterBenchmark(("BM_HostPublish/deep/" + name).c_str(), Publish, path)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        for (bool bDeep : {false, true})
            benchmark::RegisterBenchmark(("BM_HostResave/" + std::string(bDeep ? "deep/" : "flat/") + name).c_str(),
                                         Resave, path, bDeep)
                ->UseManualTime()
                ->Iterations(3)
                ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace

// The host driver on menus of a million items, run as the user runs it: `get html` on a flat
// menu and `publish` of a menu in chains 100 deep. Wall time per run and the peak resident
// memory of the host process are reported; the peak is also given per byte of the published
// page. With TD_BASE_HOST naming another build's tierdrop-host, `get html` is run with it
// too in the same process, so the two are compared as ratios from one run (a build whose
// link rewriting is quadratic would take hours to publish the deep menu, so it does not).
#include <benchmark/benchmark.h>

#include "HostRun.h"
#include "SitewrightExtension.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace benchhost;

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
double RunAll(benchmark::State& state, const std::vector<std::string>& args)
{
    double peak = 0;
    int runs = 0;
    for (auto _ : state) {
        RunResult r = Run(args);
        if (r.seconds < 0) {
            state.SkipWithError("the host failed");
            return -1;
        }
        state.SetIterationTime(r.seconds);
        peak += r.peakBytes;
        ++runs;
    }
    peak /= runs;
    state.counters["peak_MB"] = peak / 1e6;
    return peak;
}

void GetHtml(benchmark::State& state, std::string host)
{
    RunAll(state, {host, "get", Project(false), "html"});
}

void Publish(benchmark::State& state, std::string host)
{
    const std::string out = Folder() + "/site";
    const double peak = RunAll(state, {host, "publish", Project(true), out});
    struct stat st{};
    if (peak < 0 || ::stat((out + "/index.html").c_str(), &st) != 0 || st.st_size == 0)
        return;
    state.counters["page_MB"] = static_cast<double>(st.st_size) / 1e6;
    state.counters["peak_per_page_byte"] = peak / static_cast<double>(st.st_size);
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
    benchmark::RegisterBenchmark("BM_HostPublish/deep/this", Publish, hosts.front().second)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

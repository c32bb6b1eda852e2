// `publish` of a site of 100, 1,000 and 5,000 pages, each with the default menu, run as the user
// runs it. Reported per size: the time per page, the peak resident memory of the host, and the
// ratio to a reference writer that, in this same run, writes the very files of the published
// site the same safe way (a temporary file beside each, renamed into place, the two script files
// synced as the module syncs them), and to one that syncs every file. Beside them: what the host
// needs to start and read the project (one `get` of the first object's header), which the
// reference writer never does, the ratio of the rest of the publish to the reference writer, and
// the ratio of the processor time of the two.
// With TD_BASE_HOST naming another build's tierdrop-host, that host publishes the same sites too
// (TD_BASE_MAX_PAGES, default 1000, bounds the sizes it gets: a host that grows with the square
// of the pages needs minutes and gigabytes at 5,000).
#include <benchmark/benchmark.h>

#include "HostRun.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace benchhost;

namespace fs = std::filesystem;

const std::string& Project(int pages)
{
    static std::map<int, std::string> made;
    std::string& path = made[pages];
    if (path.empty()) {
        path = Folder() + "/site" + std::to_string(pages) + ".tdp";
        std::string names;
        for (int i = 1; i <= pages; ++i) {
            names += i > 1 ? ",p" : "p";
            names += std::to_string(i);
        }
        if (Run({ThisHost(), "new", path, "--pages", names, "--force"}).seconds < 0)
            path.clear();
    }
    return path;
}

// The published site's files, read back, to be written again by the reference writer.
std::vector<std::pair<std::string, std::string>> SiteFiles(const std::string& site)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : fs::recursive_directory_iterator(site)) {
        if (!e.is_regular_file())
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        files.emplace_back(fs::relative(e.path(), site).string(),
                           std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    return files;
}

// Each file to a temporary file beside its place, renamed over it; the script files synced, or
// with bSyncAll every file, as a writer that makes each file durable does.
double WriteSafely(const std::vector<std::pair<std::string, std::string>>& files, const std::string& out, bool bSyncAll,
                   double& cpuSeconds)
{
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    for (const auto& [name, bytes] : files) {
        const fs::path path = fs::path(out) / name;
        fs::create_directories(path.parent_path());
        std::string temp = path.parent_path().string();
        temp += "/.";
        temp += path.filename().string();
        temp += ".ref.tmp";
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            return -1;
        const bool script = name.find("jquery.dlmenu.js") != std::string::npos ||
                            name.find("modernizr.custom.js") != std::string::npos;
        if (((script || bSyncAll) && ::fsync(fd) != 0) || ::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0)
            return -1;
    }
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    cpuSeconds = CpuSeconds(after) - CpuSeconds(before);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::map<std::string, double> g_perPageAt100; // by host

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Figures are medians over the iterations, each ratio taken within one iteration, where the
// host and the reference writer ran one right after the other: a busy machine moves both.
void Publish(benchmark::State& state, const std::string& name, const std::string& host)
{
    const int pages = static_cast<int>(state.range(0));
    const std::string& project = Project(pages);
    if (project.empty()) {
        state.SkipWithError("cannot make the project");
        return;
    }
    const std::string site = Folder() + "/out-" + name + "-" + std::to_string(pages);
    std::vector<double> seconds, vsReference, vsSynced, read, restVsReference, cpuVsReference;
    double peak = 0;
    for (auto _ : state) {
        std::error_code ec;
        fs::remove_all(site, ec);
        const RunResult r = Run({host, "publish", project, site});
        if (r.seconds < 0) {
            state.SkipWithError("the host failed");
            return;
        }
        state.SetIterationTime(r.seconds);
        const RunResult started = Run({host, "get", project, "header"});
        if (started.seconds < 0) {
            state.SkipWithError("the host failed to read the project");
            return;
        }
        auto files = SiteFiles(site);
        double refSeconds[2], refCpu[2];
        for (int sync = 0; sync < 2; ++sync) {
            const std::string ref = site + "-ref";
            fs::remove_all(ref, ec);
            fs::create_directories(ref);
            refSeconds[sync] = WriteSafely(files, ref, sync == 1, refCpu[sync]);
            if (refSeconds[sync] <= 0) {
                state.SkipWithError("the reference writer failed");
                return;
            }
        }
        seconds.push_back(r.seconds);
        vsReference.push_back(r.seconds / refSeconds[0]);
        vsSynced.push_back(r.seconds / refSeconds[1]);
        read.push_back(started.seconds);
        restVsReference.push_back((r.seconds - started.seconds) / refSeconds[0]);
        cpuVsReference.push_back(r.cpuSeconds / refCpu[0]);
        peak = std::max(peak, r.peakBytes);
        // The site's files are freed: give their memory back, so that the next host started
        // from a copy of this process does not count it.
        files.clear();
        files.shrink_to_fit();
        ::malloc_trim(0);
    }
    const double perPage = Median(seconds) / pages;
    state.counters["ms_per_page"] = perPage * 1e3;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["vs_reference"] = Median(vsReference);
    state.counters["vs_synced_reference"] = Median(vsSynced);
    state.counters["start_read_ms"] = Median(read) * 1e3;
    state.counters["rest_vs_reference"] = Median(restVsReference);
    state.counters["cpu_vs_reference"] = Median(cpuVsReference);
    if (pages == 100)
        g_perPageAt100[name] = perPage;
    else if (g_perPageAt100.count(name))
        state.counters["per_page_vs_100"] = perPage / g_perPageAt100[name];
}

const bool kRegistered = [] {
    std::vector<std::pair<std::string, std::string>> hosts{{"this", ThisHost()}};
    long baseMax = 1000;
    if (const char* base = std::getenv("TD_BASE_HOST"); base && *base)
        hosts.emplace_back("base", base);
    if (const char* max = std::getenv("TD_BASE_MAX_PAGES"); max && *max)
        baseMax = std::strtol(max, nullptr, 10);
    for (const auto& [name, path] : hosts)
        for (int pages : {100, 1000, 5000}) {
            if (name == "base" && pages > baseMax)
                continue;
            benchmark::RegisterBenchmark(("BM_Publish/" + name).c_str(), Publish, name, path)
                ->Arg(pages)
                ->UseManualTime()
                ->Iterations(pages >= 5000 ? 3 : 5)
                ->Unit(benchmark::kMillisecond);
        }
    return true;
}();

} // namespace

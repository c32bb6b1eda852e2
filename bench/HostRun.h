#pragma once
// What the benchmarks that run tierdrop-host as a user runs it share: a folder of the run's own,
// the host beside the benchmark, and one timed run of it.
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace benchhost {

// Removed with what is in it when the run ends. The name is kept in plain characters, which
// are still there when the handler runs at exit.
inline char g_folder[] = "/tmp/td-bench-XXXXXX";

inline void RemoveFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
}

inline std::string Folder()
{
    static const bool made = [] {
        if (!::mkdtemp(g_folder))
            return false;
        std::atexit(RemoveFolder);
        return true;
    }();
    return made ? std::string(g_folder) : std::string("/tmp");
}

inline std::string ThisHost()
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    const std::string self = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    return self.substr(0, self.rfind('/') + 1) + "tierdrop-host";
}

struct RunResult {
    double seconds = -1; // -1: the run failed
    double peakBytes = 0;
    double cpuSeconds = 0; // user and system time, which a busy machine moves less than the wall time
};

// The forked copy starts with what this process holds now: give back what it no longer uses.
inline void GiveBackUnused()
{
    ::malloc_trim(0);
}

inline double CpuSeconds(const rusage& usage)
{
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One run with standard output thrown away: its wall time and the peak resident memory. The
// host is started from a forked copy of this process, not spawned from it: a spawned child
// shares this process's memory until it starts the host, and its peak would be this process's
// peak so far. A copy counts only what this process holds now.
inline RunResult Run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Before the clock starts: trimming what this process freed (a menu of a million items
    // made for the run) takes tens of milliseconds that are no part of the host's run.
    GiveBackUnused();
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0)
        return {};
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0 || ::dup2(null, 1) < 0)
            ::_exit(127);
        ::execve(argv[0], argv.data(), environ);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return {seconds, static_cast<double>(usage.ru_maxrss) * 1024.0, CpuSeconds(usage)};
}

} // namespace benchhost

#include "LoadRegion.h"

#include "ProcessLifetime.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

constexpr size_t kPage = 4096;
constexpr size_t kStep = size_t(1) << 20;        // faulted in by one call
constexpr size_t kMaxAhead = size_t(8) << 20;    // how far past the carving the pages are ready
constexpr size_t kMinLoad = size_t(1) << 20;     // a smaller load opens no scope
constexpr size_t kLarge = size_t(1) << 20;       // carved from the top end and faulted in alone
constexpr size_t kMinReserve = size_t(64) << 20; // room is only address space until it is used
constexpr unsigned kFaulters = 3;

// Set once before the first piece exists and never changed, so that any thread may ask Owns.
std::atomic<char*> g_pBase{nullptr};
std::atomic<size_t> g_nSize{0};
std::atomic<bool> g_bScopeOpen{false};

// Small pieces are carved upwards from the bottom, large ones downwards from the top: the pages
// just above the small ones are faulted in ahead, and each large piece on its own.
struct Carving {
    size_t nLow = 0;
    size_t nHigh = 0;
    size_t nNextNotice = 0; // the small carving's offset at which the faulter is told again
    size_t nAhead = 0;      // how far past the small carving the faulter keeps pages ready
};
Carving g_carving; // touched only by the thread in the scope, one scope at a time
// The library is loaded with the program, never opened later: its few bytes of thread state can
// sit in the initial block, read without a call (a menu's million lists each ask).
struct ThreadState {
    bool bInScope = false;
    int nReading = 0;
};
__attribute__((tls_model("initial-exec"))) thread_local ThreadState t_state;

struct Faulter {
    std::mutex m;
    std::condition_variable cv;
    bool bStop = false;
    bool bUnsupported = false;   // the kernel cannot fault in on request: the loader faults alone
    size_t nFrontDone = 0;       // [0, nFrontDone) of the small pieces' side is faulted in
    size_t nFrontWanted = 0;
    std::deque<std::pair<char*, char*>> large; // what is left to fault in of each large piece
    std::vector<std::thread> threads;
};

Faulter& TheFaulter()
{
    static auto& f = td::NewForProcess<Faulter>();
    return f;
}

// False when the kernel does not know the request (before Linux 5.14). Any other failure
// leaves those pages to be faulted in as they are used.
bool Populate(char* p, size_t n)
{
    return ::madvise(p, n, MADV_POPULATE_WRITE) == 0 || errno != EINVAL;
}

// One step of the small side, then one of the first large piece, in turn: both are read into
// at once, a list's items and their texts.
void RunFaulter(Faulter& f, char* pBase)
{
    std::unique_lock lock(f.m);
    while (!f.bStop && !f.bUnsupported) {
        bool bDid = false;
        if (f.nFrontDone < f.nFrontWanted) {
            const size_t a = f.nFrontDone, b = std::min(f.nFrontWanted, a + kStep);
            f.nFrontDone = b;
            lock.unlock();
            const bool ok = Populate(pBase + a, b - a);
            lock.lock();
            f.bUnsupported = !ok;
            bDid = true;
        }
        if (!f.large.empty() && !f.bStop) {
            auto& [pFrom, pTo] = f.large.front();
            char* a = pFrom;
            char* b = std::min(pTo, a + kStep);
            pFrom = b;
            if (pFrom == pTo)
                f.large.pop_front();
            lock.unlock();
            const bool ok = Populate(a, static_cast<size_t>(b - a));
            lock.lock();
            f.bUnsupported = f.bUnsupported || !ok;
            bDid = true;
        }
        if (!bDid)
            f.cv.wait(lock);
    }
}

size_t RoundToPages(size_t n)
{
    return (n + kPage - 1) & ~(kPage - 1);
}

// One thread faults in less than a loader fills; a few keep ahead of it, and give back as many.
unsigned HelperThreads()
{
    return std::clamp(std::thread::hardware_concurrency() / 4, 1u, kFaulters);
}

} // namespace

TdLoadRegion::Scope::Scope(size_t nLoadBytes)
{
    if (!kAvailable || nLoadBytes < kMinLoad)
        return;
    bool bExpected = false;
    if (t_state.bInScope || !g_bScopeOpen.compare_exchange_strong(bExpected, true))
        return; // one scope at a time; an inner or second one adds nothing
    if (!g_pBase.load(std::memory_order_relaxed)) {
        // Four times the stored bytes holds a menu of the shortest items with their texts.
        const size_t nWanted = nLoadBytes > (SIZE_MAX - kMinReserve) / 4 ? SIZE_MAX / 2 : 4 * nLoadBytes;
        const size_t nSize = RoundToPages(std::max(kMinReserve, nWanted));
        void* p = ::mmap(nullptr, nSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) {
            g_bScopeOpen.store(false);
            return;
        }
        g_carving.nHigh = nSize;
        g_nSize.store(nSize, std::memory_order_relaxed);
        g_pBase.store(static_cast<char*>(p), std::memory_order_release);
    }
    // A small load has only so much to fault in ahead.
    g_carving.nAhead = std::clamp(RoundToPages(nLoadBytes / 8), kMinLoad, kMaxAhead);
    Faulter& f = TheFaulter();
    {
        std::lock_guard lock(f.m);
        f.bStop = false;
        f.nFrontWanted = std::min(RoundToPages(g_carving.nLow + g_carving.nAhead), g_carving.nHigh & ~(kPage - 1));
        f.nFrontDone = std::max(f.nFrontDone, g_carving.nLow & ~(kPage - 1));
    }
    g_carving.nNextNotice = g_carving.nLow + kStep;
    if (!f.bUnsupported) {
        const unsigned nThreads = HelperThreads();
        try {
            while (f.threads.size() < nThreads)
                f.threads.emplace_back(RunFaulter, std::ref(f), g_pBase.load(std::memory_order_relaxed));
        } catch (const std::system_error&) {
            // With fewer threads, or none, the rest is faulted in as it is used, as on the heap.
        }
    }
    t_state.bInScope = true;
    m_bOpened = true;
}

TdLoadRegion::Scope::~Scope()
{
    if (!m_bOpened)
        return;
    t_state.bInScope = false;
    Faulter& f = TheFaulter();
    {
        std::lock_guard lock(f.m);
        f.bStop = true;
        f.large.clear(); // what is left is faulted in when it is used
    }
    f.cv.notify_all();
    for (std::thread& t : f.threads)
        t.join();
    f.threads.clear();
    g_bScopeOpen.store(false);
}

TdLoadRegion::Reading::Reading() noexcept
{
    ++t_state.nReading;
}

TdLoadRegion::Reading::~Reading()
{
    --t_state.nReading;
}

void* TdLoadRegion::Allocate(size_t nBytes) noexcept
{
    if (!t_state.bInScope || t_state.nReading == 0)
        return nullptr;
    Carving& c = g_carving;
    if (nBytes > c.nHigh - c.nLow)
        return nullptr; // the room is at most half the address space: nothing below overflows
    const size_t n = std::max<size_t>(16, (nBytes + 15) & ~size_t(15));
    if (n > c.nHigh - c.nLow)
        return nullptr;
    char* pBase = g_pBase.load(std::memory_order_relaxed);
    Faulter& f = TheFaulter();
    if (n >= kLarge) {
        c.nHigh -= n;
        char* p = pBase + c.nHigh;
        {
            std::lock_guard lock(f.m);
            // From the page it starts in: faulting in leaves what is there alone, so a page it
            // shares with a neighbour may be faulted in too.
            f.large.emplace_back(pBase + (c.nHigh & ~(kPage - 1)), pBase + RoundToPages(c.nHigh + n));
        }
        f.cv.notify_all();
        return p;
    }
    char* p = pBase + c.nLow;
    c.nLow += n;
    if (c.nLow >= c.nNextNotice) {
        c.nNextNotice = c.nLow + kStep;
        {
            std::lock_guard lock(f.m);
            f.nFrontWanted = std::min(RoundToPages(c.nLow + c.nAhead), c.nHigh & ~(kPage - 1));
        }
        f.cv.notify_all();
    }
    return p;
}

bool TdLoadRegion::Owns(const void* p) noexcept
{
    const char* pBase = g_pBase.load(std::memory_order_relaxed);
    const char* pch = static_cast<const char*>(p);
    return pBase && pch >= pBase && pch < pBase + g_nSize.load(std::memory_order_relaxed);
}

void TdLoadRegion::GiveBackBeforeExit() noexcept
{
    char* pBase = g_pBase.load(std::memory_order_relaxed);
    if (!pBase || g_bScopeOpen.load())
        return;
    // Only what was carved or faulted in ahead of it has pages.
    const size_t nHigh = g_carving.nHigh & ~(kPage - 1);
    const size_t nLow = std::min(RoundToPages(g_carving.nLow + g_carving.nAhead), nHigh);
    const size_t nSize = g_nSize.load(std::memory_order_relaxed);
    const unsigned nThreads = HelperThreads();
    std::vector<std::pair<char*, size_t>> parts;
    for (unsigned i = 0; i < nThreads; ++i) {
        // Each thread a share of the low side and of the high side.
        const size_t a = RoundToPages(nLow * i / nThreads), b = RoundToPages(nLow * (i + 1) / nThreads);
        const size_t c = nHigh + RoundToPages((nSize - nHigh) * i / nThreads);
        const size_t d = nHigh + RoundToPages((nSize - nHigh) * (i + 1) / nThreads);
        parts.emplace_back(pBase + a, b - a);
        parts.emplace_back(pBase + c, d - c);
    }
    for (unsigned i = 0; i < nThreads; ++i) {
        auto low = parts[2 * i], high = parts[2 * i + 1];
        try {
            // Detached: the process ends when it is done, and the thread touches nothing but
            // the pages it gives back.
            std::thread([low, high] {
                ::madvise(low.first, low.second, MADV_DONTNEED);
                ::madvise(high.first, high.second, MADV_DONTNEED);
            }).detach();
        } catch (const std::system_error&) {
            return; // the rest goes at exit
        }
    }
}

size_t TdLoadRegion::CarvedBytes() noexcept
{
    const size_t nSize = g_nSize.load(std::memory_order_relaxed);
    return g_carving.nLow + (nSize - g_carving.nHigh);
}

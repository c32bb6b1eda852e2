#pragma once
// Pages are written to their files by a thread of their own while the next page is built, so
// that the file system's work and the module's overlap. Pieces are handed over in order and
// written in order; only a few buffers are in flight, so memory stays flat.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

class CPageQueue {
public:
    explicit CPageQueue(std::ostream& log);
    ~CPageQueue() { Stop(); }
    // Writes every page handed over whole, drops a page begun and not ended, and ends the
    // writer; the log is the caller's again.
    void Stop();
    CPageQueue(const CPageQueue&) = delete;
    CPageQueue& operator=(const CPageQueue&) = delete;

    // Each of these throws the HostError of the first page that could not be written; the
    // pages after it are not written. notes go to the log before the page is written, and
    // "wrote PATH" after.
    void Begin(std::string path, unsigned nCreateFlags, std::string notes);
    // An empty buffer with room for a piece; it waits while every buffer is in flight.
    std::string TakeBuffer();
    void Put(std::string piece); // the piece goes to the page begun last
    void GiveBack(std::string buffer) noexcept; // a buffer taken and not put
    void End();
    // Waits until every page handed over is written.
    void Finish();
    bool Failed();

private:
    struct Job {
        enum Kind { begin, put, end, stop } kind;
        std::string path; // begin
        unsigned nFlags = 0;
        std::string text; // notes for begin, bytes for put
    };
    void Push(Job job);
    void Run();
    void ThrowIfFailedLocked();

    static constexpr size_t kBuffers = 16;
    std::ostream& m_log;
    std::mutex m_mutex;
    std::condition_variable m_forWriter, m_forMain;
    bool m_bWriterWaits = false, m_bMainWaits = false;
    std::deque<Job> m_jobs;
    std::vector<std::string> m_free; // buffers back from the writer, kept for reuse
    size_t m_nBuffers = 0;          // made so far
    bool m_bBusy = false;           // the writer holds a job
    bool m_bFailed = false;
    std::string m_failedPath;
    int m_nFailedErrno = 0;
    std::thread m_writer;
};

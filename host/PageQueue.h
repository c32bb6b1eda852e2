#pragma once
// Pages are written to their files by a thread of their own while the next page is built, so
// that the file system's work and the module's overlap. Pieces are handed over in order and
// written in order; only a few buffers are in flight, so memory stays flat.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Bytes of a page on their way to its file: the room is made once and used again, and never
// cleared first, since every byte handed over is written before.
class CPageBuffer {
public:
    // At least n bytes of room after the bytes used, the used ones kept.
    char* Room(size_t n)
    {
        if (m_nRoom - m_nUsed < n) {
            const size_t nRoom = std::max(m_nUsed + n, 2 * m_nRoom);
            std::unique_ptr<char[]> p(new char[nRoom]);
            if (m_nUsed)
                std::memcpy(p.get(), m_p.get(), m_nUsed);
            m_p = std::move(p);
            m_nRoom = nRoom;
        }
        return m_p.get() + m_nUsed;
    }
    void Used(size_t n) { m_nUsed += n; } // of the room just asked for
    void Append(std::string_view s)
    {
        std::memcpy(Room(s.size()), s.data(), s.size());
        m_nUsed += s.size();
    }
    const char* Data() const { return m_p.get(); }
    size_t Size() const { return m_nUsed; }
    bool Empty() const { return m_nUsed == 0; }
    void Clear() { m_nUsed = 0; }

private:
    std::unique_ptr<char[]> m_p;
    size_t m_nUsed = 0, m_nRoom = 0;
};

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
    CPageBuffer TakeBuffer();
    void Put(CPageBuffer piece); // the piece goes to the page begun last
    void GiveBack(CPageBuffer buffer) noexcept; // a buffer taken and not put
    void End();
    // Waits until every page handed over is written.
    void Finish();
    bool Failed();

private:
    struct Job {
        enum Kind { begin, put, end, stop } kind;
        std::string path; // begin
        unsigned nFlags = 0;
        std::string notes; // begin
        CPageBuffer bytes; // put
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
    std::vector<CPageBuffer> m_free; // buffers back from the writer, kept for reuse
    size_t m_nBuffers = 0;          // made so far
    bool m_bBusy = false;           // the writer holds a job
    bool m_bFailed = false;
    std::string m_failedPath;
    int m_nFailedErrno = 0;
    std::thread m_writer;
};

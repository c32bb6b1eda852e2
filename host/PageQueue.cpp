/*
 * Moves page output onto a writer thread: the main thread queues begin, put and end jobs, and Run
 * carries them out in that order, one file at a time. Buffers circulate from TakeBuffer through
 * Put to the writer and back to m_free, which bounds the memory in flight. Once a job fails the
 * later ones are skipped, and the failure comes out at the next Begin, TakeBuffer or Finish, as
 * Put and End do not check for it.
 */
#include "PageQueue.h"
#include "PageWriter.h"

#include "FileSystem.h"

#include <cerrno>

namespace {
// A small page fits at once; a big one grows its buffers to a piece and what one append adds.
constexpr size_t kFirstRoom = 64 << 10;
} // namespace

CPageQueue::CPageQueue(std::ostream& log) : m_log(log)
{
    m_free.reserve(kBuffers); // giving a buffer back never allocates
    m_writer = std::thread([this] { Run(); });
}

void CPageQueue::Stop()
{
    if (!m_writer.joinable())
        return;
    // Goes behind the jobs already queued, so the writer gets through those before it ends.
    Push({Job::stop, {}, 0, {}, {}});
    m_writer.join();
}

void CPageQueue::Push(Job job)
{
    bool bWake;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
        // Read under the lock: a writer that is not waiting looks at m_jobs under the same lock
        // before it sleeps, so leaving out the notify loses no wakeup.
        bWake = m_bWriterWaits;
    }
    if (bWake)
        m_forWriter.notify_one();
}

void CPageQueue::ThrowIfFailedLocked()
{
    // The caller must hold m_mutex, which guards the flag, path and errno read here.
    if (m_bFailed)
        PageFailed(m_failedPath, m_nFailedErrno);
}

bool CPageQueue::Failed()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_bFailed;
}

void CPageQueue::Begin(std::string path, unsigned nCreateFlags, std::string notes)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ThrowIfFailedLocked();
    }
    Push({Job::begin, std::move(path), nCreateFlags, std::move(notes), {}});
}

CPageBuffer CPageQueue::TakeBuffer()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_free.empty() && m_nBuffers == kBuffers) {
        // Woken only once half the buffers are back: the two threads do not take turns a page
        // at a time.
        m_bMainWaits = true;
        m_forMain.wait(lock, [this] { return m_bFailed || m_free.size() >= kBuffers / 2; });
        m_bMainWaits = false;
    }
    ThrowIfFailedLocked();
    CPageBuffer buffer;
    if (!m_free.empty()) {
        buffer = std::move(m_free.back());
        m_free.pop_back();
    } else {
        ++m_nBuffers;
        // The new buffer is already counted, so its memory can be allocated without holding up the
        // writer.
        lock.unlock();
        buffer.Room(kFirstRoom);
    }
    return buffer;
}

void CPageQueue::Put(CPageBuffer piece)
{
    Push({Job::put, {}, 0, {}, std::move(piece)});
}

void CPageQueue::GiveBack(CPageBuffer buffer) noexcept
{
    if (!buffer.Data())
        return; // handed over already; a failure kept the next one from being taken
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        buffer.Clear();
        m_free.push_back(std::move(buffer));
    }
    m_forMain.notify_one();
}

void CPageQueue::End()
{
    Push({Job::end, {}, 0, {}, {}});
}

void CPageQueue::Finish()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_bMainWaits = true;
    // An empty queue is not enough: the last job leaves it before it is carried out, hence the
    // check of m_bBusy.
    m_forMain.wait(lock, [this] { return m_bFailed || (m_jobs.empty() && !m_bBusy); });
    m_bMainWaits = false;
    ThrowIfFailedLocked();
}

void CPageQueue::Run()
{
    CReplacingFile file; // the page being written; dropped unless it is ended
    std::string path;
    for (;;) {
        Job job;
        bool bFailedBefore;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_jobs.empty()) {
                m_bBusy = false;
                if (m_bMainWaits)
                    m_forMain.notify_one();
                m_bWriterWaits = true;
                m_forWriter.wait(lock, [this] { return !m_jobs.empty(); });
                m_bWriterWaits = false;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_bBusy = true;
            bFailedBefore = m_bFailed;
        }
        if (job.kind == Job::stop) {
            file.Abort();
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_bBusy = false;
            return;
        }
        bool ok = true;
        // After a failure jobs are still taken off the queue but leave the file alone; a put still
        // returns its buffer below.
        if (!bFailedBefore) {
            switch (job.kind) {
            case Job::begin:
                m_log << job.notes;
                path = std::move(job.path);
                ok = file.Create(path, job.nFlags);
                break;
            case Job::put:
                ok = job.bytes.Empty() || file.Write(job.bytes.Data(), job.bytes.Size());
                break;
            case Job::end:
                ok = file.Commit();
                if (ok)
                    m_log << "wrote " << path << "\n";
                break;
            case Job::stop:
                break;
            }
        }
        // Saved before the locking and list work below can change errno; used only when ok is
        // false.
        const int err = errno;
        bool bWake = false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!ok && !m_bFailed) {
                m_bFailed = true;
                m_failedPath = path;
                m_nFailedErrno = err;
                bWake = true;
            }
            if (job.kind == Job::put) {
                job.bytes.Clear();
                m_free.push_back(std::move(job.bytes));
                // Equality wakes once, as the count reaches the mark: were kBuffers 8, a main
                // thread waiting on an empty list would be woken at the fourth return.
                bWake = bWake || m_free.size() == kBuffers / 2;
            }
            bWake = bWake && m_bMainWaits;
        }
        if (bWake)
            m_forMain.notify_one();
    }
}

#include "foundation/background_job.h"

BackgroundJob::BackgroundJob() : BackgroundJob(Options{}) {}

BackgroundJob::BackgroundJob(Options options)
    : m_post(std::move(options.post)), m_thread(std::move(options.thread))
{
}

BackgroundJob::~BackgroundJob()
{
    // The worker posts as its last act: once it is joined nothing more can
    // be queued, and what is queued goes with m_post.
    m_thread.requestStop();
    m_thread.join();
}

bool BackgroundJob::start(Work work, std::function<void()> finished)
{
    if (m_busy)
        return false;
    auto done = [this, finished = std::move(finished)] {
        m_busy = false;
        if (finished)
            finished();
    };
    auto body = [this, work = std::move(work), done = std::move(done)] {
        // The owner hears of the end also when the work failed with an
        // exception (the thread's own handler reports what it was).
        try {
            work(m_thread.stopFlag());
        } catch (...) {
            m_post(done);
            throw;
        }
        m_post(done);
    };
    m_busy = true;
    if (!m_thread.start(std::move(body))) {
        m_busy = false;
        return false;
    }
    return true;
}

void BackgroundJob::requestStop()
{
    m_thread.requestStop();
}

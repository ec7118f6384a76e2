/*
 * Runs posted jobs one at a time on the worker thread. post() appends a job under the mutex and
 * wakes loop(). requestStop() sets the stop flag and empties the queue under the same mutex, so
 * loop() returns at its next wake.
 */
#include "params/param_worker.h"

ParamWorker::ParamWorker(WorkerThread::Options options) : m_thread(std::move(options)) {}

ParamWorker::~ParamWorker()
{
    stop();
}

bool ParamWorker::start()
{
    return m_thread.start([this] { loop(); });
}

bool ParamWorker::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stop.load())
            return false;
        m_jobs.push_back(std::move(job));
    }
    m_cv.notify_all();
    return true;
}

void ParamWorker::stop()
{
    requestStop();
    m_thread.join();
}

void ParamWorker::requestStop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop.store(true);
        m_jobs.clear();
    }
    m_thread.requestStop();
    m_cv.notify_all();
}

bool ParamWorker::busy() const
{
    std::lock_guard lock(m_mutex);
    return m_running || !m_jobs.empty();
}

void ParamWorker::loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_cv.wait(lock, [this] { return m_stop.load() || !m_jobs.empty(); });
        if (m_stop.load())
            return;
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_running = true;
        // Unlocked while the job runs so post() and busy() need not wait; m_running keeps busy()
        // true after pop_front has emptied the queue.
        lock.unlock();
        job();
        lock.lock();
        m_running = false;
    }
}

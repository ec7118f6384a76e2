#include "foundation/worker_thread.h"

#include <QtGlobal>

#include <exception>
#include <system_error>

std::string currentExceptionText()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception that is no std::exception";
    }
}

WorkerThread::WorkerThread() : WorkerThread(Options{}) {}

WorkerThread::WorkerThread(Options options) : m_options(std::move(options)) {}

WorkerThread::~WorkerThread()
{
    requestStop();
    join();
}

bool WorkerThread::launch(std::function<void()> body, std::function<void()> announce)
{
    if (m_thread.joinable()) {
        std::unique_lock lock(m_mutex);
        // Created but not yet scheduled, or still working: a second thread
        // would only race the first one.
        if (!m_finished)
            return true;
        lock.unlock();
        m_thread.join();
    }
    {
        std::lock_guard lock(m_mutex);
        m_started = false;
        m_finished = false;
        m_error = nullptr;
        m_stop.store(false);
    }
    auto proc = [this, body = std::move(body), announce = std::move(announce)] {
        run(body, announce);
    };
    try {
        m_thread =
            m_options.launcher ? m_options.launcher(std::move(proc)) : std::thread(std::move(proc));
    } catch (const std::system_error&) {
        return false;
    }
    return m_thread.joinable();
}

void WorkerThread::run(const std::function<void()>& body, const std::function<void()>& announce)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stop.load()) {
            m_finished = true;
            m_cv.notify_all();
            return;
        }
        if (announce)
            announce();
        m_running.store(true);
        m_started = true;
    }
    m_cv.notify_all();
    try {
        if (body)
            body();
    } catch (...) {
        // Nothing may escape a thread: the worker ends, the log says what
        // ended it, and it is kept for its owner to report (error());
        // running() turns false.
        qWarning("A worker thread ended on an exception: %s", currentExceptionText().c_str());
        std::lock_guard lock(m_mutex);
        m_error = std::current_exception();
    }
    m_running.store(false);
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_cv.notify_all();
}

bool WorkerThread::waitStarted(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, timeout, [this] { return m_started; });
}

bool WorkerThread::start(std::function<void()> body, std::function<void()> announce, int tries)
{
    // An earlier thread must be gone before a new one runs, or its exit
    // would clear the new one's flags.
    join();
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (!launch(body, announce))
            continue;
        if (waitStarted(m_options.handshake))
            return true;
    }
    if (m_thread.joinable() && waitStarted(m_options.createdGrace))
        return true;
    requestStop();
    join();
    return false;
}

std::exception_ptr WorkerThread::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

void WorkerThread::requestStop()
{
    std::lock_guard lock(m_mutex);
    m_stop.store(true);
}

void WorkerThread::join()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

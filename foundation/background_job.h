#pragma once
// One job at a time on a worker thread, its end handed back to the owner's
// thread. What a window or a session needs for anything that may take longer
// than a frame (a device exchange, a file written or read): the owner starts
// the job and goes on; the job polls its stop flag between steps; when it has
// returned, `finished` runs on the owner's thread through its event loop,
// where it may show a message or change the owner's state.
//
// Threads: start, requestStop, join and the destructor run on the owner's
// thread (the one that constructed the job). The work runs on the worker.
// The destructor asks the work to stop and waits for it; a `finished` that
// has not run by then never runs. So a job must not wait for the owner's
// thread (no blocking question): it returns what happened, and `finished`
// tells the operator.

#include "foundation/owner_post.h"
#include "foundation/worker_thread.h"

#include <atomic>
#include <functional>

class BackgroundJob
{
public:
    // Empty: a queued call through the owner's event loop. Tests put their
    // own queue here.
    using Post = OwnerPost::Post;
    using Work = std::function<void(const std::atomic<bool>& stop)>;

    struct Options
    {
        WorkerThread::Options thread;
        Post post;
    };

    BackgroundJob();
    explicit BackgroundJob(Options options);
    ~BackgroundJob();
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Starts `work` on a worker thread; once it has returned, `finished`
    // runs on the owner's thread. False, with nothing started, when a job is
    // still busy or the thread could not be created (the caller tells the
    // operator that the thread could not start).
    bool start(Work work, std::function<void()> finished = {});

    // From start() until `finished` has run (or the job was stopped).
    bool busy() const { return m_busy; }
    // Asks the work to stop at its next check; does not wait.
    void requestStop();
    bool stopRequested() const { return m_thread.stopRequested(); }
    // Waits for the work to return (not for `finished`).
    void join() { m_thread.join(); }
    // The work has not returned yet.
    bool working() const { return m_thread.running(); }

private:
    // Before the thread: destroyed after it has been joined.
    OwnerPost m_post;
    WorkerThread m_thread;
    bool m_busy = false;
};

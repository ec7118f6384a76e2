#pragma once
// The parameter editor's own thread: it runs the editor's device jobs one
// after the other, so the window (GUI thread) stays responsive and the main
// window's poll cycle goes on meanwhile; the library's bus lock interleaves
// the requests of both.
//
// start() creates the thread through the worker helper; when that fails the
// editor cannot work and is not opened. Jobs posted after stop() are dropped.

#include "foundation/worker_thread.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class ParamWorker
{
public:
    explicit ParamWorker(WorkerThread::Options options = {});
    // Stops the thread: the job running ends (it polls stopFlag()), queued
    // jobs are dropped, then the thread is joined.
    ~ParamWorker();

    // False when the thread could not be created or did not start.
    bool start();
    bool running() const { return m_thread.running(); }

    // Queues `job` for the thread; false after stop().
    bool post(std::function<void()> job);
    // Set once the editor closes: long jobs give up at the next register.
    const std::atomic<bool>& stopFlag() const { return m_stop; }
    // Asks the thread to stop (the running job ends at its next register,
    // queued jobs are dropped) without waiting for it.
    void requestStop();
    // requestStop, then waits for the thread to end.
    void stop();
    // True while a job runs or waits.
    bool busy() const;

private:
    void loop();

    WorkerThread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_jobs;
    bool m_running = false;
    std::atomic<bool> m_stop{false};
};

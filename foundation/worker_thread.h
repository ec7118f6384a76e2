#pragma once
// One way to run a worker thread: start it, know that it started (or that it
// could not be created), give a late thread a grace period, ask it to stop,
// join it. The poll cycle, the recorder and every later worker use it, so the
// hand-shake rules live in one place.
//
// Threads: launch, waitStarted, start, requestStop and join are called by the
// owning thread (normally the GUI thread); the body runs on the worker and
// polls stopRequested(). The destructor asks the worker to stop and joins it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// The text of the exception being handled (call it inside a catch block):
// what() of a std::exception, a note of its kind otherwise. What ends a
// thread this way is written to the program's log (standard error).
std::string currentExceptionText();

class WorkerThread
{
public:
    // Creates the thread; throws std::system_error when the system refuses,
    // exactly as std::thread does. Tests replace it to make creation fail or
    // to delay the thread.
    using Launcher = std::function<std::thread(std::function<void()>)>;

    struct Options
    {
        // How long start() waits for the thread to report, per try.
        std::chrono::milliseconds handshake{100};
        // A thread that exists but has not been scheduled yet on a busy
        // machine is late, not missing: it gets this much longer before the
        // start counts as failed.
        std::chrono::milliseconds createdGrace{5000};
        Launcher launcher; // empty: std::thread
    };

    WorkerThread();
    explicit WorkerThread(Options options);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Creates the thread unless one exists that has not ended yet (a thread
    // created but not yet scheduled is waited for, never doubled). On the
    // worker, `announce` runs first (it sets the caller's "running" flag) and
    // marks the start; then `body` runs. A stop requested before the worker
    // got going skips both. False only when the thread could not be created.
    bool launch(std::function<void()> body, std::function<void()> announce = {});
    // True once the thread created last has announced itself, waiting up to
    // `timeout` for it.
    bool waitStarted(std::chrono::milliseconds timeout);
    // launch + handshake, `tries` times, then the grace period for a thread
    // that exists but is late. On failure the thread is stopped and joined:
    // nothing is left behind.
    bool start(std::function<void()> body, std::function<void()> announce = {}, int tries = 2);

    // Asks the worker to stop; does not wait. A worker that has not
    // announced itself yet never will: the announcement and this request
    // are ordered by one lock, so a caller that clears its "running" flag
    // right after this call cannot have it set again behind its back.
    void requestStop();
    bool stopRequested() const { return m_stop.load(); }
    // The flag behind stopRequested(), for work that checks it between steps.
    const std::atomic<bool>& stopFlag() const { return m_stop; }
    // Waits for the worker to end (a no-op on the worker itself).
    void join();
    // A thread exists that has not been joined.
    bool hasThread() const { return m_thread.joinable(); }
    // The worker announced itself and has not returned from its body.
    bool running() const { return m_running.load(); }
    // What the body of the last thread threw, ending it; null when it
    // returned (or still runs).
    std::exception_ptr error() const;

    const Options& options() const { return m_options; }
    // For the next launch.
    void setLauncher(Launcher launcher) { m_options.launcher = std::move(launcher); }

private:
    void run(const std::function<void()>& body, const std::function<void()>& announce);

    Options m_options;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::exception_ptr m_error;
    bool m_started = false;
    bool m_finished = false;
};

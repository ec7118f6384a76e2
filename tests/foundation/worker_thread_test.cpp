// The one way workers start and stop: hand-shake, a late thread waited for
// and never doubled, a thread the system refuses, a stop that comes first.

#include "foundation/worker_thread.h"
#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <system_error>

using namespace std::chrono_literals;

namespace {

// Throws what the std::thread constructor throws when the system cannot create a thread, without
// creating one.
std::thread refuse(std::function<void()>)
{
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

// Creates the thread but lets it start only when `go` is set: a thread the
// scheduler has not run yet.
struct HeldLauncher
{
    // go is set by the test to let the thread run its body; created counts launcher calls, which
    // is the number of threads made.
    std::atomic<bool> go{false};
    std::atomic<int> created{0};

    WorkerThread::Launcher launcher()
    {
        // The lambda captures this, so the HeldLauncher must outlive every thread it creates; each
        // thread spins until go is set, then runs the body.
        return [this](std::function<void()> body) {
            ++created;
            return std::thread([this, body = std::move(body)] {
                while (!go.load())
                    std::this_thread::sleep_for(1ms);
                body();
            });
        };
    }
};

} // namespace

TEST(WorkerThread, StartsAnnouncesRunsAndStopsOnRequest)
{
    WorkerThread worker;
    std::atomic<int> announced{0};
    std::atomic<int> rounds{0};
    // start takes the body and an announcement callback, and the check right after shows the
    // announcement has run by the time start returns true.
    ASSERT_TRUE(worker.start(
        [&] {
            while (!worker.stopRequested())
                ++rounds, std::this_thread::sleep_for(1ms);
        },
        [&] { announced.store(1); }));
    EXPECT_EQ(announced.load(), 1) << "the announcement comes before start() returns";
    EXPECT_TRUE(worker.running());
    // requestStop only sets the flag the body polls; join waits for the body to leave its loop,
    // after which neither running nor hasThread holds.
    worker.requestStop();
    worker.join();
    EXPECT_FALSE(worker.running());
    EXPECT_FALSE(worker.hasThread());
}

TEST(WorkerThread, ALateThreadIsWaitedForAndNeverDoubled)
{
    HeldLauncher held;
    // The 5 ms hand-shake runs out long before the 50 ms release; the 10 s createdGrace lets start
    // keep waiting for the thread it already created instead of creating another, so created stays
    // 1 and the body runs once.
    WorkerThread worker({.handshake = 5ms, .createdGrace = 10s, .launcher = held.launcher()});
    std::thread releaser([&] {
        std::this_thread::sleep_for(50ms); // longer than both hand-shakes
        held.go.store(true);
    });
    std::atomic<int> bodies{0};
    EXPECT_TRUE(worker.start([&] { ++bodies; }));
    releaser.join();
    worker.join();
    EXPECT_EQ(held.created.load(), 1) << "the second try waits for the first thread";
    EXPECT_EQ(bodies.load(), 1);
}

TEST(WorkerThread, CreationFailures)
{
    struct Row
    {
        const char* what;
        int refusals;
        bool started;
    };
    const Row rows[] = {
        {"refused once, the second try starts", 1, true},
        {"refused twice: no thread", 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        int calls = 0;
        // The launcher refuses the first row.refusals calls and then starts a real thread: one
        // refusal is followed by a successful retry, while two leave start returning false with no
        // thread.
        WorkerThread worker(
            {.handshake = 1s, .createdGrace = 1s, .launcher = [&](std::function<void()> body) {
                 if (++calls <= row.refusals)
                     return refuse(body);
                 return std::thread(std::move(body));
             }});
        std::atomic<bool> ran{false};
        EXPECT_EQ(worker.start([&] { ran.store(true); }), row.started);
        worker.join();
        EXPECT_EQ(ran.load(), row.started);
        EXPECT_FALSE(worker.hasThread()) << "nothing is left behind";
    }
}

TEST(WorkerThread, AThreadThatNeverReportsFailsAfterTheGraceAndIsStopped)
{
    HeldLauncher held;
    // The 1 ms hand-shake and 20 ms grace both run out well before the 100 ms release, so start
    // returns false; when the held thread finally runs, neither the body nor the announcement may
    // run.
    WorkerThread worker({.handshake = 1ms, .createdGrace = 20ms, .launcher = held.launcher()});
    std::atomic<bool> announced{false};
    std::atomic<bool> ran{false};
    std::thread releaser([&] {
        // The start has given up (and is joining) before the thread runs.
        std::this_thread::sleep_for(100ms);
        held.go.store(true);
    });
    EXPECT_FALSE(worker.start([&] { ran.store(true); }, [&] { announced.store(true); }));
    releaser.join();
    EXPECT_FALSE(announced.load()) << "a stopped worker never announces itself";
    EXPECT_FALSE(ran.load());
    EXPECT_FALSE(worker.hasThread());
}

TEST(WorkerThread, AnExceptionEndsOnlyTheWorkerAndItCanBeLaunchedAgain)
{
    // The checks read log.lines() for what was logged while the worker ran.
    LogLines log;
    WorkerThread worker;
    // launch is followed by waitStarted, which waits up to 10 s for the thread to report before
    // the test joins it.
    ASSERT_TRUE(worker.launch([] { throw std::runtime_error("fault in the body"); }));
    ASSERT_TRUE(worker.waitStarted(10s));
    worker.join();
    EXPECT_FALSE(worker.running());
    // What ended it is on the log, and kept for its owner, not swallowed.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].contains(QStringLiteral("fault in the body")))
        << log.lines()[0].toStdString();
    // error() holds the exception that ended the body; rethrowing it must give back the same
    // message.
    ASSERT_TRUE(worker.error());
    try {
        std::rethrow_exception(worker.error());
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "fault in the body");
    }

    std::atomic<bool> second{false};
    // The same object is launched again after the failure, and a clean run leaves error() empty.
    ASSERT_TRUE(worker.launch([&] { second.store(true); }));
    worker.join();
    EXPECT_TRUE(second.load()) << "an ended worker is relaunched, as the recorder's is";
    EXPECT_FALSE(worker.error());
}

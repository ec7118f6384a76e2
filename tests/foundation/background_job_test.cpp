// One job on a worker, its end handed back to the owner: the order of the
// hand-back, a stop that reaches the work, a thread the system refuses, and
// a job that goes before its end was handed back.

#include "foundation/background_job.h"
#include "support/posted_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <system_error>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Tests BackgroundJob, which runs one work function on a worker thread and posts its end callback
// to the owner's queue, here a PostedCalls whose runNext runs one posted call on the test thread.
// queuedTo wires the job's post option to that queue. The work receives an atomic stop flag that
// requestStop and the destructor set. The job counts as busy from a successful start until its end
// has run, and start returns false when the job is already busy or no thread can be created.
BackgroundJob::Options queuedTo(PostedCalls& calls)
{
    BackgroundJob::Options o;
    o.post = calls.post();
    return o;
}

} // namespace

TEST(BackgroundJob, FinishedRunsOnTheOwnersQueueAfterTheWork)
{
    PostedCalls owner;
    BackgroundJob job(queuedTo(owner));
    std::atomic<bool> worked{false};
    std::thread::id workThread;
    // finished is touched only on this thread through runNext, and workThread is read only after
    // the hand-back has run.
    bool finished = false;
    ASSERT_TRUE(job.start(
        [&](const std::atomic<bool>&) {
            workThread = std::this_thread::get_id();
            worked.store(true);
        },
        [&] {
            EXPECT_TRUE(worked.load());
            finished = true;
        }));
    EXPECT_TRUE(job.busy());
    // A second start while busy is refused, and its work never runs.
    EXPECT_FALSE(job.start([](const std::atomic<bool>&) {})) << "one job at a time";
    ASSERT_TRUE(owner.runNext());
    EXPECT_TRUE(finished);
    EXPECT_FALSE(job.busy());
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_TRUE(job.start([](const std::atomic<bool>&) {})) << "free again";
    // Runs the second job's hand-back before the job and the queue leave scope.
    ASSERT_TRUE(owner.runNext());
}

TEST(BackgroundJob, AStopReachesTheWorkAndTheEndIsStillHandedBack)
{
    PostedCalls owner;
    BackgroundJob job(queuedTo(owner));
    std::atomic<bool> looping{false};
    bool finished = false;
    ASSERT_TRUE(job.start(
        [&](const std::atomic<bool>& stop) {
            looping.store(true);
            while (!stop.load())
                std::this_thread::sleep_for(1ms);
        },
        [&] { finished = true; }));
    // Waits until the work is inside its loop, so the stop arrives mid-work rather than before the
    // work begins.
    while (!looping.load())
        std::this_thread::sleep_for(1ms);
    job.requestStop();
    EXPECT_TRUE(job.stopRequested());
    ASSERT_TRUE(owner.runNext());
    EXPECT_TRUE(finished);
}

TEST(BackgroundJob, AThreadTheSystemRefusesRunsNothing)
{
    PostedCalls owner;
    BackgroundJob::Options o = queuedTo(owner);
    // Throws the error std::thread raises when the system cannot create a thread; start must
    // report it as false instead of letting it escape.
    o.thread.launcher = [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    BackgroundJob job(std::move(o));
    bool ran = false;
    EXPECT_FALSE(job.start([&](const std::atomic<bool>&) { ran = true; }, [&] { ran = true; }));
    EXPECT_FALSE(job.busy());
    // A 20 ms wait with nothing to run shows that no end was posted.
    EXPECT_FALSE(owner.runNext(20ms));
    EXPECT_FALSE(ran);
}

TEST(BackgroundJob, AJobThatGoesStopsItsWorkAndDropsItsEnd)
{
    PostedCalls owner;
    std::atomic<bool> sawStop{false};
    bool finished = false;
    {
        BackgroundJob job(queuedTo(owner));
        ASSERT_TRUE(job.start(
            [&](const std::atomic<bool>& stop) {
                while (!stop.load())
                    std::this_thread::sleep_for(1ms);
                sawStop.store(true);
            },
            [&] { finished = true; }));
    } // the destructor stops the work and waits for it
    EXPECT_TRUE(sawStop.load());
    ASSERT_TRUE(owner.runNext(1s)) << "the worker handed its end back before it was joined";
    EXPECT_FALSE(finished) << "but the job had gone";
}

TEST(BackgroundJob, WorkThatThrowsStillEndsTheJob)
{
    PostedCalls owner;
    BackgroundJob job(queuedTo(owner));
    bool finished = false;
    // The exception leaves the work function, yet the end must still be posted and the job freed.
    ASSERT_TRUE(job.start([](const std::atomic<bool>&) { throw std::runtime_error("broken"); },
                          [&] { finished = true; }));
    ASSERT_TRUE(owner.runNext());
    EXPECT_TRUE(finished);
    EXPECT_FALSE(job.busy());
}

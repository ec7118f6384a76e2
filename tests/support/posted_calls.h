#pragma once
// The owner's event loop of a core test: what a BackgroundJob hands back to
// its owner is queued here, and the test runs it on its own thread when it
// chooses, so the test sees the owner's side exactly as a window would, in
// order, without Qt's event loop.

#include "foundation/background_job.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class PostedCalls
{
public:
    // The Post to give the job.
    BackgroundJob::Post post()
    {
        return [this](std::function<void()> call) {
            std::lock_guard lock(m_mutex);
            m_calls.push_back(std::move(call));
            m_cv.notify_all();
        };
    }

    // Waits up to `limit` for a call and runs it; false when none came.
    bool runNext(std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        std::function<void()> call;
        {
            std::unique_lock lock(m_mutex);
            if (!m_cv.wait_for(lock, limit, [this] { return !m_calls.empty(); }))
                return false;
            call = std::move(m_calls.front());
            m_calls.pop_front();
        }
        call();
        return true;
    }

    size_t pending() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls.size();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_calls;
};

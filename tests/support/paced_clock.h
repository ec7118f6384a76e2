#pragma once

#include "foundation/clock.h"

#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

// A fake clock for windows with worker threads: the time only moves when
// somebody sleeps on it or the test moves it, but every sleep also takes a
// moment of real time (at most kRealSleepMs), so the poll thread and the
// recorder never spin on a busy test machine. The local time stands still
// unless the test sets it.
class PacedClock final : public Clock
{
public:
    static constexpr uint32_t kRealSleepMs = 2;

    explicit PacedClock(QDateTime local = QDateTime(QDate(2026, 12, 12), QTime(12, 0, 0)))
        : m_local(std::move(local))
    {
    }

    uint32_t tickCount() const override
    {
        std::lock_guard lock(m_mutex);
        return uint32_t(m_tick);
    }
    QDateTime localTime() const override
    {
        std::lock_guard lock(m_mutex);
        return m_local;
    }
    void sleepMs(uint32_t ms) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_tick += ms;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, kRealSleepMs)));
        if (ms == 0)
            std::this_thread::yield();
    }
    void setLocalTime(const QDateTime& t)
    {
        std::lock_guard lock(m_mutex);
        m_local = t;
    }

private:
    mutable std::mutex m_mutex;
    uint64_t m_tick = 1000;
    QDateTime m_local;
};

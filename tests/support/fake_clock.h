#pragma once
// A clock that only moves when told to, or when somebody sleeps on it:
// sleepMs advances the time at once instead of waiting.

#include "foundation/clock.h"

#include <QDateTime>
#include <mutex>

class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 12), QTime(12, 0, 0)));

    uint32_t tickCount() const override;
    QDateTime localTime() const override;
    void sleepMs(uint32_t ms) override;

    void advanceMs(uint64_t ms);
    void setLocalTime(const QDateTime& t);
    // Total time asked for by sleepMs since construction.
    uint64_t sleptMs() const;

private:
    mutable std::mutex m_mutex;
    uint64_t m_tick = 1000;
    QDateTime m_local;
    uint64_t m_slept = 0;
};

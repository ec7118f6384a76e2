#pragma once
// A fake clock whose sleeps move it on at once and cost a hundredth of their
// length in real time: a recorded second takes about ten real milliseconds,
// so a day file grows quickly but no worker spins in a tight loop.

#include "foundation/clock.h"
#include "support/fake_clock.h"

#include <chrono>
#include <thread>

class AcceleratedClock final : public Clock
{
public:
    explicit AcceleratedClock(const QDateTime& start) : m_fake(start) {}
    uint32_t tickCount() const override { return m_fake.tickCount(); }
    QDateTime localTime() const override { return m_fake.localTime(); }
    void sleepMs(uint32_t ms) override
    {
        m_fake.sleepMs(ms);
        std::this_thread::sleep_for(std::chrono::microseconds(ms * 10));
    }

private:
    FakeClock m_fake;
};

#pragma once
// Time as the program sees it. Everything that waits or reads the time goes
// through a Clock so tests can run minutes of device time in milliseconds.

#include <QDateTime>
#include <atomic>
#include <cstdint>

class Clock
{
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; wraps at 2^32 like the system tick.
    virtual uint32_t tickCount() const = 0;
    // The local wall-clock time.
    virtual QDateTime localTime() const = 0;
    // Blocks the calling thread for `ms` milliseconds of this clock's time.
    virtual void sleepMs(uint32_t ms) = 0;
};

class SystemClock final : public Clock
{
public:
    uint32_t tickCount() const override;
    QDateTime localTime() const override;
    void sleepMs(uint32_t ms) override;

    // The process-wide real clock.
    static SystemClock& instance();
};

/*
 * Implements the real clock over the standard library's monotonic clock and Qt's local time, with
 * one instance shared by the whole process.
 */
#include "foundation/clock.h"

#include <chrono>
#include <thread>

uint32_t SystemClock::tickCount() const
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

QDateTime SystemClock::localTime() const
{
    return QDateTime::currentDateTime();
}

void SystemClock::sleepMs(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

SystemClock& SystemClock::instance()
{
    static SystemClock clock;
    return clock;
}

/*
 * Keeps a tick count and a local time under one mutex. sleepMs and advanceMs move both by the same
 * amount, but only sleepMs adds to the slept total, so a test can tell waiting apart from moving
 * the time itself.
 */
#include "support/fake_clock.h"

FakeClock::FakeClock(QDateTime start) : m_local(std::move(start)) {}

uint32_t FakeClock::tickCount() const
{
    std::lock_guard lock(m_mutex);
    return uint32_t(m_tick);
}

QDateTime FakeClock::localTime() const
{
    std::lock_guard lock(m_mutex);
    return m_local;
}

void FakeClock::sleepMs(uint32_t ms)
{
    std::lock_guard lock(m_mutex);
    m_slept += ms;
    m_tick += ms;
    m_local = m_local.addMSecs(ms);
}

void FakeClock::advanceMs(uint64_t ms)
{
    std::lock_guard lock(m_mutex);
    m_tick += ms;
    m_local = m_local.addMSecs(qint64(ms));
}

void FakeClock::setLocalTime(const QDateTime& t)
{
    std::lock_guard lock(m_mutex);
    m_local = t;
}

uint64_t FakeClock::sleptMs() const
{
    std::lock_guard lock(m_mutex);
    return m_slept;
}

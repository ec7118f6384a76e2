/*
 * Separates whether the timer runs from whether it fires: start and stop set m_running, and the
 * QTimer ticks only while both m_running and m_automatic hold.
 */
#include "widgets/state/tick_timer.h"

TickTimer::TickTimer(int periodMs, std::function<void()> step) : m_periodMs(periodMs)
{
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(step));
}

void TickTimer::start()
{
    m_running = true;
    if (m_automatic)
        m_timer.start(m_periodMs);
}

void TickTimer::stop()
{
    m_running = false;
    m_timer.stop();
}

void TickTimer::setAutomatic(bool on)
{
    m_automatic = on;
    if (m_running && on)
        m_timer.start(m_periodMs);
    else
        m_timer.stop();
}

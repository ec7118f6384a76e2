/*
 * Implements the locked accessors: take() clears the pending flag before it copies the state, so
 * the next change made through modify() notifies again, while peek() and sequence() leave that
 * flag set.
 */
#include "monitor/display_channel.h"

DisplayChannel::DisplayChannel(DisplayState initial) : m_state(std::move(initial)) {}

void DisplayChannel::setNotifier(Notifier notifier)
{
    std::lock_guard lock(m_mutex);
    m_notifier = std::move(notifier);
}

DisplayState DisplayChannel::take(uint64_t* sequence)
{
    std::lock_guard lock(m_mutex);
    m_pending.store(false);
    if (sequence)
        *sequence = m_sequence;
    return m_state;
}

DisplayState DisplayChannel::peek() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

uint64_t DisplayChannel::sequence() const
{
    std::lock_guard lock(m_mutex);
    return m_sequence;
}

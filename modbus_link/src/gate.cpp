/*
 * Counts free places under one mutex; acquire() blocks on the condition variable until a place
 * frees or the gate closes, and a closed gate refuses places even while some are free.
 */
#include "gate.h"

namespace hl20 {

Gate::Gate(unsigned places) : m_free(places) {}

bool Gate::acquire()
{
    std::unique_lock lock(m_mutex);
    ++m_waiting;
    m_freed.wait(lock, [this] { return m_closed || m_free > 0; });
    --m_waiting;
    if (m_closed)
        return false;
    --m_free;
    return true;
}

void Gate::release()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_free;
    }
    // Notified after unlocking; one freed place can satisfy only one waiter.
    m_freed.notify_one();
}

void Gate::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_freed.notify_all();
}

unsigned Gate::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting;
}

} // namespace hl20

#pragma once
// A counting gate: at most N holders at a time, the others wait without a
// time limit. Closing it wakes every waiter and makes each wait fail, so a
// link that is being closed never leaves a thread blocked on it.
//
// Built on a mutex and a condition variable rather than a semaphore type so
// that a close can wake all waiters at once and no wake-up is ever lost.

#include <condition_variable>
#include <mutex>

namespace hl20 {

class Gate
{
public:
    explicit Gate(unsigned places);
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    // Waits for a free place and takes it. Returns false, without taking a
    // place, once the gate is closed.
    bool acquire();
    // Gives back a place taken by acquire().
    void release();
    // Lets every current and future acquire() fail. Places still held are
    // given back as usual.
    void close();

    // For tests: threads blocked in acquire() right now.
    unsigned waiting() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    unsigned m_free;
    unsigned m_waiting = 0;
    bool m_closed = false;
};

} // namespace hl20

#pragma once
// The hand-over of the display state between the threads that change it (poll
// thread, GUI thread for connect, timer and commands) and the GUI thread that
// renders it. Every change runs under one mutex; a change that alters the
// state bumps the sequence number and, if the GUI has taken the previous
// state already, calls the notifier once. The notifier runs on the changing
// thread and must not block: the window posts itself a queued call and pulls
// the state with take().

#include "monitor/display_state.h"

#include <atomic>
#include <functional>
#include <mutex>

class DisplayChannel
{
public:
    using Notifier = std::function<void()>;

    explicit DisplayChannel(DisplayState initial = {});

    void setNotifier(Notifier notifier);

    // Applies `change` to the state under the lock. `change` must not call
    // back into the channel.
    template <class F> void modify(F&& change)
    {
        Notifier notify;
        {
            std::lock_guard lock(m_mutex);
            const DisplayState before = m_state;
            change(m_state);
            if (!(m_state == before)) {
                ++m_sequence;
                if (!m_pending.exchange(true))
                    notify = m_notifier;
            }
        }
        if (notify)
            notify();
    }

    // A copy of the current state; re-arms the notifier. `sequence`, when
    // given, receives the number of changes so far.
    DisplayState take(uint64_t* sequence = nullptr);
    // A copy without re-arming the notifier.
    DisplayState peek() const;
    uint64_t sequence() const;

private:
    mutable std::mutex m_mutex;
    DisplayState m_state;
    uint64_t m_sequence = 0;
    std::atomic<bool> m_pending{false};
    Notifier m_notifier;
};

#include "poll_list.h"

#include <cerrno>
#include <ctime>

namespace hlc20 {

void PollList::add(int fd, short events, Handler onReady)
{
    m_fds.push_back({fd, events, 0});
    m_handlers.push_back(std::move(onReady));
}

bool PollList::wait(int64_t timeoutUs)
{
    // Microseconds, not poll()'s milliseconds: a paced line hands over a
    // character every half millisecond at 19200 bit/s.
    timespec ts{};
    if (timeoutUs >= 0)
        ts = {time_t(timeoutUs / 1000000), long(timeoutUs % 1000000) * 1000};
    const int ready = ppoll(m_fds.data(), m_fds.size(), timeoutUs >= 0 ? &ts : nullptr, nullptr);
    if (ready < 0)
        return errno == EINTR;
    for (size_t i = 0; ready > 0 && i < m_fds.size(); ++i)
        if (m_fds[i].revents != 0)
            m_handlers[i]();
    return true;
}

void PollList::clear()
{
    m_fds.clear();
    m_handlers.clear();
}

} // namespace hlc20

/*
 * Waits on descriptors with ppoll and recomputes the time left before each try, so a wait cut
 * short by a signal resumes without pushing the deadline back.
 */
#include "deadline.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace hl20 {

int pollUntil(pollfd* fds, nfds_t count, Deadline deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
            deadline - std::chrono::steady_clock::now());
        // A negative remainder becomes zero, so a deadline already passed polls once without
        // blocking.
        const auto ns = std::max<std::chrono::nanoseconds::rep>(0, left.count());
        const timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        const int rc = ::ppoll(fds, count, &ts, nullptr);
        if (rc >= 0 || errno != EINTR)
            return rc;
    }
}

} // namespace hl20

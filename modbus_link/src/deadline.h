#pragma once
// Deadlines of an exchange, and (on POSIX) waiting on descriptors until one.

#include <chrono>
#include <cstdint>

#if !defined(_WIN32)
#include <poll.h>
#endif

namespace hl20 {

using Deadline = std::chrono::steady_clock::time_point;

inline Deadline deadlineAfter(uint32_t milliseconds)
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
}

#if !defined(_WIN32)
// poll() until `deadline` (a deadline in the past looks once), resumed after
// signals. Returns what poll() returns.
int pollUntil(pollfd* fds, nfds_t count, Deadline deadline);
#endif

} // namespace hl20

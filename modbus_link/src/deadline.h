#pragma once
// Deadlines of an exchange, and waiting until one: on descriptors with
// poll() on POSIX, on event handles with WaitForMultipleObjects on Windows.
//
// The clock is the standard steady clock. On Windows the MinGW-w64 runtime
// with the -posix thread model reads it from QueryPerformanceCounter (through
// winpthreads' CLOCK_MONOTONIC), so a change of the wall clock never moves a
// deadline.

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

#if defined(_WIN32)
// What waitForAny() returns besides the index of a signalled handle.
constexpr int kWaitTimedOut = -1;
constexpr int kWaitFailed = -2;

// Waits until one of `handles` (at most 64) is signalled and returns the
// lowest index among those signalled, or until `deadline` passes (a
// deadline in the past looks once; null: no time limit). A wait that the
// system ends early, its timer being coarser than a millisecond, is resumed.
int waitForAny(void* const* handles, unsigned count, const Deadline* deadline);
#else
// poll() until `deadline` (a deadline in the past looks once), resumed after
// signals. Returns what poll() returns.
int pollUntil(pollfd* fds, nfds_t count, Deadline deadline);
#endif

} // namespace hl20

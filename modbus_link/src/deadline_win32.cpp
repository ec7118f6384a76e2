/*
 * Waits on event handles, recomputing the millisecond timeout before each wait so that an early
 * system timeout only loops back.
 */
#include "deadline.h"

#include <windows.h>

namespace hl20 {

int waitForAny(void* const* handles, unsigned count, const Deadline* deadline)
{
    for (;;) {
        DWORD milliseconds = INFINITE;
        if (deadline) {
            // Rounded up: a wait that ends before the deadline only looks again.
            const auto left = *deadline - std::chrono::steady_clock::now();
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            // INFINITE would mean no limit, so a far deadline is capped one below it.
            milliseconds = ms <= 0 ? 0 : ms >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(ms);
        }
        const DWORD rc = WaitForMultipleObjects(count, handles, FALSE, milliseconds);
        // Abandoned-mutex and failure codes lie above this range and fall through to kWaitFailed.
        if (rc < WAIT_OBJECT_0 + count)
            return static_cast<int>(rc - WAIT_OBJECT_0);
        if (rc != WAIT_TIMEOUT)
            return kWaitFailed;
        // Only a finite wait times out, so the deadline is never null here.
        if (milliseconds == 0 || std::chrono::steady_clock::now() >= *deadline)
            return kWaitTimedOut;
    }
}

} // namespace hl20

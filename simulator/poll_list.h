#pragma once
// One round of the simulator's event loop: the descriptors it waits for,
// each with what to do when it is ready. The parts of the server (control
// channel, line relay) add their own and never see each other's.

#include <cstdint>
#include <functional>
#include <poll.h>
#include <vector>

namespace hlc20 {

class PollList
{
public:
    using Handler = std::function<void()>;

    void add(int fd, short events, Handler onReady);
    // Waits until a descriptor is ready or `timeoutUs` has passed (a
    // negative time-out waits without limit), then runs the handlers of the
    // ready ones in the order they were added. False when the wait failed
    // for another reason than a signal.
    bool wait(int64_t timeoutUs);
    void clear();

private:
    std::vector<pollfd> m_fds;
    std::vector<Handler> m_handlers;
};

} // namespace hlc20

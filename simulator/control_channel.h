#pragma once
// The control channel: command lines on standard input and on a Unix
// socket, one answer line each on standard output or the socket. Answers
// never hold up the simulator: a client that leaves too many unread is
// dropped (a socket) or its answers are (standard output).

#include "poll_list.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hlc20 {

class SimClock;
class SimulatedDevice;

// A newcomer beyond the limit takes the place of the client idle longest.
constexpr size_t kMaxControlClients = 16;
// Answers a control client leaves unread, at most; past it a socket client is
// disconnected and standard output drops answers, so the loop never waits.
constexpr size_t kMaxControlOutput = 64 * 1024;

class ControlChannel
{
public:
    ControlChannel(SimulatedDevice& device, const SimClock& clock);
    ControlChannel(const ControlChannel&) = delete;
    ControlChannel& operator=(const ControlChannel&) = delete;
    // Closes the socket clients and the socket, whose path is removed.
    ~ControlChannel();

    // Listens on a Unix socket at `path` (an old socket there is replaced,
    // anything else is refused). False with `error` set.
    bool openSocket(const std::string& path, std::string* error);
    // Takes commands from standard input, answers on standard output.
    void addStandardStreams();

    // Adds this round's descriptors to `list`.
    void watch(PollList& list);
    // Lets go of the clients that are done, at the end of a round.
    void endRound();
    // A "quit" command came.
    bool quitRequested() const { return m_quit; }

private:
    struct Client;

    bool openStdoutChannel();
    void accept();
    bool onInput(Client& client);
    void reply(Client& client, const std::string& line);
    void flush(Client& client);
    int64_t nowMs() const;

    SimulatedDevice& m_device;
    const SimClock& m_clock;
    std::string m_socketPath;
    int m_listen = -1;
    std::vector<std::unique_ptr<Client>> m_clients;
    int m_stdoutFd = -1; // standard output, opened anew without blocking
    bool m_ownsStdoutFd = false;
    int m_stdoutFlags = -1; // the flags to put back when they had to be changed
    bool m_stdoutDropReported = false;
    bool m_quit = false;
};

} // namespace hlc20

/*
 * Runs the simulator's single-threaded loop. open() creates a non-blocking self-pipe, then opens
 * the line relay and, as configured, the control socket and standard streams. Each round of run()
 * rebuilds one poll list from the pipe, the control channel and the relay, and waits. Then each
 * part finishes its round and device time is brought up to date. requestStop() only writes one
 * byte into the pipe, which wakes the poll and ends the loop.
 */
#include "sim_server.h"

#include "simulated_device.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace hlc20 {

namespace {

// The loop wakes at least this often to notice a finished restart.
constexpr int64_t kTickUs = 50000;

} // namespace

SimServer::SimServer(SimulatedDevice& device, const SimClock& clock, ServerSetup setup)
    : m_device(device), m_setup(std::move(setup)), m_control(device, clock),
      m_relay(device, clock, m_setup.lines)
{
}

SimServer::~SimServer()
{
    if (m_wakeRead >= 0)
        close(m_wakeRead);
    if (m_wakeWrite >= 0)
        close(m_wakeWrite);
}

bool SimServer::open(std::string* error)
{
    int wake[2];
    // Non-blocking, so requestStop() never blocks in a signal handler; if the pipe is already
    // full, it is already readable and the loop wakes anyway.
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        *error = std::string("cannot create a pipe: ") + std::strerror(errno);
        return false;
    }
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];
    if (!m_relay.open(error))
        return false;
    if (!m_setup.controlSocket.empty() && !m_control.openSocket(m_setup.controlSocket, error))
        return false;
    if (m_setup.stdinControl)
        m_control.addStandardStreams();
    return true;
}

void SimServer::requestStop()
{
    const char c = 'q';
    const ssize_t w = write(m_wakeWrite, &c, 1);
    (void)w;
}

int SimServer::run()
{
    bool stop = false;
    PollList list;
    while (!stop && !m_control.quitRequested()) {
        std::string error;
        if (!m_relay.beginRound(&error)) {
            std::fprintf(stderr, "hlc20-sim: %s\n", error.c_str());
            return 1;
        }
        // Rebuilt each round because the descriptors and the events each part waits for can change
        // between rounds.
        list.clear();
        list.add(m_wakeRead, POLLIN, [&stop] { stop = true; });
        m_control.watch(list);
        m_relay.watch(list);
        // The time-out comes from the relay, given the tick as its argument; a negative result
        // would wait without limit.
        if (!list.wait(m_relay.waitUs(kTickUs))) {
            std::fprintf(stderr, "hlc20-sim: poll: %s\n", std::strerror(errno));
            return 1;
        }
        m_control.endRound();
        m_relay.endRound();
        // Runs every round, even when nothing was ready, so device time keeps moving while no one
        // polls.
        m_device.sync();
    }
    return 0;
}

} // namespace hlc20

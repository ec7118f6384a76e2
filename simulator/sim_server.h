#pragma once
// The simulator's event loop: the device's lines (line_relay.h) and the
// control channel (control_channel.h) wait on one poll, so a command takes
// effect between two requests and nothing ever waits for a slow reader.

#include "control_channel.h"
#include "line_relay.h"

#include <cstdint>
#include <memory>
#include <string>

namespace hlc20 {

class SimClock;
class SimulatedDevice;

struct ServerSetup
{
    RelaySetup lines; // the TCP listener and the pseudo-terminal
    std::string controlSocket;
    bool stdinControl = true;
};

class SimServer
{
public:
    // `clock` tells the idle times and when delayed answers are due.
    SimServer(SimulatedDevice& device, const SimClock& clock, ServerSetup setup);
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;
    ~SimServer();

    // Opens the listeners and the terminal. False with `error` set.
    bool open(std::string* error);
    int tcpPort() const { return m_relay.tcpPort(); }
    std::string ptyPath() const { return m_relay.ptyPath(); }

    // Serves until "quit" or requestStop(). Returns the exit code.
    int run();
    // May be called from a signal handler.
    void requestStop();

private:
    SimulatedDevice& m_device;
    ServerSetup m_setup;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    ControlChannel m_control;
    LineRelay m_relay;
};

} // namespace hlc20

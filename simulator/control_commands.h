#pragma once
// The control channel: one command per line, one answer line per command,
// "ok", "ok <value>" or "error <reason>". It switches faults on and off,
// forces alarms and registers, moves the station and reads any register, so
// tests and demonstrations can steer the device while masters talk to it.

#include <string>

namespace hlc20 {

class SimulatedDevice;

struct ControlResult
{
    std::string reply; // the answer line, without the line end
    bool quit = false; // the command asked the simulator to end
};

ControlResult runControlCommand(SimulatedDevice& device, const std::string& line);

// The commands with a line of explanation each, for --help and "help".
const char* controlCommandHelp();

} // namespace hlc20

#pragma once
// The command line of hlc20-sim.

#include "device_model.h"
#include "sim_server.h"
#include "simulated_device.h"

#include <optional>
#include <string>
#include <vector>

namespace hlc20 {

struct SimOptions
{
    DeviceConfig device;
    FaultSettings faults;
    std::vector<int> alarms; // raised at start

    bool tcp = false;
    std::string bindAddress = "127.0.0.1";
    int tcpPort = 5020;                            // 0: any free port, printed at start
    int64_t idleTimeoutMs = kDefaultIdleTimeoutMs; // 0: idle connections stay

    bool pty = false;
    std::string linkPath;  // symlink to the pty slave, optional
    bool lineRate = false; // the pty paced like a real line
    double turnaroundMs = kDefaultTurnaroundMs;

    std::string controlSocket; // Unix socket path for the control channel, optional
    bool stdinControl = true;
    double timeScale = 1.0;
    bool verbose = false;
    bool help = false;
};

// Parses the arguments after the program name. Returns nullopt and sets
// `error` to a message naming the offending option when they are wrong.
std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args, std::string* error);

std::string simHelpText();

} // namespace hlc20

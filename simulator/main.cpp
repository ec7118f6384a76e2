// hlc20-sim: a simulated HLC-20 controller on Modbus/TCP and a pseudo-terminal.

#include "line_settings.h"
#include "sim_options.h"
#include "sim_server.h"
#include "simulated_device.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

hlc20::SimServer* g_server = nullptr;

void onSignal(int)
{
    if (g_server)
        g_server->requestStop();
}

// A reader of the messages that falls behind must not stop the simulator: a
// pipe or terminal on standard error gets a description of its own that
// never waits (the one shared with whoever started us keeps its flags), and a
// message that does not fit is lost. A file never waits for a reader.
void keepMessagesFromBlocking()
{
    struct stat st
    {
    };
    if (fstat(STDERR_FILENO, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)))
        return;
    const int fd = open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    dup2(fd, STDERR_FILENO);
    close(fd);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace hlc20;
    std::string error;
    const auto options = parseSimOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options) {
        std::fprintf(stderr, "hlc20-sim: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(simHelpText().c_str(), stdout);
        return 0;
    }
    std::signal(SIGPIPE, SIG_IGN);
    // Under a file-size limit (ulimit -f) a message written to a log file
    // that reached it then fails, instead of ending the simulator.
    std::signal(SIGXFSZ, SIG_IGN);
    keepMessagesFromBlocking();
    // Started in the background of a shell, reading the terminal would stop
    // the simulator; ignored, the read fails and the control channel on
    // standard input simply closes.
    std::signal(SIGTTIN, SIG_IGN);
    std::signal(SIGTTOU, SIG_IGN);

    SteadySimClock clock;
    SimulatedDevice device(options->device, clock, options->timeScale);
    device.locked([&](DeviceModel& model, FaultSettings& faults) {
        faults = options->faults;
        for (int bit : options->alarms)
            model.forceAlarm(bit, true);
        return 0;
    });

    ServerSetup setup;
    RelaySetup& lines = setup.lines;
    lines.tcp = options->tcp;
    lines.bindAddress = options->bindAddress;
    lines.tcpPort = options->tcpPort;
    lines.pty = options->pty;
    lines.linkPath = options->linkPath;
    lines.verbose = options->verbose;
    lines.idleTimeoutMs = options->idleTimeoutMs;
    lines.lineRate = options->lineRate;
    lines.turnaroundNs = int64_t(options->turnaroundMs * 1e6);
    setup.controlSocket = options->controlSocket;
    setup.stdinControl = options->stdinControl;
    SimServer server(device, clock, setup);
    if (!server.open(&error)) {
        std::fprintf(stderr, "hlc20-sim: %s\n", error.c_str());
        return 1;
    }
    g_server = &server;
    struct sigaction sa
    {
    };
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    const CommSettings comm = device.comm();
    std::fprintf(stderr, "hlc20-sim: HLC-20 firmware %d at address %d, %s station, time x%g\n",
                 options->device.firmware, comm.address,
                 options->device.factory ? "factory-set" : "demonstration", options->timeScale);
    if (options->tcp) {
        std::fprintf(stderr, "hlc20-sim: Modbus/TCP on %s:%d\n", options->bindAddress.c_str(),
                     server.tcpPort());
        std::printf("tcp-port %d\n", server.tcpPort());
    }
    if (options->pty) {
        std::fprintf(stderr, "hlc20-sim: Modbus %s %s on %s%s%s\n", comm.ascii ? "ASCII" : "RTU",
                     describeLine(comm).c_str(), server.ptyPath().c_str(),
                     options->linkPath.empty() ? "" : " linked at ", options->linkPath.c_str());
        if (options->lineRate)
            std::fprintf(stderr,
                         "hlc20-sim: the line is paced at %s, the device answers %g ms after a "
                         "request\n",
                         describeLine(comm).c_str(), options->turnaroundMs);
        std::printf("pty-path %s\n", server.ptyPath().c_str());
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const int rc = server.run();
    g_server = nullptr;
    return rc;
}

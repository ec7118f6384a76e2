#pragma once
// Runs the simulated controller hlc20-sim as a child process for a test.
//
//     SimProcess sim;
//     ASSERT_TRUE(sim.start(SimProcess::Transport::Tcp, {"--time-scale", "10"}, &error));
//     connect the master to 127.0.0.1:sim.tcpPort()   (or open sim.ptyPath())
//     sim.command("alarm 3 on");                      // any control command
//     EXPECT_EQ(sim.holdingRegister(241), 8);
//
// The simulator runs on a free loopback TCP port or on a pseudo-terminal it
// creates. Control commands are those of `hlc20-sim --help`; each is sent on
// the simulator's standard input and acknowledged before command() returns,
// so a fault is in force by the time the test goes on. The child ends with
// the object (stop() or the destructor) and, through PR_SET_PDEATHSIG, with
// the thread that started it, so a test that fails or crashes leaves no
// simulator behind: start it from a thread that lives as long as the test.
// The simulator's messages go to the test's standard error.
//
// All member functions may be called from any thread; calls are serialised.

#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class SimProcess
{
public:
    enum class Transport {
        Tcp,      // Modbus/TCP on 127.0.0.1, a free port
        PtyRtu,   // Modbus RTU on a new pseudo-terminal
        PtyAscii, // Modbus ASCII on a new pseudo-terminal
    };

    SimProcess() = default;
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;
    // Stops the simulator if it still runs.
    ~SimProcess();

    // Starts hlc20-sim on `transport` with `extraArgs` added to its command
    // line (device options, faults at start; see its --help) and waits up to
    // `timeoutMs` until it reports ready. Returns false, with `error` set when
    // given, if it did not start; a simulator already running is stopped first.
    bool start(Transport transport, const std::vector<std::string>& extraArgs = {},
               std::string* error = nullptr, int timeoutMs = 15000);

    bool running();
    // The simulator's process id, -1 when none runs.
    pid_t pid() const { return m_pid; }
    // The TCP port (Transport::Tcp), 0 otherwise.
    int tcpPort() const { return m_tcpPort; }
    // The pseudo-terminal's slave path (PtyRtu, PtyAscii), empty otherwise.
    const std::string& ptyPath() const { return m_ptyPath; }

    // Sends one control command and waits up to `timeoutMs` for its answer.
    // True when the simulator answered "ok"; `reply` gets the rest of the
    // answer (the value after "ok", or the reason after "error").
    bool command(const std::string& line, std::string* reply = nullptr, int timeoutMs = 10000);
    // The current value of a register as a master would read it; nullopt
    // when it is not in the map or the simulator does not answer.
    std::optional<int> holdingRegister(int reg);
    std::optional<int> inputRegister(int reg);

    // Asks the simulator to quit and waits up to `graceMs`, then kills it.
    // Returns its exit status (-1 when it had to be killed or never ran).
    int stop(int graceMs = 5000);

    // The built simulator that start() runs.
    static std::string executablePath();

private:
    bool readLine(std::string* line, int timeoutMs);
    bool commandLocked(const std::string& line, std::string* reply, int timeoutMs);
    int stopLocked(int graceMs);
    std::optional<int> registerValue(const char* verb, int reg);

    std::recursive_mutex m_mutex;
    pid_t m_pid = -1;
    int m_fd = -1; // the child's standard input and output
    std::string m_buffer;
    int m_tcpPort = 0;
    std::string m_ptyPath;
};

#pragma once
// A program a test runs beside itself (the MQTT broker, openssl, the
// station service): started with its arguments and extra environment, its
// standard output and error in a file of the test's, ended by a signal the
// test chooses. The child dies with the thread that started it
// (PR_SET_PDEATHSIG), so a failed test leaves nothing running.

#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess
{
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Kills the child if it still runs.
    ~ChildProcess();

    // `args[0]` is the program (a path, or a name looked up in PATH).
    // `env` entries "NAME=value" are added to the test's environment.
    // Output goes to `logFile` (appended), or is dropped when empty.
    bool start(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
               const std::string& logFile = {}, std::string* error = nullptr);
    bool running();
    pid_t pid() const { return m_pid; }
    void signal(int signal);
    // Waits up to `timeoutMs` for the child to end; its exit code, 128 +
    // the signal that ended it, or -1 when it still runs.
    int wait(int timeoutMs);
    // SIGTERM, `graceMs` to end, then SIGKILL.
    int stop(int graceMs = 5000);

    // Runs a program to its end (up to `timeoutMs`); its exit code, or -1.
    static int run(const std::vector<std::string>& args, const std::string& logFile = {},
                   int timeoutMs = 30000);

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

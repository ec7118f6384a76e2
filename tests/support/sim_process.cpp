/*
 * Runs the simulator as a forked child whose standard input and output are one end of a Unix
 * socket pair, and speaks a line protocol over it: start() reads status lines until "ready",
 * command() sends one line and reads one answer line, and stop() sends "quit" before it kills. A
 * recursive mutex serialises every public call, and the Locked helpers let start() and
 * registerValue() reuse the stop and command code while already holding it. readLine() keeps any
 * bytes after a newline in m_buffer for its next call.
 */
#include "support/sim_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero because poll() treats a negative time-out as waiting forever; a spent deadline
// must give one last check, not a hang.
int msLeft(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

} // namespace

SimProcess::~SimProcess()
{
    stop();
}

std::string SimProcess::executablePath()
{
    return HLC20_SIM_PATH;
}

bool SimProcess::start(Transport transport, const std::vector<std::string>& extraArgs,
                       std::string* error, int timeoutMs)
{
    std::lock_guard lock(m_mutex);
    // A simulator left from an earlier start() gets two seconds to quit before the new one is
    // forked.
    stopLocked(2000);
    std::string dummy;
    std::string& err = error ? *error : dummy;

    std::vector<std::string> args = {executablePath()};
    if (transport == Transport::Tcp)
        args.insert(args.end(), {"--tcp", "0"});
    else
        args.insert(args.end(), {"--pty", transport == Transport::PtyRtu ? "rtu" : "ascii"});
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // Everything the child needs is prepared before fork: after it, only
    // async-signal-safe calls are allowed in a threaded parent.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // A socket rather than pipes: writing to a simulator that died must give
    // an error, not SIGPIPE in the test.
    int fds[2];
    // SOCK_CLOEXEC keeps both ends out of the executed simulator; dup2 clears that flag on the
    // copies made onto its standard input and output.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        err = std::string("socketpair: ") + std::strerror(errno);
        return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        err = std::string("fork: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // Dies with the thread that started it, also when the test crashes.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would ever come, so the
        // child leaves at once.
        if (getppid() != parent)
            _exit(127);
        dup2(fds[1], STDIN_FILENO);
        dup2(fds[1], STDOUT_FILENO);
        execv(argv[0], argv.data());
        // Reached only when execv failed; _exit skips atexit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // With the child's end closed here, recv() on m_fd returns 0 once the simulator exits.
    close(fds[1]);
    m_pid = pid;
    m_fd = fds[0];
    m_buffer.clear();
    m_tcpPort = 0;
    m_ptyPath.clear();

    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    while (readLine(&line, msLeft(deadline))) {
        if (line == "ready")
            return true;
        // rfind at position 0 is a prefix test, and 9 is the length of either prefix: "tcp-port
        // 5020" gives 5020.
        if (line.rfind("tcp-port ", 0) == 0)
            m_tcpPort = std::atoi(line.c_str() + 9);
        else if (line.rfind("pty-path ", 0) == 0)
            m_ptyPath = line.substr(9);
    }
    err = "hlc20-sim did not report ready (see its messages above)";
    stopLocked(0);
    return false;
}

bool SimProcess::running()
{
    std::lock_guard lock(m_mutex);
    if (m_pid <= 0)
        return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return false;
    }
    return true;
}

// Its callers hold the mutex. A complete buffered line is returned first; otherwise it polls and
// appends until a newline, the deadline or the end of input, leaving a partial line buffered.
bool SimProcess::readLine(std::string* line, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const size_t eol = m_buffer.find('\n');
        if (eol != std::string::npos) {
            *line = m_buffer.substr(0, eol);
            m_buffer.erase(0, eol + 1);
            return true;
        }
        if (m_fd < 0)
            return false;
        pollfd p{m_fd, POLLIN, 0};
        const int ready = poll(&p, 1, msLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buf[512];
        const ssize_t n = recv(m_fd, buf, sizeof buf, 0);
        if (n <= 0)
            return false; // the simulator ended
        m_buffer.append(buf, size_t(n));
    }
}

bool SimProcess::command(const std::string& line, std::string* reply, int timeoutMs)
{
    std::lock_guard lock(m_mutex);
    return commandLocked(line, reply, timeoutMs);
}

bool SimProcess::commandLocked(const std::string& line, std::string* reply, int timeoutMs)
{
    if (reply)
        reply->clear();
    if (m_fd < 0)
        return false;
    // MSG_NOSIGNAL makes a send to a dead simulator fail with an error instead of raising SIGPIPE;
    // a short send also counts as failure.
    const std::string text = line + "\n";
    if (send(m_fd, text.data(), text.size(), MSG_NOSIGNAL) != ssize_t(text.size()))
        return false;
    std::string answer;
    if (!readLine(&answer, timeoutMs))
        return false;
    // "ok" or "ok 129" succeed; the reply is everything after the first space either way, so "ok
    // 129" gives "129" and a bare "ok" gives an empty reply.
    const bool ok = answer == "ok" || answer.rfind("ok ", 0) == 0;
    if (reply) {
        const size_t space = answer.find(' ');
        *reply = space == std::string::npos ? std::string() : answer.substr(space + 1);
    }
    return ok;
}

std::optional<int> SimProcess::registerValue(const char* verb, int reg)
{
    std::lock_guard lock(m_mutex);
    std::string value;
    if (!commandLocked(std::string(verb) + " " + std::to_string(reg), &value, 10000))
        return std::nullopt;
    return std::atoi(value.c_str());
}

std::optional<int> SimProcess::holdingRegister(int reg)
{
    return registerValue("get", reg);
}

std::optional<int> SimProcess::inputRegister(int reg)
{
    return registerValue("get-input", reg);
}

int SimProcess::stop(int graceMs)
{
    std::lock_guard lock(m_mutex);
    return stopLocked(graceMs);
}

int SimProcess::stopLocked(int graceMs)
{
    int result = -1;
    if (m_pid > 0) {
        // With graceMs 0 no quit is sent and the wait below checks once before killing.
        if (graceMs > 0 && m_fd >= 0) {
            const std::string quit = "quit\n";
            send(m_fd, quit.data(), quit.size(), MSG_NOSIGNAL);
        }
        const auto deadline = Clock::now() + std::chrono::milliseconds(graceMs);
        int status = 0;
        pid_t done = 0;
        // Checks every 5 ms; done stays 0 while the child runs, becomes its pid once reaped, or -1
        // if waitpid fails, in which case no kill is sent.
        while ((done = waitpid(m_pid, &status, WNOHANG)) == 0 && msLeft(deadline) > 0)
            usleep(5000);
        if (done == 0) {
            kill(m_pid, SIGKILL);
            // The blocking wait reaps the killed child, so no zombie is left.
            waitpid(m_pid, &status, 0);
        } else if (done == m_pid && WIFEXITED(status)) {
            result = WEXITSTATUS(status);
        }
        m_pid = -1;
    }
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    m_buffer.clear();
    return result;
}

/*
 * Starts, signals and reaps one child process per object. start builds argv and the environment,
 * opens the log file and forks; the child redirects its output to the log and execs. m_pid stays
 * positive until wait reaps the child, then becomes -1 while m_status keeps the result, so later
 * wait and stop calls return that cached status. run wraps start and wait for programs that run to
 * their end.
 */
#include "support/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

// Reaping after SIGKILL keeps the child from staying a zombie.
ChildProcess::~ChildProcess()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        wait(5000);
    }
}

bool ChildProcess::start(const std::vector<std::string>& args, const std::vector<std::string>& env,
                         const std::string& logFile, std::string* error)
{
    // Everything the child needs is made before fork: after it, only
    // async-signal-safe calls are allowed in a threaded parent.
    std::vector<std::string> argStore = args;
    // The argv pointers point into argStore, which outlives the fork; the child's copy of memory
    // holds the same strings for exec.
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    // The inherited environment is copied first, and the entries of env are appended after it.
    for (char** e = environ; *e; ++e)
        envStore.emplace_back(*e);
    envStore.insert(envStore.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // With O_CLOEXEC, other children started later do not inherit this descriptor. The dup2 copies
    // in the child lack the flag, so exec keeps them as stdout and stderr.
    const int out = ::open(logFile.empty() ? "/dev/null" : logFile.c_str(),
                           O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out < 0) {
        if (error)
            *error = logFile + ": " + std::strerror(errno);
        return false;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        if (error)
            *error = std::string("fork: ") + std::strerror(errno);
        ::close(out);
        return false;
    }
    // The death signal follows the thread that forked. If the parent already died before prctl
    // ran, getppid differs from the saved pid and the child exits.
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            _exit(127);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::execvpe(argv[0], argv.data(), envp.data());
        // Reached only when exec fails; 127 is the status shells use for a command that could not
        // be run.
        _exit(127);
    }
    ::close(out);
    m_pid = pid;
    m_status = -1;
    return true;
}

bool ChildProcess::running()
{
    // wait(0) makes one non-blocking check; -1 there means the child still runs.
    return m_pid > 0 && wait(0) == -1;
}

void ChildProcess::signal(int sig)
{
    if (m_pid > 0)
        ::kill(m_pid, sig);
}

int ChildProcess::wait(int timeoutMs)
{
    if (m_pid <= 0)
        return m_status;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_pid = -1;
            // For example, exit(3) gives 3, and death by SIGTERM (15) gives 143.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return m_status;
        }
        // A waitpid error other than EINTR forgets the child and caches -1.
        if (r < 0 && errno != EINTR) {
            m_pid = -1;
            return m_status = -1;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int ChildProcess::stop(int graceMs)
{
    if (m_pid <= 0)
        return m_status;
    signal(SIGTERM);
    const int status = wait(graceMs);
    if (status != -1)
        return status;
    // After SIGKILL the result is -1, not the killed child's status.
    signal(SIGKILL);
    wait(5000);
    return -1;
}

int ChildProcess::run(const std::vector<std::string>& args, const std::string& logFile,
                      int timeoutMs)
{
    ChildProcess p;
    if (!p.start(args, {}, logFile))
        return -1;
    // A child still running at the timeout is killed at once by stop(0). A failed start also gives
    // -1.
    const int status = p.wait(timeoutMs);
    if (status == -1)
        p.stop(0);
    return status;
}

#include "pymodbus_server.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
// Starting Python and importing pymodbus takes a fraction of a second; a
// loaded machine gets much longer.
constexpr int kStartLimitMs = 60000;
} // namespace

PymodbusServer::PymodbusServer()
{
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    char python[] = "/usr/bin/python3";
    char script[] = HL20_PYMODBUS_SERVER_SCRIPT;
    char* argv[] = {python, script, nullptr};
    const int rc = posix_spawn(&m_pid, python, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    m_stdin = in[1];
    m_stdout = out[0];
    if (rc != 0) {
        m_pid = -1;
        return;
    }
    // The first line is the path of the port.
    char c = 0;
    pollfd p{m_stdout, POLLIN, 0};
    while (poll(&p, 1, kStartLimitMs) > 0 && read(m_stdout, &c, 1) == 1 && c != '\n')
        m_path += c;
    if (c != '\n')
        m_path.clear();
    m_portName.assign(m_path.begin(), m_path.end());
}

PymodbusServer::~PymodbusServer()
{
    if (m_stdin >= 0)
        close(m_stdin); // the script ends when its stdin closes
    if (m_pid > 0) {
        int status = 0;
        // Give it a moment to end by itself, then make sure it does.
        pid_t ended = 0;
        for (int i = 0; i < 100 && (ended = waitpid(m_pid, &status, WNOHANG)) == 0; ++i)
            poll(nullptr, 0, 20);
        if (ended == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
    }
    if (m_stdout >= 0)
        close(m_stdout);
}

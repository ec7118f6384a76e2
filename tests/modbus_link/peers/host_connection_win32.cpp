/*
 * Connects a test program to the peer host over loopback TCP, on the port named in the
 * HL20_PEER_HOST environment variable, and exchanges LF-terminated text lines with it. hostCall
 * creates one shared connection on its first call and holds a static mutex across each command, so
 * each command line is followed by reading its own answer line even when threads call at once.
 * readLine keeps whatever arrives after the first LF in m_pending, so later calls return those
 * lines before reading the socket again.
 */
#include "host_connection_win32.h"

#include "host_protocol.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>

HostConnection::HostConnection()
{
    const char* port = std::getenv("HL20_PEER_HOST");
    if (!port || !*port)
        throw std::runtime_error("HL20_PEER_HOST is not set: the peers of these tests run in "
                                 "hl20-peer-host (scripts/test-stages/50-windows.sh starts it)");
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        throw std::runtime_error("WSAStartup failed");
    m_socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // atoi gives 0 for text that is not a number, so a bad value makes connect fail and raises the
    // "cannot reach" error.
    address.sin_port = htons(static_cast<u_short>(std::atoi(port)));
    if (m_socket == INVALID_SOCKET ||
        ::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error(std::string("cannot reach hl20-peer-host on port ") + port);
    // Disabling Nagle's algorithm sends each short command at once, which matters because every
    // command then blocks waiting for its answer.
    const BOOL on = TRUE;
    setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

HostConnection::~HostConnection()
{
    if (m_socket != INVALID_SOCKET)
        closesocket(m_socket);
    WSACleanup();
}

bool HostConnection::writeLine(const std::string& line)
{
    const std::string text = line + "\n";
    size_t done = 0;
    // send may take fewer bytes than offered, so the loop resumes at the first unsent byte.
    while (done < text.size()) {
        const int n = ::send(m_socket, text.data() + done, static_cast<int>(text.size() - done), 0);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool HostConnection::readLine(std::string& line)
{
    for (;;) {
        // One recv can bring several lines or only part of one, so buffered text is checked before
        // reading again.
        const size_t end = m_pending.find('\n');
        if (end != std::string::npos) {
            line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return true;
        }
        char chunk[4096];
        const int n = ::recv(m_socket, chunk, sizeof chunk, 0);
        // Zero means the host closed the connection and a negative value means an error, including
        // after shutdown() from another thread; a partial line stays in m_pending.
        if (n <= 0)
            return false;
        m_pending.append(chunk, static_cast<size_t>(n));
    }
}

void HostConnection::shutdown()
{
    ::shutdown(m_socket, SD_BOTH);
}

std::vector<std::string> hostCall(const std::string& command)
{
    // Static locals keep one connection for the whole program, built lazily on first use.
    static std::mutex mutex;
    static std::unique_ptr<HostConnection> connection;
    std::lock_guard lock(mutex);
    if (!connection)
        connection = std::make_unique<HostConnection>();
    std::string answer;
    if (!connection->writeLine(command) || !connection->readLine(answer))
        throw std::runtime_error("hl20-peer-host is gone (" + command + ")");
    // For example, "ok 3 5020" yields {"3", "5020"}, while "error no object 7" throws with that
    // text.
    auto values = words(answer);
    if (values.empty() || values[0] != "ok")
        throw std::runtime_error("hl20-peer-host: " + answer + " (" + command + ")");
    values.erase(values.begin());
    return values;
}

/*
 * Runs the scripted peer natively: each factory sets the peer up and starts one thread in run(),
 * which serves the pty master directly or accepts loopback TCP clients one at a time. serve reads
 * a request, records it and takes the next queued script under m_mutex, signalling m_changed for
 * the waits; the script runs and its segments are written without the lock. The eventfd m_stopFd
 * sits in every poll of the thread, so the destructor's one write ends it wherever it waits.
 */
#include "scripted_peer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr auto kWaitLimit = std::chrono::seconds(30);
// Long enough for the library to take the first segment on its own.
constexpr int kSegmentPauseMs = 30;

// Loops until every byte is out, since write may take only part; EINTR is retried, any other error
// or a zero write gives false.
bool writeAll(int fd, const Bytes& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::unique_ptr<ScriptedPeer> ScriptedPeer::serial(SerialLine& line)
{
    // The peer works on the line's master without owning it: with m_serial set the destructor
    // leaves it open.
    return serial(line.ptyMaster());
}

std::unique_ptr<ScriptedPeer> ScriptedPeer::serial(int ptyMaster)
{
    std::unique_ptr<ScriptedPeer> peer(new ScriptedPeer);
    peer->m_serial = true;
    peer->m_fd = ptyMaster;
    peer->m_stopFd = eventfd(0, EFD_CLOEXEC);
    peer->m_thread = std::thread(&ScriptedPeer::run, peer.get());
    return peer;
}

std::unique_ptr<ScriptedPeer> ScriptedPeer::tcp(bool closeOnAccept)
{
    std::unique_ptr<ScriptedPeer> peer(new ScriptedPeer);
    peer->m_closeOnAccept = closeOnAccept;
    peer->m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Port 0 lets the system pick a free port, read back by getsockname.
    if (peer->m_fd < 0 || bind(peer->m_fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(peer->m_fd, 4) != 0 ||
        getsockname(peer->m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("cannot listen on loopback");
    peer->m_port = ntohs(address.sin_port);
    peer->m_stopFd = eventfd(0, EFD_CLOEXEC);
    peer->m_thread = std::thread(&ScriptedPeer::run, peer.get());
    return peer;
}

ScriptedPeer::~ScriptedPeer()
{
    // The eventfd turns readable and wakes every poll in the thread; joining before closing the
    // descriptors keeps the thread from using a closed one.
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_stopFd, &one, sizeof one);
    m_thread.join();
    if (!m_serial)
        ::close(m_fd);
    ::close(m_stopFd);
}

void ScriptedPeer::enqueue(Script script)
{
    std::lock_guard lock(m_mutex);
    m_scripts.push_back(std::move(script));
}

std::vector<Bytes> ScriptedPeer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool ScriptedPeer::waitFor(const std::function<bool()>& condition) const
{
    std::unique_lock lock(m_mutex);
    // False when the condition still fails after kWaitLimit, 30 seconds.
    return m_changed.wait_for(lock, kWaitLimit, condition);
}

bool ScriptedPeer::waitForRequests(size_t count) const
{
    return waitFor([&] { return m_requests.size() >= count; });
}

bool ScriptedPeer::waitForClosedConnections(size_t count) const
{
    return waitFor([&] { return m_closed >= count; });
}

bool ScriptedPeer::waitReadable(int fd, int timeoutMs) const
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
    int rc;
    while ((rc = poll(fds, 2, timeoutMs)) < 0 && errno == EINTR) {
    }
    // True only when something is ready and the stop event is not; a hang-up or error on fd also
    // counts as ready, and the read after it then fails.
    return rc > 0 && fds[1].revents == 0;
}

bool ScriptedPeer::pause(int ms) const
{
    pollfd stop{m_stopFd, POLLIN, 0};
    while (poll(&stop, 1, ms) < 0 && errno == EINTR) {
    }
    // True when the whole pause passed without a stop.
    return stop.revents == 0;
}

void ScriptedPeer::run()
{
    if (m_serial) {
        serve(m_fd);
        return;
    }
    while (waitReadable(m_fd)) {
        const int client = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        const int on = 1;
        // Without Nagle's delay each segment leaves on its own, so the pauses between them reach
        // the client.
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (!m_closeOnAccept)
            serve(client);
        ::close(client);
        std::lock_guard lock(m_mutex);
        // Counts every connection that ended, whichever side ended it, including those closed at
        // once with closeOnAccept.
        ++m_closed;
        m_changed.notify_all();
    }
}

// A request is 12 bytes on TCP, 8 bytes of RTU, or ASCII from ':' to LF.
bool ScriptedPeer::readRequest(int fd, Bytes& request)
{
    request.clear();
    for (;;) {
        const bool ascii = !request.empty() && request[0] == ':';
        // Bytes are read one at a time so none of the next request is taken. An RTU request of
        // unit, function, two address bytes, two count bytes and two CRC bytes is 8; a Modbus/TCP
        // one of a 7-byte header and a 5-byte PDU is 12.
        const bool done = m_serial ? (ascii ? request.back() == '\n' : request.size() == 8)
                                   : request.size() == 12;
        if (!request.empty() && done)
            return true;
        if (!waitReadable(fd))
            return false;
        uint8_t byte;
        const ssize_t n = ::read(fd, &byte, 1);
        // EOF, an error or a stop ends the request; its partial bytes are never recorded.
        if (n <= 0)
            return false;
        request.push_back(byte);
    }
}

void ScriptedPeer::serve(int fd)
{
    Bytes request;
    while (readRequest(fd, request)) {
        Script script;
        {
            std::lock_guard lock(m_mutex);
            // Every request is recorded, answered or not, and waiters are woken.
            m_requests.push_back(request);
            if (!m_scripts.empty()) {
                script = std::move(m_scripts.front());
                m_scripts.pop_front();
            }
            m_changed.notify_all();
        }
        // With no script queued the peer stays silent and reads the next request.
        if (!script)
            continue;
        const ScriptedAnswer answer = script(request);
        for (size_t i = 0; i < answer.segments.size(); ++i) {
            if (i > 0 && !pause(kSegmentPauseMs))
                return;
            if (!writeAll(fd, answer.segments[i]))
                return;
        }
        // For TCP, run closes the client after this; on a serial line returning ends the serving
        // for the rest of the peer's life.
        if (answer.closeAfter)
            return;
    }
}

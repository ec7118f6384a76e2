// Modbus/TCP socket over BSD sockets; an eventfd wakes the waits.

#include "stream_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hl20 {

// The eventfd counter is never read back, so once wake() makes it non-zero it stays readable and
// every later poll on it reports the waker.
Waker::Waker() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Waker::~Waker()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool Waker::valid() const
{
    return m_fd >= 0;
}

void Waker::wake()
{
    // An eventfd write must be exactly 8 bytes; a failed write is ignored, since a counter that is
    // already non-zero keeps the waker signalled.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_fd, &one, sizeof one);
}

bool StreamSocket::startLibrary()
{
    return true;
}

StreamSocket::StreamSocket() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP)) {}

StreamSocket::~StreamSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool StreamSocket::valid() const
{
    return m_fd >= 0;
}

bool StreamSocket::setOptions(std::chrono::milliseconds timeout)
{
    m_timeout = timeout;
    const int on = 1;
    // Splits the milliseconds into seconds and microseconds, e.g. 1500 ms gives tv_sec 1 and
    // tv_usec 500000.
    const timeval tv{static_cast<time_t>(timeout.count() / 1000),
                     static_cast<suseconds_t>(timeout.count() % 1000 * 1000)};
    return setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0 &&
           setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) == 0 &&
           setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

bool StreamSocket::connect(uint32_t address, uint16_t port)
{
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = htonl(address);
    // With the send time-out set, a blocking connect gives up after it too.
    return ::connect(m_fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0;
}

bool StreamSocket::sendAll(const uint8_t* data, size_t size)
{
    size_t sent = 0;
    while (sent < size) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE; an expired
        // SO_SNDTIMEO also ends the loop with false.
        const ssize_t n = ::send(m_fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0)
            sent += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return false;
    }
    return true;
}

StreamSocket::Received StreamSocket::receive(uint8_t* data, size_t size, size_t& count)
{
    // MSG_DONTWAIT keeps this call from blocking on the otherwise blocking socket; n == 0 means
    // the peer closed, which falls through to Gone.
    const ssize_t n = ::recv(m_fd, data, size, MSG_DONTWAIT);
    if (n > 0) {
        count = static_cast<size_t>(n);
        return Received::Data;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return Received::Nothing;
    return Received::Gone;
}

void StreamSocket::shutdown()
{
    ::shutdown(m_fd, SHUT_RDWR);
}

StreamSocket::Ready StreamSocket::wait(bool watchSocket, const Waker& waker,
                                       const Deadline* deadline)
{
    // A descriptor of -1 makes poll skip that entry, so with watchSocket false only the waker can
    // end the wait.
    pollfd fds[2] = {{watchSocket ? m_fd : -1, POLLIN, 0}, {waker.m_fd, POLLIN, 0}};
    int rc;
    if (deadline)
        rc = pollUntil(fds, 2, *deadline);
    else
        while ((rc = ::poll(fds, 2, -1)) < 0 && errno == EINTR) {
        }
    if (rc < 0)
        return Ready::Failed;
    // The waker is checked before the socket, so a wake wins even when both are ready.
    if (fds[1].revents != 0)
        return Ready::Woken;
    // With rc > 0 and no waker event, the socket reported input, hang-up or error; receive() then
    // sorts these out.
    return rc == 0 ? Ready::TimedOut : Ready::Input;
}

} // namespace hl20

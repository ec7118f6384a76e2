#include "tcp_link.h"

#include "hl20dll.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hl20 {
namespace {

// How long the link must be free of requests before the receive worker
// watches the socket again.
constexpr auto kQuietPeriod = std::chrono::milliseconds(200);

bool setOptions(int fd)
{
    const int on = 1;
    const timeval second{1, 0};
    return setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0 &&
           setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &second, sizeof second) == 0 &&
           setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &second, sizeof second) == 0;
}

// Dotted-decimal IPv4 only: a host name is not looked up.
bool parseAddress(const wchar_t* text, in_addr& out)
{
    std::string narrow;
    for (const wchar_t* p = text; *p; ++p) {
        if (*p <= 0 || *p > 0x7F)
            return false;
        narrow += static_cast<char>(*p);
    }
    return inet_pton(AF_INET, narrow.c_str(), &out) == 1;
}

} // namespace

TcpLink::Opened TcpLink::open(const wchar_t* address, uint32_t port,
                              std::atomic<uint16_t>& transactions)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
        return {HL20_OPEN_NO_SOCKET, nullptr};
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        ::close(fd);
        return {HL20_OPEN_WORKER_FAILED, nullptr};
    }
    std::shared_ptr<TcpLink> link(new TcpLink(fd, wakeFd, transactions));
    if (!setOptions(fd))
        return {HL20_OPEN_CONNECT_FAILED, link};
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port & 0xFFFF));
    // With the send time-out set, a blocking connect gives up after it too.
    if (!parseAddress(address, peer.sin_addr) ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0)
        return {HL20_OPEN_CONNECT_FAILED, link};
    try {
        link->m_worker = std::thread(&TcpLink::receiveLoop, link.get());
    } catch (const std::system_error&) {
        return {HL20_OPEN_WORKER_FAILED, link};
    }
    return {HL20_OPEN_OK, link};
}

TcpLink::TcpLink(int fd, int wakeFd, std::atomic<uint16_t>& transactions)
    : m_fd(fd), m_wakeFd(wakeFd), m_transactions(transactions)
{
}

TcpLink::~TcpLink()
{
    close();
    ::close(m_fd);
    ::close(m_wakeFd);
}

void TcpLink::setBrokenHandler(std::function<void(TcpLink&)> handler)
{
    m_onBroken = std::move(handler);
}

void TcpLink::interrupt()
{
    {
        std::lock_guard lock(m_mutex);
        m_interrupted = true;
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    m_interruption.notify_all();
}

void TcpLink::close()
{
    m_closed = true;
    interrupt();
    ::shutdown(m_fd, SHUT_RDWR);
    std::thread worker;
    {
        std::lock_guard lock(m_closeMutex);
        worker = std::move(m_worker);
    }
    if (worker.joinable())
        worker.join();
}

int32_t TcpLink::exchange(const Request& request, uint32_t timeoutMs,
                          std::atomic<uint32_t>& deviceError)
{
    if (m_closed)
        return HL20_NOT_OPEN;
    if (m_interrupted)
        return HL20_IO_ERROR;
    deviceError = 0;
    const uint16_t transaction = ++m_transactions;
    buildTcpRequest(request, transaction, m_transmit);
    {
        // Anything received so far, such as a late answer to an earlier
        // request, is not this request's answer.
        std::lock_guard lock(m_mutex);
        m_fill = 0;
        m_requestActive = true;
    }
    const int32_t result = sendAndCollect(request, transaction, timeoutMs, deviceError);
    {
        std::lock_guard lock(m_mutex);
        m_requestActive = false;
        m_lastRequestEnd = std::chrono::steady_clock::now();
    }
    return result;
}

int32_t TcpLink::sendAndCollect(const Request& request, uint16_t transaction, uint32_t timeoutMs,
                                std::atomic<uint32_t>& deviceError)
{
    if (!sendAll()) {
        // The connection is broken for good: later requests find no link.
        if (m_onBroken)
            m_onBroken(*this);
        close();
        return HL20_NOT_OPEN;
    }
    const Deadline deadline = deadlineAfter(timeoutMs);
    for (;;) {
        bool peerGone = false;
        {
            std::lock_guard lock(m_mutex);
            const TcpScan scan = scanTcpAnswer(request, transaction, m_receive, m_fill);
            if (scan.progress == Progress::Malformed)
                return HL20_MALFORMED;
            if (scan.progress == Progress::Complete) {
                const Outcome outcome = checkTcpAnswer(request, m_receive + scan.offset, scan.size);
                if (outcome.result == HL20_DEVICE_EXCEPTION)
                    deviceError = outcome.exceptionCode;
                return outcome.result;
            }
            peerGone = m_peerGone;
        }
        // A server that has gone sends nothing more; the request then simply
        // times out, as it would have on a silent connection.
        pollfd fds[2] = {{peerGone ? -1 : m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int rc = pollUntil(fds, 2, deadline);
        if (rc < 0 || fds[1].revents != 0)
            return HL20_IO_ERROR;
        if (rc == 0)
            return HL20_TIMEOUT;
        std::lock_guard lock(m_mutex);
        receiveLocked();
    }
}

bool TcpLink::sendAll()
{
    size_t sent = 0;
    while (sent < kTcpRequestSize) {
        const ssize_t n = ::send(m_fd, m_transmit + sent, kTcpRequestSize - sent, MSG_NOSIGNAL);
        if (n > 0)
            sent += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return false;
    }
    return true;
}

void TcpLink::receiveLocked()
{
    uint8_t chunk[256];
    const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) {
        // Bytes that would overflow the receive buffer are dropped; the
        // request then times out instead of reading past its buffer.
        if (m_fill + static_cast<size_t>(n) < kFrameBufferSize) {
            std::memcpy(m_receive + m_fill, chunk, static_cast<size_t>(n));
            m_fill += static_cast<size_t>(n);
        }
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        m_peerGone = true;
    }
}

void TcpLink::receiveLoop()
{
    std::unique_lock lock(m_mutex);
    while (!m_peerGone && !m_interrupted) {
        // While requests follow one another their threads read the socket
        // themselves; the worker takes over once the link has been quiet for
        // a while, so that it costs no wake-ups under load.
        const auto now = std::chrono::steady_clock::now();
        if (m_requestActive || now < m_lastRequestEnd + kQuietPeriod) {
            const auto until =
                m_requestActive ? now + kQuietPeriod : m_lastRequestEnd + kQuietPeriod;
            m_interruption.wait_until(lock, until, [this] { return m_interrupted.load(); });
            continue;
        }
        lock.unlock();
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int rc = ::poll(fds, 2, -1);
        lock.lock();
        if (rc < 0 && errno != EINTR)
            break;
        if (rc > 0 && fds[1].revents == 0 && !m_requestActive)
            receiveLocked();
    }
}

} // namespace hl20

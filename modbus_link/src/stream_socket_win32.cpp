// Modbus/TCP socket over Winsock 2.2. Once connected, the socket signals an
// event object when input or the end of the connection arrives
// (WSAEventSelect), so one wait covers the socket and the waker.

#include "stream_socket.h"

#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

namespace hl20 {
namespace {

// select() takes its time limit as a timeval; nothing is left once the
// limit has passed.
bool timeLeft(Deadline limit, timeval& left)
{
    const auto ms =
        std::chrono::ceil<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now())
            .count();
    if (ms <= 0)
        return false;
    left.tv_sec = static_cast<long>(ms / 1000);
    left.tv_usec = static_cast<long>(ms % 1000 * 1000);
    return true;
}

} // namespace

Waker::Waker() : m_event(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

Waker::~Waker()
{
    if (m_event)
        CloseHandle(m_event);
}

bool Waker::valid() const
{
    return m_event != nullptr;
}

void Waker::wake()
{
    SetEvent(m_event);
}

bool StreamSocket::startLibrary()
{
    // Started once and never released: a release while another thread of
    // the caller still had a socket would pull it away, and the system
    // releases the library with the process.
    static std::mutex mutex;
    static bool started = false;
    std::lock_guard lock(mutex);
    if (!started) {
        WSADATA data{};
        if (WSAStartup(MAKEWORD(2, 2), &data) == 0) {
            started = data.wVersion == MAKEWORD(2, 2);
            if (!started)
                WSACleanup();
        }
    }
    return started;
}

StreamSocket::StreamSocket()
    : m_socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)), m_event(WSACreateEvent())
{
    // Programs the caller starts must not inherit the connection.
    if (m_socket != INVALID_SOCKET)
        SetHandleInformation(reinterpret_cast<HANDLE>(m_socket), HANDLE_FLAG_INHERIT, 0);
}

StreamSocket::~StreamSocket()
{
    if (m_socket != INVALID_SOCKET)
        closesocket(m_socket);
    if (m_event != WSA_INVALID_EVENT)
        WSACloseEvent(m_event);
}

bool StreamSocket::valid() const
{
    return m_socket != INVALID_SOCKET && m_event != WSA_INVALID_EVENT;
}

bool StreamSocket::setOptions(std::chrono::milliseconds timeout)
{
    m_timeout = timeout;
    const BOOL on = TRUE;
    const auto ms = static_cast<DWORD>(timeout.count());
    const auto* onBytes = reinterpret_cast<const char*>(&on);
    const auto* msBytes = reinterpret_cast<const char*>(&ms);
    return setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, onBytes, sizeof on) == 0 &&
           setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, msBytes, sizeof ms) == 0 &&
           setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, msBytes, sizeof ms) == 0;
}

bool StreamSocket::connect(uint32_t address, uint16_t port)
{
    // Winsock's connect ignores the send time-out and would try for about
    // 20 seconds; a non-blocking connect is bounded here instead.
    u_long nonBlocking = 1;
    if (ioctlsocket(m_socket, FIONBIO, &nonBlocking) != 0)
        return false;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = htonl(address);
    const Deadline limit = std::chrono::steady_clock::now() + m_timeout;
    if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        if (WSAGetLastError() != WSAEWOULDBLOCK)
            return false;
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(m_socket, &writable);
        FD_SET(m_socket, &failed);
        timeval left{};
        if (!timeLeft(limit, left) || select(0, nullptr, &writable, &failed, &left) != 1 ||
            !FD_ISSET(m_socket, &writable))
            return false;
        int error = 0;
        int size = sizeof error;
        if (getsockopt(m_socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) !=
                0 ||
            error != 0)
            return false;
    }
    // From here on the socket stays non-blocking and signals m_event.
    return WSAEventSelect(m_socket, m_event, FD_READ | FD_CLOSE) == 0;
}

bool StreamSocket::sendAll(const uint8_t* data, size_t size)
{
    const Deadline limit = std::chrono::steady_clock::now() + m_timeout;
    size_t sent = 0;
    while (sent < size) {
        const int n = ::send(m_socket, reinterpret_cast<const char*>(data + sent),
                             static_cast<int>(size - sent), 0);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n != SOCKET_ERROR || WSAGetLastError() != WSAEWOULDBLOCK)
            return false;
        // No room in the send buffer: wait for some within the send time-out.
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(m_socket, &writable);
        timeval left{};
        if (!timeLeft(limit, left) || select(0, nullptr, &writable, nullptr, &left) != 1)
            return false;
    }
    return true;
}

StreamSocket::Received StreamSocket::receive(uint8_t* data, size_t size, size_t& count)
{
    // The event is cleared before looking, so input that arrives after the
    // look sets it again. After data it is set at once: more data, or the
    // end of the connection (signalled only once), may be waiting behind
    // what was taken, and the next wait must not sleep on it.
    WSAResetEvent(m_event);
    const int n = ::recv(m_socket, reinterpret_cast<char*>(data), static_cast<int>(size), 0);
    if (n > 0) {
        WSASetEvent(m_event);
        count = static_cast<size_t>(n);
        return Received::Data;
    }
    if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
        return Received::Nothing;
    return Received::Gone;
}

void StreamSocket::shutdown()
{
    ::shutdown(m_socket, SD_BOTH);
}

StreamSocket::Ready StreamSocket::wait(bool watchSocket, const Waker& waker,
                                       const Deadline* deadline)
{
    // The waker comes first: WaitForMultipleObjects reports the lowest
    // index, so a wake wins over input.
    void* handles[2] = {waker.m_event, m_event};
    const int which = waitForAny(handles, watchSocket ? 2 : 1, deadline);
    if (which == 0)
        return Ready::Woken;
    if (which == 1)
        return Ready::Input;
    return which == kWaitTimedOut ? Ready::TimedOut : Ready::Failed;
}

} // namespace hl20

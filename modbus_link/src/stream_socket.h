#pragma once
// The Modbus/TCP client's socket and the waits on it: BSD sockets and an
// eventfd on POSIX (stream_socket_posix.cpp), Winsock 2.2 and event objects
// on Windows (stream_socket_win32.cpp). The link logic sees only this.

#include "deadline.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace hl20 {

// Makes every current and later StreamSocket::wait() that watches it return
// Woken: an eventfd on POSIX, a manual-reset event on Windows.
class Waker
{
public:
    Waker();
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;

    bool valid() const;
    void wake();

private:
    friend class StreamSocket;
#if defined(_WIN32)
    void* m_event;
#else
    int m_fd;
#endif
};

// An IPv4 stream socket of a client. Waits and receives never block longer
// than asked, so one thread can wait while another closes.
class StreamSocket
{
public:
    // Starts the socket library for the process (Winsock 2.2) the first time
    // it is asked to, and keeps it started; nothing to do on POSIX. False
    // when the library cannot be started.
    static bool startLibrary();

    StreamSocket(); // a new, unconnected socket; valid() tells whether the system gave one
    ~StreamSocket();
    StreamSocket(const StreamSocket&) = delete;
    StreamSocket& operator=(const StreamSocket&) = delete;

    bool valid() const;
    // No delay (a request leaves at once), and `timeout` for sends and receives.
    bool setOptions(std::chrono::milliseconds timeout);
    // Connects to `address` (host byte order) and `port`, giving up after the
    // send time-out of setOptions().
    bool connect(uint32_t address, uint16_t port);
    // Sends all of `data`. False when the connection has failed, or no room
    // came free within the send time-out.
    bool sendAll(const uint8_t* data, size_t size);

    enum class Received { Data, Nothing, Gone };
    // Takes up to `size` bytes that have arrived, without waiting: Data with
    // `count` set, Nothing, or Gone when the peer closed the connection or it
    // failed.
    Received receive(uint8_t* data, size_t size, size_t& count);
    // Ends the connection both ways.
    void shutdown();

    enum class Ready { Input, Woken, TimedOut, Failed };
    // Waits until input or the end of the connection is there (unless
    // `watchSocket` is false), `waker` is woken, or `deadline` passes (null:
    // no time limit). A wake wins over input. Input may turn out to be
    // nothing to take; the caller then waits again.
    Ready wait(bool watchSocket, const Waker& waker, const Deadline* deadline);

private:
#if defined(_WIN32)
    uintptr_t m_socket;
    void* m_event; // signalled by arriving input and the end of the connection
#else
    int m_fd;
#endif
    std::chrono::milliseconds m_timeout{1000};
};

} // namespace hl20

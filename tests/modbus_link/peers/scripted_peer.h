#pragma once
// A peer that answers with exactly the bytes a test gives it: for the
// faults that real servers never send. It works on the far end of a serial
// line (RTU or ASCII requests) or accepts one Modbus/TCP client at a time on
// a loopback port.
//
// Each request takes the next queued answer; with none queued the peer
// stays silent. Every request is recorded.
//
// On Windows the peer runs natively beside Wine in the peer host
// (peer_host.cpp); this object drives it, and the scripts run here.

#include "serial_line.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct ScriptedAnswer
{
    // Written one after another with a short pause between, so that the
    // library sees them arrive apart.
    std::vector<Bytes> segments;
    // TCP: close the connection after the segments.
    bool closeAfter = false;
};

class ScriptedPeer
{
public:
    using Script = std::function<ScriptedAnswer(const Bytes& request)>;

    static std::unique_ptr<ScriptedPeer> serial(SerialLine& line);
    // closeOnAccept: close each connection as soon as it is accepted.
    static std::unique_ptr<ScriptedPeer> tcp(bool closeOnAccept = false);
#if !defined(_WIN32)
    static std::unique_ptr<ScriptedPeer> serial(int ptyMaster);
#endif
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    int port() const
    {
        return m_port;
    }

    // Answers the next request that nobody answered yet.
    void enqueue(Script script);
    void enqueue(ScriptedAnswer answer);

    std::vector<Bytes> requests() const;
    // Waits, up to a generous limit, until `count` requests came in.
    bool waitForRequests(size_t count) const;
    // Waits until `count` connections were closed by the peer.
    bool waitForClosedConnections(size_t count) const;

private:
    ScriptedPeer() = default;
    int m_port = 0;
#if defined(_WIN32)
    struct Remote;
    std::unique_ptr<Remote> m_remote;
#else
    void run();
    void serve(int fd);
    bool readRequest(int fd, Bytes& request);
    bool waitReadable(int fd, int timeoutMs = -1) const;
    // False when the peer is being stopped meanwhile.
    bool pause(int ms) const;
    bool waitFor(const std::function<bool()>& condition) const;

    bool m_serial = false;
    bool m_closeOnAccept = false;
    int m_fd = -1; // pty master or listening socket
    int m_stopFd = -1;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::deque<Script> m_scripts;
    std::vector<Bytes> m_requests;
    size_t m_closed = 0;
    std::thread m_thread;
#endif
};

// Frame helpers for scripts.
Bytes withCrc(Bytes frame);     // appends the Modbus CRC, low byte first
Bytes asciiFrame(Bytes bytes);  // ':' + hex + LRC + CR LF
Bytes asText(const char* text); // the characters of `text` as bytes
// A Modbus/TCP answer: header with `transaction`, protocol 0 and the
// length of unit + pdu.
Bytes tcpFrame(uint16_t transaction, uint8_t unit, const Bytes& pdu, uint16_t protocol = 0);
uint16_t tcpTransaction(const Bytes& request);

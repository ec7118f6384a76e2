#pragma once
// The Modbus/TCP link: one client connection, a receive worker that takes
// in whatever the server sends between requests (and notices when it goes
// away), and the exchange of one request.
//
// While a request is in progress its own thread reads the socket, so the
// answer is judged the moment it arrives, without a hand-over from the
// worker; the worker stands aside while requests keep coming.

#include "deadline.h"
#include "frames.h"
#include "stream_socket.h"
#include "transport.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace hl20 {

class TcpLink final : public Transport
{
public:
    struct Opened
    {
        int32_t result;                // TCP_Open's code
        std::shared_ptr<TcpLink> link; // also set when a socket was made but the open failed
    };
    // Creates the socket (no delay, 1 s send and receive time-outs),
    // connects to a dotted-decimal IPv4 address without name resolution and
    // starts the receive worker. `transactions` is the counter whose next
    // value each request carries.
    static Opened open(const wchar_t* address, uint32_t port, std::atomic<uint16_t>& transactions);
    ~TcpLink() override;

    int32_t exchange(const Request& request, uint32_t timeoutMs,
                     std::atomic<uint32_t>& deviceError) override;
    // Ends the exchange in progress and every later one with HL20_IO_ERROR
    // and lets the receive worker end; the socket stays until close().
    void interrupt() override;
    // Shuts the connection down and waits for the receive worker (which
    // never blocks long). Safe to call more than once, from any thread.
    void close();
    // Called by an exchange whose send failed, before it closes the link.
    void setBrokenHandler(std::function<void(TcpLink&)> handler);

private:
    explicit TcpLink(std::atomic<uint16_t>& transactions);
    int32_t sendAndCollect(const Request& request, uint16_t transaction, uint32_t timeoutMs,
                           std::atomic<uint32_t>& deviceError);
    bool sendAll();
    // Gives the connection up as broken: the broken handler, close(),
    // HL20_NOT_OPEN. m_mutex must not be held.
    int32_t dropConnection();
    void receiveLoop();
    // Takes what the socket holds now; m_mutex must be held.
    void receiveLocked();

    StreamSocket m_socket;
    Waker m_waker; // interrupt() wakes every wait for good
    std::atomic<uint16_t>& m_transactions;
    std::function<void(TcpLink&)> m_onBroken;
    uint8_t m_transmit[kTcpRequestSize];

    // The receive buffer and the worker's state, shared with the worker.
    mutable std::mutex m_mutex;
    std::condition_variable m_interruption;
    uint8_t m_receive[kFrameBufferSize];
    size_t m_fill = 0;
    bool m_requestActive = false;
    std::chrono::steady_clock::time_point m_lastRequestEnd{};
    bool m_peerGone = false;
    // More came than the buffer holds without an answer among it.
    bool m_flooded = false;

    std::atomic<bool> m_interrupted{false};
    std::atomic<bool> m_closed{false};
    std::mutex m_closeMutex;
    std::thread m_worker;
};

} // namespace hl20

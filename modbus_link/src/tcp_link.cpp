#include "tcp_link.h"

#include "hl20dll.h"

#include <cstring>

namespace hl20 {
namespace {

// How long the link must be free of requests before the receive worker
// watches the socket again.
constexpr auto kQuietPeriod = std::chrono::milliseconds(200);

// Send and receive time-out of the socket; the connect gives up after it too.
constexpr auto kSocketTimeout = std::chrono::milliseconds(1000);

// Dotted-decimal IPv4 only, as inet_pton takes it: four decimal parts of 0
// to 255 without leading zeros and nothing else. A host name is not looked up.
bool parseAddress(const wchar_t* text, uint32_t& address)
{
    address = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && *text++ != L'.')
            return false;
        if (*text < L'0' || *text > L'9')
            return false;
        uint32_t value = 0;
        const wchar_t* first = text;
        for (; *text >= L'0' && *text <= L'9'; ++text) {
            value = value * 10 + static_cast<uint32_t>(*text - L'0');
            if (value > 255 || (text != first && *first == L'0'))
                return false;
        }
        address = address << 8 | value;
    }
    return *text == L'\0';
}

} // namespace

TcpLink::Opened TcpLink::open(const wchar_t* address, uint32_t port,
                              std::atomic<uint16_t>& transactions)
{
    if (!StreamSocket::startLibrary())
        return {HL20_OPEN_WORKER_FAILED, nullptr};
    std::shared_ptr<TcpLink> link(new TcpLink(transactions));
    if (!link->m_socket.valid())
        return {HL20_OPEN_NO_SOCKET, nullptr};
    if (!link->m_waker.valid())
        return {HL20_OPEN_WORKER_FAILED, nullptr};
    if (!link->m_socket.setOptions(kSocketTimeout))
        return {HL20_OPEN_CONNECT_FAILED, link};
    uint32_t peer = 0;
    if (!parseAddress(address, peer) ||
        !link->m_socket.connect(peer, static_cast<uint16_t>(port & 0xFFFF)))
        return {HL20_OPEN_CONNECT_FAILED, link};
    try {
        link->m_worker = std::thread(&TcpLink::receiveLoop, link.get());
    } catch (const std::system_error&) {
        return {HL20_OPEN_WORKER_FAILED, link};
    }
    return {HL20_OPEN_OK, link};
}

TcpLink::TcpLink(std::atomic<uint16_t>& transactions) : m_transactions(transactions) {}

TcpLink::~TcpLink()
{
    close();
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
    m_waker.wake();
    m_interruption.notify_all();
}

void TcpLink::close()
{
    m_closed = true;
    interrupt();
    m_socket.shutdown();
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

int32_t TcpLink::dropConnection()
{
    // Later requests find no link; whoever polls opens a new one.
    if (m_onBroken)
        m_onBroken(*this);
    close();
    return HL20_NOT_OPEN;
}

int32_t TcpLink::sendAndCollect(const Request& request, uint16_t transaction, uint32_t timeoutMs,
                                std::atomic<uint32_t>& deviceError)
{
    bool flooded = false;
    {
        // Flooded while no request was waiting for an answer.
        std::lock_guard lock(m_mutex);
        flooded = m_flooded;
    }
    if (flooded || !sendAll())
        return dropConnection(); // the connection is broken for good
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
            if (m_flooded)
                break;
        }
        // A server that has gone sends nothing more; the request then simply
        // times out, as it would have on a silent connection.
        const StreamSocket::Ready ready = m_socket.wait(!peerGone, m_waker, &deadline);
        if (ready == StreamSocket::Ready::Failed || ready == StreamSocket::Ready::Woken)
            return HL20_IO_ERROR;
        if (ready == StreamSocket::Ready::TimedOut)
            return HL20_TIMEOUT;
        std::lock_guard lock(m_mutex);
        receiveLocked();
    }
    // The receive buffer is full and holds no answer: whatever follows
    // cannot complete one, and reading it until the time-out would only keep
    // this thread busy with a peer that sends without pause.
    return dropConnection();
}

bool TcpLink::sendAll()
{
    return m_socket.sendAll(m_transmit, kTcpRequestSize);
}

void TcpLink::receiveLocked()
{
    uint8_t chunk[256];
    size_t n = 0;
    const StreamSocket::Received received = m_socket.receive(chunk, sizeof chunk, n);
    if (received == StreamSocket::Received::Data) {
        // Bytes that would overflow the receive buffer are never stored: a
        // server sends one answer per request, and one far shorter than the
        // buffer, so a peer that fills it is not a Modbus server and the
        // connection is given up.
        if (m_fill + n < kFrameBufferSize) {
            std::memcpy(m_receive + m_fill, chunk, n);
            m_fill += n;
        } else {
            m_flooded = true;
        }
    } else if (received == StreamSocket::Received::Gone) {
        m_peerGone = true;
    }
}

void TcpLink::receiveLoop()
{
    std::unique_lock lock(m_mutex);
    while (!m_peerGone && !m_interrupted && !m_flooded) {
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
        const StreamSocket::Ready ready = m_socket.wait(true, m_waker, nullptr);
        lock.lock();
        if (ready == StreamSocket::Ready::Failed)
            break;
        if (ready == StreamSocket::Ready::Input && !m_requestActive)
            receiveLocked();
    }
}

} // namespace hl20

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

uint16_t crc(const Bytes& data)
{
    // Bitwise Modbus CRC, written out again here rather than borrowed from
    // the library under test.
    uint16_t c = 0xFFFF;
    for (uint8_t b : data) {
        c ^= b;
        for (int i = 0; i < 8; ++i)
            c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
    }
    return c;
}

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

Bytes withCrc(Bytes frame)
{
    const uint16_t c = crc(frame);
    frame.push_back(static_cast<uint8_t>(c & 0xFF));
    frame.push_back(static_cast<uint8_t>(c >> 8));
    return frame;
}

Bytes asciiFrame(Bytes bytes)
{
    uint8_t sum = 0;
    for (uint8_t b : bytes)
        sum = static_cast<uint8_t>(sum + b);
    bytes.push_back(static_cast<uint8_t>(-sum));
    Bytes out{':'};
    static const char digits[] = "0123456789ABCDEF";
    for (uint8_t b : bytes) {
        out.push_back(static_cast<uint8_t>(digits[b >> 4]));
        out.push_back(static_cast<uint8_t>(digits[b & 15]));
    }
    out.push_back('\r');
    out.push_back('\n');
    return out;
}

Bytes asText(const char* text)
{
    Bytes out;
    for (const char* p = text; *p; ++p)
        out.push_back(static_cast<uint8_t>(*p));
    return out;
}

Bytes tcpFrame(uint16_t transaction, uint8_t unit, const Bytes& pdu, uint16_t protocol)
{
    const size_t length = pdu.size() + 1;
    Bytes out{static_cast<uint8_t>(transaction >> 8),
              static_cast<uint8_t>(transaction & 0xFF),
              static_cast<uint8_t>(protocol >> 8),
              static_cast<uint8_t>(protocol & 0xFF),
              static_cast<uint8_t>(length >> 8),
              static_cast<uint8_t>(length & 0xFF),
              unit};
    for (uint8_t b : pdu)
        out.push_back(b);
    return out;
}

uint16_t tcpTransaction(const Bytes& request)
{
    return static_cast<uint16_t>((request.at(0) << 8) | request.at(1));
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

void ScriptedPeer::enqueue(ScriptedAnswer answer)
{
    enqueue([answer](const Bytes&) { return answer; });
}

std::vector<Bytes> ScriptedPeer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool ScriptedPeer::waitFor(const std::function<bool()>& condition) const
{
    std::unique_lock lock(m_mutex);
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
    return rc > 0 && fds[1].revents == 0;
}

bool ScriptedPeer::pause(int ms) const
{
    pollfd stop{m_stopFd, POLLIN, 0};
    while (poll(&stop, 1, ms) < 0 && errno == EINTR) {
    }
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
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (!m_closeOnAccept)
            serve(client);
        ::close(client);
        std::lock_guard lock(m_mutex);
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
        const bool done = m_serial ? (ascii ? request.back() == '\n' : request.size() == 8)
                                   : request.size() == 12;
        if (!request.empty() && done)
            return true;
        if (!waitReadable(fd))
            return false;
        uint8_t byte;
        const ssize_t n = ::read(fd, &byte, 1);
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
            m_requests.push_back(request);
            if (!m_scripts.empty()) {
                script = std::move(m_scripts.front());
                m_scripts.pop_front();
            }
            m_changed.notify_all();
        }
        if (!script)
            continue;
        const ScriptedAnswer answer = script(request);
        for (size_t i = 0; i < answer.segments.size(); ++i) {
            if (i > 0 && !pause(kSegmentPauseMs))
                return;
            if (!writeAll(fd, answer.segments[i]))
                return;
        }
        if (answer.closeAfter)
            return;
    }
}

#include "line_relay.h"

#include "client_places.h"
#include "line_settings.h"
#include "modbus_request.h"
#include "simulated_device.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace hlc20 {

struct LineRelay::Link
{
    uint64_t id = 0;
    bool serial = false; // the pseudo-terminal; otherwise a TCP client
    int fd = -1;         // TCP socket (owned) or the pty master (owned by m_pty)
    std::unique_ptr<ModbusEndpoint> modbus;
    std::unique_ptr<AsciiFrameReader> ascii;
    uint32_t generation = 0;
    bool mismatchReported = false;
    int64_t lastActiveMs = 0; // last bytes from the master or answer to it
    // A TCP client's place: the requests that arrived whole, the last of
    // them, and since when it is connected.
    TcpRequestClock requests;
    bool completedRequest = false;
    int64_t placeMs = 0; // the last whole request, or the connection
    std::unique_ptr<PacedLine> paced;
    int64_t lastReceivedNs = 0; // the paced line's last request reached the device
};

struct LineRelay::Pending
{
    int64_t due = 0;
    uint64_t linkId = 0;
    std::string bytes;
};

LineRelay::LineRelay(SimulatedDevice& device, const SimClock& clock, RelaySetup setup)
    : m_device(device), m_clock(clock), m_setup(std::move(setup))
{
}

LineRelay::~LineRelay()
{
    m_links.clear(); // joins the libmodbus threads first
    if (m_tcpListen >= 0)
        close(m_tcpListen);
}

int64_t LineRelay::nowMs() const
{
    return m_clock.nowMs();
}

std::string LineRelay::ptyPath() const
{
    return m_pty ? m_pty->slavePath() : std::string();
}

bool LineRelay::open(std::string* error)
{
    if (m_setup.tcp && !openTcp(error))
        return false;
    if (m_setup.pty) {
        const CommSettings comm = m_device.comm();
        m_pty = std::make_unique<PtyPort>();
        if (!m_pty->open(comm.baud, comm.stopBits, error))
            return false;
        m_terminalKeeps = probeTerminal(m_pty->slaveFd());
        if (!m_setup.linkPath.empty() && !m_pty->placeLink(m_setup.linkPath, error))
            return false;
        if (!buildSerialLink(error))
            return false;
    }
    return true;
}

bool LineRelay::openTcp(std::string* error)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(m_setup.tcpPort));
    if (inet_pton(AF_INET, m_setup.bindAddress.c_str(), &addr.sin_addr) != 1) {
        *error = "--bind: '" + m_setup.bindAddress + "' is not an IPv4 address";
        return false;
    }
    m_tcpListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_tcpListen < 0) {
        *error = std::string("cannot create a TCP socket: ") + std::strerror(errno);
        return false;
    }
    const int one = 1;
    setsockopt(m_tcpListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(m_tcpListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m_tcpListen, 8) != 0) {
        *error = "cannot listen on " + m_setup.bindAddress + ":" + std::to_string(m_setup.tcpPort) +
                 ": " + std::strerror(errno);
        return false;
    }
    socklen_t len = sizeof addr;
    getsockname(m_tcpListen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_boundPort = ntohs(addr.sin_port);
    return true;
}

bool LineRelay::buildSerialLink(std::string* error)
{
    for (auto& l : m_links)
        if (l->serial) {
            closeLink(l->id);
            break;
        }
    auto link = std::make_unique<Link>();
    link->id = m_nextLinkId++;
    link->serial = true;
    link->fd = m_pty->masterFd();
    link->generation = m_device.commGeneration();
    const CommSettings comm = m_device.comm();
    if (m_setup.lineRate) {
        const int bits = 1 + comm.dataBits + (comm.evenParity ? 1 : 0) + comm.stopBits;
        link->paced = std::make_unique<PacedLine>(comm.baud, bits, comm.ascii);
    }
    if (comm.ascii) {
        link->ascii = std::make_unique<AsciiFrameReader>();
    } else {
        link->modbus = ModbusEndpoint::create(ModbusEndpoint::Framing::Rtu, m_device, comm,
                                              m_setup.verbose, error);
        if (!link->modbus)
            return false;
    }
    if (m_setup.verbose)
        std::fprintf(stderr, "hlc20-sim: serial line %s %s, address %d\n",
                     comm.ascii ? "ASCII" : "RTU", describeLine(comm).c_str(), comm.address);
    m_links.push_back(std::move(link));
    return true;
}

LineRelay::Link* LineRelay::find(uint64_t id)
{
    const auto it =
        std::find_if(m_links.begin(), m_links.end(), [id](const auto& l) { return l->id == id; });
    return it == m_links.end() ? nullptr : it->get();
}

void LineRelay::watch(PollList& list)
{
    if (m_tcpListen >= 0)
        list.add(m_tcpListen, POLLIN, [this] { acceptTcp(); });
    // By id: a handler earlier in the round may have closed the link.
    for (auto& l : m_links) {
        const uint64_t id = l->id;
        list.add(l->fd, POLLIN, [this, id] {
            if (Link* link = find(id))
                onLineBytes(*link);
        });
        if (l->modbus)
            list.add(l->modbus->relayFd(), POLLIN, [this, id] {
                if (Link* link = find(id))
                    onDeviceBytes(*link);
            });
    }
}

int64_t LineRelay::waitUs(int64_t limitUs) const
{
    int64_t wait = limitUs;
    const int64_t now = nowMs();
    for (const Pending& p : m_pending)
        wait = std::clamp<int64_t>((p.due - now) * 1000, 0, wait);
    const int64_t nowNs = m_clock.nowNs();
    for (const auto& l : m_links)
        if (l->paced)
            if (const auto due = l->paced->nextDue())
                wait = std::clamp<int64_t>((*due - nowNs + 999) / 1000, 0, wait);
    return wait;
}

bool LineRelay::beginRound(std::string* error)
{
    if (!m_pty)
        return true;
    // Changed line parameters take effect at the end of a restart.
    const auto serial =
        std::find_if(m_links.begin(), m_links.end(), [](const auto& l) { return l->serial; });
    if (serial != m_links.end() && (*serial)->generation != m_device.commGeneration())
        return buildSerialLink(error);
    return true;
}

void LineRelay::endRound()
{
    for (auto& l : m_links)
        if (l->paced)
            pace(*l);
    flushPending(nowMs());
    closeIdleLinks(nowMs());
}

void LineRelay::acceptTcp()
{
    const int fd = accept4(m_tcpListen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    const int64_t now = nowMs();
    // A client that never completed a request in time goes first, the one
    // connected longest among them; then the one whose last request is
    // oldest. Clients that trickle bytes keep no place from one that asks.
    const auto [clients, idlest] = countAndOldest(
        m_links, [](const Link& l) { return !l.serial; },
        [](const Link& l) { return std::pair(l.completedRequest, l.placeMs); });
    if (clients >= kMaxTcpClients && idlest) {
        // Refusing would let idle or half-open connections lock everyone out.
        std::fprintf(stderr,
                     "hlc20-sim: %zu TCP clients: the one %s %lld ms ago is closed for a new "
                     "one\n",
                     clients,
                     idlest->completedRequest ? "whose last request came"
                                              : "without a whole request, connected",
                     static_cast<long long>(now - idlest->placeMs));
        closeLink(idlest->id);
    }
    std::string error;
    auto link = std::make_unique<Link>();
    link->modbus = ModbusEndpoint::create(ModbusEndpoint::Framing::Tcp, m_device, m_device.comm(),
                                          m_setup.verbose, &error);
    if (!link->modbus) {
        std::fprintf(stderr, "hlc20-sim: TCP connection refused: %s\n", error.c_str());
        close(fd);
        return;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    link->id = m_nextLinkId++;
    link->fd = fd;
    link->lastActiveMs = now;
    link->placeMs = now;
    if (m_setup.verbose)
        std::fprintf(stderr, "hlc20-sim: TCP client connected\n");
    m_links.push_back(std::move(link));
}

void LineRelay::closeIdleLinks(int64_t now)
{
    if (m_setup.idleTimeoutMs <= 0)
        return;
    std::vector<uint64_t> idle;
    for (const auto& l : m_links) {
        const uint64_t id = l->id;
        // A connection still owed a (delayed) answer is waiting, not idle.
        const bool owed = std::any_of(m_pending.begin(), m_pending.end(),
                                      [id](const Pending& p) { return p.linkId == id; });
        if (!l->serial && !owed && now - l->placeMs >= m_setup.idleTimeoutMs)
            idle.push_back(id);
    }
    for (const uint64_t id : idle) {
        std::fprintf(stderr,
                     "hlc20-sim: a TCP connection without a request for %lld ms is closed\n",
                     static_cast<long long>(m_setup.idleTimeoutMs));
        closeLink(id);
    }
}

void LineRelay::closeLink(uint64_t id)
{
    const auto it =
        std::find_if(m_links.begin(), m_links.end(), [id](const auto& l) { return l->id == id; });
    if (it == m_links.end())
        return;
    if (!(*it)->serial)
        close((*it)->fd);
    m_links.erase(it);
    std::erase_if(m_pending, [id](const Pending& p) { return p.linkId == id; });
}

void LineRelay::onLineBytes(Link& link)
{
    uint8_t buf[1024];
    const ssize_t n = read(link.fd, buf, sizeof buf);
    if (n == 0 && !link.serial) {
        closeLink(link.id);
        return;
    }
    if (n <= 0) {
        if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO && !link.serial)
            closeLink(link.id);
        return;
    }
    link.lastActiveMs = nowMs();
    if (!link.serial && link.requests.feed(buf, size_t(n), link.lastActiveMs)) {
        link.completedRequest = true;
        link.placeMs = link.lastActiveMs;
    }
    if (link.serial) {
        // On a real line a master with other settings sends noise the device
        // cannot read; here it is simply not heard.
        const auto line = observeLine(m_pty->slaveFd());
        const CommSettings comm = m_device.comm();
        if (!line || !lineMatches(*line, comm, m_terminalKeeps)) {
            // Said once per episode: the likeliest reason for a master's time-out.
            if (!link.mismatchReported)
                std::fprintf(stderr,
                             "hlc20-sim: the master's line is %s, the device's %s: not "
                             "answering\n",
                             line ? describeLine(*line).c_str() : "unknown",
                             describeLine(comm).c_str());
            link.mismatchReported = true;
            if (link.ascii)
                link.ascii->reset();
            return;
        }
        link.mismatchReported = false;
    }
    if (!m_device.hearing()) {
        if (link.ascii)
            link.ascii->reset();
        return;
    }
    if (link.paced) {
        // On the line now; the device has the request once it has arrived.
        link.paced->fromMaster(m_clock.nowNs(), buf, size_t(n));
        reportCollisions(link);
        return;
    }
    if (link.ascii) {
        for (const auto& frame : link.ascii->feed(buf, size_t(n)))
            answerAscii(link, frame);
        return;
    }
    // libmodbus's RTU server, once it has seen a request for another address,
    // takes the next frame on the line for that device's answer and throws it
    // away; on a real bus the other device answers in between, but a master
    // scanning the addresses sends its next request instead, which would go
    // unheard. So a frame for another address (a master writes each frame at
    // once, and the pty hands it over whole) is not passed on.
    if (link.serial && buf[0] != 0 && buf[0] != m_device.comm().address)
        return;
    size_t done = 0;
    while (done < size_t(n)) {
        const ssize_t w = write(link.modbus->relayFd(), buf + done, size_t(n) - done);
        if (w <= 0)
            break;
        done += size_t(w);
    }
}

void LineRelay::answerAscii(Link& link, const std::vector<uint8_t>& frame)
{
    const int address = frame[0];
    if (address != m_device.comm().address && address != 0)
        return;
    const auto request = decodeRequestPdu(frame.data() + 1, frame.size() - 1);
    if (!request)
        return;
    const ModbusAnswer answer = m_device.answer(*request);
    if (!answer.heard)
        return; // a frame behind a restart command in the same read
    if (m_setup.verbose)
        std::fprintf(stderr, "hlc20-sim: ASCII fn %u reg %u count %u -> %s%u\n", request->function,
                     request->first, request->count, answer.exception ? "exception " : "ok ",
                     answer.exception);
    if (address == 0)
        return; // broadcast: carried out, not answered
    std::vector<uint8_t> bytes{uint8_t(address)};
    const std::vector<uint8_t> pdu = encodeAnswerPdu(*request, answer);
    bytes.insert(bytes.end(), pdu.begin(), pdu.end());
    schedule(link, encodeAsciiFrame(bytes), true);
}

void LineRelay::onDeviceBytes(Link& link)
{
    char buf[1024];
    const ssize_t n = read(link.modbus->relayFd(), buf, sizeof buf);
    if (n > 0)
        schedule(link, std::string(buf, size_t(n)), true);
}

void LineRelay::schedule(Link& link, std::string bytes, bool corruptible)
{
    const FaultSettings f = m_device.faults();
    if (corruptible && f.badChecksum && !bytes.empty()) {
        if (link.ascii && bytes.size() >= 5) {
            // The two LRC characters stand before CR LF; make them another
            // valid hex number so only the check fails.
            char& c = bytes[bytes.size() - 3];
            c = c == '0' ? '1' : '0';
        } else if (link.serial) {
            bytes.back() = char(bytes.back() ^ 0x5A); // the CRC's high byte
        } else {
            bytes[0] = char(bytes[0] ^ 0x5A); // TCP has no checksum: a foreign transaction
        }
    }
    if (link.paced) {
        const int64_t earliest = link.lastReceivedNs + m_setup.turnaroundNs + f.delayMs * 1000000;
        link.paced->answer(m_clock.nowNs(), earliest, bytes);
        reportCollisions(link);
        return;
    }
    m_pending.push_back({nowMs() + f.delayMs, link.id, std::move(bytes)});
}

void LineRelay::pace(Link& link)
{
    const int64_t now = m_clock.nowNs();
    for (const PacedLine::Request& r : link.paced->takeRequests(now)) {
        link.lastReceivedNs = r.receivedAt;
        if (link.ascii) {
            for (const auto& frame : link.ascii->feed(r.bytes.data(), r.bytes.size()))
                answerAscii(link, frame);
            continue;
        }
        // A whole frame now, so the address test of onLineBytes is exact.
        if (r.bytes.empty() || (r.bytes[0] != 0 && r.bytes[0] != m_device.comm().address))
            continue;
        size_t done = 0;
        while (done < r.bytes.size()) {
            const ssize_t w =
                write(link.modbus->relayFd(), r.bytes.data() + done, r.bytes.size() - done);
            if (w <= 0)
                break;
            done += size_t(w);
        }
    }
    const std::string arrived = link.paced->takeArrived(now);
    if (!arrived.empty()) {
        // Nobody reading the terminal loses the answer, as on a line
        // without a listener.
        const ssize_t w = write(link.fd, arrived.data(), arrived.size());
        (void)w;
        link.lastActiveMs = nowMs();
    }
}

void LineRelay::reportCollisions(Link& link)
{
    const int n = link.paced->takeCollisions();
    if (n == 0)
        return;
    const std::string answers = n > 1 ? " (" + std::to_string(n) + " answers)" : "";
    std::fprintf(stderr,
                 "hlc20-sim: collision on the line: the master sent while the device was "
                 "answering; both frames are lost%s\n",
                 answers.c_str());
}

void LineRelay::flushPending(int64_t now)
{
    std::stable_sort(m_pending.begin(), m_pending.end(),
                     [](const Pending& a, const Pending& b) { return a.due < b.due; });
    while (!m_pending.empty() && m_pending.front().due <= now) {
        Pending p = std::move(m_pending.front());
        m_pending.erase(m_pending.begin());
        Link* l = find(p.linkId);
        if (!l)
            continue;
        // An answer nobody reads (no master on the terminal) is lost, as on
        // a line without a listener.
        if (send(l->fd, p.bytes.data(), p.bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
            errno == ENOTSOCK) {
            const ssize_t w = write(l->fd, p.bytes.data(), p.bytes.size());
            (void)w;
        }
        l->lastActiveMs = now;
    }
}

} // namespace hlc20

#include "sim_server.h"

#include "control_commands.h"
#include "line_settings.h"
#include "modbus_request.h"
#include "simulated_device.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace hlc20 {

namespace {

constexpr size_t kMaxControlLine = 4096;
// The loop wakes at least this often to notice a finished restart.
constexpr int kTickMs = 50;

std::string systemError(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// How many of `items` count towards a connection limit, and the one of them
// idle longest: it makes room when a newcomer finds the limit reached.
template <class Item, class Counts>
std::pair<size_t, Item*> countAndIdlest(const std::vector<std::unique_ptr<Item>>& items,
                                        Counts counts)
{
    size_t n = 0;
    Item* idlest = nullptr;
    for (const auto& item : items) {
        if (!counts(*item))
            continue;
        ++n;
        if (!idlest || item->lastActiveMs < idlest->lastActiveMs)
            idlest = item.get();
    }
    return {n, idlest};
}

} // namespace

struct SimServer::Link
{
    uint64_t id = 0;
    bool serial = false; // the pseudo-terminal; otherwise a TCP client
    int fd = -1;         // TCP socket (owned) or the pty master (owned by m_pty)
    std::unique_ptr<ModbusEndpoint> modbus;
    std::unique_ptr<AsciiFrameReader> ascii;
    uint32_t generation = 0;
    bool mismatchReported = false;
    int64_t lastActiveMs = 0; // last bytes from the master or answer to it
};

struct SimServer::TextClient
{
    int inFd = -1;
    int outFd = -1;
    bool ownsFd = false;    // a control-socket client; otherwise standard input/output
    bool socketOut = false; // answers leave with send(), which need not wait
    bool inGone = false;    // no more commands come; answers still leave
    bool outGone = false;   // nobody reads the answers any more
    bool closing = false;   // removed at the end of the loop's round
    int64_t lastActiveMs = 0;
    std::string buffer; // an incomplete command line
    std::string out;    // answers the client has not taken yet
};

struct SimServer::Pending
{
    int64_t due = 0;
    uint64_t linkId = 0;
    std::string bytes;
};

SimServer::SimServer(SimulatedDevice& device, const SimClock& clock, ServerSetup setup)
    : m_device(device), m_clock(clock), m_setup(std::move(setup))
{
}

SimServer::~SimServer()
{
    m_links.clear(); // joins the libmodbus threads first
    for (auto& c : m_textClients)
        if (c->ownsFd)
            close(c->inFd);
    if (m_controlListen >= 0) {
        close(m_controlListen);
        unlink(m_setup.controlSocket.c_str());
    }
    if (m_tcpListen >= 0)
        close(m_tcpListen);
    if (m_wakeRead >= 0)
        close(m_wakeRead);
    if (m_wakeWrite >= 0)
        close(m_wakeWrite);
    if (m_ownsStdoutFd)
        close(m_stdoutFd);
    if (m_stdoutFlags >= 0)
        fcntl(STDOUT_FILENO, F_SETFL, m_stdoutFlags);
}

int64_t SimServer::nowMs() const
{
    return m_clock.nowMs();
}

std::string SimServer::ptyPath() const
{
    return m_pty ? m_pty->slavePath() : std::string();
}

bool SimServer::open(std::string* error)
{
    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        *error = systemError("cannot create a pipe");
        return false;
    }
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];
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
    if (!m_setup.controlSocket.empty() && !openControlSocket(error))
        return false;
    if (m_setup.stdinControl) {
        auto c = std::make_unique<TextClient>();
        c->inFd = STDIN_FILENO;
        c->socketOut = openStdoutChannel();
        c->outFd = m_stdoutFd;
        m_textClients.push_back(std::move(c));
    }
    return true;
}

// Answers on standard output must not hold up the loop when nobody reads
// them. A socket takes MSG_DONTWAIT. A pipe or a terminal is opened anew
// without blocking, so the description shared with whoever started us keeps
// its flags; only when that fails are the shared flags changed, and put back
// at the end. A regular file never waits for a reader. True for a socket.
bool SimServer::openStdoutChannel()
{
    m_stdoutFd = STDOUT_FILENO;
    struct stat st
    {
    };
    if (fstat(STDOUT_FILENO, &st) != 0 || S_ISREG(st.st_mode))
        return false;
    if (S_ISSOCK(st.st_mode))
        return true;
    const int fd = ::open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        m_stdoutFd = fd;
        m_ownsStdoutFd = true;
        return false;
    }
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0 && fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) == 0)
        m_stdoutFlags = flags;
    return false;
}

bool SimServer::openTcp(std::string* error)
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
        *error = systemError("cannot create a TCP socket");
        return false;
    }
    const int one = 1;
    setsockopt(m_tcpListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(m_tcpListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m_tcpListen, 8) != 0) {
        *error = systemError("cannot listen on " + m_setup.bindAddress + ":" +
                             std::to_string(m_setup.tcpPort));
        return false;
    }
    socklen_t len = sizeof addr;
    getsockname(m_tcpListen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_boundPort = ntohs(addr.sin_port);
    return true;
}

bool SimServer::openControlSocket(std::string* error)
{
    const std::string& path = m_setup.controlSocket;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) {
        *error = "--control-socket: the path is too long for a socket";
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    struct stat st
    {
    };
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            *error = "--control-socket: " + path + " exists and is not a socket";
            return false;
        }
        unlink(path.c_str()); // left behind by an earlier run
    }
    m_controlListen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_controlListen < 0 ||
        bind(m_controlListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m_controlListen, 4) != 0) {
        *error = systemError("cannot listen on " + path);
        if (m_controlListen >= 0)
            close(m_controlListen);
        m_controlListen = -1;
        return false;
    }
    return true;
}

bool SimServer::buildSerialLink(std::string* error)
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

void SimServer::acceptTcp()
{
    const int fd = accept4(m_tcpListen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    const int64_t now = nowMs();
    const auto [clients, idlest] = countAndIdlest(m_links, [](const Link& l) { return !l.serial; });
    if (clients >= kMaxTcpClients && idlest) {
        // Refusing would let idle or half-open connections lock everyone out.
        std::fprintf(stderr,
                     "hlc20-sim: %zu TCP clients: the one idle for %lld ms is closed for a new "
                     "one\n",
                     clients, static_cast<long long>(now - idlest->lastActiveMs));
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
    if (m_setup.verbose)
        std::fprintf(stderr, "hlc20-sim: TCP client connected\n");
    m_links.push_back(std::move(link));
}

void SimServer::acceptControl()
{
    const int fd = accept4(m_controlListen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    const auto [clients, idlest] =
        countAndIdlest(m_textClients, [](const TextClient& c) { return c.ownsFd && !c.closing; });
    if (clients >= kMaxControlClients && idlest) {
        std::fprintf(stderr, "hlc20-sim: %zu control clients: the one idle longest is closed\n",
                     clients);
        idlest->closing = true;
    }
    auto c = std::make_unique<TextClient>();
    c->inFd = fd;
    c->outFd = fd;
    c->ownsFd = true;
    c->socketOut = true;
    c->lastActiveMs = nowMs();
    m_textClients.push_back(std::move(c));
}

void SimServer::closeIdleLinks(int64_t now)
{
    if (m_setup.idleTimeoutMs <= 0)
        return;
    std::vector<uint64_t> idle;
    for (const auto& l : m_links) {
        const uint64_t id = l->id;
        // A connection still owed a (delayed) answer is waiting, not idle.
        const bool owed = std::any_of(m_pending.begin(), m_pending.end(),
                                      [id](const Pending& p) { return p.linkId == id; });
        if (!l->serial && !owed && now - l->lastActiveMs >= m_setup.idleTimeoutMs)
            idle.push_back(id);
    }
    for (const uint64_t id : idle) {
        std::fprintf(stderr, "hlc20-sim: a TCP connection idle for %lld ms is closed\n",
                     static_cast<long long>(m_setup.idleTimeoutMs));
        closeLink(id);
    }
}

void SimServer::closeLink(uint64_t id)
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

void SimServer::onLineBytes(Link& link)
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

void SimServer::answerAscii(Link& link, const std::vector<uint8_t>& frame)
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

void SimServer::onDeviceBytes(Link& link)
{
    char buf[1024];
    const ssize_t n = read(link.modbus->relayFd(), buf, sizeof buf);
    if (n > 0)
        schedule(link, std::string(buf, size_t(n)), true);
}

void SimServer::schedule(Link& link, std::string bytes, bool corruptible)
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
    m_pending.push_back({nowMs() + f.delayMs, link.id, std::move(bytes)});
}

void SimServer::flushPending(int64_t now)
{
    std::stable_sort(m_pending.begin(), m_pending.end(),
                     [](const Pending& a, const Pending& b) { return a.due < b.due; });
    while (!m_pending.empty() && m_pending.front().due <= now) {
        Pending p = std::move(m_pending.front());
        m_pending.erase(m_pending.begin());
        for (auto& l : m_links) {
            if (l->id != p.linkId)
                continue;
            // An answer nobody reads (no master on the terminal) is lost, as
            // on a line without a listener.
            if (send(l->fd, p.bytes.data(), p.bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
                errno == ENOTSOCK) {
                const ssize_t w = write(l->fd, p.bytes.data(), p.bytes.size());
                (void)w;
            }
            l->lastActiveMs = now;
            break;
        }
    }
}

bool SimServer::onTextInput(TextClient& client)
{
    char buf[1024];
    const ssize_t n = read(client.inFd, buf, sizeof buf);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
        return false;
    if (n < 0)
        return true;
    client.lastActiveMs = nowMs();
    client.buffer.append(buf, size_t(n));
    size_t eol;
    while (!client.closing && (eol = client.buffer.find('\n')) != std::string::npos) {
        std::string line = client.buffer.substr(0, eol);
        client.buffer.erase(0, eol + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#')
            continue;
        const ControlResult r = runControlCommand(m_device, line);
        reply(client, r.reply);
        if (r.quit)
            m_quit = true;
    }
    if (client.buffer.size() > kMaxControlLine) {
        reply(client, "error line too long");
        client.buffer.clear();
    }
    return true;
}

void SimServer::reply(TextClient& client, const std::string& line)
{
    if (client.closing || client.outGone)
        return;
    if (client.out.size() + line.size() + 1 > kMaxControlOutput) {
        if (client.ownsFd) {
            std::fprintf(stderr,
                         "hlc20-sim: a control client left %zu bytes of answers unread: "
                         "disconnected\n",
                         client.out.size());
            client.closing = true;
        } else if (!m_stdoutDropReported) {
            std::fprintf(stderr,
                         "hlc20-sim: standard output is not read: control answers beyond %zu "
                         "bytes are dropped\n",
                         kMaxControlOutput);
            m_stdoutDropReported = true;
        }
        return;
    }
    client.out += line;
    client.out += '\n';
    flushText(client);
}

void SimServer::flushText(TextClient& client)
{
    while (!client.out.empty() && !client.closing && !client.outGone) {
        const ssize_t n = client.socketOut
                              ? send(client.outFd, client.out.data(), client.out.size(),
                                     MSG_NOSIGNAL | MSG_DONTWAIT)
                              : write(client.outFd, client.out.data(), client.out.size());
        if (n > 0) {
            client.out.erase(0, size_t(n));
            client.lastActiveMs = nowMs();
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return; // the loop waits for room
        } else {
            // The reader went away: a socket client is done, standard
            // output is simply no longer written.
            client.out.clear();
            client.closing = client.ownsFd;
            client.outGone = true;
        }
    }
}

void SimServer::requestStop()
{
    const char c = 'q';
    const ssize_t w = write(m_wakeWrite, &c, 1);
    (void)w;
}

int SimServer::run()
{
    enum class Source { Wake, Text, TextOut, ControlListen, TcpListen, LineFd, DeviceFd };
    struct Watch
    {
        Source source;
        uint64_t id; // link id, or index of a text client
    };
    while (!m_quit) {
        if (m_pty) {
            // Changed line parameters take effect at the end of a restart.
            const auto serial = std::find_if(m_links.begin(), m_links.end(),
                                             [](const auto& l) { return l->serial; });
            if (serial != m_links.end() && (*serial)->generation != m_device.commGeneration()) {
                std::string error;
                if (!buildSerialLink(&error)) {
                    std::fprintf(stderr, "hlc20-sim: %s\n", error.c_str());
                    return 1;
                }
            }
        }
        std::vector<pollfd> fds;
        std::vector<Watch> watches;
        auto watch = [&](int fd, Source s, uint64_t id, short events = POLLIN) {
            fds.push_back({fd, events, 0});
            watches.push_back({s, id});
        };
        watch(m_wakeRead, Source::Wake, 0);
        for (size_t i = 0; i < m_textClients.size(); ++i) {
            const TextClient& c = *m_textClients[i];
            if (!c.inGone)
                watch(c.inFd, Source::Text, i);
            if (!c.out.empty() && !c.outGone)
                watch(c.outFd, Source::TextOut, i, POLLOUT);
        }
        if (m_controlListen >= 0)
            watch(m_controlListen, Source::ControlListen, 0);
        if (m_tcpListen >= 0)
            watch(m_tcpListen, Source::TcpListen, 0);
        for (auto& l : m_links) {
            watch(l->fd, Source::LineFd, l->id);
            if (l->modbus)
                watch(l->modbus->relayFd(), Source::DeviceFd, l->id);
        }
        int timeout = kTickMs;
        const int64_t now = nowMs();
        for (const Pending& p : m_pending)
            timeout = int(std::clamp<int64_t>(p.due - now, 0, timeout));
        const int ready = poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno != EINTR) {
            std::fprintf(stderr, "hlc20-sim: %s\n", systemError("poll").c_str());
            return 1;
        }
        for (size_t i = 0; ready > 0 && i < fds.size(); ++i) {
            if (fds[i].revents == 0)
                continue;
            const Watch w = watches[i];
            auto link = std::find_if(m_links.begin(), m_links.end(),
                                     [&](const auto& l) { return l->id == w.id; });
            switch (w.source) {
            case Source::Wake:
                m_quit = true;
                break;
            case Source::Text:
                if (!m_textClients[w.id]->closing && !onTextInput(*m_textClients[w.id]))
                    m_textClients[w.id]->inGone = true;
                break;
            case Source::TextOut:
                flushText(*m_textClients[w.id]);
                break;
            case Source::ControlListen:
                acceptControl();
                break;
            case Source::TcpListen:
                acceptTcp();
                break;
            case Source::LineFd:
                if (link != m_links.end())
                    onLineBytes(**link);
                break;
            case Source::DeviceFd:
                if (link != m_links.end())
                    onDeviceBytes(**link);
                break;
            }
        }
        // A client that sent its last command still gets the answers.
        std::erase_if(m_textClients, [](const std::unique_ptr<TextClient>& c) {
            const bool done = c->closing || (c->inGone && (c->out.empty() || c->outGone));
            if (done && c->ownsFd)
                close(c->inFd);
            return done;
        });
        flushPending(nowMs());
        closeIdleLinks(nowMs());
        m_device.sync();
    }
    return 0;
}

} // namespace hlc20

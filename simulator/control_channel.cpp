#include "control_channel.h"

#include "client_places.h"
#include "control_commands.h"
#include "simulated_device.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace hlc20 {

namespace {

constexpr size_t kMaxControlLine = 4096;

} // namespace

struct ControlChannel::Client
{
    int inFd = -1;
    int outFd = -1;
    bool ownsFd = false;    // a socket client; otherwise standard input/output
    bool socketOut = false; // answers leave with send(), which need not wait
    bool inGone = false;    // no more commands come; answers still leave
    bool outGone = false;   // nobody reads the answers any more
    bool closing = false;   // removed at the end of the loop's round
    int64_t lastActiveMs = 0;
    std::string buffer; // an incomplete command line
    std::string out;    // answers the client has not taken yet
};

ControlChannel::ControlChannel(SimulatedDevice& device, const SimClock& clock)
    : m_device(device), m_clock(clock)
{
}

ControlChannel::~ControlChannel()
{
    for (auto& c : m_clients)
        if (c->ownsFd)
            close(c->inFd);
    if (m_listen >= 0) {
        close(m_listen);
        unlink(m_socketPath.c_str());
    }
    if (m_ownsStdoutFd)
        close(m_stdoutFd);
    if (m_stdoutFlags >= 0)
        fcntl(STDOUT_FILENO, F_SETFL, m_stdoutFlags);
}

int64_t ControlChannel::nowMs() const
{
    return m_clock.nowMs();
}

bool ControlChannel::openSocket(const std::string& path, std::string* error)
{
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
    m_listen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m_listen, 4) != 0) {
        *error = "cannot listen on " + path + ": " + std::strerror(errno);
        if (m_listen >= 0)
            close(m_listen);
        m_listen = -1;
        return false;
    }
    m_socketPath = path;
    return true;
}

void ControlChannel::addStandardStreams()
{
    auto c = std::make_unique<Client>();
    c->inFd = STDIN_FILENO;
    c->socketOut = openStdoutChannel();
    c->outFd = m_stdoutFd;
    m_clients.push_back(std::move(c));
}

// Answers on standard output must not hold up the loop when nobody reads
// them. A socket takes MSG_DONTWAIT. A pipe or a terminal is opened anew
// without blocking, so the description shared with whoever started us keeps
// its flags; only when that fails are the shared flags changed, and put back
// at the end. A regular file never waits for a reader. True for a socket.
bool ControlChannel::openStdoutChannel()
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

void ControlChannel::watch(PollList& list)
{
    // Clients are only added during a round and removed after it, so an
    // index stays valid for the round.
    for (size_t i = 0; i < m_clients.size(); ++i) {
        const Client& c = *m_clients[i];
        if (!c.inGone)
            list.add(c.inFd, POLLIN, [this, i] {
                Client& client = *m_clients[i];
                if (!client.closing && !onInput(client))
                    client.inGone = true;
            });
        if (!c.out.empty() && !c.outGone)
            list.add(c.outFd, POLLOUT, [this, i] { flush(*m_clients[i]); });
    }
    if (m_listen >= 0)
        list.add(m_listen, POLLIN, [this] { accept(); });
}

void ControlChannel::endRound()
{
    // A client that sent its last command still gets the answers.
    std::erase_if(m_clients, [](const std::unique_ptr<Client>& c) {
        const bool done = c->closing || (c->inGone && (c->out.empty() || c->outGone));
        if (done && c->ownsFd)
            close(c->inFd);
        return done;
    });
}

void ControlChannel::accept()
{
    const int fd = accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    const auto [clients, idlest] = countAndOldest(
        m_clients, [](const Client& c) { return c.ownsFd && !c.closing; },
        [](const Client& c) { return c.lastActiveMs; });
    if (clients >= kMaxControlClients && idlest) {
        std::fprintf(stderr, "hlc20-sim: %zu control clients: the one idle longest is closed\n",
                     clients);
        idlest->closing = true;
    }
    auto c = std::make_unique<Client>();
    c->inFd = fd;
    c->outFd = fd;
    c->ownsFd = true;
    c->socketOut = true;
    c->lastActiveMs = nowMs();
    m_clients.push_back(std::move(c));
}

bool ControlChannel::onInput(Client& client)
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

void ControlChannel::reply(Client& client, const std::string& line)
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
    flush(client);
}

void ControlChannel::flush(Client& client)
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

} // namespace hlc20

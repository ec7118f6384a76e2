// hl20-peer-host: the peers of the library's tests, for a test program that
// runs under Wine. Wine gives a Windows program the machine's own sockets,
// and maps COMn to a device through a link in its dosdevices folder; this
// host runs the same peers the native tests use (libmodbus, pymodbus, the
// scripted peer) on loopback ports and on pseudo-terminals linked there.
//
//   hl20-peer-host --dosdevices WINEPREFIX/dosdevices
//
// It prints "port N" once it listens on 127.0.0.1:N, serves one thread per
// connection (host_protocol.h), and ends when its standard input closes.
// What a connection made goes away with it, so a test program that dies
// leaves nothing behind.

#include "host_protocol.h"
#include "libmodbus_server.h"
#include "pymodbus_server.h"
#include "scripted_peer.h"
#include "serial_line.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

std::string g_dosdevices;

bool writeLine(int fd, const std::string& text)
{
    const std::string line = text + "\n";
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::send(fd, line.data() + done, line.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads one line without its LF; false at the end of the connection.
bool readLine(int fd, std::string& line)
{
    line.clear();
    for (;;) {
        char c;
        const ssize_t n = ::recv(fd, &c, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (c == '\n')
            return true;
        line += c;
    }
}

// The connection on which a test program runs the scripts of one scripted
// peer: the peer's thread asks for each answer and waits for it.
class ScriptChannel
{
public:
    explicit ScriptChannel(int fd) : m_fd(fd) {}
    ~ScriptChannel() { ::close(m_fd); }
    ScriptChannel(const ScriptChannel&) = delete;
    ScriptChannel& operator=(const ScriptChannel&) = delete;

    // A test program that is gone answers with silence.
    ScriptedAnswer run(uint64_t script, const Bytes& request)
    {
        std::lock_guard lock(m_mutex);
        std::string reply;
        if (!writeLine(m_fd, "run " + std::to_string(script) + " " + toHex(request)) ||
            !readLine(m_fd, reply))
            return {};
        const auto w = words(reply);
        ScriptedAnswer answer;
        if (w.size() < 2 || w[0] != "answer")
            return answer;
        answer.closeAfter = w[1] == "1";
        for (size_t i = 2; i < w.size(); ++i)
            answer.segments.push_back(fromHex(w[i]));
        return answer;
    }

private:
    std::mutex m_mutex;
    const int m_fd;
};

// One thing a test program made. Members go in reverse order: a peer before
// the line it works on, which `line` keeps alive until then.
struct HostObject
{
    ~HostObject()
    {
        scripted.reset();
        if (!link.empty())
            ::unlink(link.c_str());
    }

    std::shared_ptr<HostObject> line;
    std::unique_ptr<SerialLine> serialLine;
    std::string link; // the dosdevices link that names it COMn
    std::unique_ptr<LibmodbusServer> libmodbus;
    std::unique_ptr<PymodbusServer> pymodbus;
    std::shared_ptr<ScriptChannel> channel;
    std::unique_ptr<ScriptedPeer> scripted;
};

std::mutex g_mutex;
std::map<int, std::shared_ptr<HostObject>> g_objects;
int g_nextId = 1;
int g_nextCom = 20;

std::shared_ptr<HostObject> find(const std::string& id)
{
    std::lock_guard lock(g_mutex);
    const auto it = g_objects.find(std::stoi(id));
    if (it == g_objects.end())
        throw std::runtime_error("no object " + id);
    return it->second;
}

int add(std::shared_ptr<HostObject> object)
{
    std::lock_guard lock(g_mutex);
    g_objects[g_nextId] = std::move(object);
    return g_nextId++;
}

// Links dosdevices/comN to `target` and returns "COMn": the number asked
// for, or the next one without a link.
std::string linkComPort(HostObject& object, const std::string& target, int number)
{
    if (g_dosdevices.empty())
        throw std::runtime_error("no --dosdevices folder");
    std::string link;
    {
        std::lock_guard lock(g_mutex);
        for (int tries = 0; number == 0 && tries < 236; ++tries) {
            const int candidate = g_nextCom;
            g_nextCom = g_nextCom == 255 ? 20 : g_nextCom + 1;
            const std::string path = g_dosdevices + "/com" + std::to_string(candidate);
            if (access(path.c_str(), F_OK) != 0 && errno == ENOENT)
                number = candidate;
        }
    }
    if (number == 0)
        throw std::runtime_error("no free COM port number");
    link = g_dosdevices + "/com" + std::to_string(number);
    ::unlink(link.c_str());
    if (symlink(target.c_str(), link.c_str()) != 0)
        throw std::runtime_error("cannot link " + link + ": " + std::strerror(errno));
    object.link = link;
    return "COM" + std::to_string(number);
}

std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// Carries out one command of a test program; returns the answer's values.
std::string perform(const std::vector<std::string>& w, std::vector<int>& made)
{
    const std::string& verb = w.at(0);
    auto object = std::make_shared<HostObject>();
    auto keep = [&](std::string values) {
        const int id = add(object);
        made.push_back(id);
        return std::to_string(id) + (values.empty() ? "" : " " + values);
    };
    if (verb == "line") {
        object->serialLine = SerialLine::create();
        const std::string name = linkComPort(*object, narrow(object->serialLine->portName()),
                                             w.size() > 1 ? std::stoi(w[1]) : 0);
        return keep(name);
    }
    if (verb == "inject")
        return find(w.at(1))->serialLine->inject(fromHex(w.at(2))) ? "1" : "0";
    if (verb == "queued")
        return find(w.at(1))->serialLine->waitQueued(std::stoul(w.at(2))) ? "1" : "0";
    if (verb == "drained")
        return find(w.at(1))->serialLine->waitDrained() ? "1" : "0";
    if (verb == "settings") {
        const SerialLine::Settings s = find(w.at(1))->serialLine->settings();
        return std::to_string(s.baud) + " " + (s.twoStopBits ? "1" : "0") + " " +
               (s.raw ? "1" : "0");
    }
    if (verb == "libmodbus-rtu") {
        object->line = find(w.at(1));
        object->libmodbus = LibmodbusServer::rtu(*object->line->serialLine);
        return keep("");
    }
    if (verb == "libmodbus-tcp") {
        object->libmodbus = LibmodbusServer::tcp();
        return keep(std::to_string(object->libmodbus->port()));
    }
    if (verb == "pymodbus") {
        object->pymodbus = std::make_unique<PymodbusServer>();
        if (object->pymodbus->portPath().empty())
            throw std::runtime_error("pymodbus did not start");
        return keep(linkComPort(*object, object->pymodbus->portPath(), 0));
    }
    if (verb == "scripted-serial") {
        object->line = find(w.at(1));
        object->scripted = ScriptedPeer::serial(*object->line->serialLine);
        return keep("");
    }
    if (verb == "scripted-tcp") {
        object->scripted = ScriptedPeer::tcp(w.at(1) == "1");
        return keep(std::to_string(object->scripted->port()));
    }
    if (verb == "script") {
        const auto peer = find(w.at(1));
        const uint64_t script = std::stoull(w.at(2));
        std::shared_ptr<ScriptChannel> channel;
        {
            std::lock_guard lock(g_mutex);
            channel = peer->channel;
        }
        peer->scripted->enqueue([channel, script](const Bytes& request) {
            return channel ? channel->run(script, request) : ScriptedAnswer{};
        });
        return "";
    }
    if (verb == "requests") {
        std::string values;
        for (const Bytes& r : find(w.at(1))->scripted->requests())
            values += (values.empty() ? "" : " ") + toHex(r);
        return values;
    }
    if (verb == "wait-requests")
        return find(w.at(1))->scripted->waitForRequests(std::stoul(w.at(2))) ? "1" : "0";
    if (verb == "wait-closed")
        return find(w.at(1))->scripted->waitForClosedConnections(std::stoul(w.at(2))) ? "1" : "0";
    if (verb == "drop") {
        std::shared_ptr<HostObject> dropped;
        {
            std::lock_guard lock(g_mutex);
            const auto it = g_objects.find(std::stoi(w.at(1)));
            if (it != g_objects.end()) {
                dropped = std::move(it->second);
                g_objects.erase(it);
            }
        }
        return "";
    }
    throw std::runtime_error("unknown command " + verb);
}

void serve(int fd)
{
    std::vector<int> made;
    std::string line;
    while (readLine(fd, line)) {
        const auto w = words(line);
        if (w.empty())
            continue;
        if (w[0] == "scripts" && w.size() == 2) {
            // From now on this connection carries the peer's script runs.
            try {
                const auto peer = find(w[1]);
                auto channel = std::make_shared<ScriptChannel>(fd);
                std::lock_guard lock(g_mutex);
                peer->channel = std::move(channel);
                writeLine(fd, "ok");
                return;
            } catch (const std::exception& e) {
                writeLine(fd, std::string("error ") + e.what());
                break;
            }
        }
        std::string answer;
        try {
            const std::string values = perform(w, made);
            answer = values.empty() ? "ok" : "ok " + values;
        } catch (const std::exception& e) {
            answer = std::string("error ") + e.what();
        }
        if (!writeLine(fd, answer))
            break;
    }
    ::close(fd);
    std::vector<std::shared_ptr<HostObject>> dropped;
    {
        std::lock_guard lock(g_mutex);
        for (int id : made) {
            const auto it = g_objects.find(id);
            if (it != g_objects.end()) {
                dropped.push_back(std::move(it->second));
                g_objects.erase(it);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--dosdevices")
            g_dosdevices = argv[i + 1];
    std::signal(SIGPIPE, SIG_IGN);

    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener, 16) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        std::perror("hl20-peer-host: listen");
        return 1;
    }
    std::printf("port %d\n", ntohs(address.sin_port));
    std::fflush(stdout);

    std::thread([listener] {
        for (;;) {
            const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            const int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            std::thread(serve, fd).detach();
        }
    }).detach();

    // Ends with its standard input; what is still there goes first, so that
    // no server is left running and no link is left behind.
    while (std::cin.ignore(4096))
        ;
    std::map<int, std::shared_ptr<HostObject>> rest;
    {
        std::lock_guard lock(g_mutex);
        rest.swap(g_objects);
    }
    rest.clear();
    std::fflush(stdout);
    _exit(0);
}

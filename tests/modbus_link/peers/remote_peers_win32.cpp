// The peers of the library's tests in a Windows test program under Wine:
// each object drives its native counterpart in the peer host, and the
// scripted peer's scripts run here, in the test, as they do natively.

#include "host_connection_win32.h"
#include "host_protocol.h"
#include "libmodbus_server.h"
#include "pymodbus_server.h"
#include "scripted_peer.h"
#include "serial_line.h"

#include <cstdio>
#include <map>
#include <stdexcept>

namespace {

// Objects of the host go with their owner here; a host that is gone
// already has dropped them itself.
void drop(int id)
{
    // This runs from destructors, so a failed host call is reported on stderr instead of thrown.
    try {
        hostCall("drop " + std::to_string(id));
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

std::wstring wide(const std::string& text)
{
    // Widens each char on its own, with no decoding of multi-byte text.
    return std::wstring(text.begin(), text.end());
}

} // namespace

// --- serial line -------------------------------------------------------------

std::unique_ptr<SerialLine> SerialLine::create(int comNumber)
{
    // The host answers with the new line's id and the COM port name it mapped.
    const auto v = hostCall("line " + std::to_string(comNumber));
    std::unique_ptr<SerialLine> line(new SerialLine);
    line->m_hostId = std::stoi(v.at(0));
    line->m_portName = wide(v.at(1));
    return line;
}

SerialLine::~SerialLine()
{
    drop(m_hostId);
}

bool SerialLine::inject(const Bytes& bytes)
{
    // The bytes travel as hex; the result is true only when the host's first word is 1.
    return hostCall("inject " + std::to_string(m_hostId) + " " + toHex(bytes)).at(0) == "1";
}

bool SerialLine::waitQueued(size_t count)
{
    // The waiting happens in the host; its answer 1 means the count was reached.
    return hostCall("queued " + std::to_string(m_hostId) + " " + std::to_string(count)).at(0) ==
           "1";
}

bool SerialLine::waitDrained()
{
    return hostCall("drained " + std::to_string(m_hostId)).at(0) == "1";
}

SerialLine::Settings SerialLine::settings()
{
    // The host answers with baud, the two-stop-bits flag and the raw flag, in that order, the
    // flags as 0 or 1.
    const auto v = hostCall("settings " + std::to_string(m_hostId));
    Settings s;
    s.baud = static_cast<uint32_t>(std::stoul(v.at(0)));
    s.twoStopBits = v.at(1) == "1";
    s.raw = v.at(2) == "1";
    return s;
}

// --- libmodbus and pymodbus servers -----------------------------------------

LibmodbusServer::LibmodbusServer() = default;

std::unique_ptr<LibmodbusServer> LibmodbusServer::rtu(SerialLine& line)
{
    // The host serves on the line it knows by line.hostId(), so the line has to be one the host
    // made.
    const auto v = hostCall("libmodbus-rtu " + std::to_string(line.hostId()));
    std::unique_ptr<LibmodbusServer> server(new LibmodbusServer);
    server->m_hostId = std::stoi(v.at(0));
    return server;
}

std::unique_ptr<LibmodbusServer> LibmodbusServer::tcp()
{
    const auto v = hostCall("libmodbus-tcp");
    std::unique_ptr<LibmodbusServer> server(new LibmodbusServer);
    server->m_hostId = std::stoi(v.at(0));
    // The second word is the port this object hands out.
    server->m_port = std::stoi(v.at(1));
    return server;
}

LibmodbusServer::~LibmodbusServer()
{
    drop(m_hostId);
}

PymodbusServer::PymodbusServer()
{
    // A failure leaves m_hostId at 0 and portName() empty, so the destructor drops nothing.
    try {
        const auto v = hostCall("pymodbus");
        m_hostId = std::stoi(v.at(0));
        m_portName = wide(v.at(1));
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "%s\n", e.what()); // portName() stays empty
    }
}

PymodbusServer::~PymodbusServer()
{
    if (m_hostId)
        drop(m_hostId);
}

// --- scripted peer -----------------------------------------------------------

struct ScriptedPeer::Remote
{
    explicit Remote(int id) : hostId(id)
    {
        // The Remote opens its own host connection, scripts, for the script traffic of peer id;
        // the host must answer ok before the thread starts, so runScripts only reads run lines.
        std::string answer;
        if (!scripts.writeLine("scripts " + std::to_string(id)) || !scripts.readLine(answer) ||
            answer != "ok")
            throw std::runtime_error("hl20-peer-host: no script channel: " + answer);
        thread = std::thread(&Remote::runScripts, this);
    }
    ~Remote()
    {
        // Dropping first stops the host's peer; shutting the connection down then makes readLine
        // fail, so runScripts leaves its loop before the join.
        drop(hostId);
        scripts.shutdown();
        thread.join();
    }

    // The host's peer asks for each answer; the script runs here.
    void runScripts()
    {
        std::string line;
        while (scripts.readLine(line)) {
            const auto w = words(line);
            // Each line is run, the script number and the request in hex; any other line ends the
            // loop.
            if (w.size() != 3 || w[0] != "run")
                break;
            Script script;
            {
                // The lock covers only the lookup, so a script runs while enqueue may add others.
                std::lock_guard lock(mutex);
                const auto it = pending.find(std::stoull(w[1]));
                if (it != pending.end()) {
                    script = std::move(it->second);
                    pending.erase(it);
                }
            }
            // A number with no script gets a default answer: the reply is answer 0 with no
            // segments.
            const ScriptedAnswer answer = script ? script(fromHex(w[2])) : ScriptedAnswer{};
            // The reply is answer, the closeAfter flag as 1 or 0, then each segment in hex, split
            // by spaces.
            std::string reply = answer.closeAfter ? "answer 1" : "answer 0";
            for (const Bytes& segment : answer.segments) {
                reply += ' ';
                reply += toHex(segment);
            }
            if (!scripts.writeLine(reply))
                break;
        }
    }

    const int hostId;
    HostConnection scripts;
    std::mutex mutex;
    // Scripts waiting for their run line, keyed by the number enqueue gave them; nextScript starts
    // at 1 and only grows.
    std::map<uint64_t, Script> pending;
    uint64_t nextScript = 1;
    std::thread thread;
};

std::unique_ptr<ScriptedPeer> ScriptedPeer::serial(SerialLine& line)
{
    const auto v = hostCall("scripted-serial " + std::to_string(line.hostId()));
    std::unique_ptr<ScriptedPeer> peer(new ScriptedPeer);
    peer->m_remote = std::make_unique<Remote>(std::stoi(v.at(0)));
    return peer;
}

std::unique_ptr<ScriptedPeer> ScriptedPeer::tcp(bool closeOnAccept)
{
    const auto v = hostCall(std::string("scripted-tcp ") + (closeOnAccept ? "1" : "0"));
    std::unique_ptr<ScriptedPeer> peer(new ScriptedPeer);
    peer->m_remote = std::make_unique<Remote>(std::stoi(v.at(0)));
    // The host answers with the peer's id and its port.
    peer->m_port = std::stoi(v.at(1));
    return peer;
}

ScriptedPeer::~ScriptedPeer() = default;

void ScriptedPeer::enqueue(Script script)
{
    uint64_t number;
    {
        // The script is stored under its number before the host hears of it, so a run line for
        // that number already finds it in pending.
        std::lock_guard lock(m_remote->mutex);
        number = m_remote->nextScript++;
        m_remote->pending[number] = std::move(script);
    }
    hostCall("script " + std::to_string(m_remote->hostId) + " " + std::to_string(number));
}

std::vector<Bytes> ScriptedPeer::requests() const
{
    std::vector<Bytes> out;
    // Each recorded request comes back as one hex word.
    for (const std::string& r : hostCall("requests " + std::to_string(m_remote->hostId)))
        out.push_back(fromHex(r));
    return out;
}

bool ScriptedPeer::waitForRequests(size_t count) const
{
    return hostCall("wait-requests " + std::to_string(m_remote->hostId) + " " +
                    std::to_string(count))
               .at(0) == "1";
}

bool ScriptedPeer::waitForClosedConnections(size_t count) const
{
    // As with the other waits, the host does the waiting and answers 1 when the count was reached.
    return hostCall("wait-closed " + std::to_string(m_remote->hostId) + " " + std::to_string(count))
               .at(0) == "1";
}

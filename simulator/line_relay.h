#pragma once
// The device's lines: the TCP listener and its clients, and the
// pseudo-terminal. The relay passes the masters' bytes to the device side
// (libmodbus for RTU and TCP, our framing for ASCII) and the answers back,
// and applies the faults on the way: deaf while silent or restarting, deaf
// to a mismatched line, answers late or with a broken checksum. With the
// line paced (paced_line.h) the pseudo-terminal takes the time a real line
// takes, the device its turnaround, and collisions are told on standard
// error.

#include "ascii_framing.h"
#include "line_settings.h"
#include "modbus_endpoint.h"
#include "paced_line.h"
#include "poll_list.h"
#include "pty_port.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hlc20 {

class SimClock;
class SimulatedDevice;

// A newcomer beyond the limit takes the place of a connection that sent no
// whole request (client_places.h), so idle, half-open or trickling
// connections never lock clients out.
constexpr size_t kMaxTcpClients = 16;
constexpr int kDefaultIdleTimeoutMs = 60000;
// From a request's reception to the first character of the answer, on a
// paced line: what a small controller takes.
constexpr double kDefaultTurnaroundMs = 5.0;

struct RelaySetup
{
    bool tcp = false;
    std::string bindAddress = "127.0.0.1";
    int tcpPort = 0;
    bool pty = false;
    std::string linkPath;
    bool verbose = false;
    // A TCP connection that sent no request for this long is closed; 0: never.
    int64_t idleTimeoutMs = kDefaultIdleTimeoutMs;
    // The pseudo-terminal behaves like a line at the device's speed and
    // framing, and the device takes this long to answer.
    bool lineRate = false;
    int64_t turnaroundNs = int64_t(kDefaultTurnaroundMs * 1e6);
};

class LineRelay
{
public:
    // `clock` tells the idle times and when delayed answers are due.
    LineRelay(SimulatedDevice& device, const SimClock& clock, RelaySetup setup);
    LineRelay(const LineRelay&) = delete;
    LineRelay& operator=(const LineRelay&) = delete;
    ~LineRelay();

    // Opens the listener and the terminal. False with `error` set.
    bool open(std::string* error);
    int tcpPort() const { return m_boundPort; }
    std::string ptyPath() const;

    // Adds this round's descriptors to `list`.
    void watch(PollList& list);
    // How long the loop may wait before something is due here, at most
    // `limitUs`.
    int64_t waitUs(int64_t limitUs) const;
    // Takes over changed line parameters at the end of a restart, before a
    // round. False, with `error` set, when the serial line cannot be built
    // anew.
    bool beginRound(std::string* error);
    // Sends what is due and closes idle connections, after a round.
    void endRound();

private:
    struct Link;
    struct Pending;

    bool openTcp(std::string* error);
    bool buildSerialLink(std::string* error);
    Link* find(uint64_t id);
    void acceptTcp();
    void closeIdleLinks(int64_t now);
    void onLineBytes(Link& link);
    void onDeviceBytes(Link& link);
    void answerAscii(Link& link, const std::vector<uint8_t>& frame);
    void schedule(Link& link, std::string bytes, bool corruptible);
    void flushPending(int64_t now);
    // The paced line: requests received by now go to the device, answer
    // characters arrived by now go to the master.
    void pace(Link& link);
    void reportCollisions(Link& link);
    void closeLink(uint64_t id);
    int64_t nowMs() const;

    SimulatedDevice& m_device;
    const SimClock& m_clock;
    RelaySetup m_setup;
    int m_tcpListen = -1;
    int m_boundPort = 0;
    std::unique_ptr<PtyPort> m_pty;
    TerminalKeeps m_terminalKeeps;
    std::vector<std::unique_ptr<Link>> m_links;
    std::vector<Pending> m_pending;
    uint64_t m_nextLinkId = 1;
};

} // namespace hlc20

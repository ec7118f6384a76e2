#pragma once
// The simulator's event loop: the TCP listener and its clients, the
// pseudo-terminal, the control channel on standard input and on a Unix
// socket. It relays the line's bytes to the device side (libmodbus for RTU
// and TCP, our framing for ASCII) and applies the faults on the way: deaf
// while silent or restarting, deaf to a mismatched line, answers late or
// with a broken checksum.

#include "ascii_framing.h"
#include "line_settings.h"
#include "modbus_endpoint.h"
#include "pty_port.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hlc20 {

class SimClock;
class SimulatedDevice;

// A newcomer beyond either limit takes the place of the connection that has
// been idle longest, so idle or half-open connections never lock clients out.
constexpr size_t kMaxTcpClients = 16;
constexpr size_t kMaxControlClients = 16;
// Answers a control client leaves unread, at most; past it a socket client is
// disconnected and standard output drops answers, so the loop never waits.
constexpr size_t kMaxControlOutput = 64 * 1024;
constexpr int kDefaultIdleTimeoutMs = 60000;

struct ServerSetup
{
    bool tcp = false;
    std::string bindAddress = "127.0.0.1";
    int tcpPort = 0;
    bool pty = false;
    std::string linkPath;
    std::string controlSocket;
    bool stdinControl = true;
    bool verbose = false;
    // A TCP connection that sent nothing for this long is closed; 0: never.
    int64_t idleTimeoutMs = kDefaultIdleTimeoutMs;
};

class SimServer
{
public:
    // `clock` tells the idle times and when delayed answers are due.
    SimServer(SimulatedDevice& device, const SimClock& clock, ServerSetup setup);
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;
    ~SimServer();

    // Opens the listeners and the terminal. False with `error` set.
    bool open(std::string* error);
    int tcpPort() const { return m_boundPort; }
    std::string ptyPath() const;

    // Serves until "quit" or requestStop(). Returns the exit code.
    int run();
    // May be called from a signal handler.
    void requestStop();

private:
    struct Link;
    struct TextClient;
    struct Pending;

    bool openTcp(std::string* error);
    bool openControlSocket(std::string* error);
    bool buildSerialLink(std::string* error);
    bool openStdoutChannel();
    void acceptTcp();
    void acceptControl();
    void closeIdleLinks(int64_t now);
    void onLineBytes(Link& link);
    void onDeviceBytes(Link& link);
    void answerAscii(Link& link, const std::vector<uint8_t>& frame);
    void schedule(Link& link, std::string bytes, bool corruptible);
    void flushPending(int64_t now);
    bool onTextInput(TextClient& client);
    void reply(TextClient& client, const std::string& line);
    void flushText(TextClient& client);
    void closeLink(uint64_t id);
    int64_t nowMs() const;

    SimulatedDevice& m_device;
    const SimClock& m_clock;
    ServerSetup m_setup;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    int m_tcpListen = -1;
    int m_boundPort = 0;
    int m_controlListen = -1;
    std::unique_ptr<PtyPort> m_pty;
    TerminalKeeps m_terminalKeeps;
    std::vector<std::unique_ptr<Link>> m_links;
    std::vector<std::unique_ptr<TextClient>> m_textClients;
    std::vector<Pending> m_pending;
    uint64_t m_nextLinkId = 1;
    int m_stdoutFd = -1; // standard output, opened anew without blocking
    bool m_ownsStdoutFd = false;
    int m_stdoutFlags = -1; // the flags to put back when they had to be changed
    bool m_stdoutDropReported = false;
    bool m_quit = false;
};

} // namespace hlc20

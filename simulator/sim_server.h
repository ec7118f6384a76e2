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

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hlc20 {

class SimulatedDevice;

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
};

class SimServer
{
public:
    SimServer(SimulatedDevice& device, ServerSetup setup);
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
    void acceptTcp();
    void acceptControl();
    void onLineBytes(Link& link);
    void onDeviceBytes(Link& link);
    void answerAscii(Link& link, const std::vector<uint8_t>& frame);
    void schedule(Link& link, std::string bytes, bool corruptible);
    void flushPending(int64_t now);
    bool onTextInput(TextClient& client);
    void closeLink(uint64_t id);
    int64_t nowMs() const;

    SimulatedDevice& m_device;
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
    bool m_quit = false;
};

} // namespace hlc20

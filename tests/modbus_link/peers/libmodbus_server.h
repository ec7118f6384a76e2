#pragma once
// A libmodbus server in a thread of the test: RTU on the far end of a
// serial line, or Modbus/TCP on a loopback port. Registers as in
// peer_registers.h; addresses beyond them draw exception 2. On Windows the
// server runs natively beside Wine in the peer host, driven by this object.

#include "serial_line.h"

#include <memory>
#include <thread>

struct _modbus;
struct _modbus_mapping_t;

class LibmodbusServer
{
public:
    static std::unique_ptr<LibmodbusServer> rtu(SerialLine& line);
    static std::unique_ptr<LibmodbusServer> tcp();
#if !defined(_WIN32)
    static std::unique_ptr<LibmodbusServer> rtu(int ptyMaster, int slave = 1);
#endif
    ~LibmodbusServer();
    LibmodbusServer(const LibmodbusServer&) = delete;
    LibmodbusServer& operator=(const LibmodbusServer&) = delete;

    // TCP: the loopback port it listens on.
    int port() const
    {
        return m_port;
    }

private:
    LibmodbusServer();
    int m_port = 0;
#if defined(_WIN32)
    int m_hostId = 0;
#else
    void serveRtu(int fd);
    void serveTcp();
    // Waits until `fd` is readable; false when the server is stopping.
    bool waitReadable(int fd) const;

    _modbus* m_ctx = nullptr;
    _modbus_mapping_t* m_mapping = nullptr;
    int m_stopFd = -1;
    int m_listenFd = -1;
    std::thread m_thread;
#endif
};

#pragma once
// A libmodbus server in a thread of the test: RTU on the master side of a
// pseudo-terminal, or Modbus/TCP on a loopback port. Registers as in
// peer_registers.h; addresses beyond them draw exception 2.

#include <memory>
#include <thread>

struct _modbus;
struct _modbus_mapping_t;

class LibmodbusServer
{
public:
    static std::unique_ptr<LibmodbusServer> rtu(int ptyMaster, int slave = 1);
    static std::unique_ptr<LibmodbusServer> tcp();
    ~LibmodbusServer();
    LibmodbusServer(const LibmodbusServer&) = delete;
    LibmodbusServer& operator=(const LibmodbusServer&) = delete;

    // TCP: the loopback port it listens on.
    int port() const { return m_port; }

private:
    LibmodbusServer();
    void serveRtu(int fd);
    void serveTcp();
    // Waits until `fd` is readable; false when the server is stopping.
    bool waitReadable(int fd) const;

    _modbus* m_ctx = nullptr;
    _modbus_mapping_t* m_mapping = nullptr;
    int m_stopFd = -1;
    int m_listenFd = -1;
    int m_port = 0;
    std::thread m_thread;
};

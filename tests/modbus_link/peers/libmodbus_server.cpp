/*
 * Runs a libmodbus server on its own thread, either RTU on an already open file descriptor or
 * Modbus/TCP on a loopback port picked by the system. The constructor builds the register tables
 * and an eventfd that serves as the stop signal; a factory then creates and configures the
 * libmodbus context, and starts the thread last. Both serve loops poll their descriptor together
 * with the eventfd. The destructor signals the eventfd and joins the thread before freeing the
 * socket, context and tables, because the thread uses all of them.
 */
#include "libmodbus_server.h"

#include "peer_registers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <modbus/modbus.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// libmodbus waits one response time-out before it answers a request with
// a bad count; keep that short.
void shortenPauses(modbus_t* ctx)
{
    // Zero seconds plus 1000 microseconds: a 1 ms response time-out.
    modbus_set_response_timeout(ctx, 0, 1000);
}
} // namespace

LibmodbusServer::LibmodbusServer()
{
    // Only holding and input registers exist, each starting at address 0 and kPeerRegisterCount
    // long; there are no coils or discrete inputs.
    m_mapping =
        modbus_mapping_new_start_address(0, 0, 0, 0, 0, kPeerRegisterCount, 0, kPeerRegisterCount);
    // The counter starts at 0; once written, nothing reads it back, so it stays readable and every
    // later poll sees the stop.
    m_stopFd = eventfd(0, EFD_CLOEXEC);
    if (!m_mapping || m_stopFd < 0)
        throw std::runtime_error("cannot set up the libmodbus server");
    // For example, register 2 holds 0xA000 + 14 = 0xA00E and has input value 0x5000 + 6 = 0x5006.
    for (unsigned r = 0; r < kPeerRegisterCount; ++r) {
        m_mapping->tab_registers[r] = holdingValue(r);
        m_mapping->tab_input_registers[r] = inputValue(r);
    }
}

std::unique_ptr<LibmodbusServer> LibmodbusServer::rtu(SerialLine& line)
{
    return rtu(line.ptyMaster());
}

std::unique_ptr<LibmodbusServer> LibmodbusServer::rtu(int ptyMaster, int slave)
{
    std::unique_ptr<LibmodbusServer> server(new LibmodbusServer);
    // The device name is never opened: the server works on the pty master.
    server->m_ctx = modbus_new_rtu("/dev/null", 19200, 'N', 8, 1);
    if (!server->m_ctx)
        throw std::runtime_error("modbus_new_rtu failed");
    shortenPauses(server->m_ctx);
    modbus_set_slave(server->m_ctx, slave);
    // libmodbus reads and writes through this descriptor instead of a device of its own.
    modbus_set_socket(server->m_ctx, ptyMaster);
    server->m_thread = std::thread(&LibmodbusServer::serveRtu, server.get(), ptyMaster);
    return server;
}

std::unique_ptr<LibmodbusServer> LibmodbusServer::tcp()
{
    std::unique_ptr<LibmodbusServer> server(new LibmodbusServer);
    // Port 0 lets the kernel choose a free port; getsockname below reads which one it chose.
    server->m_ctx = modbus_new_tcp("127.0.0.1", 0);
    if (!server->m_ctx)
        throw std::runtime_error("modbus_new_tcp failed");
    shortenPauses(server->m_ctx);
    server->m_listenFd = modbus_tcp_listen(server->m_ctx, 1);
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    if (server->m_listenFd < 0 ||
        getsockname(server->m_listenFd, reinterpret_cast<sockaddr*>(&bound), &size) != 0)
        throw std::runtime_error("cannot listen on loopback");
    server->m_port = ntohs(bound.sin_port);
    server->m_thread = std::thread(&LibmodbusServer::serveTcp, server.get());
    return server;
}

LibmodbusServer::~LibmodbusServer()
{
    const uint64_t one = 1;
    // A written value of 1 makes the eventfd readable; the result is ignored.
    [[maybe_unused]] ssize_t n = write(m_stopFd, &one, sizeof one);
    if (m_thread.joinable())
        m_thread.join();
    if (m_listenFd >= 0)
        close(m_listenFd);
    if (m_ctx)
        modbus_free(m_ctx);
    modbus_mapping_free(m_mapping);
    close(m_stopFd);
}

bool LibmodbusServer::waitReadable(int fd) const
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
    while (poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
    // Stop takes priority: if the eventfd shows any event, this returns false even when fd is also
    // readable.
    return fds[1].revents == 0;
}

void LibmodbusServer::serveRtu(int fd)
{
    uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
    while (waitReadable(fd)) {
        // Results of zero or less are skipped, and the loop keeps serving the line.
        const int rc = modbus_receive(m_ctx, query);
        if (rc > 0)
            modbus_reply(m_ctx, query, rc, m_mapping);
    }
}

void LibmodbusServer::serveTcp()
{
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    while (waitReadable(m_listenFd)) {
        int listenFd = m_listenFd;
        // The call is given a copy of the listening socket, so whatever it writes through the
        // pointer leaves m_listenFd unchanged.
        const int client = modbus_tcp_accept(m_ctx, &listenFd);
        if (client < 0)
            continue;
        // One client at a time, until it goes away.
        while (waitReadable(client)) {
            const int rc = modbus_receive(m_ctx, query);
            if (rc > 0)
                modbus_reply(m_ctx, query, rc, m_mapping);
            else if (rc < 0)
                break;
        }
        // After the client goes away, the outer loop waits on the listening socket for the next
        // one.
        close(client);
    }
}

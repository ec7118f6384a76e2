#include "modbus_endpoint.h"

#include "modbus_request.h"
#include "simulated_device.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <modbus/modbus.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hlc20 {

namespace {

// Frees a libmodbus mapping on every way out.
struct MappingDeleter
{
    void operator()(modbus_mapping_t* m) const { modbus_mapping_free(m); }
};
using Mapping = std::unique_ptr<modbus_mapping_t, MappingDeleter>;

void logRequest(const ModbusRequest& r, const ModbusAnswer& a, int slave)
{
    if (a.exception != 0)
        std::fprintf(stderr, "hlc20-sim: slave %d fn %u reg %u count %u -> exception %u\n", slave,
                     r.function, r.first, r.count, a.exception);
    else
        std::fprintf(stderr, "hlc20-sim: slave %d fn %u reg %u count %u -> ok\n", slave, r.function,
                     r.first, r.count);
}

} // namespace

ModbusEndpoint::ModbusEndpoint(Framing framing, SimulatedDevice& device, bool verbose)
    : m_framing(framing), m_device(device), m_verbose(verbose)
{
}

std::unique_ptr<ModbusEndpoint> ModbusEndpoint::create(Framing framing, SimulatedDevice& device,
                                                       const CommSettings& comm, bool verbose,
                                                       std::string* error)
{
    std::unique_ptr<ModbusEndpoint> e(new ModbusEndpoint(framing, device, verbose));
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        *error = std::string("cannot create a socket pair: ") + std::strerror(errno);
        return nullptr;
    }
    e->m_relayFd = fds[0];
    e->m_modbusFd = fds[1];
    fcntl(e->m_relayFd, F_SETFL, fcntl(e->m_relayFd, F_GETFL) | O_NONBLOCK);
    if (framing == Framing::Rtu) {
        // The device name is only a label: libmodbus never opens it, it gets
        // the socket instead.
        e->m_ctx = modbus_new_rtu("hlc20-sim", comm.baud, comm.evenParity ? 'E' : 'N',
                                  comm.dataBits, comm.stopBits);
        if (e->m_ctx)
            modbus_set_slave(e->m_ctx, comm.address);
    } else {
        e->m_ctx = modbus_new_tcp("127.0.0.1", 502);
    }
    if (!e->m_ctx) {
        *error = std::string("libmodbus: ") + modbus_strerror(errno);
        return nullptr;
    }
    modbus_set_socket(e->m_ctx, e->m_modbusFd);
    // A frame that stops half-way is dropped after this much silence.
    modbus_set_byte_timeout(e->m_ctx, 0, 200000);
    ModbusEndpoint* self = e.get();
    e->m_thread = std::thread([self] { self->serve(); });
    return e;
}

ModbusEndpoint::~ModbusEndpoint()
{
    m_stop = true;
    if (m_relayFd >= 0) {
        shutdown(m_relayFd, SHUT_RDWR);
        close(m_relayFd);
    }
    if (m_thread.joinable())
        m_thread.join();
    if (m_ctx) {
        modbus_close(m_ctx); // closes m_modbusFd
        modbus_free(m_ctx);
    } else if (m_modbusFd >= 0) {
        close(m_modbusFd);
    }
}

void ModbusEndpoint::serve()
{
    uint8_t req[MODBUS_TCP_MAX_ADU_LENGTH];
    const int header = modbus_get_header_length(m_ctx);
    const int checksum = m_framing == Framing::Rtu ? 2 : 0;
    while (!m_stop) {
        const int rc = modbus_receive(m_ctx, req);
        if (rc == 0)
            continue; // a frame for another slave
        if (rc < 0) {
            if (m_stop || errno == ECONNRESET || errno == EBADF)
                return;
            // A garbled or broken frame: forget what is left of it.
            uint8_t junk[256];
            while (recv(m_modbusFd, junk, sizeof junk, MSG_DONTWAIT) > 0) {
            }
            continue;
        }
        const int slave = req[header - 1];
        const CommSettings comm = m_device.comm();
        // RTU filters foreign addresses inside libmodbus; on TCP the unit
        // identifier is checked here.
        if (m_framing == Framing::Tcp && slave != comm.address && slave != 0)
            continue;
        const auto request = decodeRequestPdu(req + header, size_t(rc - header - checksum));
        if (!request)
            continue;
        const ModbusAnswer answer = m_device.answer(*request);
        if (!answer.heard) {
            // Queued behind a restart command: the restarting device never
            // saw it. Whatever else waits in the relay is checked the same way.
            if (m_verbose)
                std::fprintf(stderr, "hlc20-sim: slave %d fn %u reg %u: not heard\n", slave,
                             request->function, request->first);
            continue;
        }
        if (m_verbose)
            logRequest(*request, answer, slave);
        if (slave == 0)
            continue; // a broadcast is carried out, never answered
        if (answer.exception != 0) {
            modbus_reply_exception(m_ctx, req, answer.exception);
            continue;
        }
        // libmodbus builds the answer from a mapping that holds exactly the
        // registers of this request.
        const bool input = request->function == kFnReadInput;
        Mapping map(input ? modbus_mapping_new_start_address(0, 0, 0, 0, 0, 0, request->first,
                                                             request->count)
                          : modbus_mapping_new_start_address(0, 0, 0, 0, request->first,
                                                             request->count, 0, 0));
        if (!map)
            continue;
        uint16_t* regs = input ? map->tab_input_registers : map->tab_registers;
        for (size_t i = 0; i < answer.values.size() && i < request->count; ++i)
            regs[i] = answer.values[i];
        modbus_reply(m_ctx, req, rc, map.get());
    }
}

} // namespace hlc20

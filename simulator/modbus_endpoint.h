#pragma once
// The device side of Modbus RTU and Modbus/TCP, built on libmodbus. libmodbus
// sits on one end of a socket pair and runs in a thread of its own; the
// server relays the line's bytes through the other end, which is where it
// makes the device deaf, slow or garbled when a fault asks for it.

#include "device_model.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

typedef struct _modbus modbus_t;

namespace hlc20 {

class SimulatedDevice;

class ModbusEndpoint
{
public:
    enum class Framing { Rtu, Tcp };

    // RTU uses the line settings and address of `comm`; TCP checks the unit
    // identifier against the device's address at every request.
    static std::unique_ptr<ModbusEndpoint> create(Framing framing, SimulatedDevice& device,
                                                  const CommSettings& comm, bool verbose,
                                                  std::string* error);
    ModbusEndpoint(const ModbusEndpoint&) = delete;
    ModbusEndpoint& operator=(const ModbusEndpoint&) = delete;
    // Closes the relay end, which ends the thread, and joins it.
    ~ModbusEndpoint();

    // The server's end: write the line's bytes here, read the answers here.
    int relayFd() const { return m_relayFd; }
    Framing framing() const { return m_framing; }

private:
    ModbusEndpoint(Framing framing, SimulatedDevice& device, bool verbose);
    void serve();

    Framing m_framing;
    SimulatedDevice& m_device;
    bool m_verbose;
    modbus_t* m_ctx = nullptr;
    int m_relayFd = -1;
    int m_modbusFd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace hlc20

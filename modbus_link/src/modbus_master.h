#pragma once
// The state behind the library's exports: which link serves requests, the
// gates and the bus lock that serialise them, the opens and closes of each
// kind of link and the settings that the caller stores. The exports use one
// instance for the whole process; tests make their own.

#include "gate.h"
#include "transport.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace hl20 {

class SerialLink;
class SerialPort;
class TcpLink;

// One opened link: its transport and the three locks its requests pass.
// Requests hold it by shared pointer, so a close only detaches it: what a
// waiting or working request uses stays valid until that request has left,
// and the close itself never waits.
class LinkState
{
public:
    // At most five writers and five readers past their gate at a time; the
    // bus lock lets one exchange be on the line.
    static constexpr unsigned kGatePlaces = 5;

    explicit LinkState(std::shared_ptr<Transport> transport);

    Transport& transport() const { return *m_transport; }
    bool detached() const { return m_detached; }
    // Makes the link unusable at once: waiters at the gates and the bus
    // lock give up with HL20_IO_ERROR, the exchange in progress is cut short.
    void detach();

    Gate writeGate{kGatePlaces};
    Gate readGate{kGatePlaces};
    Gate busLock{1};

private:
    std::shared_ptr<Transport> m_transport;
    std::atomic<bool> m_detached{false};
};

class ModbusMaster
{
public:
    ModbusMaster() = default;
    ~ModbusMaster();
    ModbusMaster(const ModbusMaster&) = delete;
    ModbusMaster& operator=(const ModbusMaster&) = delete;

    // Requests: gate, bus lock, then the exchange of the link; HL20_IO_ERROR
    // at once when no link is open.
    int32_t read(uint8_t function, uint32_t slave, uint32_t first, uint32_t count, uint8_t* buffer,
                 uint32_t bufferSize);
    int32_t write(uint32_t slave, uint32_t reg, int32_t value);
    uint32_t deviceError() const { return m_deviceError; }

    // Every close detaches whichever link serves requests, but releases only
    // the transport of its own kind. COM_Open closes the serial port first,
    // TCP_Open the connection; DEBUG_Open closes nothing.
    int32_t comOpen(const wchar_t* name);
    int32_t comSetup(uint32_t speed, uint32_t dataBits, uint32_t parity, uint32_t stopBits);
    int32_t comClose();
    bool comIsOpen() const;
    int32_t tcpOpen(const wchar_t* address, uint32_t port);
    int32_t tcpClose();
    bool tcpIsOpen() const;
    int32_t debugOpen();
    int32_t debugClose();

    void setIoProtocol(uint32_t protocol) { m_protocol = protocol; }
    void setIoTimeout(uint32_t milliseconds) { m_timeoutMs = milliseconds; }
    void setUserFlag(uint32_t flag) { m_userFlag = flag; }
    uint32_t userFlag() const { return m_userFlag; }

    // Makes `transport` the link that serves requests, as a successful open
    // does; the link that served them before is detached.
    std::shared_ptr<LinkState> attach(std::shared_ptr<Transport> transport);
    // The link that serves requests now, or null.
    std::shared_ptr<LinkState> currentLink() const;

private:
    int32_t dispatch(Gate LinkState::*gate, const Request& request);
    void detachCurrent();
    void tcpBroken(TcpLink& link);

    mutable std::mutex m_mutex; // guards the four pointers below
    std::shared_ptr<LinkState> m_link;
    std::shared_ptr<SerialPort> m_serialPort;
    std::shared_ptr<SerialLink> m_serialLink; // the transport on m_serialPort
    std::shared_ptr<TcpLink> m_tcp;

    std::atomic<uint32_t> m_timeoutMs{100};
    std::atomic<uint32_t> m_protocol{0};
    std::atomic<uint32_t> m_userFlag{0};
    std::atomic<uint32_t> m_deviceError{0};
    // Modbus/TCP transaction identifiers: the first request carries 1; the
    // count survives closes and opens.
    std::atomic<uint16_t> m_transactions{0};
};

} // namespace hl20

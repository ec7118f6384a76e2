/*
 * Keeps one current link that serves Modbus reads and writes, replacing it on each open and
 * detaching it on each close. read and write build a Request and pass it to dispatch, which takes
 * the current link under m_mutex, passes that link's read or write gate and then its bus lock, and
 * calls the transport's exchange unless the link was detached meanwhile. attach, detachCurrent and
 * tcpBroken swap m_link under the mutex but detach outside it, so a close never waits for
 * requests. The serial and TCP opens also keep their own port and link pointers, which only their
 * own close releases.
 */
#include "modbus_master.h"

#include "hl20dll.h"
#include "serial_link.h"
#include "serial_port.h"
#include "tcp_link.h"

#include <cwchar>
#include <utility>

namespace hl20 {

// The name length that still fits the port path buffer of the original
// interface; callers rely on HL20_OPEN_NAME_TOO_LONG for longer names.
constexpr size_t kMaxPortNameLength = 249;

LinkState::LinkState(std::shared_ptr<Transport> transport) : m_transport(std::move(transport)) {}

void LinkState::detach()
{
    // The flag is set before the locks close, so a request that still gets past the bus lock sees
    // it in dispatch and skips the exchange.
    m_detached = true;
    writeGate.close();
    readGate.close();
    busLock.close();
    m_transport->interrupt();
}

ModbusMaster::~ModbusMaster()
{
    // Each close detaches whatever link is current, so the first call already ends a debug link
    // too.
    tcpClose();
    comClose();
}

int32_t ModbusMaster::read(uint8_t function, uint32_t slave, uint32_t first, uint32_t count,
                           uint8_t* buffer, uint32_t bufferSize)
{
    Request request;
    request.slave = slave;
    request.function = function;
    request.address = first;
    request.value = count;
    request.buffer = buffer;
    // A null buffer travels with size 0, so the exchange sees no room for data rather than a size
    // it cannot use.
    request.bufferSize = buffer ? bufferSize : 0;
    return dispatch(&LinkState::readGate, request);
}

int32_t ModbusMaster::write(uint32_t slave, uint32_t reg, int32_t value)
{
    Request request;
    request.slave = slave;
    request.function = kWriteSingleRegister;
    request.address = reg;
    // The bits are kept: -1 becomes 0xFFFFFFFF.
    request.value = static_cast<uint32_t>(value);
    return dispatch(&LinkState::writeGate, request);
}

int32_t ModbusMaster::dispatch(Gate LinkState::*gate, const Request& request)
{
    // The shared pointer keeps this LinkState alive through the exchange even if another thread
    // closes or replaces the link.
    const std::shared_ptr<LinkState> link = currentLink();
    if (!link)
        return HL20_IO_ERROR;
    // The member pointer selects readGate or writeGate of this link.
    Gate& entry = (*link).*gate;
    if (!entry.acquire())
        return HL20_IO_ERROR;
    int32_t result = HL20_IO_ERROR;
    if (link->busLock.acquire()) {
        // Checked after the bus lock is held, because a detach may have come while this request
        // waited for it.
        if (!link->detached())
            result = link->transport().exchange(request, m_timeoutMs, m_deviceError);
        link->busLock.release();
    }
    entry.release();
    return result;
}

std::shared_ptr<LinkState> ModbusMaster::attach(std::shared_ptr<Transport> transport)
{
    auto state = std::make_shared<LinkState>(std::move(transport));
    std::shared_ptr<LinkState> previous;
    {
        std::lock_guard lock(m_mutex);
        // Only the swap happens under the mutex; detach runs outside it.
        previous = std::exchange(m_link, state);
    }
    if (previous)
        previous->detach();
    return state;
}

std::shared_ptr<LinkState> ModbusMaster::currentLink() const
{
    std::lock_guard lock(m_mutex);
    return m_link;
}

void ModbusMaster::detachCurrent()
{
    std::shared_ptr<LinkState> link;
    {
        std::lock_guard lock(m_mutex);
        link = std::move(m_link);
    }
    if (link)
        link->detach();
}

int32_t ModbusMaster::comOpen(const wchar_t* name)
{
    if (!name)
        return HL20_OPEN_PORT_FAILED;
    // The old port is closed before the name is checked, so a 250-character name returns
    // HL20_OPEN_NAME_TOO_LONG with no port left open.
    comClose();
    if (std::wcslen(name) > kMaxPortNameLength)
        return HL20_OPEN_NAME_TOO_LONG;
    std::shared_ptr<SerialPort> port = SerialPort::open(serialDevicePath(name));
    if (!port)
        return HL20_OPEN_PORT_FAILED;
    // Protocol 1 selects ASCII and any other value RTU. The value is read only here, so a later
    // setIoProtocol call affects only the next open.
    const auto framing = m_protocol == 1 ? SerialLink::Framing::Ascii : SerialLink::Framing::Rtu;
    auto link = std::make_shared<SerialLink>(port, framing);
    {
        std::lock_guard lock(m_mutex);
        m_serialPort = port;
        m_serialLink = link;
    }
    // An open TCP connection stays allocated, but it no longer serves requests.
    attach(std::move(link));
    return HL20_OPEN_OK;
}

int32_t ModbusMaster::comSetup(uint32_t speed, uint32_t dataBits, uint32_t parity,
                               uint32_t stopBits)
{
    std::shared_ptr<SerialPort> port;
    std::shared_ptr<SerialLink> link;
    {
        std::lock_guard lock(m_mutex);
        port = m_serialPort;
        link = m_serialLink;
    }
    if (!port)
        return HL20_SETUP_NO_PORT;
    // Purging on both sides of the change discards bytes queued under the old settings or received
    // while the change took effect.
    port->purge();
    const LineSettings settings = lineSettingsFromIndexes(speed, dataBits, parity, stopBits);
    if (!port->configure(settings))
        return HL20_SETUP_REFUSED;
    port->purge();
    // The link times its waits by the line's speed and framing.
    if (link)
        link->setLineSettings(settings);
    return HL20_OPEN_OK;
}

int32_t ModbusMaster::comClose()
{
    std::shared_ptr<SerialPort> port;
    {
        std::lock_guard lock(m_mutex);
        port = std::move(m_serialPort);
        m_serialLink.reset();
    }
    detachCurrent();
    // The descriptor itself is closed when the last request that was using
    // it has left, which the detach above makes immediate.
    return HL20_OPEN_OK;
}

bool ModbusMaster::comIsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_serialPort != nullptr;
}

int32_t ModbusMaster::tcpOpen(const wchar_t* address, uint32_t port)
{
    if (!address)
        return HL20_OPEN_NO_SOCKET;
    tcpClose();
    // The counter is passed by reference, so transaction identifiers continue across connections.
    TcpLink::Opened opened = TcpLink::open(address, port, m_transactions);
    if (opened.link) {
        opened.link->setBrokenHandler([this](TcpLink& link) { tcpBroken(link); });
        // A socket that was made stays allocated until TCP_Close, even when
        // the open failed after making it.
        std::lock_guard lock(m_mutex);
        m_tcp = opened.link;
    }
    if (opened.result != HL20_OPEN_OK)
        return opened.result;
    attach(std::move(opened.link));
    return HL20_OPEN_OK;
}

int32_t ModbusMaster::tcpClose()
{
    std::shared_ptr<TcpLink> tcp;
    {
        std::lock_guard lock(m_mutex);
        tcp = std::move(m_tcp);
    }
    detachCurrent();
    // The link is detached first, so a request that is waiting gives up before the socket goes.
    if (tcp)
        tcp->close();
    return HL20_OPEN_OK;
}

void ModbusMaster::tcpBroken(TcpLink& broken)
{
    // Closed as by TCP_Close, except that it takes away only what is still
    // its own: a link opened meanwhile by another thread stays.
    std::shared_ptr<TcpLink> tcp;
    std::shared_ptr<LinkState> link;
    {
        std::lock_guard lock(m_mutex);
        // Both identity checks are made under the mutex, so a link that a concurrent open stored
        // is left in place.
        if (m_tcp.get() == &broken)
            tcp = std::move(m_tcp);
        if (m_link && &m_link->transport() == &broken)
            link = std::move(m_link);
    }
    if (link)
        link->detach();
}

bool ModbusMaster::tcpIsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_tcp != nullptr;
}

int32_t ModbusMaster::debugOpen()
{
    // Serial and TCP links stay open, but requests now go to the dummy transport.
    attach(std::make_shared<DummyTransport>());
    return HL20_OPEN_OK;
}

int32_t ModbusMaster::debugClose()
{
    detachCurrent();
    return HL20_OPEN_OK;
}

} // namespace hl20

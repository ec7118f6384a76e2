#include "serial_link.h"

#include "hl20dll.h"

namespace hl20 {

LineSettings lineSettingsFromIndexes(uint32_t speed, uint32_t dataBits, uint32_t parity,
                                     uint32_t stopBits)
{
    LineSettings s;
    s.baud = speed == 1 ? 19200 : 9600;
    s.dataBits = dataBits == 0 ? 7 : 8;
    s.evenParity = parity == 1;
    s.stopBits = stopBits == 0 ? 1 : 2;
    return s;
}

SerialLink::SerialLink(std::shared_ptr<SerialPort> port, Framing framing)
    : m_port(std::move(port)),
      m_framer(framing == Framing::Ascii ? static_cast<SerialFramer&>(m_ascii)
                                         : static_cast<SerialFramer&>(m_rtu))
{
}

int32_t SerialLink::exchange(const Request& request, uint32_t timeoutMs,
                             std::atomic<uint32_t>& deviceError)
{
    if (m_port->interrupted())
        return HL20_IO_ERROR;
    deviceError = 0;
    if (!settle())
        return HL20_IO_ERROR;
    const size_t size = m_framer.buildRequest(request, m_transmit);
    // Whatever is left of an earlier, failed exchange must not be taken
    // for this answer.
    m_port->purge();
    if (!m_port->write(m_transmit, size, deadlineAfter(timeoutMs)))
        return HL20_IO_ERROR;
    m_framer.reset();
    const Deadline deadline = deadlineAfter(timeoutMs);
    for (;;) {
        const SerialPort::Wait wait = m_port->waitReadable(deadline);
        if (wait == SerialPort::Wait::TimedOut) {
            m_settledAt = deadlineAfter(timeoutMs);
            return HL20_TIMEOUT;
        }
        if (wait == SerialPort::Wait::Interrupted || wait == SerialPort::Wait::Failed)
            return HL20_IO_ERROR;
        const ssize_t n = m_port->read(m_chunk, sizeof m_chunk);
        if (n < 0)
            return HL20_IO_ERROR;
        if (n == 0) {
            // A line that hung up with nothing queued will never answer.
            if (wait == SerialPort::Wait::HungUp)
                return HL20_IO_ERROR;
            continue;
        }
        switch (m_framer.feed(request, m_chunk, static_cast<size_t>(n))) {
        case Progress::More:
            continue;
        case Progress::Malformed:
            return HL20_MALFORMED;
        case Progress::Overflow:
            return HL20_RX_OVERFLOW;
        case Progress::Complete:
            break;
        }
        const Outcome outcome = m_framer.check(request);
        if (outcome.result == HL20_DEVICE_EXCEPTION)
            deviceError = outcome.exceptionCode;
        return outcome.result;
    }
}

bool SerialLink::settle()
{
    // Serial answers carry no transaction id: an answer that missed its
    // time-out and arrives after our next request was sent would be taken
    // for that request's answer, and the device's values would land in the
    // wrong registers from then on. So after a time-out the line gets one
    // more time-out to deliver the straggler, which is thrown away.
    while (std::chrono::steady_clock::now() < m_settledAt) {
        const SerialPort::Wait wait = m_port->waitReadable(m_settledAt);
        if (wait == SerialPort::Wait::Interrupted)
            return false;
        if (wait != SerialPort::Wait::Readable || m_port->read(m_chunk, sizeof m_chunk) < 0)
            break;
    }
    m_settledAt = {};
    return true;
}

void SerialLink::interrupt()
{
    m_port->interrupt();
}

} // namespace hl20

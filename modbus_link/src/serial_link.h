#pragma once
// The serial link: RTU or ASCII framing over an open serial port.

#include "frames.h"
#include "serial_port.h"
#include "transport.h"

#include <memory>

namespace hl20 {

class SerialLink final : public Transport
{
public:
    enum class Framing { Rtu, Ascii };

    SerialLink(std::shared_ptr<SerialPort> port, Framing framing);
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    // Purge, one write, then collect until the answer is complete, proves
    // malformed, or the time-out passes; the wait ends as soon as input
    // arrives rather than on a polling tick.
    int32_t exchange(const Request& request, uint32_t timeoutMs,
                     std::atomic<uint32_t>& deviceError) override;
    void interrupt() override;

private:
    std::shared_ptr<SerialPort> m_port;
    RtuFramer m_rtu;
    AsciiFramer m_ascii;
    SerialFramer& m_framer;
    uint8_t m_transmit[kAsciiRequestSize];
    uint8_t m_chunk[kFrameBufferSize];
};

} // namespace hl20

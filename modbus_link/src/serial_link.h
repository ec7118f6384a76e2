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
    // arrives rather than on a polling tick. After a time-out the next
    // exchange first lets the line settle for one more time-out.
    int32_t exchange(const Request& request, uint32_t timeoutMs,
                     std::atomic<uint32_t>& deviceError) override;
    void interrupt() override;

private:
    // Waits out the rest of a timed-out answer; false when interrupted.
    bool settle();

    std::shared_ptr<SerialPort> m_port;
    RtuFramer m_rtu;
    AsciiFramer m_ascii;
    SerialFramer& m_framer;
    uint8_t m_transmit[kAsciiRequestSize];
    uint8_t m_chunk[kFrameBufferSize];
    // After a time-out the answer may still be on its way; until then the
    // next exchange must not start (see exchange()).
    Deadline m_settledAt{};
};

} // namespace hl20

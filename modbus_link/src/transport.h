#pragma once
// What a link does with one request: the serial port with its framing, the
// Modbus/TCP connection, or the dummy link.

#include "frames.h"

#include <atomic>
#include <cstdint>

namespace hl20 {

class Transport
{
public:
    virtual ~Transport() = default;

    // Performs one exchange and returns its result code. Runs only while
    // the caller holds the link's bus lock, so it owns the transport's
    // buffers. A real transport sets `deviceError` to 0 once it has found
    // itself open, and to the device's code after an exception answer.
    virtual int32_t exchange(const Request& request, uint32_t timeoutMs,
                             std::atomic<uint32_t>& deviceError) = 0;

    // Called from another thread when the link is closed: the exchange in
    // progress, if any, ends at once with HL20_IO_ERROR, and so does every
    // later one. Must not wait for the exchange.
    virtual void interrupt() = 0;
};

// The dummy link: every write is confirmed and every read reports one byte
// stored without touching the caller's buffer. No I/O, no device error.
class DummyTransport final : public Transport
{
public:
    int32_t exchange(const Request&, uint32_t, std::atomic<uint32_t>&) override { return 1; }
    void interrupt() override {}
};

} // namespace hl20

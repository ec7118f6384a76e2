// Arbitrary bytes as the answer to a request, through the answer checkers
// of RTU, ASCII and Modbus/TCP. The first bytes choose the request, the
// size of the caller's buffer and how the answer is cut into reads. A
// result outside the codes a request may give, or a byte stored outside the
// caller's buffer, stops the run.

#include "frames.h"
#include "hl20dll.h"

#include <cstdlib>
#include <vector>

using namespace hl20;

namespace {

void expect(bool condition)
{
    if (!condition)
        std::abort();
}

// What any request may return; reads at most what the buffer holds (the
// serial framings keep one byte spare).
void checkResult(const Request& r, int32_t result, bool serial)
{
    if (result >= 0) {
        if (r.isWrite()) {
            expect(result == HL20_WRITE_CONFIRMED);
        } else {
            const auto stored = static_cast<uint32_t>(result);
            expect(serial ? stored < r.bufferSize : stored <= r.bufferSize);
        }
        return;
    }
    switch (result) {
    case HL20_BUFFER_TOO_SMALL:
        expect(!r.isWrite());
        break;
    case HL20_WRITE_MISMATCH:
        expect(r.isWrite());
        break;
    case HL20_DEVICE_EXCEPTION:
    case HL20_CHECKSUM:
    case HL20_MALFORMED:
        break;
    default:
        std::abort();
    }
}

void feedSerial(SerialFramer& framer, const Request& r, const uint8_t* data, size_t size,
                size_t chunk)
{
    framer.reset();
    for (size_t at = 0; at < size; at += chunk) {
        const size_t n = std::min(chunk, size - at);
        const Progress p = framer.feed(r, data + at, n);
        if (p == Progress::Complete)
            checkResult(r, framer.check(r).result, true);
        if (p != Progress::More)
            return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    static const uint8_t functions[] = {kReadHoldingRegisters, kReadInputRegisters,
                                        kWriteSingleRegister};
    // The caller's buffer is exactly as large as it says, so that a byte
    // stored past it is caught.
    std::vector<uint8_t> buffer(data[3]);
    Request r;
    r.slave = data[0] == 0xFF ? 0x101 : data[0];
    r.function = functions[data[1] % 3];
    r.address = 0x0100u * data[2];
    r.value = data[2];
    r.buffer = buffer.data();
    r.bufferSize = static_cast<uint32_t>(buffer.size());
    const size_t chunk = 1 + data[4] % 32;
    const uint8_t* answer = data + 5;
    const size_t answerSize = size - 5;

    RtuFramer rtu;
    feedSerial(rtu, r, answer, answerSize, chunk);
    AsciiFramer ascii;
    feedSerial(ascii, r, answer, answerSize, chunk);

    if (answerSize < kFrameBufferSize) {
        const uint16_t transaction = static_cast<uint16_t>(data[1] << 8 | data[2]);
        const TcpScan scan = scanTcpAnswer(r, transaction, answer, answerSize);
        if (scan.progress == Progress::Complete) {
            expect(scan.offset + scan.size <= answerSize);
            checkResult(r, checkTcpAnswer(r, answer + scan.offset, scan.size).result, false);
        }
    }
    return 0;
}

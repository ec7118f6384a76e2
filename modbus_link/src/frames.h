#pragma once
// Modbus framing for the three framings the library speaks: RTU and ASCII on
// a serial line, Modbus/TCP on a socket. Pure code without I/O: it builds
// request frames and judges answers; the transports only move bytes.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace hl20 {

// Both frame buffers of a link hold at most this many bytes.
constexpr size_t kFrameBufferSize = 1024;

constexpr uint8_t kReadHoldingRegisters = 0x03;
constexpr uint8_t kReadInputRegisters = 0x04;
constexpr uint8_t kWriteSingleRegister = 0x06;
// An answer whose function code has this bit set is an exception answer.
constexpr uint8_t kExceptionBit = 0x80;

// One request exactly as the caller gave it. Only the low 8 bits of `slave`
// and the low 16 bits of `address` and `value` go on the wire, but the
// answer's address byte is compared with the whole `slave`, so a slave
// above 255 is never answered successfully.
struct Request
{
    uint32_t slave = 0;
    uint8_t function = 0;
    uint32_t address = 0;      // first register (reads) or register (write)
    uint32_t value = 0;        // register count (reads) or value (write)
    uint8_t* buffer = nullptr; // reads: where the data bytes go
    uint32_t bufferSize = 0;   // reads: size of `buffer` in bytes

    bool isWrite() const { return function == kWriteSingleRegister; }
};

// What an answer amounts to: `result` is what the request returns (1 for a
// confirmed write, the byte count for a read, or a negative code); for an
// exception answer `exceptionCode` holds the device's code.
struct Outcome
{
    int32_t result = 0;
    uint8_t exceptionCode = 0;
};

enum class Progress {
    More,      // keep collecting
    Complete,  // a whole answer is in; check it
    Malformed, // wrong address, function or length: give up at once
    Overflow,  // the answer does not fit into the receive buffer
};

// Modbus CRC-16 (polynomial 0xA001 reflected, initial 0xFFFF). On the wire
// the low byte goes first, as the Modbus serial line standard says.
uint16_t crc16(const uint8_t* data, size_t size);

// Modbus ASCII LRC: the two's complement of the 8-bit sum of the bytes.
uint8_t lrc(const uint8_t* bytes, size_t size);

// Decodes one hex character without validation: '0'-'9', 'A'-'F' and
// 'a'-'f' give their values, anything else some nibble. A garbled character
// is left for the LRC to catch, as devices in the field expect.
uint8_t hexNibble(uint8_t character);
// Two hex characters, high nibble first.
uint8_t hexByte(const uint8_t* characters);

constexpr size_t kRtuRequestSize = 8;
constexpr size_t kAsciiRequestSize = 17;
constexpr size_t kTcpRequestSize = 12;

// address, function, register, count/value, CRC low, CRC high.
void buildRtuRequest(const Request& request, uint8_t out[kRtuRequestSize]);
// ':', the RTU fields and the LRC as upper-case hex, CR, LF.
void buildAsciiRequest(const Request& request, uint8_t out[kAsciiRequestSize]);
// Modbus/TCP application header (transaction, protocol 0, length 6, unit)
// followed by function, register and count/value; all high byte first.
void buildTcpRequest(const Request& request, uint16_t transaction, uint8_t out[kTcpRequestSize]);

// How long characters take on a serial line: each carries a start bit, its
// data bits, a parity bit when there is one, and its stop bits.
class LineTiming
{
public:
    LineTiming(uint32_t baud, uint32_t bitsPerCharacter);
    // `count` characters back to back.
    std::chrono::nanoseconds characters(size_t count) const;
    // The silence that ends an RTU frame: 3.5 characters, and 1.75 ms above
    // 19200 bit/s, as the Modbus serial line standard fixes it.
    std::chrono::nanoseconds silentInterval() const;

private:
    uint64_t m_bitsTimesBillion;
    uint32_t m_baud;
};

// The answer side of one serial framing: collects the bytes read from the
// line, says when the answer is complete and then judges it.
class SerialFramer
{
public:
    virtual ~SerialFramer() = default;
    // Writes the request frame to `out` (room for kAsciiRequestSize bytes)
    // and returns its size.
    virtual size_t buildRequest(const Request& request, uint8_t* out) const = 0;
    // The characters of the longest answer a device may give to `request`:
    // its answer, or an exception when that is longer.
    virtual size_t longestAnswerCharacters(const Request& request) const = 0;
    // Forgets what was collected; call before each exchange.
    virtual void reset() = 0;
    // Takes the bytes of one read from the line.
    virtual Progress feed(const Request& request, const uint8_t* data, size_t size) = 0;
    // Judges a complete answer; for reads it stores the data bytes.
    virtual Outcome check(const Request& request) const = 0;
};

// RTU: the raw answer bytes. The expected length follows from the first
// three bytes: 8 for a write echo, byte count + 5 for a read, 5 for an
// exception; a foreign address or function ends the exchange at once.
class RtuFramer final : public SerialFramer
{
public:
    size_t buildRequest(const Request& request, uint8_t* out) const override;
    size_t longestAnswerCharacters(const Request& request) const override;
    void reset() override;
    Progress feed(const Request& request, const uint8_t* data, size_t size) override;
    Outcome check(const Request& request) const override;

private:
    uint8_t m_bytes[kFrameBufferSize];
    size_t m_fill = 0;
    size_t m_expected = 0;
};

// ASCII: the characters between ':' and CR LF. Noise before ':' is skipped,
// a new ':' restarts the frame, a CR or LF out of place drops what was
// collected, and a frame shorter than 5 characters is ignored.
class AsciiFramer final : public SerialFramer
{
public:
    size_t buildRequest(const Request& request, uint8_t* out) const override;
    size_t longestAnswerCharacters(const Request& request) const override;
    void reset() override;
    Progress feed(const Request& request, const uint8_t* data, size_t size) override;
    Outcome check(const Request& request) const override;

private:
    enum class State { Outside, Collecting, CarriageReturn, Ended };
    State m_state = State::Outside;
    uint8_t m_chars[kFrameBufferSize];
    size_t m_count = 0;
};

// Where the answer to a Modbus/TCP request stands in the receive buffer.
struct TcpScan
{
    Progress progress = Progress::More;
    size_t offset = 0; // Complete: where the frame starts
    size_t size = 0;   // Complete: 6 + its length field
};

// Looks through the bytes received since the request was sent. Frames with
// another transaction identifier or a protocol identifier other than 0 are
// skipped (late answers to earlier requests); the first frame that carries
// ours must come from `request.slave` and have a sane length field.
TcpScan scanTcpAnswer(const Request& request, uint16_t transaction, const uint8_t* data,
                      size_t size);
// Judges the frame that scanTcpAnswer found; for reads it stores the data.
Outcome checkTcpAnswer(const Request& request, const uint8_t* frame, size_t size);

} // namespace hl20

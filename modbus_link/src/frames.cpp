#include "frames.h"

#include "hl20dll.h"

#include <algorithm>
#include <cstring>

namespace hl20 {
namespace {

uint8_t high(uint32_t v)
{
    return static_cast<uint8_t>((v >> 8) & 0xFF);
}
uint8_t low(uint32_t v)
{
    return static_cast<uint8_t>(v & 0xFF);
}
uint16_t bigEndian16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// The six bytes that every request of the three framings carries.
void putPdu(const Request& request, uint8_t out[6])
{
    out[0] = low(request.slave);
    out[1] = request.function;
    out[2] = high(request.address);
    out[3] = low(request.address);
    out[4] = high(request.value);
    out[5] = low(request.value);
}

void putHex(uint8_t byte, uint8_t* out)
{
    static const char digits[] = "0123456789ABCDEF";
    out[0] = static_cast<uint8_t>(digits[byte >> 4]);
    out[1] = static_cast<uint8_t>(digits[byte & 0x0F]);
}

// A write is confirmed when the answer repeats the register and value that
// the request carried (`echo`: four bytes, high byte first).
Outcome writeEcho(const Request& request, const uint8_t* echo)
{
    uint8_t sent[6];
    putPdu(request, sent);
    return {std::memcmp(echo, sent + 2, 4) == 0 ? HL20_WRITE_CONFIRMED : HL20_WRITE_MISMATCH, 0};
}

// A read answer stores nothing unless the caller's buffer holds it.
Outcome deliver(const Request& request, const uint8_t* data, uint32_t byteCount)
{
    if (byteCount > 0)
        std::memcpy(request.buffer, data, byteCount);
    return {static_cast<int32_t>(byteCount), 0};
}

} // namespace

uint16_t crc16(const uint8_t* data, size_t size)
{
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : (crc >> 1);
    }
    return crc;
}

uint8_t lrc(const uint8_t* bytes, size_t size)
{
    uint8_t sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum = static_cast<uint8_t>(sum + bytes[i]);
    return static_cast<uint8_t>(-sum);
}

uint8_t hexNibble(uint8_t character)
{
    int v = character;
    if (v >= '0')
        v -= '0';
    if (v >= 17) // 'A' and above
        v -= 7;
    if (v >= 42) // 'a' and above
        v -= 32;
    return static_cast<uint8_t>(v & 0x0F);
}

uint8_t hexByte(const uint8_t* characters)
{
    return static_cast<uint8_t>((hexNibble(characters[0]) << 4) | hexNibble(characters[1]));
}

void buildRtuRequest(const Request& request, uint8_t out[kRtuRequestSize])
{
    putPdu(request, out);
    const uint16_t crc = crc16(out, 6);
    out[6] = low(crc);
    out[7] = high(crc);
}

void buildAsciiRequest(const Request& request, uint8_t out[kAsciiRequestSize])
{
    uint8_t pdu[6];
    putPdu(request, pdu);
    out[0] = ':';
    for (size_t i = 0; i < 6; ++i)
        putHex(pdu[i], out + 1 + 2 * i);
    putHex(lrc(pdu, 6), out + 13);
    out[15] = '\r';
    out[16] = '\n';
}

void buildTcpRequest(const Request& request, uint16_t transaction, uint8_t out[kTcpRequestSize])
{
    out[0] = high(transaction);
    out[1] = low(transaction);
    out[2] = 0; // protocol identifier: Modbus
    out[3] = 0;
    out[4] = 0; // length of what follows: unit identifier and the 5-byte PDU
    out[5] = 6;
    putPdu(request, out + 6);
}

// --- Serial line timing ----------------------------------------------------

namespace {

constexpr uint64_t kBillion = 1000000000;
// Above 19200 bit/s the silent interval no longer shrinks with the character.
constexpr uint32_t kFixedIntervalAbove = 19200;
constexpr std::chrono::nanoseconds kFixedSilentInterval{1750000};

// The data bytes of a read's answer: twice the count, as far as the one-byte
// byte count reaches.
size_t answerDataBytes(const Request& request)
{
    return request.isWrite() ? 0 : size_t(std::min<uint64_t>(2 * uint64_t(request.value), 255));
}

} // namespace

LineTiming::LineTiming(uint32_t baud, uint32_t bitsPerCharacter)
    : m_bitsTimesBillion(uint64_t(bitsPerCharacter) * kBillion), m_baud(std::max(baud, 1u))
{
}

std::chrono::nanoseconds LineTiming::characters(size_t count) const
{
    return std::chrono::nanoseconds(int64_t(uint64_t(count) * m_bitsTimesBillion / m_baud));
}

std::chrono::nanoseconds LineTiming::silentInterval() const
{
    if (m_baud > kFixedIntervalAbove)
        return kFixedSilentInterval;
    return std::chrono::nanoseconds(int64_t(7 * m_bitsTimesBillion / (2 * uint64_t(m_baud))));
}

// --- RTU -------------------------------------------------------------------

size_t RtuFramer::buildRequest(const Request& request, uint8_t* out) const
{
    buildRtuRequest(request, out);
    return kRtuRequestSize;
}

size_t RtuFramer::longestAnswerCharacters(const Request& request) const
{
    // Address, function, byte count, data, CRC; a write echoes 6 bytes and
    // its CRC; an exception is 5 bytes.
    return request.isWrite() ? 8 : 5 + answerDataBytes(request);
}

void RtuFramer::reset()
{
    m_fill = 0;
    m_expected = 0;
}

Progress RtuFramer::feed(const Request& request, const uint8_t* data, size_t size)
{
    if (m_fill + size >= kFrameBufferSize)
        return Progress::Overflow;
    std::memcpy(m_bytes + m_fill, data, size);
    m_fill += size;
    // Address, function and the byte count or exception code decide the
    // length; an exception answer is the shortest frame at 5 bytes.
    if (m_fill < 5)
        return Progress::More;
    if (m_bytes[0] != request.slave)
        return Progress::Malformed;
    const uint8_t function = m_bytes[1];
    if (function == request.function)
        m_expected = request.isWrite() ? 8 : size_t{m_bytes[2]} + 5;
    else if (function & kExceptionBit)
        m_expected = 5;
    else
        return Progress::Malformed;
    // Anything after the expected length is not part of the answer.
    return m_fill >= m_expected ? Progress::Complete : Progress::More;
}

Outcome RtuFramer::check(const Request& request) const
{
    const size_t n = m_expected;
    const uint16_t received = static_cast<uint16_t>(m_bytes[n - 2] | (m_bytes[n - 1] << 8));
    if (crc16(m_bytes, n - 2) != received)
        return {HL20_CHECKSUM, 0};
    if (m_bytes[1] & kExceptionBit)
        return {HL20_DEVICE_EXCEPTION, m_bytes[2]};
    if (request.isWrite())
        return writeEcho(request, m_bytes + 2);
    // The serial framings want room for one byte more than the data.
    const uint8_t byteCount = m_bytes[2];
    if (byteCount >= request.bufferSize)
        return {HL20_BUFFER_TOO_SMALL, 0};
    return deliver(request, m_bytes + 3, byteCount);
}

// --- ASCII -----------------------------------------------------------------

size_t AsciiFramer::buildRequest(const Request& request, uint8_t* out) const
{
    buildAsciiRequest(request, out);
    return kAsciiRequestSize;
}

size_t AsciiFramer::longestAnswerCharacters(const Request& request) const
{
    // ':', two characters per byte of the RTU fields and the LRC, CR LF;
    // an exception has 11.
    return request.isWrite() ? kAsciiRequestSize : 11 + 2 * answerDataBytes(request);
}

void AsciiFramer::reset()
{
    m_state = State::Outside;
    m_count = 0;
}

Progress AsciiFramer::feed(const Request&, const uint8_t* data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        const uint8_t c = data[i];
        if (c == ':') {
            m_state = State::Collecting;
            m_count = 0;
            continue;
        }
        switch (m_state) {
        case State::Collecting:
            if (c == '\r') {
                m_state = State::CarriageReturn;
            } else if (c == '\n') {
                m_state = State::Outside;
                m_count = 0;
            } else {
                if (m_count + 1 >= kFrameBufferSize)
                    return Progress::Overflow;
                m_chars[m_count++] = c;
            }
            break;
        case State::CarriageReturn:
            if (c == '\n') {
                m_state = State::Ended;
                // A frame too short to hold address, function and LRC is
                // noise; the rest of this read may still hold the answer.
                if (m_count >= 5)
                    return Progress::Complete;
            } else {
                m_state = State::Outside;
                m_count = 0;
            }
            break;
        case State::Outside:
        case State::Ended:
            m_state = State::Outside;
            m_count = 0;
            break;
        }
    }
    return Progress::More;
}

Outcome AsciiFramer::check(const Request& request) const
{
    const size_t n = m_count;
    if (hexByte(m_chars) != request.slave)
        return {HL20_MALFORMED, 0};
    const uint8_t function = hexByte(m_chars + 2);
    size_t expected = 0;
    if (function == request.function) {
        // A read answer's length follows from its byte count, so it needs
        // at least the 8 characters of the shortest answer to be judged.
        if (request.isWrite())
            expected = 14;
        else if (n >= 8)
            expected = 2 * size_t{hexByte(m_chars + 4)} + 8;
    } else if (function & kExceptionBit) {
        expected = 8;
    }
    if (expected == 0 || n != expected)
        return {HL20_MALFORMED, 0};

    uint8_t bytes[kFrameBufferSize / 2];
    const size_t byteCount = (n - 2) / 2;
    for (size_t i = 0; i < byteCount; ++i)
        bytes[i] = hexByte(m_chars + 2 * i);
    if (lrc(bytes, byteCount) != hexByte(m_chars + n - 2))
        return {HL20_CHECKSUM, 0};

    if (function & kExceptionBit)
        return {HL20_DEVICE_EXCEPTION, bytes[2]};
    if (request.isWrite())
        return writeEcho(request, bytes + 2);
    const uint8_t dataCount = bytes[2];
    if (dataCount >= request.bufferSize)
        return {HL20_BUFFER_TOO_SMALL, 0};
    return deliver(request, bytes + 3, dataCount);
}

// --- Modbus/TCP ------------------------------------------------------------

// The length field counts the unit identifier and the PDU; a Modbus PDU is
// at most 253 bytes and an answer holds at least function and one byte.
constexpr uint16_t kMinTcpLength = 3;
constexpr uint16_t kMaxTcpLength = 254;

TcpScan scanTcpAnswer(const Request& request, uint16_t transaction, const uint8_t* data,
                      size_t size)
{
    size_t offset = 0;
    while (size >= offset + 7) {
        const uint8_t* frame = data + offset;
        const uint16_t length = bigEndian16(frame + 4);
        if (bigEndian16(frame) != transaction || bigEndian16(frame + 2) != 0) {
            offset += 6 + size_t{length};
            continue;
        }
        if (frame[6] != request.slave || length < kMinTcpLength || length > kMaxTcpLength)
            return {Progress::Malformed, offset, 0};
        if (size < offset + 6 + length)
            return {Progress::More, offset, 0};
        return {Progress::Complete, offset, size_t{6} + length};
    }
    return {Progress::More, offset, 0};
}

Outcome checkTcpAnswer(const Request& request, const uint8_t* frame, size_t size)
{
    const uint8_t function = frame[7];
    if (function & kExceptionBit)
        return {HL20_DEVICE_EXCEPTION, frame[8]};
    // An answer to another function would hand the caller values of another
    // register table.
    if (function != request.function)
        return {HL20_MALFORMED, 0};
    if (request.isWrite())
        return size < 12 ? Outcome{HL20_MALFORMED, 0} : writeEcho(request, frame + 8);
    // A byte count beyond the frame would deliver bytes that are not part
    // of this answer.
    const uint8_t byteCount = frame[8];
    if (size_t{9} + byteCount > size)
        return {HL20_MALFORMED, 0};
    if (byteCount > request.bufferSize)
        return {HL20_BUFFER_TOO_SMALL, 0};
    return deliver(request, frame + 9, byteCount);
}

} // namespace hl20

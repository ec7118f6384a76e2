// What the scripted peer does alike on every platform: answers without a
// script, and the frame helpers of the scripts.

#include "scripted_peer.h"

namespace {

uint16_t crc(const Bytes& data)
{
    // Bitwise Modbus CRC, written out again here rather than borrowed from
    // the library under test.
    uint16_t c = 0xFFFF;
    // Modbus CRC-16: start at 0xFFFF, reflected polynomial 0xA001, one bit shifted at a time.
    for (uint8_t b : data) {
        c ^= b;
        for (int i = 0; i < 8; ++i)
            c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
    }
    return c;
}

} // namespace

Bytes withCrc(Bytes frame)
{
    const uint16_t c = crc(frame);
    frame.push_back(static_cast<uint8_t>(c & 0xFF));
    frame.push_back(static_cast<uint8_t>(c >> 8));
    return frame;
}

Bytes asciiFrame(Bytes bytes)
{
    uint8_t sum = 0;
    for (uint8_t b : bytes)
        sum = static_cast<uint8_t>(sum + b);
    // The LRC is the two's complement of the byte sum: for 01 03 the sum is 4 and the LRC 0xFC, so
    // the frame reads :0103FC then CR LF.
    bytes.push_back(static_cast<uint8_t>(-sum));
    Bytes out{':'};
    static const char digits[] = "0123456789ABCDEF";
    for (uint8_t b : bytes) {
        out.push_back(static_cast<uint8_t>(digits[b >> 4]));
        out.push_back(static_cast<uint8_t>(digits[b & 15]));
    }
    out.push_back('\r');
    out.push_back('\n');
    return out;
}

Bytes asText(const char* text)
{
    Bytes out;
    for (const char* p = text; *p; ++p)
        out.push_back(static_cast<uint8_t>(*p));
    return out;
}

Bytes tcpFrame(uint16_t transaction, uint8_t unit, const Bytes& pdu, uint16_t protocol)
{
    // The length field counts the unit byte and the PDU: a 5-byte PDU gives 6.
    const size_t length = pdu.size() + 1;
    // Every header field goes big-endian.
    Bytes out{static_cast<uint8_t>(transaction >> 8),
              static_cast<uint8_t>(transaction & 0xFF),
              static_cast<uint8_t>(protocol >> 8),
              static_cast<uint8_t>(protocol & 0xFF),
              static_cast<uint8_t>(length >> 8),
              static_cast<uint8_t>(length & 0xFF),
              unit};
    for (uint8_t b : pdu)
        out.push_back(b);
    return out;
}

uint16_t tcpTransaction(const Bytes& request)
{
    // The transaction id is the request's first two bytes, big-endian; at throws on a request
    // shorter than two.
    return static_cast<uint16_t>((request.at(0) << 8) | request.at(1));
}

void ScriptedPeer::enqueue(ScriptedAnswer answer)
{
    // The lambda keeps its own copy of answer and returns it whatever the request.
    enqueue([answer](const Bytes&) { return answer; });
}

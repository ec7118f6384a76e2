/*
 * Converts a Modbus request PDU into a ModbusRequest, and an answer back into a PDU, with every
 * register word sent high byte first. decodeRequestPdu checks each function's minimum length
 * before it reads any fields. encodeAnswerPdu echoes fields from the request and takes register
 * values only from the answer.
 */
#include "modbus_request.h"

namespace hlc20 {

namespace {

uint16_t word(const uint8_t* p)
{
    // For example, the bytes 0x00 0x96 give 150.
    return uint16_t((p[0] << 8) | p[1]); // Modbus sends the high byte first
}

void putWord(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v & 0xFF));
}

} // namespace

std::optional<ModbusRequest> decodeRequestPdu(const uint8_t* pdu, size_t length)
{
    if (length < 1)
        return std::nullopt;
    ModbusRequest r;
    r.function = pdu[0];
    switch (r.function) {
    case kFnReadHolding:
    case kFnReadInput:
        if (length < 5)
            return std::nullopt;
        r.first = word(pdu + 1);
        r.count = word(pdu + 3);
        break;
    case kFnWriteSingle:
        if (length < 5)
            return std::nullopt;
        r.first = word(pdu + 1);
        r.count = 1;
        r.values.push_back(word(pdu + 3));
        break;
    case kFnWriteMultiple: {
        if (length < 6)
            return std::nullopt;
        r.first = word(pdu + 1);
        r.count = word(pdu + 3);
        const size_t bytes = pdu[5];
        // For example, a count of 2 needs a byte count of 4 and a length of at least 10. On a
        // mismatch, first and count are kept, values stays empty and wellFormed is false; the
        // request is still returned, not nullopt.
        if (bytes != size_t(r.count) * 2 || length < 6 + bytes) {
            r.wellFormed = false;
            break;
        }
        for (size_t i = 0; i < r.count; ++i)
            r.values.push_back(word(pdu + 6 + 2 * i));
        break;
    }
    // An unknown function still decodes, with only the function set.
    default:
        break;
    }
    return r;
}

std::vector<uint8_t> encodeAnswerPdu(const ModbusRequest& request, const ModbusAnswer& answer)
{
    std::vector<uint8_t> out;
    if (answer.exception != 0) {
        out.push_back(uint8_t(request.function | 0x80));
        out.push_back(answer.exception);
        return out;
    }
    out.push_back(request.function);
    switch (request.function) {
    case kFnReadHolding:
    case kFnReadInput:
        // The byte count comes from the answer's values, not from request.count.
        out.push_back(uint8_t(answer.values.size() * 2));
        for (uint16_t v : answer.values)
            putWord(out, v);
        break;
    case kFnWriteSingle:
        putWord(out, request.first);
        // An empty values list echoes 0.
        putWord(out, request.values.empty() ? 0 : request.values.front());
        break;
    case kFnWriteMultiple:
        putWord(out, request.first);
        putWord(out, request.count);
        break;
    default:
        break;
    }
    return out;
}

} // namespace hlc20

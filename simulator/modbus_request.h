#pragma once
// A request as the device understands it, apart from any framing: the
// function, its registers and values, and the answer the device gives. RTU and
// TCP hand the PDU over from libmodbus, ASCII from its own framing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace hlc20 {

constexpr uint8_t kFnReadHolding = 0x03;
constexpr uint8_t kFnReadInput = 0x04;
constexpr uint8_t kFnWriteSingle = 0x06;
constexpr uint8_t kFnWriteMultiple = 0x10;

struct ModbusRequest
{
    uint8_t function = 0;
    uint16_t first = 0;           // first register
    uint16_t count = 0;           // registers read or written
    bool wellFormed = true;       // false: a known function with inconsistent fields
    std::vector<uint16_t> values; // values written
};

struct ModbusAnswer
{
    bool heard = true;            // false: silenced or restarting, nothing goes back
    uint8_t exception = 0;        // 0: a normal answer
    std::vector<uint16_t> values; // registers read
};

// Decodes a request PDU (function code first). Returns nullopt when the PDU is
// too short to carry its function's fields; an unknown function decodes to a
// request with only the function set.
std::optional<ModbusRequest> decodeRequestPdu(const uint8_t* pdu, size_t length);

// The answer PDU for `request` (function code first), as the Modbus standard
// lays it out: byte count and registers for a read, the echo of the register
// and value (or count) for a write, function | 0x80 and the code for an
// exception.
std::vector<uint8_t> encodeAnswerPdu(const ModbusRequest& request, const ModbusAnswer& answer);

} // namespace hlc20

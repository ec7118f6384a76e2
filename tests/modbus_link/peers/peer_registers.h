#pragma once
// The register contents every test server starts with, so a test knows
// what a read must deliver. pymodbus_ascii_server.py fills its tables by
// the same rule.

#include <cstdint>
#include <vector>

constexpr unsigned kPeerRegisterCount = 300;

inline uint16_t holdingValue(unsigned reg)
{
    return static_cast<uint16_t>(0xA000 + 7 * reg);
}
inline uint16_t inputValue(unsigned reg)
{
    return static_cast<uint16_t>(0x5000 + 3 * reg);
}

// The data bytes of a read answer: each register high byte first.
inline std::vector<uint8_t> registerBytes(uint8_t function, unsigned first, unsigned count)
{
    std::vector<uint8_t> bytes;
    for (unsigned r = first; r < first + count; ++r) {
        const uint16_t v = function == 0x03 ? holdingValue(r) : inputValue(r);
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    }
    return bytes;
}

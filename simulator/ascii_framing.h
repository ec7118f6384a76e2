#pragma once
// Modbus ASCII on the device side: a frame is ':' followed by the address, the
// PDU and the LRC, two upper-case hex characters per byte, and CR LF. The
// device drops anything it cannot read as such a frame, as a slave on a
// shared line must.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hlc20 {

// Two's complement of the 8-bit sum: the check of an ASCII frame.
uint8_t asciiLrc(const uint8_t* bytes, size_t length);

// ':' + hex(bytes) + hex(LRC) + "\r\n"; `bytes` starts with the address.
std::string encodeAsciiFrame(const std::vector<uint8_t>& bytes);

class AsciiFrameReader
{
public:
    // The longest frame: address, function, 252 data bytes and the LRC.
    static constexpr size_t kMaxChars = 2 * 256;

    // Takes received bytes; returns the frames completed by them, each the
    // decoded bytes from the address up to (without) the LRC. Frames with bad
    // characters, an odd length or a wrong LRC are dropped.
    std::vector<std::vector<uint8_t>> feed(const uint8_t* data, size_t length);
    void reset();

private:
    enum class State { Idle, Collecting, SawCr };
    State m_state = State::Idle;
    std::string m_chars;
};

} // namespace hlc20

/*
 * Encodes and decodes Modbus ASCII frames for the simulated device. encodeAsciiFrame hex-encodes
 * the bytes and appends their LRC. AsciiFrameReader is a three-state machine that keeps undecoded
 * hex characters between feed calls, so a frame split across reads is still found. The LRC is
 * checked only once CR LF closes a frame.
 */
#include "ascii_framing.h"

namespace hlc20 {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void appendHex(std::string& out, uint8_t b)
{
    static const char digits[] = "0123456789ABCDEF";
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0x0F]);
}

} // namespace

uint8_t asciiLrc(const uint8_t* bytes, size_t length)
{
    uint8_t sum = 0;
    for (size_t i = 0; i < length; ++i)
        sum = uint8_t(sum + bytes[i]);
    // Sum of 0x01 and 0x03 is 0x04; its negation is 0xFC, so all bytes plus the LRC add to zero
    // modulo 256.
    return uint8_t(-sum);
}

std::string encodeAsciiFrame(const std::vector<uint8_t>& bytes)
{
    std::string out = ":";
    for (uint8_t b : bytes)
        appendHex(out, b);
    appendHex(out, asciiLrc(bytes.data(), bytes.size()));
    out += "\r\n";
    return out;
}

void AsciiFrameReader::reset()
{
    m_state = State::Idle;
    m_chars.clear();
}

std::vector<std::vector<uint8_t>> AsciiFrameReader::feed(const uint8_t* data, size_t length)
{
    std::vector<std::vector<uint8_t>> frames;
    for (size_t i = 0; i < length; ++i) {
        const char c = char(data[i]);
        if (c == ':') { // a colon always starts a new frame
            m_state = State::Collecting;
            m_chars.clear();
            continue;
        }
        switch (m_state) {
        case State::Idle:
            break;
        case State::Collecting:
            if (c == '\r') {
                m_state = State::SawCr;
            } else if (hexValue(c) < 0 || m_chars.size() >= kMaxChars) {
                reset();
            } else {
                m_chars.push_back(c);
            }
            break;
        case State::SawCr: {
            // Copied first because reset() clears m_chars.
            const std::string chars = m_chars;
            reset();
            // Address, function and LRC at least, in whole bytes.
            if (c != '\n' || chars.size() < 6 || chars.size() % 2 != 0)
                break;
            std::vector<uint8_t> bytes;
            for (size_t k = 0; k < chars.size(); k += 2)
                bytes.push_back(uint8_t(hexValue(chars[k]) << 4 | hexValue(chars[k + 1])));
            // The last decoded byte is the LRC: ":0103FC\r\n" gives 01 03 FC, and the LRC of 01 03
            // is FC, so the frame {01, 03} is returned.
            const uint8_t lrc = bytes.back();
            bytes.pop_back();
            if (asciiLrc(bytes.data(), bytes.size()) == lrc)
                frames.push_back(std::move(bytes));
            break;
        }
        }
    }
    return frames;
}

} // namespace hlc20

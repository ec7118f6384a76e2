// The device side of Modbus ASCII: which character streams make a request.

#include "simulator/ascii_framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace hlc20;

namespace {

using Bytes = std::vector<uint8_t>;

// Reads the string's characters as raw bytes, so bytes above 0x7F such as "\xff" pass through
// unchanged. It returns every frame the reader completed during this one call. The reader keeps
// partial input between calls.
std::vector<Bytes> feed(AsciiFrameReader& r, const std::string& s)
{
    return r.feed(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

} // namespace

// A frame is a colon, then the address and PDU as hex, then the LRC, then CR LF. The LRC is the
// two's complement of the byte sum: 0x01+0x06+0x00+0xED+0x00+0x01 = 0xF5, and 0x100-0xF5 = 0x0B.
TEST(SimAsciiFraming, EncodesAddressPduLrcAndLineEnd)
{
    // Write 1 to register 237 at slave 1: the LRC is 0x0B.
    EXPECT_EQ(encodeAsciiFrame({0x01, 0x06, 0x00, 0xED, 0x00, 0x01}), ":010600ED00010B\r\n");
    // An exception reply: 0x01+0x83+0x02 = 0x86, so the LRC is 0x100-0x86 = 0x7A.
    EXPECT_EQ(encodeAsciiFrame({0x01, 0x83, 0x02}), ":0183027A\r\n");
    // With no bytes the sum is 0, and so is its negation.
    EXPECT_EQ(asciiLrc(nullptr, 0), 0);
}

// Frames come back as address plus PDU, without the LRC. For ":010300000002FA" the six bytes sum
// to 0x06 and their LRC is 0xFA, so the reader accepts them and returns read0. Changing one
// character, dropping one, or giving a bad line end yields nothing.
TEST(SimAsciiFraming, ReaderAcceptsOnlyWholeCheckedFrames)
{
    const Bytes read0 = {0x01, 0x03, 0x00, 0x00, 0x00, 0x02};
    struct Case
    {
        const char* name;
        std::string stream;
        std::vector<Bytes> frames;
    };
    const std::string good = ":010300000002FA\r\n";
    // In the too-long row, a body made only of zeros would have a correct LRC of 00, so only its
    // length can make the reader reject it. In the "a colon restarts" row, the second colon throws
    // away the half frame before it.
    const Case cases[] = {
        {"plain", good, {read0}},
        {"lower-case hex", ":010300000002fa\r\n", {read0}},
        {"noise before the colon", "xx\r\n\xff" + good, {read0}},
        {"a colon restarts", ":0103:010300000002FA\r\n", {read0}},
        {"two in one read", good + good, {read0, read0}},
        {"wrong LRC", ":010300000002FB\r\n", {}},
        {"odd length", ":010300000002F\r\n", {}},
        {"not hex", ":0103000000G2FA\r\n", {}},
        {"LF without CR", ":010300000002FA\n", {}},
        {"CR without LF", ":010300000002FA\rX", {}},
        {"too short", ":01FF\r\n", {}},
        {"no end yet", ":010300000002FA", {}},
        {"too long", ":" + std::string(AsciiFrameReader::kMaxChars + 2, '0') + "\r\n", {}},
    };
    for (const Case& c : cases) {
        AsciiFrameReader r;
        // Each case starts from a fresh reader. Feeding a good frame afterwards checks that no
        // rejected input leaves the reader stuck or out of step.
        EXPECT_EQ(feed(r, c.stream), c.frames) << c.name;
        // Whatever came before, the reader is ready for the next good frame.
        EXPECT_EQ(feed(r, good), std::vector<Bytes>{read0}) << c.name;
    }
}

// The frame is fed one character per call. It must appear exactly once, when its closing LF
// arrives, and decode to six bytes.
TEST(SimAsciiFraming, FrameSplitAcrossReadsIsJoined)
{
    AsciiFrameReader r;
    const std::string good = ":010300000002FA\r\n";
    std::vector<Bytes> all;
    for (char c : good) {
        const auto frames = feed(r, std::string(1, c));
        all.insert(all.end(), frames.begin(), frames.end());
    }
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].size(), 6u);
}

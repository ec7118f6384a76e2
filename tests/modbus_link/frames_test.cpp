// The framing on its own: checksums against published values, request
// frames byte for byte, and how the answer collectors judge what arrives
// in pieces. Faults seen through a real line are in faults_test.cpp.

#include "frames.h"
#include "hl20dll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace hl20;
using Bytes = std::vector<uint8_t>;

namespace {

// The characters of `s` as bytes, without a terminating zero, so "123456789" gives nine bytes.
Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Builds a request for the framing functions alone; the register count goes into `value`, and the
// buffer defaults to none with size 0 for tests that check frames but store no data.
Request readRequest(uint32_t slave, uint8_t function, uint32_t first, uint32_t count,
                    uint8_t* buffer = nullptr, uint32_t size = 0)
{
    Request r;
    r.slave = slave;
    r.function = function;
    r.address = first;
    r.value = count;
    r.buffer = buffer;
    r.bufferSize = size;
    return r;
}

// Reuses readRequest: the register goes into `address` and the value into `value`, so -1 becomes
// 0xFFFFFFFF before the frame builders cut it down.
Request writeRequest(uint32_t slave, uint32_t reg, int32_t value)
{
    return readRequest(slave, kWriteSingleRegister, reg, static_cast<uint32_t>(value));
}

} // namespace

TEST(Checksums, MatchPublishedValues)
{
    const Bytes check = text("123456789");
    EXPECT_EQ(crc16(check.data(), check.size()), 0x4B37); // CRC-16/MODBUS check value
    // With no bytes the CRC stays at its starting value.
    EXPECT_EQ(crc16(nullptr, 0), 0xFFFF);
    const Bytes write{0x01, 0x06, 0x00, 0xED, 0x00, 0x01};
    // The bytes sum to 0x01+0x06+0xED+0x01 = 0xF5, and the LRC is its two's complement, 0x0B.
    EXPECT_EQ(lrc(write.data(), write.size()), 0x0B);
    // 0x80+0x80 wraps to 0x00, whose complement is also 0x00.
    const Bytes zeroSum{0x80, 0x80};
    EXPECT_EQ(lrc(zeroSum.data(), zeroSum.size()), 0x00);
}

TEST(Checksums, HexDecodingTakesBothCases)
{
    // hexByte reads two characters from the pointer, so "AF" and "af" must decode alike.
    const Bytes upper = text("09AFaf");
    EXPECT_EQ(hexByte(upper.data()), 0x09);
    EXPECT_EQ(hexByte(upper.data() + 2), 0xAF);
    EXPECT_EQ(hexByte(upper.data() + 4), 0xAF);
}

// One request with the bytes it must become in each framing; `transaction` goes only into the
// Modbus/TCP header.
struct GoldenRequest
{
    const char* name;
    Request request;
    uint16_t transaction;
    Bytes rtu;
    Bytes ascii;
    Bytes tcp;
};

// Lets gtest show a failing case by its name instead of dumping the whole struct.
void PrintTo(const GoldenRequest& g, std::ostream* os)
{
    *os << g.name;
}

class RequestFrames : public ::testing::TestWithParam<GoldenRequest>
{
};

TEST_P(RequestFrames, AreBuiltByteForByte)
{
    const GoldenRequest& g = GetParam();
    // Whole arrays are compared, so each builder must produce exactly its frame's size: 8 RTU
    // bytes, 17 ASCII characters and 12 TCP bytes, as in the golden vectors.
    uint8_t rtu[kRtuRequestSize];
    uint8_t ascii[kAsciiRequestSize];
    uint8_t tcp[kTcpRequestSize];
    buildRtuRequest(g.request, rtu);
    buildAsciiRequest(g.request, ascii);
    buildTcpRequest(g.request, g.transaction, tcp);
    EXPECT_EQ(Bytes(rtu, rtu + sizeof rtu), g.rtu);
    EXPECT_EQ(Bytes(ascii, ascii + sizeof ascii), g.ascii);
    EXPECT_EQ(Bytes(tcp, tcp + sizeof tcp), g.tcp);
}

// In the TCP frames the length field is 6, counting the unit, the function and four bytes of
// address and value after the six-byte header; the last argument names each instance after its
// case.
INSTANTIATE_TEST_SUITE_P(
    Golden, RequestFrames,
    ::testing::Values(
        GoldenRequest{"read2From40",
                      readRequest(1, kReadHoldingRegisters, 40, 2),
                      1,
                      {0x01, 0x03, 0x00, 0x28, 0x00, 0x02, 0x44, 0x03},
                      text(":010300280002D2\r\n"),
                      {0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x28, 0x00, 0x02}},
        GoldenRequest{"write1To237",
                      writeRequest(1, 237, 1),
                      0xFFFF,
                      {0x01, 0x06, 0x00, 0xED, 0x00, 0x01, 0xD8, 0x3F},
                      text(":010600ED00010B\r\n"),
                      {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x06, 0x01, 0x06, 0x00, 0xED, 0x00, 0x01}},
        // Only the low 8 bits of the slave and the low 16 bits of register
        // and value go on the wire; -1 is the register value 0xFFFF.
        GoldenRequest{"lowBitsOnly",
                      writeRequest(0x1F7, 0x10096, -1),
                      0x1234,
                      {0xF7, 0x06, 0x00, 0x96, 0xFF, 0xFF, 0x7C, 0xC0},
                      text(":F7060096FFFF6F\r\n"),
                      {0x12, 0x34, 0x00, 0x00, 0x00, 0x06, 0xF7, 0x06, 0x00, 0x96, 0xFF, 0xFF}},
        GoldenRequest{"readInput",
                      readRequest(17, kReadInputRegisters, 0x0100, 0x7D),
                      0x8000,
                      {0x11, 0x04, 0x01, 0x00, 0x00, 0x7D, 0x33, 0x47},
                      text(":11040100007D6D\r\n"),
                      {0x80, 0x00, 0x00, 0x00, 0x00, 0x06, 0x11, 0x04, 0x01, 0x00, 0x00, 0x7D}}),
    [](const auto& info) { return std::string(info.param.name); });

// An RTU answer arrives byte by byte: it is complete exactly when its
// expected length is in, and a wrong address or function is known from
// the fifth byte on.
TEST(RtuFramer, DecidesOnTheByteThatSettlesIt)
{
    struct Case
    {
        const char* name;
        Request request;
        Bytes answer;
        size_t settlesAt; // bytes fed when the framer stops asking for more
        Progress progress;
    };
    // A read of 2 registers answers with slave, function, byte count 4, four data bytes and two
    // CRC bytes, 9 in all; a write echoes 8 bytes; an exception is slave, function|0x80, code and
    // CRC, 5 bytes. In slaveAbove255 the answer's address 1 equals the low 8 bits of 0x101 and is
    // still judged malformed.
    const Case cases[] = {
        {"read", readRequest(1, 3, 0, 2), {1, 3, 4, 0, 1, 0, 2, 0x2A, 0x32}, 9, Progress::Complete},
        {"write", writeRequest(1, 5, 7), {1, 6, 0, 5, 0, 7, 0xD8, 0x09}, 8, Progress::Complete},
        {"exception", readRequest(1, 3, 0, 2), {1, 0x83, 2, 0xC0, 0xF1}, 5, Progress::Complete},
        {"foreignSlave", readRequest(1, 3, 0, 2), {2, 3, 4, 0, 1, 0, 2}, 5, Progress::Malformed},
        {"slaveAbove255",
         readRequest(0x101, 3, 0, 2),
         {1, 3, 4, 0, 1, 0, 2},
         5,
         Progress::Malformed},
        {"otherFunction", readRequest(1, 3, 0, 2), {1, 4, 4, 0, 1, 0, 2}, 5, Progress::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RtuFramer framer;
        framer.reset();
        Progress p = Progress::More;
        size_t fed = 0;
        // One byte per feed, stopping on the first answer other than More, so `fed` counts the
        // bytes the framer needed; an answer that runs out while More leaves `fed` at its full
        // size and More as the result.
        while (p == Progress::More && fed < c.answer.size())
            p = framer.feed(c.request, c.answer.data() + fed++, 1);
        EXPECT_EQ(p, c.progress);
        EXPECT_EQ(fed, c.settlesAt);
    }
}

TEST(RtuFramer, AnswerThatCannotFitOverflows)
{
    const Request r = readRequest(1, 3, 0, 2);
    RtuFramer framer;
    framer.reset();
    // Two header bytes plus kFrameBufferSize - 2 zeros fill the frame buffer exactly, and that
    // second feed reports Overflow.
    const Bytes start{1, 3};
    const Bytes flood(kFrameBufferSize - 2, 0);
    EXPECT_EQ(framer.feed(r, start.data(), start.size()), Progress::More);
    EXPECT_EQ(framer.feed(r, flood.data(), flood.size()), Progress::Overflow);
}

TEST(AsciiFramer, EndlessFrameOverflowsAndNoiseDoesNot)
{
    const Request r = readRequest(1, 3, 0, 2);
    AsciiFramer framer;
    framer.reset();
    // Bytes before a colon are thrown away however many arrive, here four buffers' worth, while
    // the same bytes after a colon, with no CR LF, fill the buffer.
    const Bytes noise(4 * kFrameBufferSize, 'x');
    EXPECT_EQ(framer.feed(r, noise.data(), noise.size()), Progress::More);
    const Bytes colon{':'};
    EXPECT_EQ(framer.feed(r, colon.data(), colon.size()), Progress::More);
    EXPECT_EQ(framer.feed(r, noise.data(), noise.size()), Progress::Overflow);
}

TEST(AsciiFramer, CompletesAcrossReadsAndOnlyOnCrLf)
{
    const Request r = readRequest(1, 3, 0, 1);
    AsciiFramer framer;
    framer.reset();
    // Slave 01, function 03, byte count 02, data 0102 and LRC F7, since 01+03+02+01+02 = 0x09 and
    // its complement is 0xF7; the CR in the second piece is not enough, only the LF in the third
    // completes the frame.
    const Bytes parts[] = {text(":0103"), text("020102F7\r"), text("\n")};
    EXPECT_EQ(framer.feed(r, parts[0].data(), parts[0].size()), Progress::More);
    EXPECT_EQ(framer.feed(r, parts[1].data(), parts[1].size()), Progress::More);
    EXPECT_EQ(framer.feed(r, parts[2].data(), parts[2].size()), Progress::Complete);
    uint8_t buffer[4] = {};
    Request withBuffer = r;
    withBuffer.buffer = buffer;
    withBuffer.bufferSize = sizeof buffer;
    // check reports the number of data bytes it stored, here the two of register value 0x0102.
    EXPECT_EQ(framer.check(withBuffer).result, 2);
    EXPECT_EQ(buffer[0], 0x01);
    EXPECT_EQ(buffer[1], 0x02);
}

// The Modbus/TCP scanner, on what the receive buffer may hold.
TEST(TcpScan, FindsOnlyOurCompleteFrame)
{
    const Request r = readRequest(1, 3, 0, 1);
    struct Case
    {
        const char* name;
        Bytes received;
        Progress progress;
        size_t offset;
        size_t size;
    };
    // Transaction 7, protocol 0, length 5 for unit, function, byte count and two data bytes: 6 + 5
    // = 11 bytes in all.
    const Bytes ours{0x00, 0x07, 0, 0, 0, 5, 1, 3, 2, 0xAB, 0xCD};
    // An answer with transaction 6, as left over from an earlier request, which the scanner must
    // step over.
    Bytes lateThenOurs{0x00, 0x06, 0, 0, 0, 5, 1, 3, 2, 0x11, 0x22};
    lateThenOurs.insert(lateThenOurs.end(), ours.begin(), ours.end());
    // `offset` is where the scan found our frame or where it stopped after skipping: 11 past one
    // skipped frame, 11 for a frame with protocol 1, and 6 + 0xFFFF = 65541 for the skipped frame
    // whose length field is 0xFFFF.
    const Case cases[] = {
        {"nothing", {}, Progress::More, 0, 0},
        {"headerOnly", Bytes(ours.begin(), ours.begin() + 7), Progress::More, 0, 0},
        {"complete", ours, Progress::Complete, 0, 11},
        {"lateThenOurs", lateThenOurs, Progress::Complete, 11, 11},
        {"lateOnly", Bytes(lateThenOurs.begin(), lateThenOurs.begin() + 11), Progress::More, 11, 0},
        {"protocolOne", {0x00, 0x07, 0, 1, 0, 5, 1, 3, 2, 0xAB, 0xCD}, Progress::More, 11, 0},
        {"foreignUnit", {0x00, 0x07, 0, 0, 0, 5, 2, 3}, Progress::Malformed, 0, 0},
        {"lengthTooShort", {0x00, 0x07, 0, 0, 0, 2, 1, 3}, Progress::Malformed, 0, 0},
        {"lengthTooLong", {0x00, 0x07, 0, 0, 0x01, 0x00, 1, 3}, Progress::Malformed, 0, 0},
        // A skipped frame whose length runs past the buffer leaves nothing
        // to find; the request then times out.
        {"skippedHuge", {0x00, 0x06, 0, 0, 0xFF, 0xFF, 1, 3, 2, 0, 0}, Progress::More, 65541, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Transaction 7 is the one the scanner looks for.
        const TcpScan scan = scanTcpAnswer(r, 7, c.received.data(), c.received.size());
        EXPECT_EQ(scan.progress, c.progress);
        EXPECT_EQ(scan.offset, c.offset);
        EXPECT_EQ(scan.size, c.size);
    }
}

// What real servers never send, through the exported functions: a scripted
// peer answers each request with exactly the bytes of the case, over a
// serial line (RTU, ASCII) or loopback TCP.

#include "framing_link.h"
#include "hl20dll.h"
#include "scripted_peer.h"
#include "serial_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <future>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A time-out far longer than any answer takes, so that an answer that is
// judged before it passes shows that the library did not wait for it.
constexpr uint32_t kLongTimeoutMs = 20000;
// For cases that must end in a time-out.
constexpr uint32_t kShortTimeoutMs = 150;

// An open link to a scripted peer of the given framing.
class ScriptedLink
{
public:
    explicit ScriptedLink(Framing framing)
    {
        if (framing == Framing::Tcp) {
            peer = ScriptedPeer::tcp();
            opened = m_link.openTcp(peer->port());
            return;
        }
        line = SerialLine::create();
        peer = ScriptedPeer::serial(*line);
        opened = m_link.openSerial(framing, line->portName());
    }

    std::unique_ptr<SerialLine> line;
    std::unique_ptr<ScriptedPeer> peer;
    int32_t opened = HL20_OPEN_PORT_FAILED;

private:
    FramingLink m_link; // last: closed before the peer stops
};

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes lowerCase(Bytes b)
{
    for (auto& c : b)
        c = static_cast<uint8_t>(std::tolower(c));
    return b;
}

// The answer's segments, given the request (TCP answers carry its
// transaction identifier).
using Answer = std::function<std::vector<Bytes>(const Bytes& request)>;

Answer fixed(std::vector<Bytes> segments)
{
    return [segments](const Bytes&) { return segments; };
}

struct FaultCase
{
    const char* name;
    Framing framing;
    bool write; // write 1 to register 237, else read 2 registers from 40
    Answer answer;
    int32_t result;
    uint32_t deviceError = 0;
    Bytes stored = {};
    bool timesOut = false;
};

// Test names carry the case's name rather than the bytes of the parameter.
void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr uint8_t kBufferFill = 0xEE;

class Faults : public ::testing::TestWithParam<FaultCase>
{
};

TEST_P(Faults, AnswerGivesTheExpectedResult)
{
    const FaultCase& c = GetParam();
    ScriptedLink link(c.framing);
    ASSERT_EQ(link.opened, HL20_OPEN_OK);
    link.peer->enqueue([&c](const Bytes& request) { return ScriptedAnswer{c.answer(request)}; });
    DLL_SetIOTimeout(c.timesOut ? kShortTimeoutMs : kLongTimeoutMs);

    Bytes buffer(16, kBufferFill);
    const int32_t value = 1;
    const auto start = std::chrono::steady_clock::now();
    const int32_t result =
        c.write ? MODBUS_Write06(1, 237, &value)
                : MODBUS_Read03(1, 40, 2, buffer.data(), static_cast<uint32_t>(buffer.size()));
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(MODBUS_GetDeviceError(), c.deviceError);
    Bytes expected = c.stored;
    expected.resize(buffer.size(), kBufferFill);
    EXPECT_EQ(buffer, expected) << "stored bytes differ";
    if (!c.timesOut) {
        EXPECT_LT(elapsed, std::chrono::milliseconds(kLongTimeoutMs / 2))
            << "the answer was judged only after waiting for the time-out";
    }
}

// Read 2 registers from 40 at slave 1.
const Bytes kRtuRead = withCrc({1, 3, 4, 0x12, 0x34, 0x56, 0x78});
const Bytes kAsciiRead = asciiFrame({1, 3, 4, 0x12, 0x34, 0x56, 0x78});
const Bytes kData{0x12, 0x34, 0x56, 0x78};

Bytes badCrc(Bytes frame)
{
    frame.back() ^= 0x01;
    return frame;
}

Bytes withCharacter(Bytes frame, size_t at, uint8_t c)
{
    frame.insert(frame.begin() + static_cast<long>(at), c);
    return frame;
}

INSTANTIATE_TEST_SUITE_P(
    Rtu, Faults,
    ::testing::Values(
        FaultCase{"good", Framing::Rtu, false, fixed({kRtuRead}), 4, 0, kData},
        FaultCase{"twoSegments", Framing::Rtu, false,
                  fixed({Bytes(kRtuRead.begin(), kRtuRead.begin() + 3),
                         Bytes(kRtuRead.begin() + 3, kRtuRead.end())}),
                  4, 0, kData},
        FaultCase{"bytesAfterTheFrameIgnored", Framing::Rtu, false,
                  fixed({concat({kRtuRead, {0xFF, 0x00}})}), 4, 0, kData},
        FaultCase{"byteCountNotTwiceTheCount",
                  Framing::Rtu,
                  false,
                  fixed({withCrc({1, 3, 6, 1, 2, 3, 4, 5, 6})}),
                  6,
                  0,
                  {1, 2, 3, 4, 5, 6}},
        FaultCase{"badCrc", Framing::Rtu, false, fixed({badCrc(kRtuRead)}), HL20_CHECKSUM},
        FaultCase{"exception", Framing::Rtu, false, fixed({withCrc({1, 0x83, 2})}),
                  HL20_DEVICE_EXCEPTION, 2},
        FaultCase{"foreignSlave", Framing::Rtu, false,
                  fixed({withCrc({2, 3, 4, 0x12, 0x34, 0x56, 0x78})}), HL20_MALFORMED},
        FaultCase{"foreignSlaveFirstBytesOnly", Framing::Rtu, false,
                  fixed({Bytes{2, 3, 4, 0x12, 0x34}}), HL20_MALFORMED},
        FaultCase{"unexpectedFunction", Framing::Rtu, false,
                  fixed({withCrc({1, 4, 4, 0x12, 0x34, 0x56, 0x78})}), HL20_MALFORMED},
        FaultCase{"dataFillTheBuffer", Framing::Rtu, false,
                  fixed({withCrc(concat({{1, 3, 16}, Bytes(16, 0x11)}))}), HL20_BUFFER_TOO_SMALL},
        FaultCase{"writeEcho", Framing::Rtu, true, fixed({withCrc({1, 6, 0, 0xED, 0, 1})}),
                  HL20_WRITE_CONFIRMED},
        FaultCase{"writeEchoDiffers", Framing::Rtu, true, fixed({withCrc({1, 6, 0, 0xED, 0, 2})}),
                  HL20_WRITE_MISMATCH},
        FaultCase{"silence", Framing::Rtu, false, fixed({}), HL20_TIMEOUT, 0, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Ascii, Faults,
    ::testing::Values(FaultCase{"good", Framing::Ascii, false, fixed({kAsciiRead}), 4, 0, kData},
                      FaultCase{"lowerCaseHex", Framing::Ascii, false,
                                fixed({lowerCase(kAsciiRead)}), 4, 0, kData},
                      FaultCase{"noiseBeforeColon", Framing::Ascii, false,
                                fixed({concat({asText("\x7F junk 0103\r"), kAsciiRead})}), 4, 0,
                                kData},
                      FaultCase{"secondColonRestarts", Framing::Ascii, false,
                                fixed({concat({asText(":010304FF"), kAsciiRead})}), 4, 0, kData},
                      FaultCase{"shortFrameThenAnswer", Framing::Ascii, false,
                                fixed({concat({asText(":01\r\n"), kAsciiRead})}), 4, 0, kData},
                      FaultCase{"twoSegments", Framing::Ascii, false,
                                fixed({Bytes(kAsciiRead.begin(), kAsciiRead.begin() + 9),
                                       Bytes(kAsciiRead.begin() + 9, kAsciiRead.end())}),
                                4, 0, kData},
                      FaultCase{"crOutOfPlace",
                                Framing::Ascii,
                                false,
                                fixed({withCharacter(kAsciiRead, 9, '\r')}),
                                HL20_TIMEOUT,
                                0,
                                {},
                                true},
                      FaultCase{"lfOutOfPlace",
                                Framing::Ascii,
                                false,
                                fixed({withCharacter(kAsciiRead, 9, '\n')}),
                                HL20_TIMEOUT,
                                0,
                                {},
                                true},
                      FaultCase{"badLrc", Framing::Ascii, false,
                                fixed({asText(":0103041234567800\r\n")}), HL20_CHECKSUM},
                      FaultCase{"exception", Framing::Ascii, false,
                                fixed({asciiFrame({1, 0x83, 2})}), HL20_DEVICE_EXCEPTION, 2},
                      FaultCase{"lengthDisagreesWithByteCount", Framing::Ascii, false,
                                fixed({asciiFrame({1, 3, 4, 0x12, 0x34, 0x56})}), HL20_MALFORMED},
                      FaultCase{"byteCountNotTwiceTheCount",
                                Framing::Ascii,
                                false,
                                fixed({asciiFrame({1, 3, 2, 0xAB, 0xCD})}),
                                2,
                                0,
                                {0xAB, 0xCD}},
                      FaultCase{"foreignSlave", Framing::Ascii, false,
                                fixed({asciiFrame({2, 3, 4, 0x12, 0x34, 0x56, 0x78})}),
                                HL20_MALFORMED},
                      FaultCase{"writeEcho", Framing::Ascii, true,
                                fixed({asText(":010600ED00010B\r\n")}), HL20_WRITE_CONFIRMED},
                      FaultCase{"writeEchoDiffers", Framing::Ascii, true,
                                fixed({asciiFrame({1, 6, 0, 0xED, 0, 2})}), HL20_WRITE_MISMATCH}),
    [](const auto& info) { return std::string(info.param.name); });

// TCP answers carrying the request's transaction identifier (or not).
Answer tcpAnswer(std::function<std::vector<Bytes>(uint16_t transaction)> build)
{
    return [build](const Bytes& request) { return build(tcpTransaction(request)); };
}

const Bytes kTcpReadPdu{3, 4, 0x12, 0x34, 0x56, 0x78};

INSTANTIATE_TEST_SUITE_P(
    Tcp, Faults,
    ::testing::Values(
        FaultCase{"good", Framing::Tcp, false, tcpAnswer([](uint16_t t) {
                      return std::vector<Bytes>{tcpFrame(t, 1, kTcpReadPdu)};
                  }),
                  4, 0, kData},
        FaultCase{"lateAnswerAheadInOneSegment", Framing::Tcp, false, tcpAnswer([](uint16_t t) {
                      return std::vector<Bytes>{
                          concat({tcpFrame(static_cast<uint16_t>(t - 1), 1, {3, 4, 9, 9, 9, 9}),
                                  tcpFrame(t, 1, kTcpReadPdu)})};
                  }),
                  4, 0, kData},
        FaultCase{"twoSegments", Framing::Tcp, false, tcpAnswer([](uint16_t t) {
                      const Bytes f = tcpFrame(t, 1, kTcpReadPdu);
                      return std::vector<Bytes>{Bytes(f.begin(), f.begin() + 7),
                                                Bytes(f.begin() + 7, f.end())};
                  }),
                  4, 0, kData},
        FaultCase{"protocolOneSkipped", Framing::Tcp, false, tcpAnswer([](uint16_t t) {
                      return std::vector<Bytes>{concat(
                          {tcpFrame(t, 1, {3, 4, 9, 9, 9, 9}, 1), tcpFrame(t, 1, kTcpReadPdu)})};
                  }),
                  4, 0, kData},
        FaultCase{"protocolOneOnly",
                  Framing::Tcp,
                  false,
                  tcpAnswer([](uint16_t t) {
                      return std::vector<Bytes>{tcpFrame(t, 1, kTcpReadPdu, 1)};
                  }),
                  HL20_TIMEOUT,
                  0,
                  {},
                  true},
        FaultCase{"foreignUnit", Framing::Tcp, false, tcpAnswer([](uint16_t t) {
                      return std::vector<Bytes>{tcpFrame(t, 2, kTcpReadPdu)};
                  }),
                  HL20_MALFORMED},
        FaultCase{"overLongLengthField", Framing::Tcp, false, tcpAnswer([](uint16_t t) {
                      Bytes f = tcpFrame(t, 1, kTcpReadPdu);
                      f[4] = 0x08; // 2048 + 7 bytes announced
                      return std::vector<Bytes>{f};
                  }),
                  HL20_MALFORMED},
        FaultCase{"byteCountBeyondTheFrame", Framing::Tcp, false, tcpAnswer([](uint16_t t) {
                      return std::vector<Bytes>{tcpFrame(t, 1, {3, 8, 0x12, 0x34, 0x56, 0x78})};
                  }),
                  HL20_MALFORMED},
        FaultCase{"byteCountNotTwiceTheCount",
                  Framing::Tcp,
                  false,
                  tcpAnswer([](uint16_t t) {
                      return std::vector<Bytes>{tcpFrame(t, 1, {3, 2, 0xAB, 0xCD})};
                  }),
                  2,
                  0,
                  {0xAB, 0xCD}},
        FaultCase{"unexpectedFunction", Framing::Tcp, false, tcpAnswer([](uint16_t t) {
                      return std::vector<Bytes>{tcpFrame(t, 1, {4, 4, 0x12, 0x34, 0x56, 0x78})};
                  }),
                  HL20_MALFORMED},
        FaultCase{"exception", Framing::Tcp, false, tcpAnswer([](uint16_t t) {
                      return std::vector<Bytes>{tcpFrame(t, 1, {0x83, 2})};
                  }),
                  HL20_DEVICE_EXCEPTION, 2},
        FaultCase{"writeEcho", Framing::Tcp, true, tcpAnswer([](uint16_t t) {
                      return std::vector<Bytes>{tcpFrame(t, 1, {6, 0, 0xED, 0, 1})};
                  }),
                  HL20_WRITE_CONFIRMED},
        FaultCase{"writeEchoDiffers", Framing::Tcp, true, tcpAnswer([](uint16_t t) {
                      return std::vector<Bytes>{tcpFrame(t, 1, {6, 0, 0xED, 0, 2})};
                  }),
                  HL20_WRITE_MISMATCH},
        FaultCase{"writeEchoCutShort", Framing::Tcp, true, tcpAnswer([](uint16_t t) {
                      return std::vector<Bytes>{tcpFrame(t, 1, {6, 0, 0xED})};
                  }),
                  HL20_MALFORMED}),
    [](const auto& info) { return std::string(info.param.name); });

class Links : public ::testing::TestWithParam<Framing>
{
};

// The window thread closes the link while the poll thread waits for an
// answer that never comes and others queue behind it: all of them fail at
// once instead of after the time-out.
TEST_P(Links, CloseFromAnotherThreadEndsWaitingRequests)
{
    ScriptedLink link(GetParam());
    ASSERT_EQ(link.opened, HL20_OPEN_OK);
    DLL_SetIOTimeout(600000);
    std::vector<std::future<int32_t>> requests;
    for (int i = 0; i < 3; ++i)
        requests.push_back(std::async(std::launch::async, [] {
            uint8_t buffer[8];
            return MODBUS_Read04(1, 0, 1, buffer, sizeof buffer);
        }));
    ASSERT_TRUE(link.peer->waitForRequests(1));
    if (GetParam() == Framing::Tcp)
        EXPECT_EQ(TCP_Close(), HL20_OPEN_OK);
    else
        EXPECT_EQ(COM_Close(), HL20_OPEN_OK);
    for (auto& r : requests) {
        ASSERT_EQ(r.wait_for(60s), std::future_status::ready) << "a request kept waiting";
        EXPECT_EQ(r.get(), HL20_IO_ERROR);
    }
    EXPECT_EQ(COM_IsOpen() + TCP_IsOpen(), 0);
}

TEST_P(Links, TimeOutZeroGivesUpAfterOneLook)
{
    ScriptedLink link(GetParam());
    ASSERT_EQ(link.opened, HL20_OPEN_OK);
    DLL_SetIOTimeout(0);
    uint8_t buffer[8];
    EXPECT_EQ(MODBUS_Read03(1, 0, 1, buffer, sizeof buffer), HL20_TIMEOUT);
}

// A request after a failed one is answered normally: remains of the failed
// exchange (a late answer) are not taken for the next answer.
TEST_P(Links, LateAnswerIsNotTakenForTheNextOne)
{
    const Framing framing = GetParam();
    ScriptedLink link(framing);
    ASSERT_EQ(link.opened, HL20_OPEN_OK);
    DLL_SetIOTimeout(kShortTimeoutMs);
    uint8_t buffer[8];
    EXPECT_EQ(MODBUS_Read03(1, 40, 2, buffer, sizeof buffer), HL20_TIMEOUT);
    ASSERT_TRUE(link.peer->waitForRequests(1));

    if (framing == Framing::Tcp) {
        // The answer to the first request arrives just ahead of the second.
        const uint16_t late = tcpTransaction(link.peer->requests()[0]);
        link.peer->enqueue([late](const Bytes& request) {
            return ScriptedAnswer{{concat({tcpFrame(late, 1, {3, 4, 9, 9, 9, 9}),
                                           tcpFrame(tcpTransaction(request), 1, kTcpReadPdu)})}};
        });
    } else {
        // The answer to the first request sits in the line when the second
        // one starts; the purge before sending drops it.
        const Bytes stale = framing == Framing::Rtu ? withCrc({1, 3, 4, 9, 9, 9, 9})
                                                    : asciiFrame({1, 3, 4, 9, 9, 9, 9});
        ASSERT_TRUE(link.line->inject(stale));
        ASSERT_TRUE(link.line->waitQueued(stale.size()));
        link.peer->enqueue(ScriptedAnswer{{framing == Framing::Rtu ? kRtuRead : kAsciiRead}});
    }
    DLL_SetIOTimeout(kLongTimeoutMs);
    EXPECT_EQ(MODBUS_Read03(1, 40, 2, buffer, sizeof buffer), 4);
    EXPECT_EQ(Bytes(buffer, buffer + 4), kData);
}

class SerialLinks : public ::testing::TestWithParam<Framing>
{
};

// A slow device answers after the time-out. Serial frames carry no
// transaction id, so that answer must never be taken for the next one: the
// line settles before the next request is sent, until the late answer has
// passed.
//
// The late answer's first byte is in the line when the next request is due,
// and the whole answer follows once the master has taken that byte in,
// settling or purging; the next request's answer comes only after it. A
// master that purged and sent at once meets the late answer ahead of its own
// whatever the timing, so the test cannot pass without the rule. The first
// request asks for 80 registers at 9600 bit/s: an answer that has begun may
// take 165 characters (189 ms) to end, and the master waits that long.
TEST_P(SerialLinks, AnswerAfterTheTimeOutIsNotTakenForTheNextOne)
{
    const Framing framing = GetParam();
    ScriptedLink link(framing);
    ASSERT_EQ(link.opened, HL20_OPEN_OK);
    ASSERT_EQ(COM_Setup(0, framing == Framing::Ascii ? 0 : 1, 0, 1), HL20_OPEN_OK);
    DLL_SetIOTimeout(20);
    uint8_t log[256];
    EXPECT_EQ(MODBUS_Read03(1, 260, 80, log, sizeof log), HL20_TIMEOUT);
    ASSERT_TRUE(link.peer->waitForRequests(1));

    const Bytes late = framing == Framing::Rtu ? withCrc({1, 3, 4, 9, 9, 9, 9})
                                               : asciiFrame({1, 3, 4, 9, 9, 9, 9});
    ASSERT_TRUE(link.line->inject(Bytes(late.begin(), late.begin() + 1)));
    ASSERT_TRUE(link.line->waitQueued(1));

    std::promise<void> lateWritten;
    std::shared_future<void> lateDone = lateWritten.get_future().share();
    const Bytes ours = framing == Framing::Rtu ? kRtuRead : kAsciiRead;
    link.peer->enqueue([ours, lateDone](const Bytes&) {
        lateDone.wait_for(30s);
        return ScriptedAnswer{{ours}};
    });
    DLL_SetIOTimeout(kLongTimeoutMs);
    auto second = std::async(std::launch::async, [] {
        uint8_t b[8]{};
        const int32_t r = MODBUS_Read03(1, 40, 2, b, sizeof b);
        return std::make_pair(r, Bytes(b, b + 4));
    });
    ASSERT_TRUE(link.line->waitDrained());
    ASSERT_TRUE(link.line->inject(late));
    lateWritten.set_value();
    const auto [result, data] = second.get();
    EXPECT_EQ(result, 4);
    EXPECT_EQ(data, kData);
}

// RTU frames on a wire are told apart by 3.5 silent characters (4.01 ms at
// 9600 8N2): after an answer that took its time on the line, the next request
// waits them out. Only a lower bound is checked, which load cannot break.
TEST(SilentInterval, NextRtuRequestWaitsAfterAnAnswerThatCrossedALine)
{
    ScriptedLink link(Framing::Rtu);
    ASSERT_EQ(link.opened, HL20_OPEN_OK);
    ASSERT_EQ(COM_Setup(0, 1, 0, 1), HL20_OPEN_OK);
    DLL_SetIOTimeout(kLongTimeoutMs);
    using Steady = std::chrono::steady_clock;
    Steady::time_point answered{};
    Steady::time_point asked{};
    link.peer->enqueue([&answered](const Bytes&) {
        // No sooner than the request, the interval and the answer could
        // cross a line at 9600 bit/s.
        std::this_thread::sleep_for(25ms);
        answered = Steady::now();
        return ScriptedAnswer{{kRtuRead}};
    });
    link.peer->enqueue([&asked](const Bytes&) {
        asked = Steady::now();
        return ScriptedAnswer{{kRtuRead}};
    });
    uint8_t buffer[8];
    ASSERT_EQ(MODBUS_Read03(1, 40, 2, buffer, sizeof buffer), 4);
    ASSERT_EQ(MODBUS_Read03(1, 40, 2, buffer, sizeof buffer), 4);
    EXPECT_GE(asked - answered, 3900us) << "the next request broke the silent interval";
}

INSTANTIATE_TEST_SUITE_P(Serial, SerialLinks, ::testing::Values(Framing::Rtu, Framing::Ascii),
                         [](const auto& info) { return std::string(framingName(info.param)); });

INSTANTIATE_TEST_SUITE_P(AllFramings, Links,
                         ::testing::Values(Framing::Rtu, Framing::Ascii, Framing::Tcp),
                         [](const auto& info) { return std::string(framingName(info.param)); });

// The server closes the connection: the receive worker ends, requests time
// out while sends still succeed, the first failed send breaks the link and
// from then on no link is open.
TEST(TcpPeerGone, TimesOutThenBreaksThenNoLink)
{
    auto peer = ScriptedPeer::tcp(/*closeOnAccept=*/true);
    ASSERT_EQ(TCP_Open(L"127.0.0.1", static_cast<uint32_t>(peer->port())), HL20_OPEN_OK);
    ASSERT_TRUE(peer->waitForClosedConnections(1));
    DLL_SetIOTimeout(kShortTimeoutMs);
    uint8_t buffer[8];
    EXPECT_EQ(MODBUS_Read03(1, 0, 1, buffer, sizeof buffer), HL20_TIMEOUT);
    EXPECT_EQ(TCP_IsOpen(), 1);
    // The first send reaches the closed end and draws its reset; how soon
    // the reset is in depends on the machine, so a send may still pass.
    int32_t result = HL20_TIMEOUT;
    for (int i = 0; i < 20 && result == HL20_TIMEOUT; ++i)
        result = MODBUS_Read03(1, 0, 1, buffer, sizeof buffer);
    EXPECT_EQ(result, HL20_NOT_OPEN);
    EXPECT_EQ(TCP_IsOpen(), 0);
    EXPECT_EQ(MODBUS_Read03(1, 0, 1, buffer, sizeof buffer), HL20_IO_ERROR);
    EXPECT_EQ(TCP_Close(), HL20_OPEN_OK);
}

} // namespace

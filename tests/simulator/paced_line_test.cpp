// The paced serial line of the simulator, against the arithmetic of the wire:
// characters of start bit, data bits, parity and stop bits at the line's
// speed, the RTU silent interval of 3.5 characters, the ASCII frame end, the
// device's turnaround and half-duplex collisions. Time is handed in, so every
// figure is exact.

#include "simulator/paced_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace hlc20;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int64_t kStart = 1000000000; // an arbitrary moment, in ns
constexpr int64_t kMs = 1000000;

Bytes bytes(size_t n, uint8_t first = 1)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(first + i);
    return b;
}

std::string text(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

} // namespace

TEST(PacedLine, RequestAndAnswerTakeTheirWireTime)
{
    struct Case
    {
        const char* name;
        int baud;
        int bits;
        bool ascii;
        size_t requestChars;
        int64_t received; // after the request was written, ns
        size_t answerChars;
        int64_t answerTakes; // from its start to its last character, ns
    };
    const Case cases[] = {
        // 11 bits of 1/9600 s: 1.1458 ms a character; 8 characters and 3.5
        // silent ones; a 33-byte answer takes 37.8 ms.
        {"9600 8N2 RTU", 9600, 11, false, 8, 13177083, 33, 37812500},
        {"19200 8E1 RTU", 19200, 11, false, 8, 6588541, 7, 4010416},
        // Above 19200 bit/s the silent interval is fixed at 1.75 ms.
        {"38400 8N1 RTU", 38400, 10, false, 8, 2083333 + 1750000, 13, 3385416},
        // No silent interval: the LF ends the frame.
        {"9600 7N2 ASCII", 9600, 10, true, 17, 17708333, 27, 28125000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PacedLine line(c.baud, c.bits, c.ascii);
        Bytes request = bytes(c.requestChars, 'A');
        request.back() = '\n';
        line.fromMaster(kStart, request.data(), request.size());

        // Within a few nanoseconds of the figures above, which are rounded.
        const auto received = line.nextDue();
        ASSERT_TRUE(received);
        EXPECT_NEAR(double(*received - kStart), double(c.received), 2);
        EXPECT_TRUE(line.takeRequests(*received - 1).empty()) << "heard too early";
        const auto got = line.takeRequests(*received);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].bytes, request);
        EXPECT_EQ(got[0].receivedAt, *received);

        // The device answers after a turnaround of 5 ms.
        const int64_t start = got[0].receivedAt + 5 * kMs;
        const Bytes answer = bytes(c.answerChars);
        line.answer(got[0].receivedAt, start, text(answer));
        EXPECT_EQ(line.nextDue(), start + line.characterNs());
        EXPECT_EQ(line.takeArrived(start + line.characterNs() - 1), "");
        EXPECT_EQ(line.takeArrived(start + c.answerTakes - 2).size(), c.answerChars - 1);
        EXPECT_EQ(line.takeArrived(start + c.answerTakes + 2),
                  text(answer).substr(c.answerChars - 1));
        EXPECT_FALSE(line.nextDue()) << "idle";
        EXPECT_EQ(line.takeCollisions(), 0);
    }
}

TEST(PacedLine, RtuFramesEndAtASilentInterval)
{
    PacedLine line(9600, 11, false);
    const Bytes first = bytes(4);
    const Bytes second = bytes(4, 10);
    // The second half follows within 3.5 characters: one frame.
    line.fromMaster(kStart, first.data(), first.size());
    const int64_t firstEnds = kStart + line.charactersNs(4);
    line.fromMaster(firstEnds + line.silentIntervalNs() - 1, second.data(), second.size());
    auto got = line.takeRequests(kStart + 100 * kMs);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes.size(), 8u);

    // After a full silent interval the next characters start a new frame.
    const int64_t later = kStart + 200 * kMs;
    line.fromMaster(later, first.data(), first.size());
    line.fromMaster(later + line.charactersNs(4) + line.silentIntervalNs(), second.data(),
                    second.size());
    got = line.takeRequests(later + 100 * kMs);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].bytes, first);
    EXPECT_EQ(got[1].bytes, second);
}

TEST(PacedLine, AnswersQueueBehindEachOther)
{
    PacedLine line(19200, 11, false);
    line.answer(kStart, kStart, text(bytes(10)));
    // Asked to start at once, the second waits for the first to end.
    line.answer(kStart, kStart, text(bytes(10)));
    EXPECT_EQ(line.takeArrived(kStart + line.charactersNs(20) - 1).size(), 19u);
    EXPECT_EQ(line.takeArrived(kStart + line.charactersNs(20)).size(), 1u);
}

// Half duplex: the master sending while the device answers, or the device
// starting its answer over the master's characters. Both frames are lost.
TEST(PacedLine, CollisionsLoseBothFrames)
{
    struct Case
    {
        const char* name;
        int64_t masterAt;     // the master writes 8 characters then
        size_t answerIntact;  // answer characters that arrive as sent
        bool requestReceived; // the master's frame reaches the device
    };
    // The answer: 20 characters from 10 ms on.
    const int64_t answerStart = kStart + 10 * kMs;
    const PacedLine probe(9600, 11, false);
    auto chars = [&](int64_t n) { return probe.charactersNs(n); };
    const Case cases[] = {
        {"into the answer's fifth character", answerStart + chars(4) + chars(1) / 2, 4, false},
        {"over the answer's start", answerStart - chars(3), 0, false},
        {"onto its last character", answerStart + chars(19) + 1, 19, false},
        {"right after its end", answerStart + chars(20), 20, true},
        {"ending right at its start", answerStart - chars(8), 20, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PacedLine line(9600, 11, false);
        const Bytes answer = bytes(20);
        const Bytes request = bytes(8, 100);
        // Whichever comes first; what has arrived before stays as it was.
        std::string arrived;
        if (k.masterAt < answerStart) {
            line.fromMaster(k.masterAt, request.data(), request.size());
            line.answer(k.masterAt, answerStart, text(answer));
        } else {
            line.answer(kStart, answerStart, text(answer));
            arrived = line.takeArrived(k.masterAt);
            line.fromMaster(k.masterAt, request.data(), request.size());
        }
        const int64_t end = kStart + 200 * kMs;
        arrived += line.takeArrived(end);
        ASSERT_EQ(arrived.size(), 20u);
        for (size_t i = 0; i < arrived.size(); ++i)
            EXPECT_EQ(arrived[i] == char(answer[i]), i < k.answerIntact) << "character " << i;
        EXPECT_EQ(line.takeRequests(end).size(), k.requestReceived ? 1u : 0u);
        EXPECT_EQ(line.takeCollisions(), k.requestReceived ? 0 : 1);
    }
}

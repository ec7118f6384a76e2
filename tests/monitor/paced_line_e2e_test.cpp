// The panel on a serial line paced like a real one: hlc20-sim --line-rate
// and the real HL20DLL. The poll cycle's read rate against the arithmetic of
// the wire, and the late answers the line must never hand to the next
// request.

#include "hl20dll.h"
#include "support/paced_rig.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Steady = std::chrono::steady_clock;

// One cycle of four passes at "Very fast" on 19200 8N2 RTU. The line sets
// the pace: the rate can never beat the wire (the pacing is real), and a
// master that wasted line time (a wait of a time-out, a pause per answer)
// would fall far below it. Between those the band is wide, so a loaded
// machine that delays each answer a little cannot fail it.
TEST(PacedLine, PollReadsAtTheLinesPace)
{
    const LineShape line = pacedShape(19200, false);
    Hl20DllLink library;
    WireTally tally(library, line);
    SimProcess sim;
    std::string error;
    ASSERT_TRUE(startPacedSim(sim, line, 1, tally, &error)) << error;
    PollRig rig(tally, 1);
    rig.run(4); // the relay's presence decides the blocks read
    tally.reset();
    const Steady::time_point begun = Steady::now();
    rig.run(4);
    const double ms = std::chrono::duration<double, std::milli>(Steady::now() - begun).count();
    tally.comClose();

    const WireTally::Totals t = tally.totals();
    EXPECT_EQ(t.failed, 0);
    ASSERT_GT(t.registers, 0);
    const double pauses = 4 * (PollCycle::pauseForUpdateRate(0) - line.silentMs());
    const double ratio = (t.wireMs + pauses) / ms; // achieved / limit, in registers per second
    EXPECT_LE(ratio, 1.02) << "faster than the wire: the line is not paced";
    EXPECT_GE(ratio, 0.4) << "the master wastes line time: " << ms << " ms for " << t.reads
                          << " requests the wire carries in " << t.wireMs + pauses << " ms";
}

// Every answer of the device comes 40 ms late, after the master's time-out
// of 30 ms, but within the longest turnaround a device may take. The
// master must let that late answer pass before its next request; taken for
// the next answer it would put one register's value into another.
struct LateDevice
{
    explicit LateDevice(int address)
    {
        std::string error;
        started = startPacedSim(sim, pacedShape(9600, false), address, library, &error,
                                {"--delay-ms", "40"});
        EXPECT_TRUE(started) << error;
    }
    ~LateDevice() { library.comClose(); }

    int read(int address, uint32_t reg, uint32_t timeoutMs, uint16_t* value)
    {
        library.setIoTimeout(timeoutMs);
        uint8_t b[8] = {};
        const int r = library.read03(uint32_t(address), reg, 1, b, sizeof b);
        *value = uint16_t(b[0] << 8 | b[1]);
        return r;
    }

    SimProcess sim;
    Hl20DllLink library;
    bool started = false;
};

TEST(PacedLine, LateAnswerIsNeverTakenForTheNextOfTheSameDevice)
{
    LateDevice device(1);
    ASSERT_TRUE(device.started);
    uint16_t value = 0;
    // Register 0 holds 16 (the device type), register 1 the firmware, 3.
    EXPECT_EQ(device.read(1, 0, 30, &value), HL20_TIMEOUT);
    EXPECT_EQ(device.read(1, 1, 1000, &value), 2);
    EXPECT_EQ(value, 3) << "the late answer to register 0 was taken";
    EXPECT_EQ(device.read(1, 0, 1000, &value), 2);
    EXPECT_EQ(value, 16);
}

// The device search asks one address after the other: the late answer of
// the device at 5 must not meet the request to 6 (which would end at once
// as malformed, and on a bus with a device at 6 would be garbled by it).
TEST(PacedLine, LateAnswerIsNeverTakenForAnotherDevice)
{
    LateDevice device(5);
    ASSERT_TRUE(device.started);
    uint16_t value = 0;
    EXPECT_EQ(device.read(5, 0, 30, &value), HL20_TIMEOUT);
    EXPECT_EQ(device.read(6, 0, 100, &value), HL20_TIMEOUT) << "nobody is at 6";
    EXPECT_EQ(device.read(5, 1, 1000, &value), 2);
    EXPECT_EQ(value, 3);
}

} // namespace

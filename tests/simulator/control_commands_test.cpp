// The control channel's commands against a device on a hand-moved clock.

#include "simulator/control_commands.h"
#include "simulator/device_registers.h"
#include "simulator/simulated_device.h"

#include <gtest/gtest.h>

using namespace hlc20;

namespace {

// Time only moves when a test assigns to now, starting from 0.
class ManualClock final : public SimClock
{
public:
    int64_t nowMs() const override { return now; }
    int64_t now = 0;
};

class SimControlCommands : public ::testing::Test
{
protected:
    // Returns only the reply text. The quit flag is read directly from runControlCommand where a
    // test needs it.
    std::string run(const std::string& line) { return runControlCommand(device, line).reply; }

    ManualClock clock;
    // With factory set, the device starts from the factory parameter values rather than the
    // default configuration.
    DeviceConfig config = [] {
        DeviceConfig c;
        c.factory = true;
        return c;
    }();
    // The time scale is 1.0, so device milliseconds equal clock milliseconds.
    SimulatedDevice device{config, clock, 1.0};
};

} // namespace

// Each command must get exactly this reply. Success is "ok", with the value after it for a get,
// and every refusal starts with "error" followed by the accepted range or the usage. Holding
// register 0 reads 16 and input register 0 reads 17, the same identification words the model test
// checks.
TEST_F(SimControlCommands, RepliesOkOrAReason)
{
    const std::pair<const char*, const char*> cases[] = {
        {"get 0", "ok 16"},
        {"get 1", "ok 3"},
        {"get-input 0", "ok 17"},
        {"get 114", "error register 114 is not in the map"},
        {"get x", "error register must be a number from 0 to 65535"},
        {"set 500 1", "error register 500 is not in the map"},
        {"set 100 70000", "error value must be a number from -32768 to 65535"},
        {"alarm 32 on", "error usage: alarm BIT on|off, BIT from 0 to 31"},
        {"alarm 3 maybe", "error usage: alarm BIT on|off, BIT from 0 to 31"},
        {"silent", "error unknown command or wrong arguments: 'silent' (try help)"},
        {"delay -1", "error delay must be a number of milliseconds from 0 to 600000"},
        {"exception 240 0", "error exception code must be a number from 1 to 255 or off"},
        {"input 3 active", "error usage: input 1|2 active|inactive"},
        {"level 101", "error level must be a number from 0 to 100"},
        {"advance 86400001", "error advance takes milliseconds from 0 to 86400000 (a day)"},
        {"frobnicate", "error unknown command or wrong arguments: 'frobnicate' (try help)"},
        {"", "error empty command (try help)"},
    };
    for (const auto& [line, reply] : cases)
        EXPECT_EQ(run(line), reply) << line;
    // Only quit raises the quit flag; status replies without ending the session.
    EXPECT_TRUE(runControlCommand(device, "quit").quit);
    EXPECT_FALSE(runControlCommand(device, "status").quit);
}

// set pins a live register until it is released. Writing -1 reads back as 65535 because it is
// stored as a 16-bit two's complement value. Alarm 17 falls in the high alarm word at register 242
// as bit 17-16 = 1, so that word reads 2. Its onset becomes the first log record, whose first word
// at register 260 holds the alarm number.
TEST_F(SimControlCommands, SetPinsUntilReleasedAndAlarmsShowInTheAlarmWords)
{
    EXPECT_EQ(run("set 240 1"), "ok");
    EXPECT_EQ(run("get 240"), "ok 1");
    EXPECT_EQ(run("set 100 -1"), "ok");
    EXPECT_EQ(run("get 100"), "ok 65535");
    EXPECT_EQ(run("release all"), "ok");
    EXPECT_NE(run("get 240"), "ok 1");

    EXPECT_EQ(run("alarm 17 on"), "ok");
    EXPECT_EQ(run("get 242"), "ok 2");
    EXPECT_EQ(run("get 260"), "ok 17") << "the onset is logged";
    EXPECT_EQ(run("alarm 17 off"), "ok");
    EXPECT_EQ(run("get 242"), "ok 0");

    // A parameter written with set is stored, so releasing the pin keeps the value 2 instead of
    // returning to a live one.
    EXPECT_EQ(run("set 150 2"), "ok") << "a parameter is stored";
    EXPECT_EQ(run("release 150"), "ok");
    EXPECT_EQ(run("get 150"), "ok 2");
    EXPECT_EQ(run("set-input 0 18"), "ok");
    EXPECT_EQ(run("get-input 0"), "ok 18");
}

// Fault commands change the device itself. An exception set on register 241 is returned for a read
// of 240 to 242, because that read covers 241, and "exception 241 off" clears it again.
TEST_F(SimControlCommands, FaultsReachTheDevice)
{
    EXPECT_EQ(run("silent on"), "ok");
    EXPECT_FALSE(device.hearing());
    EXPECT_EQ(run("silent off"), "ok");
    EXPECT_TRUE(device.hearing());

    EXPECT_EQ(run("bad-checksum on"), "ok");
    EXPECT_EQ(run("delay 250"), "ok");
    EXPECT_EQ(run("exception 241 4"), "ok");
    FaultSettings f = device.faults();
    EXPECT_TRUE(f.badChecksum);
    EXPECT_EQ(f.delayMs, 250);
    EXPECT_EQ(device.answer({kFnReadHolding, 240, 3, true, {}}).exception, 4);
    EXPECT_EQ(run("exception 241 off"), "ok");
    EXPECT_EQ(device.answer({kFnReadHolding, 240, 3, true, {}}).exception, 0);

    // A restart leaves the device deaf until 2000 ms of device time have passed, which advance
    // supplies here.
    EXPECT_EQ(run("restart"), "ok");
    EXPECT_FALSE(device.hearing());
    EXPECT_EQ(run("advance 2000"), "ok");
    EXPECT_TRUE(device.hearing());
}

// With inflow 0 the level stays where level puts it. At 5 both sensors are dry, and at 95 the top
// sensor is wet and pump 1 starts.
TEST_F(SimControlCommands, StationCommandsMoveTheProcess)
{
    EXPECT_EQ(run("set 150 1"), "ok"); // drainage
    EXPECT_EQ(run("inflow 0"), "ok");
    EXPECT_EQ(run("level 5"), "ok");
    EXPECT_EQ(run("advance 3000"), "ok");
    EXPECT_EQ(run("get 101"), run("get 102")) << "both dry sensors read the dry value";
    EXPECT_EQ(run("level 95"), "ok");
    EXPECT_EQ(run("advance 3000"), "ok");
    const std::string status = run("status");
    EXPECT_NE(status.find("pump1=on"), std::string::npos) << status;

    // Once input 1 is required, the open input raises its alarm bit in the low alarm word at
    // register 241 within 200 ms and stops the pump. Marking the input active clears both.
    EXPECT_EQ(run("set 161 1"), "ok"); // input 1 must be closed to run
    EXPECT_EQ(run("advance 200"), "ok");
    EXPECT_EQ(run("get 241"), "ok " + std::to_string(1 << kAlarmInput1));
    EXPECT_NE(run("status").find("pump1=off"), std::string::npos);
    EXPECT_EQ(run("input 1 active"), "ok");
    EXPECT_EQ(run("advance 200"), "ok");
    EXPECT_EQ(run("get 104"), "ok 2") << "a clear bit is an active input";
    EXPECT_EQ(run("get 241"), "ok 0");
    EXPECT_NE(run("status").find("pump1=on"), std::string::npos);
}

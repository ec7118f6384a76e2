// The simulated controller's registers and station, driven tick by tick.

#include "simulator/device_model.h"
#include "simulator/device_registers.h"
#include "simulator/event_log.h"
#include "simulator/parameter_table.h"
#include "simulator/simulated_device.h"

#include <gtest/gtest.h>

#include <vector>

using namespace hlc20;

namespace {

// With factory set, every parameter starts at its table value, as ParametersStartAtFactoryValues
// checks.
DeviceConfig factoryConfig()
{
    DeviceConfig c;
    c.factory = true;
    return c;
}

// Reads one holding register and fails the calling test unless the read raises no exception, so
// reading an unmapped register shows up as a failure, not just as the 0 that is returned.
uint16_t reg(const DeviceModel& m, int r)
{
    uint16_t v = 0;
    EXPECT_EQ(m.readHolding(r, 1, &v), 0) << "register " << r;
    return v;
}

// The status register packs two bits per sensor, starting at kStatusSensorShift. For example,
// sensor index 1 sits at shift+2, and masking with 3 gives a code from 0 to 3.
int sensorCode(const DeviceModel& m, int sensor)
{
    return (reg(m, kRegStatus) >> (kStatusSensorShift + 2 * sensor)) & 3;
}

// Joins the two alarm words with the high word on top, so alarm 20 is bit 4 of kRegAlarmsHigh.
bool alarm(const DeviceModel& m, int bit)
{
    const uint32_t word = uint32_t(reg(m, kRegAlarmsHigh)) << 16 | reg(m, kRegAlarmsLow);
    return (word >> bit) & 1;
}

// Steps until `done` holds or `limitMs` of device time have passed.
template <class F> bool stepUntil(DeviceModel& m, int64_t limitMs, F done)
{
    // done is checked before each step, so a condition that already holds advances nothing. The
    // last check after the loop covers the state reached by the final step.
    for (int64_t t = 0; t < limitMs; t += StationProcess::kStepMs) {
        if (done())
            return true;
        m.advance(StationProcess::kStepMs);
    }
    return done();
}

// This clock starts at 1000 ms, not at 0.
class ManualClock final : public SimClock
{
public:
    int64_t nowMs() const override { return now; }
    int64_t now = 1000;
};

} // namespace

// Registers 0 and 1 hold the identification word 16 and the firmware number; the input registers
// hold 17 and the firmware. A read passes only if every register from first to first+count-1 is
// mapped. For example, {100,14} covers 100 to 113, but {99,2} fails on 99, and {339,2} fails
// because the log block ends at 339 (260+80-1).
TEST(SimDeviceModel, IdentifiesItselfAndRefusesUnmappedRegisters)
{
    DeviceConfig c = factoryConfig();
    c.firmware = 7;
    const DeviceModel m(c);
    uint16_t v[2] = {};
    ASSERT_EQ(m.readHolding(0, 2, v), 0);
    EXPECT_EQ(v[0], 16);
    EXPECT_EQ(v[1], 7);
    ASSERT_EQ(m.readInput(0, 2, v), 0);
    EXPECT_EQ(v[0], 17);
    EXPECT_EQ(v[1], 7);

    struct Read
    {
        int first;
        int count;
        uint8_t exception;
    };
    const Read reads[] = {
        {75, 1, 0},  {100, 14, 0}, {120, 12, 0}, {150, 29, 0}, {237, 1, 0},
        {240, 3, 0}, {260, 80, 0}, {2, 1, 2},    {74, 1, 2},   {99, 2, 2},
        {112, 9, 2}, {132, 1, 2},  {149, 2, 2},  {178, 2, 2},  {236, 1, 2},
        {238, 2, 2}, {243, 1, 2},  {259, 1, 2},  {339, 2, 2},  {65535, 1, 2},
    };
    // Sized for the largest count in the table, the 80 registers of the event log.
    std::vector<uint16_t> out(80);
    for (const Read& r : reads)
        EXPECT_EQ(m.readHolding(r.first, r.count, out.data()), r.exception)
            << r.first << " x" << r.count;
    // Input register 2 is outside the map, the same refusal the holding rows mark as exception 2.
    EXPECT_EQ(m.readInput(2, 1, out.data()), kIllegalDataAddress);
}

// Compared as int16 because factory values are signed and stored as 16-bit words.
TEST(SimDeviceModel, ParametersStartAtFactoryValues)
{
    const DeviceModel m(factoryConfig());
    for (const ParameterSpec& p : parameterTable())
        EXPECT_EQ(int16_t(reg(m, p.reg)), p.factory) << p.code;
}

// Exception 3 means a value out of range and 2 means a register that is not writable or not
// mapped. For example, register 150 accepts 2 but refuses 3, and it refuses -1, which arrives as
// 65535. Register 159 accepts 10 but refuses 9 and 451.
TEST(SimDeviceModel, WritesAreCheckedAgainstRangeAndWritability)
{
    struct Write
    {
        int reg;
        int value;
        uint8_t exception;
    };
    const Write writes[] = {
        {150, 2, 0},  {150, 3, 3},   {150, -1, 3}, {154, 300, 0}, {154, 301, 3}, {159, 9, 3},
        {159, 10, 0}, {159, 451, 3}, {163, 0, 3},  {163, 247, 0}, {169, 0, 3},   {169, 1, 0},
        {171, 5, 2},  {172, 1, 2},   {173, 1, 2},  {175, 417, 2}, {177, 8, 2},   {176, 2, 0},
        {178, 3, 3},  {174, 2, 3},   {237, 2, 0},  {237, 0, 3},   {237, 89, 3},  {240, 0, 2},
        {100, 5, 2},  {0, 16, 2},    {75, 1, 2},   {300, 1, 2},   {1000, 1, 2},
    };
    for (const Write& w : writes) {
        // A fresh model for each row, so an accepted write cannot change the outcome of the rows
        // after it.
        DeviceModel m(factoryConfig());
        uint16_t before = 0;
        m.readHolding(w.reg, 1, &before);
        EXPECT_EQ(m.writeHolding(w.reg, uint16_t(w.value)), w.exception)
            << w.reg << " = " << w.value;
        uint16_t after = 0;
        m.readHolding(w.reg, 1, &after);
        // A refused write must leave the register as it was. An accepted parameter write must read
        // back as written, except kParamPpp, which reads 0 after it has acted, as the reset test
        // shows.
        if (w.exception != 0) {
            EXPECT_EQ(after, before) << "a refused write changed register " << w.reg;
        } else if (w.reg >= kParamFirst && w.reg <= kParamLast && w.reg != kParamPpp) {
            EXPECT_EQ(after, uint16_t(w.value));
        }
    }
}

// The default configuration starts in mode 1 with a nonzero kParamTbu. Writing 1 to kParamPpp must
// restore every parameter to its factory value except kParamTbu, kParamTc1, kParamTc2 and
// kParamRel, and kParamPpp itself reads back as 0.
TEST(SimDeviceModel, FactoryResetRestoresSettingsButKeepsCounters)
{
    DeviceModel m(DeviceConfig{}); // the demonstration station
    ASSERT_EQ(m.writeHolding(kParamScd, 100), 0);
    ASSERT_EQ(m.writeHolding(kParamFre, 2), 0);
    const uint16_t days = reg(m, kParamTbu);
    ASSERT_GT(days, 0);
    ASSERT_EQ(reg(m, kParamOde), 1);

    ASSERT_EQ(m.writeHolding(kParamPpp, 1), 0);
    for (const ParameterSpec& p : parameterTable()) {
        if (p.reg == kParamTbu || p.reg == kParamTc1 || p.reg == kParamTc2 || p.reg == kParamRel)
            continue;
        EXPECT_EQ(int16_t(reg(m, p.reg)), p.factory) << p.code;
    }
    EXPECT_EQ(reg(m, kParamTbu), days);
    EXPECT_EQ(reg(m, kParamPpp), 0);
}

// In drainage at 85, the top and bottom sensors read wet and confirmed (3) and the alarm sensor
// reads dry (0), so relay 1 runs. Sensor registers read below 500 when wet and above 500 when dry.
TEST(SimDeviceModel, DrainageLowersTheLevelAndTheSensorBitsFollow)
{
    DeviceModel m(DeviceConfig{});
    ASSERT_EQ(reg(m, kParamOde), 1);
    m.station().setTankLevel(85.0); // above the top sensor, below the alarm sensor
    m.advance(1500);                // past the sensors' response delay
    ASSERT_EQ(sensorCode(m, kSensorTl), 3);
    ASSERT_EQ(sensorCode(m, kSensorBl), 3);
    ASSERT_EQ(sensorCode(m, kSensorAl), 0);
    ASSERT_TRUE(reg(m, kRegStatus) & kStatusRelay1) << "the pump starts at the top sensor";
    EXPECT_LT(reg(m, kRegSensorTl), 500);
    EXPECT_GT(reg(m, kRegSensorAl), 500);

    // The top sensor dries first: wet and confirmed (3), drying (2), dry (0).
    std::vector<int> tlCodes;
    double last = m.station().tankLevel();
    bool fell = true;
    // Each step records a change in the top sensor's code and whether the level fell, until the
    // bottom sensor reads dry, within 60 s of device time.
    ASSERT_TRUE(stepUntil(m, 60000, [&] {
        const int code = sensorCode(m, kSensorTl);
        if (tlCodes.empty() || tlCodes.back() != code)
            tlCodes.push_back(code);
        fell = fell && m.station().tankLevel() <= last;
        last = m.station().tankLevel();
        return sensorCode(m, kSensorBl) == 0;
    }));
    EXPECT_TRUE(fell) << "the level rose while the pump ran";
    EXPECT_EQ(tlCodes, (std::vector<int>{3, 2, 0}));
    EXPECT_GT(reg(m, kRegSensorTl), 500);
    EXPECT_GT(reg(m, kRegSensorBl), 500);
    EXPECT_LT(m.station().tankLevel(), StationProcess::kSensorHeight[kSensorBl]);
    EXPECT_FALSE(reg(m, kRegStatus) & kStatusRelay1) << "the pump stops at the bottom sensor";

    // Without the pump the inflow fills the tank again.
    const double low = m.station().tankLevel();
    // With the pump stopped, 5 s of inflow must raise the level again.
    m.advance(5000);
    EXPECT_GT(m.station().tankLevel(), low);
}

// For each of three seeds, the default station runs for 60 s. bottomDryAfterTop only becomes true
// once the top sensor has been wet, so it proves one full fill and drain. pumpStarts counts
// off-to-on edges of relay 1.
TEST(SimDeviceModel, DemonstrationTankFillsAndDrainsWithinAMinute)
{
    for (uint64_t seed : {1, 2, 3}) {
        DeviceConfig c;
        c.seed = seed;
        DeviceModel m(c);
        bool topWet = false;
        bool bottomDryAfterTop = false;
        int pumpStarts = 0;
        bool pumping = false;
        for (int t = 0; t < 60000; t += StationProcess::kStepMs) {
            m.advance(StationProcess::kStepMs);
            topWet = topWet || sensorCode(m, kSensorTl) == 3;
            bottomDryAfterTop = bottomDryAfterTop || (topWet && sensorCode(m, kSensorBl) == 0);
            const bool now = (reg(m, kRegStatus) & kStatusRelay1) != 0;
            pumpStarts += now && !pumping;
            pumping = now;
        }
        EXPECT_TRUE(bottomDryAfterTop) << "seed " << seed;
        EXPECT_GE(pumpStarts, 1) << "seed " << seed;
        // A normal fill and drain must raise no alarm in the low alarm word.
        EXPECT_EQ(reg(m, kRegAlarmsLow), 0) << "a quiet station, seed " << seed;
    }
}

// The configured parameters replace factory values: mode 2 and a restart delay of 3 minutes. The
// tank is set below the bottom sensor so that the pump has to fill, and a nearly empty source
// makes it run dry within 20 s.
TEST(SimDeviceModel, ADryRunRaisesItsAlarmAndALogRecordWhoseAgeGrows)
{
    DeviceConfig c = factoryConfig();
    c.parameters = {{kParamOde, 2}, {kParamTap, 3}}; // filling, 3 minutes before a restart
    DeviceModel m(c);
    ASSERT_EQ(m.eventLog().count(), 0);
    m.station().setTankLevel(20.0);   // below the bottom sensor: the pump must fill
    m.station().setSourceLevel(12.0); // but the well is nearly empty
    ASSERT_TRUE(stepUntil(m, 20000, [&] { return alarm(m, kAlarmDryRun); }));

    EXPECT_TRUE(reg(m, kRegStatus) & kStatusFault);
    EXPECT_FALSE(reg(m, kRegStatus) & kStatusRelay1) << "a dry run stops the pump";
    EXPECT_TRUE(reg(m, kRegStatus) & kStatusAutoRestart);
    EXPECT_EQ(reg(m, kRegDryRunDelay), 3);
    EXPECT_GT(reg(m, kRegSensorDr), 500);

    // Record i starts at kRegLogFirst + 4*i and holds the alarm number, the sensor reading at the
    // onset, and an age in minutes split into a high and a low word.
    const int newest = reg(m, kRegLogNewest);
    const int record = kRegLogFirst + 4 * newest;
    EXPECT_EQ(reg(m, record), kAlarmDryRun);
    EXPECT_EQ(int16_t(reg(m, record + 1)), int16_t(reg(m, kRegSensorDr)));
    auto age = [&] { return uint32_t(reg(m, record + 2)) << 16 | reg(m, record + 3); };
    EXPECT_EQ(age(), 0u);
    // Two minutes of device time give an age of 2, and the restart delay counts down from 3 to 1.
    m.advance(2 * 60000);
    EXPECT_EQ(age(), 2u);
    EXPECT_EQ(reg(m, kRegDryRunDelay), 1) << "the delay counts down";
}

// Expected ages assume record 0 was added at time 0. later is 70 days plus 59999 ms, which is
// 100800 whole minutes. That value does not fit in 16 bits, so the high word reads 100800>>16 = 1
// and the low word 100800&0xFFFF = 35264. The record added with kUnknownAge reads 0xFFFF in both
// age words, and the unused record 2 reads 0xFFFF throughout.
TEST(SimEventLog, AgesSpanBothWordsAndUnknownTimesStayUnknown)
{
    EventLog log;
    log.add(3, -5, 0);
    log.addAged(4, 0, EventLog::kUnknownAge, 0);
    const int64_t later = 70LL * 24 * 60 * 60000 + 59999; // beyond 16 bits of minutes
    const uint32_t minutes = 70u * 24 * 60;
    EXPECT_EQ(log.newestIndex(), 1);
    EXPECT_EQ(log.recordRegister(kRegLogFirst, later), 3);
    EXPECT_EQ(int16_t(log.recordRegister(kRegLogFirst + 1, later)), -5);
    EXPECT_EQ(log.recordRegister(kRegLogFirst + 2, later), minutes >> 16);
    EXPECT_EQ(log.recordRegister(kRegLogFirst + 3, later), minutes & 0xFFFF);
    EXPECT_EQ(log.recordRegister(kRegLogFirst + 6, later), 0xFFFF);
    EXPECT_EQ(log.recordRegister(kRegLogFirst + 7, later), 0xFFFF);
    EXPECT_EQ(log.recordRegister(kRegLogFirst + 8, later), 0xFFFF) << "record 2 is empty";
}

// With a 1-minute delay, the alarm must still hold after 50 s even though the water is back. It
// must clear within the next 20 s, and the pump must start within 2 s after that.
TEST(SimDeviceModel, DryRunClearsAfterTheDelayWhenTheWaterIsBack)
{
    DeviceConfig c = factoryConfig();
    c.parameters = {{kParamOde, 2}, {kParamTap, 1}};
    DeviceModel m(c);
    m.station().setTankLevel(20.0);
    m.station().setSourceLevel(12.0);
    ASSERT_TRUE(stepUntil(m, 20000, [&] { return alarm(m, kAlarmDryRun); }));
    // The well refills within seconds, but the pump waits for the delay.
    m.advance(50000);
    EXPECT_TRUE(alarm(m, kAlarmDryRun));
    EXPECT_FALSE(reg(m, kRegStatus) & kStatusRelay1);
    ASSERT_TRUE(stepUntil(m, 20000, [&] { return !alarm(m, kAlarmDryRun); }));
    EXPECT_FALSE(reg(m, kRegStatus) & kStatusAutoRestart);
    EXPECT_TRUE(stepUntil(m, 2000, [&] { return (reg(m, kRegStatus) & kStatusRelay1) != 0; }));
}

// The new address and line parameters are stored at once but take effect only after a restart. The
// restart command leaves the model deaf, with its relays dropped, for 2000 ms: still deaf at 1900
// ms and answering at 2000 ms. Afterwards the new line settings apply and commGeneration has a new
// value.
TEST(SimDeviceModel, RestartIsSilentForTheRestartTimeAndAppliesLineParameters)
{
    DeviceModel m(DeviceConfig{});
    const uint32_t generation = m.commGeneration();
    ASSERT_EQ(m.writeHolding(kParamRsa, 5), 0);
    ASSERT_EQ(m.writeHolding(kParamRss, 1), 0);
    EXPECT_EQ(m.comm().address, 1) << "line parameters wait for a restart";
    m.station().setTankLevel(85.0);
    m.advance(1500);
    ASSERT_TRUE(reg(m, kRegStatus) & kStatusRelay1);

    ASSERT_EQ(m.writeHolding(kRegCommand, kCommandRestart), 0);
    EXPECT_FALSE(m.answering());
    m.advance(1900);
    EXPECT_FALSE(m.answering());
    EXPECT_FALSE(reg(m, kRegStatus) & kStatusRelay1) << "the relays drop while it restarts";
    m.advance(100);
    EXPECT_TRUE(m.answering());
    EXPECT_EQ(m.comm().address, 5);
    EXPECT_EQ(m.comm().baud, 19200);
    EXPECT_NE(m.commGeneration(), generation);
    EXPECT_EQ(reg(m, kParamRsa), 5) << "back with its state";
    EXPECT_TRUE(stepUntil(m, 1000, [&] { return (reg(m, kRegStatus) & kStatusRelay1) != 0; }));
}

// Pump off through the command register raises the remote-off alarm, logs exactly one record and
// drops relay 1. Automatic clears the alarm and the pump runs again.
TEST(SimDeviceModel, CommandRegisterSwitchesThePumpOffAndBackToAutomatic)
{
    DeviceModel m(DeviceConfig{});
    m.station().setTankLevel(85.0);
    m.advance(1500);
    ASSERT_TRUE(reg(m, kRegStatus) & kStatusRelay1);
    const int logged = m.eventLog().count();

    ASSERT_EQ(m.writeHolding(kRegCommand, kCommandPumpOff), 0);
    m.advance(100);
    EXPECT_TRUE(alarm(m, kAlarmRemoteOff));
    EXPECT_FALSE(reg(m, kRegStatus) & kStatusRelay1);
    EXPECT_EQ(m.eventLog().count(), logged + 1);
    EXPECT_EQ(reg(m, kRegLogFirst + 4 * reg(m, kRegLogNewest)), kAlarmRemoteOff);

    ASSERT_EQ(m.writeHolding(kRegCommand, kCommandAutomatic), 0);
    m.advance(200);
    EXPECT_FALSE(alarm(m, kAlarmRemoteOff));
    EXPECT_TRUE(reg(m, kRegStatus) & kStatusRelay1);
}

// Before any onset the newest index is 0 and every log register reads 0xFFFF. After 23 onsets the
// ring holds 20 records. The newest index is 22%20 = 2, and that record holds alarm 10+22%5 = 12.
// Onsets 20 to 22 overwrote 0 to 2, so record 3, from onset 3, is the oldest left.
TEST(SimDeviceModel, EventLogIsARingOfTwentyWithEmptyRecords)
{
    DeviceModel m(factoryConfig());
    EXPECT_EQ(reg(m, kRegLogNewest), 0);
    for (int r = kRegLogFirst; r <= kRegLogLast; ++r)
        ASSERT_EQ(reg(m, r), 0xFFFF) << "an unused record reads as erased, register " << r;

    for (int i = 0; i < 23; ++i) {
        m.forceAlarm(10 + i % 5, true); // each onset is one record
        m.forceAlarm(10 + i % 5, false);
    }
    EXPECT_EQ(m.eventLog().count(), 20);
    EXPECT_EQ(reg(m, kRegLogNewest), 22 % 20);
    EXPECT_EQ(reg(m, kRegLogFirst + 4 * 2), 10 + 22 % 5);
    EXPECT_EQ(reg(m, kRegLogFirst + 4 * 3), 10 + 3 % 5) << "the oldest surviving record";
}

// The default station has the relay attached. While the pump runs, currents read near 78 in 0.1 A
// and voltages near 380, and bit 0x40 of the relay state is set. A minute of running at triple
// inflow raises the heat reading. Writing 0 to kParamM9c then zeroes every listed reading.
TEST(SimDeviceModel, AlarmsOfTheMotorRelayAndItsReadings)
{
    DeviceModel m(DeviceConfig{}); // relay attached
    m.station().setTankLevel(85.0);
    m.advance(1500);
    ASSERT_TRUE(reg(m, kRegStatus) & kStatusRelay1);
    for (int r = 106; r <= 109; ++r)
        EXPECT_NEAR(reg(m, r), 78, 6) << "current in 0.1 A, register " << r;
    for (int r = 110; r <= 112; ++r)
        EXPECT_NEAR(reg(m, r), 380, 10) << "voltage near the rated one, register " << r;
    EXPECT_GT(reg(m, kRegInsulation), 10000);
    EXPECT_EQ(reg(m, kRegRelayState) & 0x40, 0x40);
    EXPECT_EQ(reg(m, kRegRatedCurrent), StationProcess::kRatedCurrentA);
    const uint16_t heat = reg(m, kRegHeat);
    m.station().setInflowFactor(3.0); // the pump runs on and warms the motor
    m.advance(60000);
    EXPECT_GT(reg(m, kRegHeat), heat);

    ASSERT_EQ(m.writeHolding(kParamM9c, 0), 0);
    m.advance(100);
    for (int r : {106, 109, 110, 113, 124, 128, 131})
        EXPECT_EQ(reg(m, r), 0) << "no relay, no reading, register " << r;
}

// Forcing alarm 20 sets bit 4 of the high alarm word, sets the fault bit in the status register
// and logs the onset. A pin holds a live register at its value through 5 s of updates, and
// unpinning restores the live value. Pinning register 500, outside the map, is refused. Pinning a
// parameter stores it, so settings() follows.
TEST(SimDeviceModel, ForcedAlarmsAndPinnedRegisters)
{
    DeviceModel m(factoryConfig());
    m.forceAlarm(20, true);
    EXPECT_EQ(reg(m, kRegAlarmsHigh), 1u << 4);
    EXPECT_TRUE(reg(m, kRegStatus) & kStatusFault);
    EXPECT_EQ(reg(m, kRegLogFirst), 20) << "a forced onset is logged too";
    m.forceAlarm(20, false);
    EXPECT_EQ(reg(m, kRegAlarmsHigh), 0);

    EXPECT_TRUE(m.pin(kRegSensorDr, 777));
    m.advance(5000);
    EXPECT_EQ(reg(m, kRegSensorDr), 777);
    m.unpin(kRegSensorDr);
    EXPECT_NE(reg(m, kRegSensorDr), 777);
    EXPECT_FALSE(m.pin(500, 1)) << "only registers of the map";
    EXPECT_TRUE(m.pin(kParamOde, 2)) << "a parameter is stored, and the station follows it";
    EXPECT_EQ(m.settings().mode, 2);
}

// Each trace reads 14 registers from kRegSensorDr every 250 ms, 600 times, which is 150 s of
// device time. The same seed must give the same trace and another seed a different one.
TEST(SimDeviceModel, SameSeedSameStationOtherSeedAnother)
{
    auto trace = [](uint64_t seed) {
        DeviceConfig c;
        c.seed = seed;
        DeviceModel m(c);
        std::vector<uint16_t> values;
        for (int i = 0; i < 600; ++i) {
            m.advance(250);
            uint16_t block[14];
            m.readHolding(kRegSensorDr, 14, block);
            values.insert(values.end(), block, block + 14);
        }
        return values;
    };
    EXPECT_EQ(trace(7), trace(7));
    EXPECT_NE(trace(7), trace(8));
}

// At scale 10, 1000 ms of clock is 10000 ms of device time. The 2000 ms device restart therefore
// ends after 200 ms of clock, so the device is still deaf at 150 ms and hearing at 250 ms.
TEST(SimulatedDevice, DeviceTimeRunsAtTheTimeScale)
{
    ManualClock clock;
    SimulatedDevice device(factoryConfig(), clock, 10.0);
    const int64_t start = device.locked([](DeviceModel& m, FaultSettings&) { return m.nowMs(); });
    clock.now += 1000;
    const int64_t later = device.locked([](DeviceModel& m, FaultSettings&) { return m.nowMs(); });
    EXPECT_EQ(later - start, 10000);

    // A restart of 2 s device time is over after 0.2 s of the clock.
    ModbusRequest restart{kFnWriteSingle, kRegCommand, 1, true, {kCommandRestart}};
    ModbusRequest identify{kFnReadHolding, 0, 2, true, {}};
    EXPECT_EQ(device.answer(restart).exception, 0);
    EXPECT_FALSE(device.hearing());
    // A request already queued when the restart began is not heard either.
    EXPECT_FALSE(device.answer(identify).heard);
    clock.now += 150;
    EXPECT_FALSE(device.hearing());
    clock.now += 100;
    EXPECT_TRUE(device.hearing());
    EXPECT_TRUE(device.answer(identify).heard);
}

// The checks run in order. First the function: 0x01 and 0x11 are refused even with a count of 0.
// Then the count: 0 and 126 are refused. Then an injected exception, set here on register 241
// (kRegAlarmsLow), which refuses a read of 240 to 242 but not a read of 240 alone. Then the
// address. The multiple write carrying 5, and the one whose fourth field is false, are both
// refused with illegal data value.
TEST(SimulatedDevice, AnswersFollowTheModbusOrderOfChecks)
{
    ManualClock clock;
    SimulatedDevice device(factoryConfig(), clock, 1.0);
    device.locked([](DeviceModel&, FaultSettings& f) {
        f.exceptions[kRegAlarmsLow] = kSlaveDeviceFailure;
        return 0;
    });
    struct Case
    {
        ModbusRequest request;
        uint8_t exception;
    };
    const Case cases[] = {
        {{0x01, 0, 1, true, {}}, kIllegalFunction},
        {{0x11, 0, 0, true, {}}, kIllegalFunction},
        {{kFnReadHolding, 0, 0, true, {}}, kIllegalDataValue},
        {{kFnReadHolding, 0, 126, true, {}}, kIllegalDataValue},
        {{kFnReadHolding, 240, 3, true, {}}, kSlaveDeviceFailure},
        {{kFnReadHolding, 240, 1, true, {}}, 0},
        {{kFnReadInput, 0, 3, true, {}}, kIllegalDataAddress},
        {{kFnWriteMultiple, 150, 2, true, {1, 5}}, kIllegalDataValue},
        {{kFnWriteMultiple, 150, 2, false, {}}, kIllegalDataValue},
        {{kFnWriteMultiple, 150, 2, true, {1, 1}}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(device.answer(c.request).exception, c.exception)
            << "fn " << int(c.request.function) << " reg " << c.request.first;
    // The refused multiple write changed nothing; the accepted one both.
    const auto values = device.answer({kFnReadHolding, 150, 2, true, {}}).values;
    // Only the accepted write of {1,1} shows; the refused write with 5 left both registers
    // untouched.
    EXPECT_EQ(values, (std::vector<uint16_t>{1, 1}));
}

// Decoding of the polled registers and the four-pass schedule, driven pass by
// pass on the test thread against a fake device.

#include "foundation/text_ids.h"
#include "monitor/link_text_ids.h"
#include "monitor/poll_decoder.h"
#include "monitor_fixture.h"
#include "station/register_map.h"

#include "hl20dll.h"

#include <map>

namespace {

// Adds to the shared monitor fixture two helpers: one loads a complete device, the other records,
// pass by pass, which register blocks the poll cycle asks for.
class PollDecoding : public MonitorFixture
{
protected:
    // A pump station in filling mode with the motor-protection relay, both
    // optional sensors enabled, pump 1 running, alarms 3, 6 and 17 raised.
    void standardDevice()
    {
        // The expected state reads this block back as follows: the four sensors are 120, 8, 501
        // and 35 k, then the inputs 0b10, the dry-run delay 15, and currents in tenths (52 shows
        // as "5.2"). After those come the zero-sequence current 3, the voltages and the insulation
        // 1500, which shows as "1.50".
        link.setRegisters(reg::kSensorResistances,
                          {120, 8, 501, 35, 0b10, 15, 52, 49, 51, 3, 230, 231, 229, 1500});
        // Scaled values show here too: 50 becomes "5.0" and 25 becomes "2.5". The rated current 12
        // gives the current bar bound 138, and the heating 45 lowers a 130-high graph to 85.
        link.setRegisters(reg::kRelaySettingsLow,
                          {4, 50, 100, 20, 12, 110, 25, 60, 45, 0, 0, 0x40});
        // The first value, 2, is filling mode, in which the first tank level sits at the dry-run
        // level (80) rather than the single-tank 5.
        link.setRegisters(reg::kOperatingMode, {2, 0, 1, 1, 0, 0, 1, 1});
        // The high byte 0x0E packs the two-bit sensor fields: dry run is 2 (green blinking) and
        // bottom level is 3 (green), while top and alarm levels are 0. Bit 0 is the fault bit, so
        // the alarm words count: 0x48 raises alarms 3 and 6, and bit 1 of the second word raises
        // alarm 17 (16 + 1).
        link.setRegisters(reg::kStatus, {0x0E0B, 0x48, 0x0002});
    }

    // Registers read in each of the passes run so far, by first register.
    std::vector<std::vector<uint32_t>> readsPerPass(int n)
    {
        // Each pass starts from an empty record, so each inner list holds only that pass's
        // requests, in wire order.
        std::vector<std::vector<uint32_t>> out;
        for (int i = 0; i < n; ++i) {
            link.clearRecord();
            passes(1);
            std::vector<uint32_t> firsts;
            for (const auto& r : link.reads())
                firsts.push_back(r.first);
            out.push_back(firsts);
        }
        return out;
    }
};

// The streamed field name makes a failed comparison say which display field differed.
#define EXPECT_FIELD(field) EXPECT_EQ(actual.field, expected.field) << #field

// Field-by-field checks give readable failures; the final operator== catches any field that the
// list leaves out.
void expectSameDisplay(const DisplayState& actual, const DisplayState& expected)
{
    EXPECT_FIELD(pumpRelay1);
    EXPECT_FIELD(secondRelay);
    EXPECT_FIELD(externalInput1);
    EXPECT_FIELD(externalInput2);
    EXPECT_FIELD(loadRelay);
    EXPECT_FIELD(fault);
    EXPECT_FIELD(autoRestart);
    EXPECT_FIELD(hysteresis);
    EXPECT_FIELD(relayLocked);
    EXPECT_FIELD(markers);
    EXPECT_FIELD(tankLevel1);
    EXPECT_FIELD(tankLevel2);
    EXPECT_FIELD(singleTank);
    EXPECT_FIELD(tankAnimation);
    EXPECT_FIELD(dryRunDelay);
    EXPECT_FIELD(dryRunDelayVisible);
    EXPECT_FIELD(phaseCurrents);
    EXPECT_FIELD(zeroSequenceCurrent);
    EXPECT_FIELD(phaseVoltages);
    EXPECT_FIELD(insulation);
    EXPECT_FIELD(heating);
    EXPECT_FIELD(relaySettings);
    EXPECT_FIELD(voltageBars);
    EXPECT_FIELD(voltageBarBound);
    EXPECT_FIELD(currentBars);
    EXPECT_FIELD(currentBarBound);
    EXPECT_FIELD(heatLevel);
    EXPECT_FIELD(heatGraphRunning);
    EXPECT_FIELD(heatGraphClears);
    EXPECT_FIELD(pumpPicture);
    EXPECT_FIELD(secondRelayPicture);
    EXPECT_FIELD(secondRelayCaptionId);
    EXPECT_FIELD(activityPicture);
    EXPECT_FIELD(linkStateText);
    EXPECT_FIELD(speedValue);
    EXPECT_FIELD(speedUnit);
    EXPECT_FIELD(readRate);
    EXPECT_FIELD(connectionTime);
    EXPECT_FIELD(localTime);
    EXPECT_FIELD(connectButtonText);
    EXPECT_FIELD(pumpAutoEnabled);
    EXPECT_FIELD(pumpOffEnabled);
    EXPECT_FIELD(settingsEnabled);
    EXPECT_FIELD(alarmLogEnabled);
    EXPECT_FIELD(alarmResetEnabled);
    EXPECT_FIELD(windowWidthDu);
    EXPECT_FIELD(windowTitle);
    EXPECT_FIELD(alarmRows);
    // A field missing from the list above still counts.
    EXPECT_TRUE(actual == expected);
}

TEST_F(PollDecoding, OneFullCycleGivesTheWholeDisplayState)
{
    standardDevice();
    build();
    // The height must be set before polling so that the heat level is computed against 130.
    core().poll().setHeatGraphHeight(130);
    beginPolling();
    // Four passes make one full cycle, so every block of the schedule has been read at least once.
    passes(4);

    // Starts from the idle display and changes only what the standard device makes different.
    DisplayState expected = initialDisplayState(language);
    // The first answer says the link exchanges, in the picture and the text.
    expected.activityPicture = int(LinkState::Exchanging);
    expected.linkStateText = text(text_id::kConnected);
    expected.pumpRelay1 = LampState::On;
    expected.externalInput1 = LampState::On; // bit 0 clear: active
    expected.loadRelay = LampState::On;
    expected.fault = LampState::Blinking;
    expected.autoRestart = LampState::Blinking;
    expected.markers = {
        TankMarker{text(text_id::kSensorDryRun) + ": 120 k", MarkerState::GreenBlinking},
        TankMarker{text(text_id::kSensorBottomLevel) + ": 8 k", MarkerState::Green},
        TankMarker{text(text_id::kSensorTopLevel) + ": >500 k", MarkerState::DarkGreen},
        TankMarker{text(text_id::kSensorAlarmLevel) + ": 35 k", MarkerState::DarkGreen}};
    expected.tankLevel1 = 80; // filling: the dry-run level below
    expected.tankLevel2 = 50;
    expected.dryRunDelay = "15";
    expected.phaseCurrents = {"5.2", "4.9", "5.1"};
    expected.zeroSequenceCurrent = "0.3";
    expected.phaseVoltages = {"230", "231", "229"};
    expected.insulation = "1.50";
    expected.heating = "45";
    expected.relaySettings = {"4", "5.0", "10.0", "20", "12", "110", "2.5", "60"};
    expected.voltageBars = {230, 231, 229};
    expected.currentBars = {52, 49, 51};
    // 12 × 115 / 10 = 138: the bound lies 15 percent above the rated current, in the same tenths
    // as the bars.
    expected.currentBarBound = 138;
    expected.heatLevel = 130 - 100 * 45 / 100;
    // Picture 1 and caption 35 are what second-relay function 1 gives, as in
    // SecondRelayPictureAndCaption.
    expected.secondRelayPicture = 1;
    expected.secondRelayCaptionId = 35;
    expected.pumpAutoEnabled = true;
    expected.windowWidthDu = kWideWindowDu;
    // Each row is inserted at the front, so the list ends as 17, 6, 3, the newest first, while the
    // sequences 0, 1, 2 follow the order in which the codes were raised.
    for (int code : {3, 6, 17}) {
        AlarmRow row;
        row.code = code;
        row.sequence = uint32_t(code == 3 ? 0 : code == 6 ? 1 : 2);
        row.active = true;
        row.codeText = QString::number(code);
        row.name = namePart(text_id::kFirstAlarmName + unsigned(code));
        row.value = "------";
        row.time = "12:00:00";
        row.date = "12.12.2026";
        expected.alarmRows.insert(expected.alarmRows.begin(), row);
    }
    expectSameDisplay(display(), expected);

    // The sample drops the inputs word and appends the heating 45. That puts the dry-run sensor at
    // 0, the delay at 4 and the insulation at 12, the indices the later tests check.
    const LiveValues::Sample sample = live.snapshot();
    EXPECT_EQ(sample,
              (LiveValues::Sample{120, 8, 501, 35, 15, 52, 49, 51, 3, 230, 231, 229, 1500, 45}));
    for (int i = 0; i < kAlarmCount; ++i)
        EXPECT_EQ(flags.isSet(i), i == 3 || i == 6 || i == 17) << "alarm " << i;
    EXPECT_EQ(values.linkState.load(), LinkState::Exchanging);
    EXPECT_EQ(values.linkWatchdog.load(), 10);
}

// Any value above 500, including ones that are negative when read signed, shows as ">500 k" on
// every marker.
TEST_F(PollDecoding, SensorResistanceTexts)
{
    struct Case
    {
        int32_t r;
        const char* shown;
    } cases[] = {
        {500, ": 500 k"},
        {501, ": >500 k"},
        {0, ": 0 k"},
        {32767, ": >500 k"},
        // Above 32767 kOhm the register reads negative when taken signed: it
        // is still a high resistance.
        {int16_t(40000), ": >500 k"},
        {-1, ": >500 k"},
    };
    beginPolling();
    for (const Case& c : cases) {
        link.setRegisters(reg::kSensorResistances, {c.r, c.r, c.r, c.r});
        passes(1);
        const DisplayState d = display();
        // The text ids are written as plain numbers in marker order, which is not ascending.
        const unsigned ids[4] = {18, 21, 20, 19};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(d.markers[size_t(k)].text, text(ids[k]) + c.shown) << c.r;
        // The recorder receives the raw value, so 32767, -1 and the signed image of 40000 all pass
        // through unchanged.
        EXPECT_EQ(live.snapshot()[0], c.r);
    }
}

// Insulation keeps two decimals up to 20000 and shows "> 20" above that. A delay of 900 or more
// shows "N/A" and is recorded as 0, while 899 is shown and recorded as it stands.
TEST_F(PollDecoding, InsulationAndDryRunDelay)
{
    struct Case
    {
        int32_t insulation;
        const char* insulationText;
        int32_t delay;
        const char* delayText;
        int32_t recordedDelay;
    } cases[] = {
        {1500, "1.50", 899, "899", 899},
        {20000, "20.00", 900, "N/A", 0},
        {20001, "> 20", 901, "N/A", 0},
        {0, "0.00", 0, "0", 0},
    };
    // With the relay present, the relay blocks that hold these two registers enter the schedule.
    link.setRegister(reg::kRelayPresence, 1);
    beginPolling();
    for (const Case& c : cases) {
        link.setRegister(reg::kInsulation, c.insulation);
        link.setRegister(reg::kDryRunDelay, c.delay);
        passes(4); // the voltages every pass, the delay in the fourth
        const DisplayState d = display();
        EXPECT_EQ(d.insulation, c.insulationText) << c.insulation;
        EXPECT_EQ(d.dryRunDelay, c.delayText) << c.delay;
        EXPECT_EQ(live.snapshot()[12], c.insulation);
        EXPECT_EQ(live.snapshot()[4], c.recordedDelay);
    }
}

// The bound truncates toward zero: 3 × 115 / 10 = 34 (3.45 A in tenths), and -3 gives -34, not
// -35.
TEST_F(PollDecoding, CurrentBarBoundIs115PercentOfRatedCurrent)
{
    struct Case
    {
        int32_t rated;
        int bound;
    } cases[] = {{0, 0}, {3, 34}, {7, 80}, {12, 138}, {20, 230}, {-3, -34}};
    for (const Case& c : cases)
        EXPECT_EQ(currentBarBound(c.rated), c.bound) << c.rated;

    beginPolling();
    link.setRegister(reg::kRatedCurrent, 20);
    passes(1);
    EXPECT_EQ(display().currentBarBound, 230);
}

// On a 130-high graph the level is the height minus the heat percent, with the heat capped at
// 1000, so 2000 and -1 both give 130 - 1000. The two cases on the 20-high graph pin the floor that
// applies on a low graph.
TEST_F(PollDecoding, HeatGraphLevel)
{
    struct Case
    {
        int height;
        int32_t heat;
        int level;
    } cases[] = {
        {130, 0, 130},         {130, 45, 85}, {130, 100, 30}, {130, 2000, 130 - 1000},
        {130, -1, 130 - 1000},              // negative counts as the maximum
        {20, 50, 25},          {20, 1, 21}, // floor on a low graph
    };
    for (const Case& c : cases)
        EXPECT_EQ(heatGraphLevel(c.height, c.heat), c.level) << c.height << " " << c.heat;
}

// A marker is hidden when its sensor is switched off: the dry-run marker follows the second
// switch, and the alarm-level marker follows the first.
TEST_F(PollDecoding, TankMarkersAndLevelsPerMode)
{
    // An unread mode shows two empty levels and a double-tank view, while the markers still follow
    // the status word.
    constexpr int kUnread = -1; // the read of the mode fails
    struct Case
    {
        int mode;
        int alarmSensor, dryRunSensor;
        unsigned dr, bl, tl, al; // two-bit fields of the status word
        std::array<MarkerState, 4> states;
        int level1, level2;
        bool singleTank;
    };
    using enum MarkerState;
    const Case cases[] = {
        {1, 1, 1, 1, 0, 0, 0, {Red, RedBlinking, DarkGreen, DarkGreen}, 5, 20, true},
        {1, 1, 1, 3, 2, 2, 2, {Green, GreenBlinking, DarkGreen, DarkGreen}, 5, 80, true},
        {2, 1, 1, 2, 3, 3, 3, {GreenBlinking, Green, Red, Red}, 80, 100, false},
        {0, 0, 0, 3, 1, 1, 1, {Hidden, Red, RedBlinking, Hidden}, 5, 5, false},
        {3, 0, 1, 0, 3, 0, 3, {DarkGreen, Green, DarkGreen, Hidden}, 5, 50, false},
        {kUnread, 1, 1, 1, 0, 0, 0, {Red, RedBlinking, DarkGreen, DarkGreen}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " dr " << c.dr << " bl " << c.bl
                                        << " tl " << c.tl << " al " << c.al);
        build();
        link.setRegister(reg::kOperatingMode, c.mode);
        link.setRegisters(reg::kSensorSwitches, {c.alarmSensor, c.dryRunSensor});
        // Packs the four two-bit fields at bits 8, 10, 12 and 14; for example, dr 3 with bl 2
        // gives 0x0300 | 0x0800 = 0x0B00.
        link.setRegister(reg::kStatus, int32_t(c.dr << 8 | c.bl << 10 | c.tl << 12 | c.al << 14));
        // The hook fails only the operating-mode block, and only in the unread case; -102 stands
        // for that failure.
        link.setReadHook([&](const FakeLink::Request& r) -> std::optional<int> {
            if (c.mode == kUnread && r.first == reg::kOperatingMode)
                return -102;
            return std::nullopt;
        });
        beginPolling();
        passes(3); // configuration in pass 1, status again in pass 3
        const DisplayState d = display();
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ(d.markers[k].state, c.states[k]) << "marker " << k;
        EXPECT_EQ(d.tankLevel1, c.level1);
        EXPECT_EQ(d.tankLevel2, c.level2);
        EXPECT_EQ(d.singleTank, c.singleTank);
        EXPECT_EQ(d.dryRunDelayVisible, !c.singleTank);
        // The hook captures the case by reference, so it is cleared before the case goes out of
        // scope.
        link.setReadHook(nullptr);
    }
}

// Mode 0 disables both buttons. In the other modes, bit 6 of the low alarm word chooses between
// them: when it is set, Auto is offered, and when it is clear, Off is offered.
TEST_F(PollDecoding, PumpButtonsFollowModeAndStatus)
{
    struct Case
    {
        int mode;
        int32_t alarmsLow;
        bool autoEnabled, offEnabled;
    } cases[] = {
        {0, 0x40, false, false}, {0, 0x00, false, false}, {2, 0x40, true, false},
        {2, 0x00, false, true},  {1, 0x40, true, false},
    };
    for (const Case& c : cases) {
        build();
        link.setRegister(reg::kOperatingMode, c.mode);
        link.setRegister(reg::kAlarmsLow, c.alarmsLow);
        beginPolling();
        passes(3);
        EXPECT_EQ(display().pumpAutoEnabled, c.autoEnabled) << c.mode << " " << c.alarmsLow;
        EXPECT_EQ(display().pumpOffEnabled, c.offEnabled) << c.mode << " " << c.alarmsLow;
    }
}

TEST_F(PollDecoding, AlarmWordCountsOnlyWithTheFaultBit)
{
    // Without bit 0 of the status word, all-ones alarm words raise nothing and list nothing.
    link.setRegisters(reg::kStatus, {0x0000, 0xFFFF, 0xFFFF});
    beginPolling();
    passes(1);
    for (int i = 0; i < kAlarmCount; ++i)
        EXPECT_FALSE(flags.isSet(i)) << i;
    EXPECT_TRUE(display().alarmRows.empty());

    // 0x8001 raises alarms 0 and 15, and 0x4000 raises alarm 30, the second word counting from 16.
    link.setRegisters(reg::kStatus, {0x0001, 0x8001, 0x4000});
    // The alarm words are read only in odd passes, so two more passes reach the next read of them.
    passes(2);
    for (int i = 0; i < kAlarmCount; ++i)
        EXPECT_EQ(flags.isSet(i), i == 0 || i == 15 || i == 30) << i;

    // The fault bit going out clears every listed alarm, whatever 241 says.
    link.setRegisters(reg::kStatus, {0x0000, 0x8001, 0x4000});
    // The rows stay in the list but become inactive, so their history remains visible.
    passes(2);
    for (int i = 0; i < kAlarmCount; ++i)
        EXPECT_FALSE(flags.isSet(i)) << i;
    const DisplayState d = display();
    ASSERT_EQ(d.alarmRows.size(), 3u);
    for (const AlarmRow& row : d.alarmRows)
        EXPECT_FALSE(row.active) << row.code;
    EXPECT_EQ(d.fault, LampState::Off);
}

TEST_F(PollDecoding, LampsOfStatusInputsAndRelay)
{
    // An input lamp is on when its bit is clear, so 0b11 lights neither input and 0b00 lights
    // both.
    struct Case
    {
        int32_t status, inputs, relay;
        LampState fault, pump1, second, autoRestart, hysteresis, input1, input2, locked, load;
    } cases[] = {
        {0x0000, 0b11, 0x00, LampState::Off, LampState::Off, LampState::Off, LampState::Off,
         LampState::Off, LampState::Off, LampState::Off, LampState::Off, LampState::Off},
        {0x004F, 0b00, 0xC0, LampState::Blinking, LampState::On, LampState::On, LampState::Blinking,
         LampState::Blinking, LampState::On, LampState::On, LampState::Blinking, LampState::On},
        // Only the low byte of the relay state counts.
        {0x0004, 0b01, 0xFF3F, LampState::Off, LampState::Off, LampState::On, LampState::Off,
         LampState::Off, LampState::Off, LampState::On, LampState::Off, LampState::Off},
    };
    beginPolling();
    for (const auto& c : cases) {
        link.setRegister(reg::kStatus, c.status);
        link.setRegister(reg::kExternalInputs, c.inputs);
        link.setRegister(reg::kLoadRelayState, c.relay);
        passes(4);
        const DisplayState d = display();
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.status << " " << c.inputs << " " << c.relay);
        EXPECT_EQ(d.fault, c.fault);
        EXPECT_EQ(d.pumpRelay1, c.pump1);
        EXPECT_EQ(d.secondRelay, c.second);
        EXPECT_EQ(d.autoRestart, c.autoRestart);
        EXPECT_EQ(d.hysteresis, c.hysteresis);
        EXPECT_EQ(d.externalInput1, c.input1);
        EXPECT_EQ(d.externalInput2, c.input2);
        EXPECT_EQ(d.relayLocked, c.locked);
        EXPECT_EQ(d.loadRelay, c.load);
    }
}

TEST_F(PollDecoding, ScheduleOfFourPasses)
{
    // A non-default address checks that every request carries the configured slave, not 1.
    settings.nDeviceAddress = 7;
    // Even so, the first pass cannot read the relay blocks, because presence is only learned in
    // that pass.
    link.setRegister(reg::kRelayPresence, 1);
    beginPolling();
    const auto passReads = readsPerPass(5);
    // The addresses on the wire, written out: the device's numbers witness
    // the panel's register names here.
    using V = std::vector<uint32_t>;
    // The configuration blocks are read in pass 1 and again in pass 5, once per four-pass cycle.
    const V config{105, 120, 124, 150, 152, 156, 129};
    V first{100, 104, 240};
    first.insert(first.end(), config.begin(), config.end());
    // Pass 5 repeats pass 3 and adds the configuration, so the cycle is four passes long, not
    // five.
    V fifth{100, 106, 110, 128, 104, 240};
    fifth.insert(fifth.end(), config.begin(), config.end());
    EXPECT_EQ(passReads[0], first); // the relay is not known yet
    EXPECT_EQ(passReads[1], (V{100, 106, 110}));
    EXPECT_EQ(passReads[2], (V{100, 106, 110, 128, 104, 240}));
    EXPECT_EQ(passReads[3], (V{100, 106, 110}));
    EXPECT_EQ(passReads[4], fifth);

    // These are the register counts per block; in particular 100 reads four sensors and 240 reads
    // three status words.
    const std::map<uint32_t, uint32_t> counts{{100, 4}, {104, 1}, {105, 1}, {106, 4}, {110, 4},
                                              {120, 4}, {124, 4}, {128, 1}, {129, 3}, {150, 1},
                                              {152, 2}, {156, 2}, {240, 3}};
    for (const auto& r : link.reads()) {
        EXPECT_EQ(r.slave, 7u);
        EXPECT_EQ(r.count, counts.at(r.first)) << r.first;
    }
}

TEST_F(PollDecoding, RelayGoneNarrowsTheWindowAndStopsItsReads)
{
    link.setRegister(reg::kRelayPresence, 1);
    beginPolling();
    passes(4);
    EXPECT_EQ(display().windowWidthDu, kWideWindowDu);

    // Presence is only reread in the configuration pass, so the window narrows after one pass.
    link.setRegister(reg::kRelayPresence, 0);
    passes(1); // the configuration pass
    EXPECT_EQ(display().windowWidthDu, kNarrowWindowDu);
    link.clearRecord();
    // A full cycle afterwards must skip each of the three relay blocks.
    passes(4);
    for (const auto& r : link.reads())
        EXPECT_TRUE(r.first != 106 && r.first != 110 && r.first != 128) << r.first;
}

TEST_F(PollDecoding, SecondRelayPictureAndCaption)
{
    beginPolling();
    link.setRegister(reg::kSecondRelayFunction, 1);
    passes(4);
    EXPECT_EQ(display().secondRelayPicture, 1);
    EXPECT_EQ(display().secondRelayCaptionId, 35u);

    link.setRegister(reg::kSecondRelayFunction, 0);
    passes(4);
    EXPECT_EQ(display().secondRelayPicture, 0);
    EXPECT_EQ(display().secondRelayCaptionId, 34u);
}

TEST_F(PollDecoding, OperatingModeSwitchesTheTankView)
{
    beginPolling();
    struct Case
    {
        int mode;
        bool single;
    } cases[] = {{1, true}, {0, false}, {-5, true}, {2, false}};
    for (const Case& c : cases) {
        link.setRegister(reg::kOperatingMode, c.mode);
        passes(4);
        EXPECT_EQ(display().singleTank, c.single) << c.mode;
        EXPECT_EQ(display().dryRunDelayVisible, !c.single) << c.mode;
    }
}

TEST_F(PollDecoding, UpdateRatePauseBeforeEachPass)
{
    struct Case
    {
        int rate;
        uint64_t pauseMs;
    } cases[] = {{0, 10}, {1, 50}, {2, 100}, {3, 200}, {4, 500}, {5, 0}, {-1, 0}};
    for (const Case& c : cases) {
        settings.nUpdateRate = c.rate;
        beginPolling();
        const uint64_t before = clock.sleptMs();
        passes(3);
        // Each pass pauses exactly once before it starts, so three passes sleep three pauses.
        EXPECT_EQ(clock.sleptMs() - before, 3 * c.pauseMs) << c.rate;
    }
}

TEST_F(PollDecoding, ReadRateCountsRegistersPerSecond)
{
    settings.nUpdateRate = 5; // no pause: the test moves the clock
    beginPolling();
    // The 25 registers come from 100(4) + 104(1) + 240(3) + 105(1) + 120(4) + 124(4) + 150(1) +
    // 152(2) + 156(2) + 129(3).
    passes(1); // 25 registers: no relay, the full first pass
    clock.advanceMs(1250);
    passes(1); // the window ended 250 ms ago: 25 registers in 1.25 s; then 4 more
    // 25 / 1.25 s = 20. The four sensor registers of the second pass fall into the next window.
    EXPECT_FLOAT_EQ(values.readsPerSecond.load(), 20.0f);

    link.setReadResult(-102);
    clock.advanceMs(1000);
    passes(1);
    // Failed reads count nothing, so the last second holds only the four registers of the second
    // pass: 4 per second.
    EXPECT_FLOAT_EQ(values.readsPerSecond.load(), 4.0f);
    clock.advanceMs(1000);
    passes(1); // nothing answered in the last second
    EXPECT_FLOAT_EQ(values.readsPerSecond.load(), 0.0f);
}

// A failed read keeps what was shown and counts as no answer. The state
// says "No answer" only when the device was silent: one that refuses a block
// with an exception is there, and only that block goes stale.
TEST_F(PollDecoding, FailedReadKeepsTheValuesAndMarksTheLink)
{
    beginPolling();
    link.setRegister(reg::kSensorResistances, 42);
    passes(1);
    const QString shown = display().markers[0].text;
    EXPECT_EQ(values.linkState.load(), LinkState::Exchanging);
    EXPECT_EQ(display().linkStateText, text(text_id::kConnected));

    const struct
    {
        const char* what;
        int result;
        unsigned stateText;
    } rows[] = {
        {"an exception", HL20_DEVICE_EXCEPTION, text_id::kConnected},
        {"a time-out", HL20_TIMEOUT, text_id::kLinkNoAnswer},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The watchdog is preset so the test can show that a failed pass neither resets nor
        // advances it.
        values.linkWatchdog.store(3);
        link.setRegister(reg::kSensorResistances, 43);
        link.setReadResult(row.result);
        // Pass 2 of the cycle reads the sensor block only, since the relay is absent and the
        // configuration pass has already run.
        passes(1); // a pass that reads only the sensors
        EXPECT_EQ(display().markers[0].text, shown);
        EXPECT_EQ(live.snapshot()[0], 42);
        EXPECT_EQ(values.linkState.load(), LinkState::NoAnswer);
        EXPECT_EQ(values.linkWatchdog.load(), 3);
        EXPECT_EQ(display().linkStateText, text(row.stateText));

        // The next answer makes it live again.
        link.setRegister(reg::kSensorResistances, 42);
        link.setReadResult(FakeLink::kAnswer);
        // Four passes bring the schedule back round to the same point for the next row.
        passes(4);
        EXPECT_EQ(values.linkState.load(), LinkState::Exchanging);
        EXPECT_EQ(display().linkStateText, text(text_id::kConnected));
    }
}

TEST_F(PollDecoding, AShortAnswerIsAFailedRead)
{
    // A device or gateway answering a four-register read with two: the
    // missing registers must not show as live zeros.
    link.setRegisters(reg::kSensorResistances, {7, 8, 9, 10});
    beginPolling();
    passes(1);
    ASSERT_EQ(values.linkState.load(), LinkState::Exchanging);
    link.setRegisters(reg::kSensorResistances, {1, 2, 3, 4});
    // From here on the fake device answers with only two registers.
    link.setShortAnswer(2);
    values.linkWatchdog.store(3);
    passes(1);
    const DisplayState d = display();
    // The markers keep 8 and 9 from the full answer, not the 2 and 3 of the short one.
    EXPECT_EQ(d.markers[1].text, text(text_id::kSensorBottomLevel) + ": 8 k");
    EXPECT_EQ(d.markers[2].text, text(text_id::kSensorTopLevel) + ": 9 k");
    EXPECT_EQ(live.snapshot()[3], 10) << "the last full reading stays";
    EXPECT_EQ(values.linkState.load(), LinkState::NoAnswer) << "counted as no answer";
    EXPECT_EQ(values.linkWatchdog.load(), 3) << "a short answer does not feed the watchdog";
}

TEST_F(PollDecoding, ValuesCountAsReadAfterTheFirstFullPassWithoutAFailure)
{
    // The recorder marks records as linked only from then on: before, the
    // live values are the zeros polling began with.
    beginPolling();
    // Only the first read fails; the later blocks of the pass still answer, which keeps the link
    // exchanging.
    link.queueReadResults({-102}); // the sensors of the first pass go unanswered
    passes(1);
    EXPECT_EQ(values.linkState.load(), LinkState::Exchanging)
        << "later blocks of the pass answered";
    EXPECT_EQ(values.valuesRead.load(), 0);
    passes(3);
    EXPECT_EQ(values.valuesRead.load(), 0) << "the passes between read only some values";
    // Pass 5 repeats the full first pass without a failure, and only that sets the flag.
    passes(1);
    EXPECT_EQ(values.valuesRead.load(), 1);
    link.setReadResult(-102);
    passes(1);
    // A later failure leaves the flag set.
    EXPECT_EQ(values.valuesRead.load(), 1) << "staleness shows in the link state";
    // Polling again clears the flag, because the values still held come from the earlier
    // connection.
    beginPolling();
    EXPECT_EQ(values.valuesRead.load(), 0) << "a new connection starts unread";
}

} // namespace

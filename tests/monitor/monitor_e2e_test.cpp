// The monitoring core over the real HL20DLL against a running hlc20-sim: one
// suite run over Modbus/TCP and over the simulator's pseudo-terminal in RTU
// and in ASCII. The poll thread runs on real time against the real peer; the
// one-second timer is called by hand.

#include "foundation/link_result_text.h"
#include "foundation/text_ids.h"
#include "monitor/monitor_text.h"
#include "station/register_map.h"
#include "support/eventually.h"
#include "support/sim_monitor_rig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <chrono>
#include <functional>

namespace {

using namespace std::chrono_literals;
using Transport = SimProcess::Transport;

inline std::string str(const QString& s)
{
    return s.toStdString();
}

// Threads of this process; the poll thread and the library's workers among
// them.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

class MonitorOnSim : public ::testing::TestWithParam<Transport>
{
protected:
    void SetUp() override
    {
        std::string error;
        // Started from the test's own thread, which outlives the test.
        ASSERT_TRUE(sim.start(GetParam(), {}, &error)) << error;
        pointSettingsAtSim(rig.settings, sim, GetParam());
    }

    void TearDown() override
    {
        rig.core().shutdown();
        EXPECT_FALSE(rig.core().poll().hasThread());
    }

    // Pins `reg` of the simulator to `value`, as a master then reads it.
    // Addresses are the simulator's own, written out: the panel's register
    // map is what these tests check.
    void pin(int reg, int value)
    {
        ASSERT_TRUE(sim.command("set " + std::to_string(reg) + " " + std::to_string(value))) << reg;
        ASSERT_EQ(sim.holdingRegister(reg), uint16_t(value)) << reg;
    }

    void connect()
    {
        const ConnectResult r = rig.core().OnConnect();
        ASSERT_TRUE(r.connected) << "message " << r.messageId;
        ASSERT_EQ(rig.values.pollRunning.load(), 1);
    }

    // Until the poll thread has had a dozen more answers: a full cycle.
    bool polledACycle()
    {
        const int before = rig.link.answeredReads.load();
        return eventually([&] { return rig.link.answeredReads.load() >= before + 12; });
    }

    // A timer tick shows the link exchanging. A request that a loaded
    // machine let time out just before shows as "no answer" for that tick,
    // so a few ticks are allowed, each after an answer; the answers keep
    // the watchdog full meanwhile.
    bool tickShowsExchanging()
    {
        for (int tick = 0; tick < 5; ++tick) {
            if (!eventually([&] { return rig.values.linkState.load() == LinkState::Exchanging; }))
                return false;
            rig.core().OnTimer();
            if (rig.display().activityPicture == 2)
                return true;
        }
        return false;
    }

    SimProcess sim;
    SimMonitorRig rig;
};

// What the poll cycle makes of a register set held still: every polled
// register is pinned, then the display must show exactly these.
TEST_P(MonitorOnSim, DisplayShowsTheSimulatorsRegisters)
{
    // Fault with alarms 0, 6 and 16; pump relay 1; auto-restart pending;
    // DR and BL wet, TL getting wet, AL dry.
    const uint16_t status = 0x0001 | 0x0002 | 0x0008 | 3 << 8 | 3 << 10 | 1 << 12;
    const std::pair<int, int> registers[] = {
        {100, 120}, {101, 501},    {102, 7},    {103, 0},    {104, 1},   {105, 900}, {106, 123},
        {107, 45},  {108, 0},      {109, 56},   {110, 230},  {111, 231}, {112, 229}, {113, 1500},
        {120, 10},  {121, 25},     {122, 100},  {123, 20},   {124, 12},  {125, 110}, {126, 5},
        {127, 30},  {128, 42},     {131, 0xC0}, {150, 2},    {152, 1},   {153, 1},   {156, 1},
        {157, 1},   {240, status}, {241, 0x41}, {242, 0x01},
    };
    for (const auto& [reg, value] : registers)
        pin(reg, value);
    ASSERT_FALSE(HasFatalFailure());
    rig.core().setHeatGraphHeight(130);
    rig.settings.nTimeout = kAnsweringTimeoutMs;

    ASSERT_NO_FATAL_FAILURE(connect());
    EXPECT_EQ(rig.values.firmwareVersion.load(), sim.holdingRegister(1));

    using Field = std::function<QString(const DisplayState&)>;
    const auto n = [](int v) { return QString::number(v); };
    const auto lamp = [](LampState s) { return QString::number(int(s)); };
    const QString on = lamp(LampState::On), off = lamp(LampState::Off),
                  blink = lamp(LampState::Blinking);
    const struct
    {
        const char* what;
        Field field;
        QString expected;
    } rows[] = {
        {"marker DR", [](auto& d) { return d.markers[0].text; },
         rig.text(text_id::kSensorDryRun) + ": 120 k"},
        {"marker BL", [](auto& d) { return d.markers[1].text; },
         rig.text(text_id::kSensorBottomLevel) + ": >500 k"},
        {"marker TL", [](auto& d) { return d.markers[2].text; },
         rig.text(text_id::kSensorTopLevel) + ": 7 k"},
        {"marker AL", [](auto& d) { return d.markers[3].text; },
         rig.text(text_id::kSensorAlarmLevel) + ": 0 k"},
        {"input 1", [&](auto& d) { return lamp(d.externalInput1); }, off},
        {"input 2", [&](auto& d) { return lamp(d.externalInput2); }, on},
        {"dry-run delay", [](auto& d) { return d.dryRunDelay; }, "N/A"},
        {"current L1", [](auto& d) { return d.phaseCurrents[0]; }, "12.3"},
        {"current L2", [](auto& d) { return d.phaseCurrents[1]; }, "4.5"},
        {"current L3", [](auto& d) { return d.phaseCurrents[2]; }, "0.0"},
        {"zero-sequence current", [](auto& d) { return d.zeroSequenceCurrent; }, "5.6"},
        {"current bar L1", [&](auto& d) { return n(d.currentBars[0]); }, "123"},
        {"current bar bound", [&](auto& d) { return n(d.currentBarBound); }, "138"},
        {"voltage L1", [](auto& d) { return d.phaseVoltages[0]; }, "230"},
        {"voltage L3", [](auto& d) { return d.phaseVoltages[2]; }, "229"},
        {"voltage bar L2", [&](auto& d) { return n(d.voltageBars[1]); }, "231"},
        {"insulation", [](auto& d) { return d.insulation; }, "1.50"},
        {"relay 120", [](auto& d) { return d.relaySettings[0]; }, "10"},
        {"relay 121", [](auto& d) { return d.relaySettings[1]; }, "2.5"},
        {"relay 122", [](auto& d) { return d.relaySettings[2]; }, "10.0"},
        {"relay 123", [](auto& d) { return d.relaySettings[3]; }, "20"},
        {"relay 124", [](auto& d) { return d.relaySettings[4]; }, "12"},
        {"relay 125", [](auto& d) { return d.relaySettings[5]; }, "110"},
        {"relay 126", [](auto& d) { return d.relaySettings[6]; }, "0.5"},
        {"relay 127", [](auto& d) { return d.relaySettings[7]; }, "30"},
        {"heat", [](auto& d) { return d.heating; }, "42"},
        {"heat level", [&](auto& d) { return n(d.heatLevel); }, "88"},
        {"relay locked", [&](auto& d) { return lamp(d.relayLocked); }, blink},
        {"load relay", [&](auto& d) { return lamp(d.loadRelay); }, on},
        {"two tanks", [&](auto& d) { return n(d.singleTank); }, "0"},
        {"delay visible", [&](auto& d) { return n(d.dryRunDelayVisible); }, "1"},
        {"window width", [&](auto& d) { return n(d.windowWidthDu); }, n(kWideWindowDu)},
        {"second relay picture", [&](auto& d) { return n(d.secondRelayPicture); }, "1"},
        {"second relay caption", [&](auto& d) { return n(d.secondRelayCaptionId); }, "35"},
        {"fault", [&](auto& d) { return lamp(d.fault); }, blink},
        {"pump relay 1", [&](auto& d) { return lamp(d.pumpRelay1); }, on},
        {"second relay", [&](auto& d) { return lamp(d.secondRelay); }, off},
        {"auto-restart", [&](auto& d) { return lamp(d.autoRestart); }, blink},
        {"hysteresis", [&](auto& d) { return lamp(d.hysteresis); }, off},
        {"marker states",
         [](auto& d) {
             return QString::asprintf("%d %d %d %d", int(d.markers[0].state),
                                      int(d.markers[1].state), int(d.markers[2].state),
                                      int(d.markers[3].state));
         },
         "2 2 6 1"},
        {"tank levels",
         [](auto& d) { return QString::asprintf("%d %d", d.tankLevel1, d.tankLevel2); }, "80 50"},
        {"pump AUTO enabled", [&](auto& d) { return n(d.pumpAutoEnabled); }, "1"},
        {"pump OFF enabled", [&](auto& d) { return n(d.pumpOffEnabled); }, "0"},
        {"alarm rows",
         [](auto& d) {
             QString codes;
             for (const AlarmRow& r : d.alarmRows)
                 codes += QString::asprintf("%d%s ", r.code, r.active ? "" : "-");
             return codes;
         },
         "16 6 0 "},
        {"connect button", [](auto& d) { return d.connectButtonText; },
         rig.text(text_id::kDisconnect)},
        {"link state", [](auto& d) { return d.linkStateText; }, rig.text(text_id::kConnected)},
        {"title", [](auto& d) { return d.windowTitle; },
         formatTableText(rig.text(text_id::kTitleDeviceFormat), 1, 1,
                         int(*sim.holdingRegister(1)))},
    };
    const auto matches = [&](const DisplayState& d) {
        for (const auto& row : rows)
            if (row.field(d) != row.expected)
                return false;
        return true;
    };
    // The relay's blocks are read only after the configuration pass has
    // reported the relay: wait for the whole picture.
    eventually([&] { return matches(rig.display()); });
    const DisplayState d = rig.display();
    for (const auto& row : rows)
        EXPECT_EQ(str(row.field(d)), str(row.expected)) << row.what;

    // The live values are the registers as the simulator holds them, the
    // dry-run delay of 900 and more recorded as 0.
    LiveValues::Sample expected{};
    for (size_t k = 0; k < expected.size(); ++k)
        expected[k] = int16_t(*sim.holdingRegister(rig.catalogues.m_arrMeasure[k].m_nRegister));
    expected[4] = 0;
    EXPECT_EQ(rig.live.snapshot(), expected);
    for (int code : {0, 6, 16})
        EXPECT_TRUE(rig.flags.isSet(code)) << code;
    EXPECT_EQ(rig.values.linkState.load(), LinkState::Exchanging);

    // The read rate: registers per second once the first second is over.
    EXPECT_TRUE(eventually([&] { return rig.values.readsPerSecond.load() > 10.0f; }));
    EXPECT_TRUE(tickShowsExchanging());
    const QString rate = rig.display().readRate;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9][0-9]$")).match(rate).hasMatch())
        << str(rate);
    EXPECT_GT(rate.toDouble(), 10.0);
}

TEST_P(MonitorOnSim, SilentDeviceRaisesAlarm31AndComesBackWithoutReconnecting)
{
    ASSERT_NO_FATAL_FAILURE(pin(152, 1));
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_TRUE(eventually([&] { return rig.display().windowWidthDu == kWideWindowDu; }));
    EXPECT_FALSE(rig.flags.isSet(PollCycle::kLostAlarm));

    ASSERT_TRUE(sim.command("silent on"));
    // Once a request started after the silence has ended, nothing answers
    // any more; the watchdog still holds the ten seconds of the last answer.
    const int startedBefore = rig.link.started.load();
    ASSERT_TRUE(eventually([&] { return rig.link.started.load() >= startedBefore + 2; }));
    EXPECT_EQ(rig.values.linkState.load(), LinkState::NoAnswer);
    EXPECT_EQ(rig.values.linkWatchdog.load(), PollCycle::kWatchdogSeconds);
    for (int second = 1; second <= 10; ++second) {
        rig.core().OnTimer();
        ASSERT_FALSE(rig.flags.isSet(PollCycle::kLostAlarm)) << "second " << second;
        EXPECT_EQ(rig.display().activityPicture, 1);
    }
    rig.core().OnTimer(); // the eleventh silent second
    DisplayState d = rig.display();
    EXPECT_TRUE(rig.flags.isSet(PollCycle::kLostAlarm));
    ASSERT_FALSE(d.alarmRows.empty());
    EXPECT_EQ(d.alarmRows.front().code, PollCycle::kLostAlarm);
    EXPECT_TRUE(d.alarmRows.front().active);
    EXPECT_EQ(d.fault, LampState::Blinking);
    EXPECT_EQ(d.windowWidthDu, kNarrowWindowDu); // the display was reset

    // The poll thread keeps asking meanwhile.
    const int failed = rig.link.failedReads.load();
    EXPECT_TRUE(eventually([&] { return rig.link.failedReads.load() >= failed + 2; }));
    EXPECT_EQ(rig.values.pollRunning.load(), 1);

    ASSERT_TRUE(sim.command("silent off"));
    EXPECT_TRUE(eventually([&] { return !rig.flags.isSet(PollCycle::kLostAlarm); }));
    EXPECT_TRUE(eventually([&] { return rig.display().windowWidthDu == kWideWindowDu; }));
    EXPECT_TRUE(tickShowsExchanging());
    d = rig.display();
    EXPECT_EQ(d.linkStateText, rig.text(text_id::kConnected));
    ASSERT_FALSE(d.alarmRows.empty());
    EXPECT_EQ(d.alarmRows.back().code, PollCycle::kLostAlarm);
    EXPECT_FALSE(d.alarmRows.back().active);
    EXPECT_EQ(rig.values.pollRunning.load(), 1);
    EXPECT_EQ(rig.link.opens.load(), 1); // no reconnect
}

// A device that answers some blocks with an exception stays "Connected", but
// the values it did not refresh in the last full pass are marked stale, and
// only these; once it answers again they are live again.
TEST_P(MonitorOnSim, ValuesTheDeviceRefusesAreMarkedStale)
{
    rig.settings.nTimeout = kAnsweringTimeoutMs;
    ASSERT_NO_FATAL_FAILURE(pin(152, 1));
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_TRUE(polledACycle());
    EXPECT_EQ(rig.display().staleValues, 0u);
    const struct
    {
        const char* fault;
        uint32_t stale;
    } rows[] = {
        {"exception 100 4", stale_group::kSensors},
        {"exception 240 4", stale_group::kStatus},
        {"exception 110 2", stale_group::kVoltages},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fault);
        ASSERT_TRUE(sim.command(row.fault));
        EXPECT_TRUE(eventually([&] { return rig.display().staleValues == row.stale; }))
            << rig.display().staleValues;
        EXPECT_EQ(rig.display().linkStateText, rig.text(text_id::kConnected));
        ASSERT_TRUE(sim.command("exception clear"));
        EXPECT_TRUE(eventually([&] { return rig.display().staleValues == 0; }))
            << rig.display().staleValues;
    }
}

TEST_P(MonitorOnSim, PumpCommandsReachTheCommandRegister)
{
    rig.settings.nTimeout = kAnsweringTimeoutMs;
    ASSERT_NO_FATAL_FAILURE(connect());
    // Pump off is the device's remote stop: alarm 6 until automatic mode.
    const auto remoteStop = [&] { return (sim.holdingRegister(241).value_or(0) & 0x40) != 0; };
    ASSERT_FALSE(remoteStop());

    EXPECT_TRUE(rig.core().OnPumpOff());
    EXPECT_TRUE(eventually(remoteStop));
    EXPECT_TRUE(eventually([&] { return rig.flags.isSet(6) && rig.display().pumpAutoEnabled; }));

    EXPECT_TRUE(rig.core().OnPumpAuto());
    EXPECT_TRUE(eventually([&] { return !remoteStop(); }));
    EXPECT_TRUE(eventually([&] { return !rig.flags.isSet(6) && rig.display().pumpOffEnabled; }));
    EXPECT_EQ(rig.link.writes.load(), 2);
    EXPECT_EQ(rig.prompter.count(), 0u);

    // A device that refuses the command: every attempt, then the message
    // with the device's answer. The library keeps one exception code for
    // all threads, so the poll thread stops first: its next answer would
    // clear the code before the command reads it.
    rig.core().poll().requestStop();
    rig.core().poll().join();
    ASSERT_TRUE(sim.command("exception 237 4"));
    EXPECT_FALSE(rig.core().OnPumpOff());
    EXPECT_EQ(rig.link.writes.load(), 2 + rig.settings.nAttempts);
    ASSERT_EQ(rig.prompter.count(), 1u);
    EXPECT_EQ(rig.prompter.asked()[0].text,
              rig.text(text_id::kPumpOffNotConfirmed)
                  .arg(ioErrorMessage(rig.language, HL20_DEVICE_EXCEPTION, 4)));
    EXPECT_FALSE(remoteStop());
}

TEST_P(MonitorOnSim, DisconnectDuringARequestReturnsAtOnceAndLeavesNoThread)
{
    // A request that would be on the line for seconds.
    rig.settings.nTimeout = 8000;
    const int threadsBefore = threadCount();
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_TRUE(polledACycle());
    EXPECT_GT(threadCount(), threadsBefore);

    ASSERT_TRUE(sim.command("delay 6000"));
    const int startedBefore = rig.link.started.load();
    ASSERT_TRUE(eventually(
        [&] { return rig.link.started.load() > startedBefore && rig.link.inFlight.load() == 1; }));

    const auto t0 = std::chrono::steady_clock::now();
    rig.core().OnConnect();
    const auto took = std::chrono::steady_clock::now() - t0;
    // Far below the six seconds the answer takes: the close ended the request.
    EXPECT_LT(took, 3s);
    EXPECT_EQ(rig.link.inFlight.load(), 0);
    EXPECT_FALSE(rig.core().poll().hasThread());
    EXPECT_EQ(rig.values.pollRunning.load(), 0);
    EXPECT_EQ(rig.display().connectButtonText, rig.text(text_id::kConnect));
    EXPECT_TRUE(eventually([&] { return threadCount() == threadsBefore; }))
        << threadCount() << " threads, " << threadsBefore << " before";
}

// Connecting to the real peer when identification cannot succeed: the
// message, the requests made and the disconnected look.
TEST_P(MonitorOnSim, IdentificationFailures)
{
    const QString timeoutText = rig.text(text_id::kTimeoutError);
    const struct
    {
        const char* what;
        const char* fault; // control command or none, undone by `undo`
        const char* undo;
        int address;
        int timeoutMs;
        int messageId;
        QString text;
        int requests; // identification requests
    } cases[] = {
        // Nobody answers another address: the first pass ends with the
        // time-out, no further passes.
        {"wrong address", nullptr, nullptr, 2, kE2eTimeoutMs, int(text_id::kTimeoutError),
         timeoutText, 3},
        {"register 0 refused", "exception 0 2", "exception clear", 1, kAnsweringTimeoutMs, 79,
         "The device returned an error of 0x02 'ILLEGAL DATA ADDRESS'.", 3},
        {"firmware 11", "set 1 11", "release 1", 1, kAnsweringTimeoutMs,
         int(text_id::kUnsupportedDevice), rig.text(text_id::kUnsupportedDevice), 1},
        {"another device type", "set 0 17", "release 0", 1, kAnsweringTimeoutMs,
         int(text_id::kUnsupportedDevice), rig.text(text_id::kUnsupportedDevice), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fault) {
            ASSERT_TRUE(sim.command(c.fault));
        }
        rig.settings.nDeviceAddress = c.address;
        rig.settings.nTimeout = c.timeoutMs;
        const int prompts = int(rig.prompter.count());
        const int requests = rig.link.started.load();

        const ConnectResult r = rig.core().OnConnect();
        EXPECT_FALSE(r.connected);
        EXPECT_EQ(r.messageId, c.messageId);
        ASSERT_EQ(int(rig.prompter.count()), prompts + 1);
        const PromptRequest asked = rig.prompter.asked().back();
        // A time-out also says what was asked of which address over which link.
        const QString expected =
            c.messageId == int(text_id::kTimeoutError)
                ? c.text + requestAdvice(rig.language, rig.settings, reg::kDeviceType)
                : c.text;
        EXPECT_EQ(str(asked.text), str(expected));
        EXPECT_EQ(asked.caption, rig.text(text_id::kErrorCaption));
        EXPECT_EQ(asked.icon, PromptIcon::Error);
        EXPECT_EQ(rig.link.started.load() - requests, c.requests);
        const DisplayState d = rig.display();
        EXPECT_EQ(d.connectButtonText, rig.text(text_id::kConnect));
        EXPECT_TRUE(d.settingsEnabled);
        EXPECT_EQ(rig.values.pollRunning.load(), 0);
        EXPECT_FALSE(rig.core().poll().hasThread());
        EXPECT_EQ(rig.values.firmwareVersion.load(), 0);
        if (c.undo) {
            ASSERT_TRUE(sim.command(c.undo));
        }
    }

    // The same link settings connect once the fault is gone.
    rig.settings.nDeviceAddress = 1;
    ASSERT_NO_FATAL_FAILURE(connect());
}

INSTANTIATE_TEST_SUITE_P(Transports, MonitorOnSim,
                         ::testing::Values(Transport::Tcp, Transport::PtyRtu, Transport::PtyAscii),
                         [](const auto& info) { return std::string(transportName(info.param)); });

} // namespace

// The one-second timer: clocks, read rate, activity and the silent device.

#include "monitor_fixture.h"
#include "station/register_map.h"

namespace {

// Adds nothing to MonitorFixture; it only groups the one-second timer tests.
class Timer : public MonitorFixture
{
};

// The ten silent ticks count the link watchdog down to 0 without an alarm. The eleventh raises
// alarm 31 and clears the lamps and values. Answers then clear the alarm again without any open or
// close call.
TEST_F(Timer, SilentDeviceRaisesAlarm31AndComesBackWithoutReconnecting)
{
    link.setRegister(reg::kRelayPresence, 1);
    link.setRegisters(reg::kStatus, {0x0002, 0, 0}); // pump relay 1 on, no alarm
    beginPolling();
    passes(4);
    core().OnTimer();
    EXPECT_EQ(display().activityPicture, 2);
    EXPECT_EQ(display().windowWidthDu, kWideWindowDu);
    passes(1); // the last answer: ten seconds from here

    // From here every read fails, so no pass refills the watchdog.
    link.setReadResult(-102);
    link.clearRecord();
    for (int tick = 1; tick <= 10; ++tick) {
        passes(1);
        core().OnTimer();
        EXPECT_FALSE(flags.isSet(31)) << "tick " << tick;
        EXPECT_EQ(display().activityPicture, 1);
    }
    EXPECT_EQ(values.linkWatchdog.load(), 0);
    EXPECT_EQ(display().pumpRelay1, LampState::On); // the last known state stays

    // The watchdog is already 0, so this tick is the one that raises the alarm.
    core().OnTimer(); // the eleventh silent second
    DisplayState d = display();
    EXPECT_TRUE(flags.isSet(31));
    ASSERT_EQ(d.alarmRows.size(), 1u);
    EXPECT_EQ(d.alarmRows[0].code, 31);
    EXPECT_EQ(d.fault, LampState::Blinking);
    EXPECT_EQ(d.pumpRelay1, LampState::Off);
    EXPECT_EQ(d.windowWidthDu, kNarrowWindowDu);
    EXPECT_EQ(d.phaseVoltages[0], "0");
    EXPECT_EQ(values.linkState.load(), LinkState::NoAnswer);
    // A further silent tick must not add a second row for the same alarm.
    core().OnTimer();
    EXPECT_EQ(display().alarmRows.size(), 1u); // listed once

    link.setReadResult(FakeLink::kAnswer);
    passes(4);
    core().OnTimer();
    d = display();
    EXPECT_FALSE(flags.isSet(31));
    ASSERT_EQ(d.alarmRows.size(), 1u);
    EXPECT_FALSE(d.alarmRows[0].active);
    EXPECT_EQ(d.fault, LampState::Off);
    EXPECT_EQ(d.pumpRelay1, LampState::On);
    EXPECT_EQ(d.windowWidthDu, kWideWindowDu);
    EXPECT_EQ(d.activityPicture, 2);
    // The answers refill the watchdog, and the single tick above takes one off it.
    EXPECT_EQ(values.linkWatchdog.load(), 9);
    EXPECT_EQ(values.pollRunning.load(), 1);
    // Only reads were recorded since clearRecord, so the link was never closed or re-opened.
    for (const std::string& call : link.calls())
        EXPECT_EQ(call.rfind("read03", 0), 0u) << call; // no reconnect
}

TEST_F(Timer, ConnectionClockAndReadRate)
{
    // Each row gives the stored seconds and rate and the texts they must show. For example, 3661 s
    // is 1 h 1 min 1 s, and 360000 s is 100 h, which widens the hour field past two digits.
    struct Case
    {
        int32_t seconds;
        float rate;
        const char* clockText;
        const char* rateText;
    } cases[] = {
        {0, 0.0f, "00 : 00 : 00", "0.00"},
        {59, 12.5f, "00 : 00 : 59", "12.50"},
        {3661, 1234.0f, "01 : 01 : 01", "1234.00"},
        {360000, 0.25f, "100 : 00 : 00", "0.25"},
    };
    core();
    // A running poll makes the timer advance the connection clock and count down the watchdog: 5
    // becomes 4 on each row.
    values.pollRunning.store(1);
    for (const Case& c : cases) {
        values.connectedSeconds.store(c.seconds);
        values.readsPerSecond.store(c.rate);
        values.linkWatchdog.store(5);
        core().OnTimer();
        EXPECT_EQ(display().connectionTime, c.clockText);
        EXPECT_EQ(display().readRate, c.rateText);
        // The text shows the seconds before the tick; the tick then adds one.
        EXPECT_EQ(values.connectedSeconds.load(), c.seconds + 1);
        EXPECT_EQ(values.linkWatchdog.load(), 4);
    }
}

// Polling is not running, so the timer only formats the clocks: it neither advances
// connectedSeconds nor raises alarm 31.
TEST_F(Timer, WhileDisconnectedOnlyTheClocksRun)
{
    clock.setLocalTime(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
    values.connectedSeconds.store(7);
    core().OnTimer();
    const DisplayState d = display();
    // The time, a CR LF line break, then day.month.year.
    EXPECT_EQ(d.localTime, "03 : 04 : 05\r\n02.01.2027");
    EXPECT_EQ(d.connectionTime, "00 : 00 : 07");
    EXPECT_EQ(values.connectedSeconds.load(), 7);
    EXPECT_FALSE(flags.isSet(31));
    EXPECT_EQ(d.activityPicture, 0);
}

} // namespace

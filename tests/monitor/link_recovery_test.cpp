// A Modbus/TCP link whose peer went away: shown on the state label, re-opened
// by the poll cycle with a growing pause, and a disconnect meanwhile that
// leaves the link closed.

#include "foundation/ipv4_text.h"
#include "foundation/text_ids.h"
#include "monitor/link_text_ids.h"
#include "monitor/monitor_text.h"
#include "monitor_fixture.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr int kConnectFailed = -4; // TCP_Open: connect failed
constexpr uint32_t kAddress = 0x0A000005;
constexpr uint32_t kPort = 1502;
const char* const kOpenCall = "tcpOpen 10.0.0.5 1502";

void pointAtTcp(_tagSTRUCT_SETTINGS& settings)
{
    settings_record::setPortName(settings, QString::fromUtf16(settings_record::kModbusTcpPort));
    settings.dwIpAddress = kAddress;
    settings.nTcpPort = int32_t(kPort);
}

// A clock whose sleeps take real time, a fortieth of what they stand for, and
// move the time forward bit by bit while they last: the time that has passed
// when a sleeper is stopped tells how much of its sleep it still served.
class SlowClock final : public Clock
{
public:
    static constexpr uint32_t kStepMs = 25;

    uint32_t tickCount() const override { return m_tick.load(); }
    QDateTime localTime() const override { return QDateTime(QDate(2026, 12, 12), QTime(12, 0)); }
    void sleepMs(uint32_t ms) override
    {
        for (uint32_t done = 0; done < ms; done += kStepMs) {
            m_tick += std::min(kStepMs, ms - done);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (ms == 0)
            std::this_thread::yield();
    }

private:
    std::atomic<uint32_t> m_tick{1000};
};

size_t countCalls(const FakeLink& link, const std::string& call)
{
    const auto calls = link.calls();
    return size_t(std::count(calls.begin(), calls.end(), call));
}

class LinkRecovery : public MonitorFixture
{
protected:
    LinkRecovery()
    {
        pointAtTcp(settings);
        link.setRegister(reg::kRelayPresence, 1);
        link.setRegisters(reg::kStatus, {0x0002, 0, 0}); // pump relay 1 on, no alarm
    }

    // Polls on the test's own thread over an open TCP link.
    void beginTcpPolling()
    {
        core();
        link.tcpOpen(ipv4::text(kAddress), kPort);
        core().poll().begin(settings);
        values.pollRunning.store(1);
        core().display().modify(
            [&](DisplayState& d) { d.linkStateText = text(text_id::kConnected); });
    }

    // The clock's ticks at every open attempt; the first `failures` fail.
    void recordOpens(int failures)
    {
        link.setTcpOpenHook([this, failures]() -> std::optional<int> {
            std::lock_guard lock(m_mutex);
            m_openTicks.push_back(clock.tickCount());
            if (int(m_openTicks.size()) <= failures)
                return kConnectFailed;
            return 0;
        });
    }
    std::vector<uint32_t> openTicks()
    {
        std::lock_guard lock(m_mutex);
        return m_openTicks;
    }

private:
    std::mutex m_mutex;
    std::vector<uint32_t> m_openTicks;
};

TEST_F(LinkRecovery, BrokenLinkIsShownReopenedWithGrowingPausesAndClearsAlarm31)
{
    beginTcpPolling();
    passes(4);
    EXPECT_EQ(display().pumpRelay1, LampState::On);

    link.breakTcp();
    link.clearRecord();
    passes(1); // the pass that finds the link gone
    const uint32_t broken = clock.tickCount();
    // Nothing more was asked once the send had failed.
    EXPECT_EQ(link.readCount(), 1u);
    // The device stays away past the watchdog: alarm 31, as for any silence.
    for (int second = 0; second <= PollCycle::kWatchdogSeconds; ++second)
        core().OnTimer();
    ASSERT_TRUE(flags.isSet(PollCycle::kLostAlarm));

    recordOpens(5);
    passes(1); // re-opens, as long as it takes
    const std::vector<uint32_t> ticks = openTicks();
    ASSERT_EQ(ticks.size(), 6u);
    std::vector<uint32_t> pauses;
    uint32_t last = broken;
    for (uint32_t t : ticks) {
        pauses.push_back(t - last);
        last = t;
    }
    EXPECT_EQ(pauses, (std::vector<uint32_t>{1000, 2000, 4000, 8000, 10000, 10000}));
    EXPECT_EQ(countCalls(link, kOpenCall), 6u);
    EXPECT_EQ(link.readCount(), 1u); // none since the one that found the link gone
    // Open again but not answered yet: still lost, the clock still runs.
    EXPECT_EQ(display().linkStateText, text(text_id::kLinkLostReconnecting));
    EXPECT_EQ(values.pollRunning.load(), 1);
    const int32_t seconds = values.connectedSeconds.load();
    core().OnTimer();
    EXPECT_EQ(values.connectedSeconds.load(), seconds + 1);
    EXPECT_EQ(display().readRate, "0.00");

    // The next pass is an ordinary full one after the ordinary pause: no
    // burst of requests to make up for the lost time.
    link.clearRecord();
    const uint32_t reopened = clock.tickCount();
    passes(1);
    EXPECT_EQ(clock.tickCount() - reopened, PollCycle::pauseForUpdateRate(settings.nUpdateRate));
    EXPECT_EQ(link.readCount(), 13u); // a first pass: every block once
    core().OnTimer();
    const DisplayState d = display();
    EXPECT_EQ(d.linkStateText, text(text_id::kConnected));
    EXPECT_FALSE(flags.isSet(PollCycle::kLostAlarm));
    ASSERT_FALSE(d.alarmRows.empty());
    EXPECT_EQ(d.alarmRows.back().code, PollCycle::kLostAlarm);
    EXPECT_FALSE(d.alarmRows.back().active);
    EXPECT_EQ(d.fault, LampState::Off);
    EXPECT_EQ(d.pumpRelay1, LampState::On);
    EXPECT_EQ(d.activityPicture, 2);
}

TEST_F(LinkRecovery, LostTextInBothLanguages)
{
    for (int lang : {0, 1}) {
        language.setLanguage(lang);
        const QString lost = language.text(text_id::kLinkLostReconnecting);
        EXPECT_FALSE(lost.isEmpty()) << lang;
        EXPECT_NE(lost, language.text(text_id::kConnected)) << lang;
    }
}

// A serial line that fails is not re-opened: it answers again by itself.
// Meanwhile the state says the device does not answer.
TEST_F(LinkRecovery, SerialLinkIsNeverReopened)
{
    settings_record::setPortName(settings, QStringLiteral("COM3"));
    beginPolling();
    core().display().modify([&](DisplayState& d) { d.linkStateText = text(text_id::kConnected); });
    passes(1);
    link.comClose(); // every read now fails as with a vanished port
    link.clearRecord();
    passes(3);
    EXPECT_EQ(link.readCount(), 12u); // every block of passes 2, 4 and 8 was asked for
    for (const std::string& call : link.calls())
        EXPECT_EQ(call.rfind("read03", 0), 0u) << call;
    EXPECT_EQ(display().linkStateText, text(text_id::kLinkNoAnswer));
}

// The poll thread on a clock whose sleeps take real time: the operator
// disconnects just as it begins to wait two seconds before its next attempt.
TEST_F(LinkRecovery, DisconnectDuringThePauseEndsItAndLeavesTheLinkClosed)
{
    SlowClock slow;
    MonitorCore monitor(settings, link, slow, prompter, language, catalogues, values, live, flags);
    std::atomic<int> attempts{0};
    ASSERT_TRUE(monitor.OnConnect().connected);
    link.setTcpOpenHook([&]() -> std::optional<int> {
        ++attempts;
        return kConnectFailed;
    });
    link.breakTcp();
    ASSERT_TRUE(eventually([&] { return attempts.load() >= 1; }));
    EXPECT_EQ(monitor.display().peek().linkStateText, text(text_id::kLinkLostReconnecting));

    const uint32_t stopped = slow.tickCount();
    monitor.OnConnect(); // the Disconnect button
    // Only the poll thread sleeps on this clock: after the stop it slept
    // the slice it was in (a few more if this thread was slow to ask), not
    // the rest of its pause of two seconds.
    EXPECT_LT(slow.tickCount() - stopped, PollCycle::kFirstReopenPauseMs / 2);
    EXPECT_FALSE(monitor.poll().hasThread());
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(link.calls().back(), "tcpClose");
    EXPECT_EQ(monitor.display().peek().linkStateText, text(text_id::kDisconnected));
}

// The operator disconnects while the poll thread is inside the open: the
// close waits for it, and the link ends closed.
TEST_F(LinkRecovery, DisconnectDuringAnOpenLeavesTheLinkClosed)
{
    ASSERT_TRUE(core().OnConnect().connected);
    std::mutex mutex;
    std::condition_variable cv;
    bool inOpen = false;
    bool release = false;
    link.setTcpOpenHook([&]() -> std::optional<int> {
        std::unique_lock lock(mutex);
        inOpen = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
        return std::nullopt; // the peer is back
    });
    link.breakTcp();
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return inOpen; }));
    }
    link.clearRecord();
    std::thread disconnect([&] { core().OnConnect(); });
    ASSERT_TRUE(eventually([&] { return values.pollRunning.load() == 0; }));
    // Time for a close that did not wait to overtake the open.
    eventually([&] { return countCalls(link, "tcpClose") > 0; }, std::chrono::milliseconds(200));
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    disconnect.join();
    EXPECT_FALSE(link.isOpen());
    EXPECT_FALSE(core().poll().hasThread());
    EXPECT_EQ(countCalls(link, "tcpClose"), 1u);
    EXPECT_EQ(link.calls().back(), "tcpClose");
}

} // namespace

// The poll thread itself: start, publish, stop, restart.

#include "foundation/text_ids.h"
#include "monitor/link_text_ids.h"
#include "monitor_fixture.h"
#include "station/register_map.h"
#include "support/log_lines.h"

#include <atomic>
#include <stdexcept>

namespace {

class PollThread : public MonitorFixture
{
};

TEST_F(PollThread, PublishesFromItsThreadAndNotifies)
{
    std::atomic<int> notified{0};
    core().display().setNotifier([&] { ++notified; });
    link.setRegisters(reg::kSensorResistances, {11, 22, 33, 44});

    ASSERT_TRUE(core().OnConnect().connected);
    ASSERT_TRUE(eventually(
        [&] { return display().markers[3].text == text(text_id::kSensorAlarmLevel) + ": 44 k"; }));
    EXPECT_GE(notified.load(), 1);
    EXPECT_EQ(live.snapshot()[1], 22);

    // The GUI takes the state; the next change notifies again.
    const int before = notified.load();
    core().display().take();
    link.setRegister(reg::kSensorResistances + 1, 23);
    EXPECT_TRUE(eventually([&] { return notified.load() > before; }));

    core().OnConnect();
    EXPECT_FALSE(core().poll().hasThread());
    EXPECT_EQ(values.pollRunning.load(), 0);
}

TEST_F(PollThread, EveryConnectStartsFromAnUnknownConfiguration)
{
    link.setRegister(reg::kRelayPresence, 1);
    ASSERT_TRUE(core().OnConnect().connected);
    ASSERT_TRUE(eventually([&] { return display().windowWidthDu == kWideWindowDu; }));
    core().OnConnect();
    EXPECT_EQ(display().windowWidthDu, kNarrowWindowDu);

    link.clearRecord();
    link.holdReads(false);
    ASSERT_TRUE(core().OnConnect().connected);
    ASSERT_TRUE(eventually([&] { return link.reads().size() >= 12; }));
    std::vector<uint32_t> firsts;
    for (const auto& r : link.reads())
        firsts.push_back(r.first);
    firsts.resize(12);
    // Identification, then a first pass that does not know the relay yet;
    // the addresses on the wire, written out.
    EXPECT_EQ(firsts,
              (std::vector<uint32_t>{0, 100, 104, 240, 105, 120, 124, 150, 152, 156, 129, 100}));
    core().OnConnect();
}

TEST_F(PollThread, RapidReconnectsNeverRunTwoThreads)
{
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(core().OnConnect().connected) << i;
        EXPECT_EQ(values.pollRunning.load(), 1);
        core().OnConnect();
        EXPECT_EQ(values.pollRunning.load(), 0);
        EXPECT_FALSE(core().poll().hasThread());
    }
    // Nothing polls once the last disconnect has returned.
    const size_t reads = link.readCount();
    core().OnTimer();
    EXPECT_EQ(link.readCount(), reads);
}

// A fault that ends the poll thread is not swallowed: the log names it, the
// window shows the link as failed at once and the device as lost at the
// next tick, and Disconnect still ends the connection.
TEST_F(PollThread, AnExceptionStopsThePollVisiblyAndIsLogged)
{
    LogLines log;
    ASSERT_TRUE(core().OnConnect().connected);
    link.setReadHook([](const FakeLink::Request& r) -> std::optional<int> {
        if (r.first == reg::kStatus)
            throw std::runtime_error("decoder fault");
        return std::nullopt;
    });
    ASSERT_TRUE(eventually([&] {
        return !core().poll().threadRunning() &&
               display().linkStateText == text(text_id::kPollStopped);
    }));
    EXPECT_EQ(values.linkState.load(), LinkState::NoAnswer);
    EXPECT_EQ(display().activityPicture, int(LinkState::NoAnswer));
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("decoder fault"))) << lines[0].toStdString();

    core().OnTimer();
    EXPECT_TRUE(core().alarms().isActive(PollCycle::kLostAlarm));
    EXPECT_EQ(display().fault, LampState::Blinking);

    link.setReadHook(nullptr);
    core().OnConnect();
    EXPECT_EQ(values.pollRunning.load(), 0);
    EXPECT_FALSE(core().poll().hasThread());
    EXPECT_EQ(display().linkStateText, text(text_id::kDisconnected));
}

} // namespace

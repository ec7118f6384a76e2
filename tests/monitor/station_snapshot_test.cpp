// What the poll cycle hands its observer (the telemetry): a snapshot after
// every pass, and one when the link goes.

#include "monitor_fixture.h"

#include <mutex>

namespace {

// Records every snapshot the poll cycle delivers; stationUpdated runs on the poll thread while the
// test calls all(), so both take the mutex.
class Snapshots final : public StationObserver
{
public:
    void stationUpdated(const StationSnapshot& s) override
    {
        std::lock_guard lock(m_mutex);
        m_all.push_back(s);
    }
    // Returns a copy, so the caller can inspect it without holding the lock.
    std::vector<StationSnapshot> all() const
    {
        std::lock_guard lock(m_mutex);
        return m_all;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<StationSnapshot> m_all;
};

class StationSnapshots : public MonitorFixture
{
};

TEST_F(StationSnapshots, FollowEveryPassAndTheDisconnect)
{
    // Pump relay 1 on, fault with alarms 3 and 17, the relay attached.
    link.setRegisters(reg::kSensorResistances,
                      {120, 8, 501, 35, 0b10, 15, 52, 49, 51, 3, 230, 231, 229, 1500});
    link.setRegisters(reg::kOperatingMode, {2, 0, 1, 1, 0, 0, 1, 1});
    link.setRegisters(reg::kStatus, {0x0003, 0x0008, 0x0002});
    Snapshots heard;
    core().poll().setObserver(&heard);

    ASSERT_TRUE(core().OnConnect().connected);
    // Early passes can deliver snapshots before the values are read or the alarms are set, so the
    // wait is for one that has both.
    ASSERT_TRUE(eventually([&] {
        const auto all = heard.all();
        return !all.empty() && all.back().valuesRead && all.back().alarms != 0;
    }));
    const StationSnapshot s = heard.all().back();
    EXPECT_EQ(s.link, StationLink::Connected);
    EXPECT_EQ(s.values, live.snapshot());
    EXPECT_EQ(s.values[0], 120);
    // The three status words set above give alarm bits 3 and 17 and no others.
    EXPECT_EQ(s.alarms, (1u << 3) | (1u << 17));
    ASSERT_EQ(s.activeRows.size(), 2u);
    for (const AlarmRow& row : s.activeRows)
        EXPECT_TRUE(row.code == 3 || row.code == 17) << row.code;
    EXPECT_EQ(s.lamps[size_t(StationLamp::PumpRelay1)], LampState::On);
    EXPECT_EQ(s.lamps[size_t(StationLamp::Fault)], LampState::Blinking);

    // Disconnecting publishes one more snapshot, Disconnected, with the alarms cleared.
    core().OnConnect(); // disconnect
    const StationSnapshot last = heard.all().back();
    EXPECT_EQ(last.link, StationLink::Disconnected);
    EXPECT_EQ(last.alarms, 0u);
    // Detached before heard goes out of scope, so the core keeps no pointer to it.
    core().poll().setObserver(nullptr);
}

} // namespace

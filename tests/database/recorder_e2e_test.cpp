// The recorder fed by the monitoring core on the real HL20DLL, connected to a
// running hlc20-sim: what reaches the day file while connected and after the
// disconnect. The poll thread runs on real time; the recorder's clock is
// accelerated.

#include "database/recorder.h"
#include "day_file_records.h"
#include "memory_profile_store.h"
#include "support/accelerated_clock.h"
#include "support/eventually.h"
#include "support/fake_clock.h"
#include "support/sim_monitor_rig.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

int secondOfDay(const _tagSTRUCT_DATA& r)
{
    return r.hour * 3600 + r.minute * 60 + r.second;
}

TEST(RecorderOnSim, RecordsTheSimulatorsValuesWhileConnectedAndGapsAfter)
{
    SimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.start(SimProcess::Transport::Tcp, {}, &error)) << error;
    SimMonitorRig rig;
    pointSettingsAtSim(rig.settings, sim, SimProcess::Transport::Tcp);
    rig.settings.nTimeout = kAnsweringTimeoutMs;

    // The measured registers held at known values, in catalogue order, and a
    // fault with alarms 0 and 7.
    const int measured[kMeasureCount] = {11,  22,  33,  44,  7,   101,  102,
                                         103, 104, 220, 221, 222, 5000, 55};
    for (int k = 0; k < kMeasureCount; ++k) {
        const int reg = rig.catalogues.m_arrMeasure[size_t(k)].m_nRegister;
        ASSERT_TRUE(sim.command("set " + std::to_string(reg) + " " + std::to_string(measured[k])));
    }
    ASSERT_TRUE(attachRelayWithFault(sim));
    LiveValues::Sample expected{};
    std::copy(std::begin(measured), std::end(measured), expected.begin());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    AcceleratedClock clock(QDateTime(QDate(2024, 3, 7), QTime(12, 0, 0)));
    MemoryProfileStore profile;
    DatabaseOptions options;
    options.autoRecord = 0;
    options.interval = 1;
    profile.put(QStringLiteral("settings"), QStringLiteral("pdb"),
                database_options::serialize(options));
    RecorderShared shared(rig.live);
    Recorder recorder(shared, clock, rig.prompter, profile, rig.language, dir.path(), rig.values,
                      rig.flags);
    ASSERT_TRUE(StartRecorderThread(recorder, rig.prompter, rig.language, 5s));
    const QString path = recorder.dayFilePath({7, 3, 2024});

    ASSERT_TRUE(rig.core().OnConnect().connected);
    ASSERT_TRUE(eventually([&] {
        return rig.live.snapshot() == expected && rig.flags.isSet(0) && rig.flags.isSet(7);
    }));
    shared.pressRecord();
    ASSERT_TRUE(eventually([&] { return recordsOf(path).size() >= 5; }));
    const size_t whileConnected = recordsOf(path).size();

    rig.core().OnConnect(); // disconnect
    ASSERT_EQ(rig.values.pollRunning.load(), 0);
    const size_t atDisconnect = recordsOf(path).size();
    // The record being written as the button was pressed may be of either
    // kind; the three after it are certainly taken without a poll thread.
    ASSERT_TRUE(eventually([&] { return recordsOf(path).size() >= atDisconnect + 4; }));
    StopRecorderThread(recorder);

    const std::vector<_tagSTRUCT_DATA> records = recordsOf(path);
    std::array<uint8_t, kAlarmCount> alarms07{};
    alarms07[0] = alarms07[7] = 1;
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        const _tagSTRUCT_DATA& r = records[i];
        if (i < whileConnected) {
            EXPECT_EQ(r.link, 1);
            EXPECT_EQ(r.values, expected);
            EXPECT_EQ(r.alarms, alarms07);
        } else if (i > atDisconnect) {
            EXPECT_EQ(r.link, 0);
            EXPECT_EQ(r.values, LiveValues::Sample{});
            EXPECT_EQ(r.alarms, decltype(r.alarms){});
        }
        // One record a recorded second, drifting by the 10 ms of each turn.
        if (i > 0) {
            const int step = secondOfDay(r) - secondOfDay(records[i - 1]);
            EXPECT_TRUE(step == 1 || step == 2) << step;
        }
    }
    EXPECT_EQ(records.front().hour, 12);
    EXPECT_EQ(rig.prompter.count(), 0u);
}

} // namespace

// The event log of the report read from hlc20-sim through the real HL20DLL,
// with the log set through the simulator's control channel.

#include "foundation/device_link.h"
#include "monitor/alarm_report.h"
#include "station/register_map.h"
#include "support/monitor_parts.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

namespace {

// Each test starts its own simulator over TCP and opens the real link to the port the simulator
// reports, so the report reads exactly the records written through the control channel.
class AlarmReportE2e : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        // A failed start stops the test here, with the simulator's error text in the failure
        // message.
        ASSERT_TRUE(sim.start(SimProcess::Transport::Tcp, {}, &error)) << error;
        link.setIoTimeout(1000);
        ASSERT_EQ(link.tcpOpen(QStringLiteral("127.0.0.1"), uint32_t(sim.tcpPort())), 0);
    }
    void TearDown() override { link.tcpClose(); }

    void setRecord(int k, int code, int value, uint32_t age)
    {
        // Record k takes four registers from kEventLogFirst: code, value, then the age as high and
        // low 16-bit words. Record 3 begins at kEventLogFirst + 12, and an age of 0x00010000 is
        // written as 1 and then 0.
        const int first = int(reg::kEventLogFirst) + 4 * k;
        for (const auto& [offset, v] : {std::pair{0, code & 0xFFFF},
                                        {1, value & 0xFFFF},
                                        {2, int(age >> 16)},
                                        {3, int(age & 0xFFFF)}})
            ASSERT_TRUE(
                sim.command("set " + std::to_string(first + offset) + " " + std::to_string(v)));
    }
    // Reduces the events to their indexes, so the order the read returns is checked in one
    // comparison.
    std::vector<int> indexes(const std::vector<alarm_report::DeviceEvent>& events)
    {
        std::vector<int> out;
        for (const auto& e : events)
            out.push_back(e.index);
        return out;
    }

    SimProcess sim;
    Hl20DllLink link;
    MonitorParts parts;
};

TEST_F(AlarmReportE2e, NewestFiveWithRecordThreeEmptyGivesTwoRows)
{
    // Record k gets code k % 10 and an age of 10 * k minutes, and record 3 gets 0xFFFF, the code
    // that marks a record empty.
    for (int k = 0; k < 20; ++k)
        setRecord(k, k == 3 ? 0xFFFF : k % 10, k, uint32_t(10 * k));
    ASSERT_TRUE(sim.command("set 75 5"));
    // Reading backwards from 5, records 5 and 4 become rows and the empty record 3 ends the list,
    // so record 5 comes first with an age of 50 (10 * 5).
    const auto events = alarm_report::readDeviceLog(link, 1, 2);
    EXPECT_EQ(indexes(events), (std::vector<int>{5, 4}));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].code, 5);
    EXPECT_EQ(events[0].age, 50u);
}

TEST_F(AlarmReportE2e, IndexOutOfRangeStartsAtZeroAndAgesShow)
{
    for (int k = 0; k < 20; ++k)
        setRecord(k, k == 17 ? 0xFFFF : 2, 0, 0);
    // Record 0 is 90 minutes old and record 19 has the unknown age; every other record has code 2
    // and age 0, except the empty record 17.
    setRecord(0, 1, 0, 90);
    setRecord(19, 2, 0, alarm_report::kUnknownAge);
    setRecord(18, 2, 0, 0x00010000); // the high word counts
    // 25 is outside the 20 records, so the read starts at record 0 and wraps to 19 and 18 before
    // the empty record 17 stops it.
    ASSERT_TRUE(sim.command("set 75 25"));
    const auto events = alarm_report::readDeviceLog(link, 1, 2);
    EXPECT_EQ(indexes(events), (std::vector<int>{0, 19, 18}));

    // A fixed now: 10:15 less record 0's 90 minutes gives 08:45:00 on the same day, and the
    // unknown age prints dashes.
    const QDateTime now(QDate(2024, 3, 7), QTime(10, 15, 0));
    const QString rows =
        QString::fromUtf8(alarm_report::deviceRows(events, now, parts.catalogues, parts.language));
    EXPECT_TRUE(rows.contains(QStringLiteral("08:45:00 / 07.03.2024"))) << rows.toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("<td align=\"center\">--------</td>")));
    // 65,536 minutes earlier: 45 days, 12 hours and 16 minutes.
    EXPECT_TRUE(rows.contains(QStringLiteral("21:59:00 / 21.01.2024"))) << rows.toStdString();
}

} // namespace

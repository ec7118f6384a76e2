// The alarm list: rows, flags, value reads, the cap and the order.

#include "monitor/alarm_list_model.h"

#include "foundation/text_ids.h"
#include "monitor_fixture.h"

namespace {

class AlarmList : public MonitorFixture
{
protected:
    AlarmList()
    {
        // Alarm 16 with a one-register value in 0.1 A, alarm 17 with a
        // two-register value; the rest as shipped (no value register).
        catalogues.m_arrError[16] = CListDeviceError{267, 300, 1, 10};
        catalogues.m_arrError[17] = CListDeviceError{268, 310, 2, 1};
        catalogues.m_arrError[18] = CListDeviceError{269, 320, 2, 1};
        link.comOpen(QStringLiteral("COM3"));
    }

    AlarmListModel& model() { return core().alarms(); }
    std::vector<AlarmRow> rows() { return display().alarmRows; }

    std::vector<int> codes()
    {
        std::vector<int> out;
        for (const AlarmRow& r : rows())
            out.push_back(r.active ? r.code : -r.code - 100);
        return out;
    }
};

TEST_F(AlarmList, RaiseTwiceAddsOneRowAndReRaiseAddsAnother)
{
    model().AlarmOn(3);
    model().AlarmOn(3);
    EXPECT_EQ(rows().size(), 1u);

    model().AlarmOff(3);
    model().AlarmOn(3);
    const auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_TRUE(r[0].active);
    EXPECT_EQ(r[0].sequence, 1u);
    EXPECT_FALSE(r[1].active);
    EXPECT_EQ(r[1].sequence, 0u);
    EXPECT_TRUE(flags.isSet(3));
}

TEST_F(AlarmList, ActiveRowsFirstNewestFirst)
{
    // cleared: 1; active: 2, 5; then 2 clears, 7 rises, 1 rises again.
    for (int code : {1, 2, 5})
        model().AlarmOn(code);
    model().AlarmOff(1);
    EXPECT_EQ(codes(), (std::vector<int>{5, 2, -101}));
    model().AlarmOff(2);
    model().AlarmOn(7);
    model().AlarmOn(1);
    EXPECT_EQ(codes(), (std::vector<int>{1, 7, 5, -102, -101}));
}

TEST_F(AlarmList, HundredRowsAtMost)
{
    for (int i = 0; i < 101; ++i) {
        model().AlarmOn(i % 4);
        model().AlarmOff(i % 4);
    }
    const auto r = rows();
    ASSERT_EQ(r.size(), AlarmListModel::kMaxRows);
    EXPECT_EQ(r.front().sequence, 100u);
    EXPECT_EQ(r.back().sequence, 1u); // the oldest row went

    // Full of active rows, a new one still gets in at the cost of the oldest.
    model().AlarmOn(9);
    EXPECT_EQ(rows().size(), AlarmListModel::kMaxRows);
    EXPECT_EQ(rows().front().code, 9);
}

TEST_F(AlarmList, CodesOutsideTheWordAreIgnored)
{
    for (int code : {40, 32, -1}) {
        model().AlarmOn(code);
        model().AlarmOff(code);
    }
    EXPECT_TRUE(rows().empty());
    model().AlarmOn(31);
    model().AlarmOff(40);
    EXPECT_TRUE(rows().front().active);
}

TEST_F(AlarmList, RowColumns)
{
    clock.setLocalTime(QDateTime(QDate(2027, 3, 4), QTime(5, 6, 7)));
    model().AlarmOn(27);
    const AlarmRow row = rows().front();
    EXPECT_EQ(row.code, 27);
    EXPECT_EQ(row.codeText, "27");
    EXPECT_EQ(row.name, namePart(text_id::kFirstAlarmName + 27));
    EXPECT_EQ(row.value, "------");
    EXPECT_EQ(row.time, "05:06:07");
    EXPECT_EQ(row.date, "04.03.2027");
    EXPECT_TRUE(link.reads().empty()); // no value register, no request
}

TEST_F(AlarmList, ValueReadFromTheDevice)
{
    settings.nDeviceAddress = 5;
    link.setRegister(300, 0xFFF6);            // unsigned: 65526 = 6552.6 A
    link.setRegisters(310, {0x0001, 0x0002}); // low word first: 2 * 65536 + 1
    link.setRegisters(320, {0xFFFF, 0xFFFF}); // the whole unsigned range
    model().AlarmOn(16);
    model().AlarmOn(17);
    model().AlarmOn(18);
    const auto r = rows();
    EXPECT_EQ(r[2].value, "6552.6 " + unitPart(267));
    EXPECT_EQ(r[1].value, "131073 " + unitPart(268));
    EXPECT_EQ(r[0].value, "4294967295 " + unitPart(269));
    EXPECT_EQ(link.reads(),
              (std::vector<FakeLink::Request>{{5, 300, 1}, {5, 310, 2}, {5, 320, 2}}));
}

TEST_F(AlarmList, ValueAfterFailedRetriesIsZero)
{
    struct Case
    {
        int attempts;
        size_t reads;
    } cases[] = {{3, 3}, {1, 1}, {0, 0}};
    link.setReadResult(-102);
    for (const Case& c : cases) {
        settings.nAttempts = c.attempts;
        link.clearRecord();
        const uint64_t slept = clock.sleptMs();
        model().AlarmOn(16);
        EXPECT_EQ(rows().front().value, "0.0 " + unitPart(267)) << c.attempts;
        EXPECT_EQ(link.readCount(), c.reads);
        EXPECT_EQ(clock.sleptMs() - slept, 10 * c.reads);
        model().AlarmOff(16);
    }

    // A later attempt that succeeds gives the value.
    settings.nAttempts = 3;
    link.setReadResult(FakeLink::kAnswer);
    link.queueReadResults({-102, -104});
    link.setRegister(300, 75);
    model().AlarmOn(16);
    EXPECT_EQ(rows().front().value, "7.5 " + unitPart(267));
}

TEST_F(AlarmList, AShortAnswerIsRetriedAndNeverHalfAValue)
{
    // A two-register value answered with one register: the high word was
    // never read, so the answer is a failed read, retried as one.
    settings.nAttempts = 3;
    link.setRegisters(310, {0x0001, 0x0002});
    link.setShortAnswer(1);
    model().AlarmOn(17);
    EXPECT_EQ(rows().front().value, "0 " + unitPart(268));
    EXPECT_EQ(link.readCount(), 3u);
    model().AlarmOff(17);

    link.setShortAnswer(std::nullopt);
    model().AlarmOn(17);
    EXPECT_EQ(rows().front().value, "131073 " + unitPart(268));
}

TEST_F(AlarmList, ResetEmptiesTheListAndPutsTheFaultLampOut)
{
    model().AlarmOn(2);
    model().AlarmOn(4);
    core().display().modify([](DisplayState& d) { d.fault = LampState::Blinking; });
    core().OnResetAlarms();
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(flags.isSet(2));
    EXPECT_FALSE(flags.isSet(4));
    EXPECT_EQ(display().fault, LampState::Off);

    // Still active at the device: back with the next status word.
    model().applyAlarmWord(1u << 4);
    EXPECT_EQ(codes(), (std::vector<int>{4}));
}

} // namespace

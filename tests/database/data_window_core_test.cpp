// The rules behind the database window: the day-file list and its
// questions, deletion, the event history, the series scale and maximum
// edits, the recording options, the remembered view and the loader.

#include "database/data_view_prefs.h"
#include "database/database_text.h"
#include "database/day_file_list.h"
#include "database/day_loader.h"
#include "database/event_history.h"
#include "database/record_options.h"
#include "database/series_scale.h"
#include "day_fixture.h"
#include "foundation/language.h"
#include "memory_profile_store.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Each test gets a fresh temporary folder, a prompter that answers questions from a queue and
// records every question asked, and a day-file list over that folder.
class DayFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The literal message texts that later tests compare against belong to the language chosen
        // here.
        m_language.setLanguage(1);
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Each entry becomes "name date time", so one vector comparison checks the list order and the
    // date and time read from each file.
    std::vector<QString> listed() const
    {
        std::vector<QString> out;
        for (const auto& e : m_list.entries())
            out.push_back(e.name + " " + e.dateText() + " " + e.timeText());
        return out;
    }

    QTemporaryDir m_dir;
    ScriptedPrompter m_prompter;
    CLanguage m_language;
    // Declared after the folder, prompter and language, because members are built in declaration
    // order and the list needs all three at construction.
    DayFileList m_list{m_dir.path(), m_prompter, m_language};
};

// The list is sorted newest first by header date. A file without records shows 00:00:00, and a
// file with one record shows that record's time. The .txt file is absent even though its header
// date would place it first.
TEST_F(DayFolder, ListsNewestDayFirstWithTheHeaderDate)
{
    ASSERT_TRUE(writeDayFile(path("01022024.db"), {1, 2, 2024}, {dayRecord(6, 30, 5)}));
    ASSERT_TRUE(writeDayFile(path("15012024.db"), {15, 1, 2024}, {dayRecord(0, 0, 1)}));
    ASSERT_TRUE(writeDayFile(path("01022023.db"), {1, 2, 2023}));
    // The date comes from the header, never from the name.
    ASSERT_TRUE(writeDayFile(path("x.db"), {5, 5, 2024}));
    ASSERT_TRUE(writeDayFile(path("notes.txt"), {5, 5, 2025}));
    m_list.refresh();
    EXPECT_EQ(listed(), (std::vector<QString>{
                            "x.db 05.05.2024 00:00:00", "01022024.db 01.02.2024 06:30:05",
                            "15012024.db 15.01.2024 00:00:01", "01022023.db 01.02.2023 00:00:00"}));
    EXPECT_TRUE(m_prompter.asked().empty());
    // The index counts from the newest entry: x.db is 0, the 2024 February file is 1, so the
    // January file is 2.
    EXPECT_EQ(m_list.indexOfDate({15, 1, 2024}), 2);
    // The keys of this set put the year first, unlike the day-first order of the dates passed to
    // writeDayFile.
    EXPECT_EQ(m_list.datesWithFiles().count({2024, 5, 5}), 1u);
}

// One damaged-file scenario: `name` becomes the test's name, `bytes` is the whole file content,
// `text` is the message id the question must use, `answer` is queued for the prompter, and
// `removed` says whether the file must be gone afterwards.
struct BadFileCase
{
    const char* name;
    QByteArray bytes;
    unsigned text;
    PromptAnswer answer;
    bool removed;
};

class BadDayFile : public DayFolder, public testing::WithParamInterface<BadFileCase>
{
};

// Whatever the answer, the bad file is never listed and the good one always is. Exactly one Yes/No
// question is asked, and its default is No, so removal happens only on an explicit Yes.
TEST_P(BadDayFile, IsOfferedForDeletionAndLeftOut)
{
    const BadFileCase& c = GetParam();
    QFile f(path("bad.db"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.bytes);
    f.close();
    ASSERT_TRUE(writeDayFile(path("good.db"), {1, 1, 2024}));
    m_prompter.queue(c.answer);
    m_list.refresh();
    EXPECT_EQ(listed(), std::vector<QString>{"good.db 01.01.2024 00:00:00"});
    ASSERT_EQ(m_prompter.count(), 1u);
    const PromptRequest r = m_prompter.asked()[0];
    EXPECT_EQ(r.text, fillIn(m_language.text(c.text), {"bad.db"}));
    EXPECT_EQ(r.caption, m_language.text(day_file_list_text::kCaptionError));
    EXPECT_EQ(r.buttons, PromptButtons::YesNo);
    EXPECT_EQ(defaultAnswer(r), PromptAnswer::No);
    EXPECT_EQ(QFile::exists(path("bad.db")), !c.removed);
}

// Builds a header image of `size` bytes, zero-filled, setting bytes 0, 1, 6 and 7. The size guards
// keep a short buffer from being written past its end.
QByteArray header(uint8_t b0, uint8_t b1, uint8_t version, uint8_t b7, int size = 48)
{
    QByteArray h(size, '\0');
    h[0] = char(b0);
    if (size > 1)
        h[1] = char(b1);
    if (size > 7) {
        h[6] = char(version);
        h[7] = char(b7);
    }
    return h;
}

// A 47-byte file, an empty file and a wrong byte 1 count as corrupt. A different byte 6 or a
// nonzero byte 7 count as the wrong version. Both Yes and No are covered for each message.
INSTANTIATE_TEST_SUITE_P(
    DayFileList, BadDayFile,
    testing::Values(BadFileCase{"too_short_yes", header('D', 'B', 1, 0, 47),
                                day_file_list_text::kCorruptRemove, PromptAnswer::Yes, true},
                    BadFileCase{"bad_magic_no", header('D', 'C', 1, 0),
                                day_file_list_text::kCorruptRemove, PromptAnswer::No, false},
                    BadFileCase{"version_2_yes", header('D', 'B', 2, 0),
                                day_file_list_text::kWrongVersionRemove, PromptAnswer::Yes, true},
                    BadFileCase{"byte_7_no", header('D', 'B', 1, 1),
                                day_file_list_text::kWrongVersionRemove, PromptAnswer::No, false},
                    BadFileCase{"empty_yes", QByteArray(), day_file_list_text::kCorruptRemove,
                                PromptAnswer::Yes, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A damaged file that another program holds cannot go: the operator who
// said Yes is told, and the file stays.
TEST_F(DayFolder, ADamagedFileThatCannotBeRemovedIsReported)
{
    // Writes a header with the wrong byte 1, so the file is refused as corrupt.
    QFile f(path("bad.db"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(header('D', 'C', 1, 0));
    f.close();
    // Held as a recorder holds its file.
    const int holder = ::open(QFile::encodeName(path("bad.db")).constData(), O_RDONLY);
    ASSERT_GE(holder, 0);
    // The lock is nonblocking, so the test fails at once rather than hangs if the file is already
    // locked.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    // Only one Yes is queued. The second prompt is a report, and its text is checked below rather
    // than answered from the queue.
    m_prompter.queue(PromptAnswer::Yes);
    m_list.refresh();
    ::close(holder);
    // The refused file stays out of the list even though it could not be deleted.
    EXPECT_TRUE(m_list.entries().empty());
    // First the Yes/No question, then the report that deletion failed.
    ASSERT_EQ(m_prompter.count(), 2u);
    EXPECT_EQ(m_prompter.asked()[1].text,
              QStringLiteral("Cant delete file bad.db.\r\nReason: this file is being recorded now. "
                             "Stop the recording with the Stop button, then delete the file."));
    EXPECT_TRUE(QFile::exists(path("bad.db")));
}

TEST_F(DayFolder, DeleteAllReportsTheFileBeingRecordedOnce)
{
    // Three closed day files named as day_file::fileName would name them.
    for (int d = 1; d <= 3; ++d)
        ASSERT_TRUE(
            writeDayFile(path(day_file::fileName({uint16_t(d), 3, 2024})), {uint16_t(d), 3, 2024}));
    DayFileWriter today(DayFileWriter::Durability::NoFlush);
    // A writer that has created and still holds a day file is how an active recording looks to the
    // list.
    ASSERT_EQ(today.open(path("12122026.db"), {12, 12, 2026}), DayFileWriter::OpenResult::Created);
    m_list.refresh();
    ASSERT_EQ(m_list.entries().size(), 4u);

    m_prompter.queue(PromptAnswer::No);
    // Answering No deletes nothing and leaves all four entries.
    EXPECT_EQ(m_list.deleteAll(), 0);
    EXPECT_EQ(m_list.entries().size(), 4u);

    m_prompter.queue(PromptAnswer::Yes);
    // Yes deletes the three closed files. The held file is reported in a single message, with the
    // removal caption rather than the error caption used during refresh.
    EXPECT_EQ(m_list.deleteAll(), 3);
    EXPECT_EQ(listed(), std::vector<QString>{"12122026.db 12.12.2026 00:00:00"});
    const auto asked = m_prompter.asked();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1].text, m_language.text(day_file_list_text::kDeleteAll));
    EXPECT_EQ(asked[2].text,
              QStringLiteral("Cant delete file 12122026.db.\r\nReason: this file is being recorded "
                             "now. Stop the recording with the Stop button, then delete the file."));
    EXPECT_EQ(asked[2].caption, m_language.text(day_file_list_text::kCaptionRemove));
    EXPECT_TRUE(QFile::exists(path("12122026.db")));
    // Only the held file is left on disk.
    EXPECT_EQ(QDir(m_dir.path()).entryList({"*.db"}).size(), 1);

    // Once recording stopped, the file goes too.
    today.close();
    m_prompter.queue(PromptAnswer::Yes);
    // After the writer closes, the same file is deleted like any other.
    EXPECT_TRUE(m_list.deleteEntry(0));
    EXPECT_TRUE(m_list.entries().empty());
}

// Deleting a single entry asks a question naming both the file and its header date, and removes
// the file only after Yes.
TEST_F(DayFolder, DeleteOneAsksWithNameAndDate)
{
    ASSERT_TRUE(writeDayFile(path("07032024.db"), {7, 3, 2024}));
    m_list.refresh();
    m_prompter.queue(PromptAnswer::No);
    EXPECT_FALSE(m_list.deleteEntry(0));
    EXPECT_TRUE(QFile::exists(path("07032024.db")));
    EXPECT_TRUE(m_prompter.asked()[0].text.startsWith(
        "Are you sure you want to delete the file \"07032024.db\" for 07.03.2024.\r\n"));
    // Checks the index of the prompt's default button.
    EXPECT_EQ(m_prompter.asked()[0].defaultButton, 1);
    m_prompter.queue(PromptAnswer::Yes);
    EXPECT_TRUE(m_list.deleteEntry(0));
    EXPECT_FALSE(QFile::exists(path("07032024.db")));
}

// Records 1 to 14 have alarm 3 active except record 11, so alarm 3 starts at the first record and
// again at the twelfth.
TEST(EventHistory, EachOnsetOfEachAlarm)
{
    std::vector<_tagSTRUCT_DATA> records;
    for (int i = 1; i <= 14; ++i) {
        std::initializer_list<int> none = {};
        records.push_back(i == 11 ? dayRecord(9, 0, i, true, {}, none)
                                  : dayRecord(9, 0, i, true, {}, {3}));
    }
    // Two onsets in one record come in catalogue order.
    records.push_back(dayRecord(10, 0, 0, true, {}, {31, 3, 0}));
    const auto events = eventHistory(records);
    // That gives four onsets in time order, and alarm 0 comes before 31 within the same second.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0], (EventItem{3, {9, 0, 1}}));
    EXPECT_EQ(events[1], (EventItem{3, {9, 0, 12}}));
    EXPECT_EQ(events[2], (EventItem{0, {10, 0, 0}}));
    EXPECT_EQ(events[3], (EventItem{31, {10, 0, 0}}));
    EXPECT_EQ(events[1].timeText(), QStringLiteral("09:00:12"));
    // No records produce no events.
    EXPECT_TRUE(eventHistory({}).empty());

    // Records a growing day gained: only their onsets, the alarms of the
    // record before them counted as already active.
    for (const size_t from : {size_t(5), size_t(11), size_t(12), records.size()}) {
        SCOPED_TRACE(from);
        std::vector<EventItem> tail;
        for (const EventItem& e : events)
            if (std::find_if(records.begin() + long(from), records.end(), [&](const auto& r) {
                    return DayTime{r.hour, r.minute, r.second} == e.time;
                }) != records.end())
                tail.push_back(e);
        EXPECT_EQ(eventHistory(records, from), tail);
    }
}

// parseEventTime accepts single digits and a leading space. It rejects an hour of 24, a minute of
// 60, a missing seconds field, a sign and non-digits.
TEST(EventHistory, TimeTextsThatCentreThePlot)
{
    struct Row
    {
        const char* text;
        bool ok;
        int h, m, s;
    };
    for (const Row& r : {Row{"07:30:00", true, 7, 30, 0}, Row{"23:59:59", true, 23, 59, 59},
                         Row{" 7:5:3", true, 7, 5, 3}, Row{"24:00:00", false, 0, 0, 0},
                         Row{"12:60:00", false, 0, 0, 0}, Row{"12:00", false, 0, 0, 0},
                         Row{"-1:00:00", false, 0, 0, 0}, Row{"abc", false, 0, 0, 0}}) {
        // The outputs start at -9 so a successful parse is seen to write them. They are compared
        // only when the parse succeeds.
        int h = -9, m = -9, s = -9;
        EXPECT_EQ(parseEventTime(QString::fromLatin1(r.text), h, m, s), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(std::tie(h, m, s), std::tie(r.h, r.m, r.s)) << r.text;
        }
    }
}

// Series 0 shows measurement 5, whose divisor is 10, and series 1 shows measurement 0. The other
// three select nothing (-1) and stay at 0.
TEST(SeriesScale, ExtremesAndTypedMaxima)
{
    constexpr int kCurrentL1 = 5;
    ASSERT_EQ(SeriesScale::divisorOf(kCurrentL1), 10);
    SeriesScale scale;
    scale.selection = {kCurrentL1, 0, -1, -1, -1};
    scale.recompute({dayRecord(1, 0, 0, true, {{kCurrentL1, 120}, {0, -20}}),
                     dayRecord(1, 0, 1, false, {{kCurrentL1, 157}, {0, 35}}),
                     dayRecord(1, 0, 2, true, {{kCurrentL1, -4}, {0, -7}})});
    // The maximum 157 comes from the record whose fourth argument is false, so that record also
    // counts toward the extremes.
    EXPECT_EQ(scale.computedMax(), (SeriesScale::Ints{157, 35, 0, 0, 0}));
    EXPECT_EQ(scale.computedMin(), (SeriesScale::Ints{-4, -20, 0, 0, 0}));
    // The editable maximum is the raw maximum over the divisor: 157 / 10 = 15.7.
    EXPECT_FLOAT_EQ(scale.maxEdit()[0], 15.7f);
    EXPECT_EQ(record_options::maximumText(scale.maxEdit()[0]), QStringLiteral("15.7"));
    EXPECT_EQ(scale.plotDivisor(), (SeriesScale::Ints{10, 1, 1, 1, 1}));

    auto edits = scale.maxEdit();
    edits[0] = 20.0f;
    // A typed 20.0 becomes a plot maximum of 200 raw units and marks the series as changed.
    EXPECT_TRUE(scale.applyMaxEdits(0, edits));
    EXPECT_EQ(scale.plotMax()[0], 200);
    EXPECT_TRUE(scale.changed(0));
    edits[0] = 15.7f;
    // Typing the computed value again brings back 157 and clears the mark.
    EXPECT_TRUE(scale.applyMaxEdits(0, edits));
    EXPECT_EQ(scale.plotMax()[0], 157);
    EXPECT_FALSE(scale.changed(0));
    // A series without measurement keeps its computed maximum and no mark.
    edits[3] = 99.0f;
    // A series with no measurement rejects the edit.
    EXPECT_FALSE(scale.applyMaxEdits(3, edits));
    EXPECT_FALSE(scale.changed(3));
    // A maximum far beyond 32 bits is held at the largest value.
    edits[1] = 1e30f;
    EXPECT_TRUE(scale.applyMaxEdits(1, edits));
    // With divisor 1, 1e30 would overflow 32 bits, so it is clamped.
    EXPECT_EQ(scale.plotMax()[1], INT32_MAX);

    // Recomputing from no records resets the plot maxima to the default Ints and clears the
    // changed marks.
    scale.recompute({});
    EXPECT_EQ(scale.plotMax(), (SeriesScale::Ints{}));
    EXPECT_FALSE(scale.changed(1));
}

// extend(day, n) takes the whole day and the index of the first new record, and folds only those
// new records into the scale.
TEST(SeriesScale, AGrowingDayWidensTheScaleButKeepsATypedMaximum)
{
    constexpr int kCurrentL1 = 5;
    SeriesScale scale;
    scale.selection = {kCurrentL1, 0, -1, -1, -1};
    std::vector<_tagSTRUCT_DATA> day{dayRecord(1, 0, 0, true, {{kCurrentL1, 120}, {0, 30}})};
    scale.recompute(day);
    auto edits = scale.maxEdit();
    edits[1] = 50.0f; // typed
    scale.applyMaxEdits(1, edits);

    day.push_back(dayRecord(1, 0, 1, true, {{kCurrentL1, 100}, {0, 40}}));
    // The values 100 and 40 fit within the plot maxima of 120 and the typed 50, so the scale does
    // not move.
    EXPECT_FALSE(scale.extend(day, 1)); // nothing beyond the scale
    day.push_back(dayRecord(1, 0, 2, true, {{kCurrentL1, 157}, {0, 70}}));
    EXPECT_TRUE(scale.extend(day, 2));
    // Series 0 widens to 157. Series 1 keeps its typed 50 even though 70 exceeds it, while its
    // computed maximum follows to 70.
    EXPECT_EQ(scale.plotMax(), (SeriesScale::Ints{157, 50, 0, 0, 0}));
    EXPECT_EQ(scale.computedMax(), (SeriesScale::Ints{157, 70, 0, 0, 0}));
    EXPECT_FLOAT_EQ(scale.maxEdit()[0], 15.7f);
    EXPECT_FLOAT_EQ(scale.maxEdit()[1], 50.0f);
    day.push_back(dayRecord(1, 0, 3, true, {{kCurrentL1, -9}}));
    EXPECT_TRUE(scale.extend(day, 3));
    // A lower value widens the minimum the same way.
    EXPECT_EQ(scale.plotMin()[0], -9);
    // The same as reading the whole day at once, but for the typed maximum.
    SeriesScale whole;
    whole.selection = scale.selection;
    whole.recompute(day);
    EXPECT_EQ(whole.computedMax(), scale.computedMax());
    EXPECT_EQ(whole.computedMin(), scale.computedMin());
}

// parseInterval clamps whole numbers into 1 to 86400, even numbers too long for 32 bits. It
// rejects signs, fractions, letters and empty text.
TEST(RecordOptions, IntervalAndMaximumTexts)
{
    struct Row
    {
        const char* text;
        std::optional<uint32_t> interval;
    };
    for (const Row& r :
         {Row{"0", 1u}, Row{"1", 1u}, Row{"60", 60u}, Row{"86400", 86400u}, Row{"90000", 86400u},
          Row{"99999999999999999999", 86400u}, Row{"-5", std::nullopt}, Row{"1.5", std::nullopt},
          Row{"abc", std::nullopt}, Row{"", std::nullopt}})
        EXPECT_EQ(record_options::parseInterval(QString::fromLatin1(r.text)), r.interval) << r.text;

    EXPECT_EQ(record_options::parseMaximum("20"), 20.0f);
    // A decimal comma reads like a point.
    EXPECT_EQ(record_options::parseMaximum("15,7"), 15.7f);
    EXPECT_EQ(record_options::parseMaximum("-3.5"), -3.5f);
    EXPECT_EQ(record_options::parseMaximum("x1"), std::nullopt);
    EXPECT_EQ(record_options::parseMaximum("nan"), std::nullopt);
    // NaN and values beyond float range are rejected rather than stored.
    EXPECT_EQ(record_options::parseMaximum("1e300"), std::nullopt);
}

TEST(DataViewPrefs, RoundTripAndHandEditedValues)
{
    MemoryProfileStore profile;
    // An empty profile has nothing saved, so load gives nothing.
    EXPECT_EQ(data_view_prefs::load(profile), std::nullopt);
    DataViewPrefs prefs;
    prefs.selection = {5, -1, 13, 0, -1};
    prefs.visible = {true, false, true, true, false};
    prefs.colors = {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF};
    prefs.lineWidth = 3;
    ASSERT_TRUE(data_view_prefs::save(profile, prefs));
    EXPECT_EQ(data_view_prefs::load(profile), prefs);

    QByteArray bytes = data_view_prefs::serialize(prefs);
    // Byte 1 holds the first selection. An out-of-range measurement reads as -1, and an
    // out-of-range width in the final byte reads as 5.
    bytes[1] = char(40);         // no such measurement
    bytes[bytes.size() - 1] = 9; // no such width
    const auto fixed = data_view_prefs::deserialize(bytes);
    ASSERT_TRUE(fixed.has_value());
    EXPECT_EQ(fixed->selection[0], -1);
    EXPECT_EQ(fixed->lineWidth, 5);
    // A truncated value and an unknown version in byte 0 are rejected outright.
    EXPECT_EQ(data_view_prefs::deserialize(bytes.left(10)), std::nullopt);
    bytes[0] = 7;
    EXPECT_EQ(data_view_prefs::deserialize(bytes), std::nullopt);

    // The last used series travel too; a value written before they did
    // (version 1, without them) still reads.
    prefs.lastUsed = {5, 6, 7, 8, 1};
    bytes = data_view_prefs::serialize(prefs);
    EXPECT_EQ(data_view_prefs::deserialize(bytes), prefs);
    // A version 1 value is the first 31 bytes plus the final width byte. The last-used series sit
    // between them, and when they are absent they read as -1.
    QByteArray v1 = bytes.left(31) + bytes.right(1);
    v1[0] = 1;
    const auto old = data_view_prefs::deserialize(v1);
    ASSERT_TRUE(old.has_value());
    EXPECT_EQ(old->selection, prefs.selection);
    EXPECT_EQ(old->lineWidth, 3);
    EXPECT_EQ(old->lastUsed, (std::array<int32_t, 5>{-1, -1, -1, -1, -1}));
    v1[0] = 2; // a version 2 value must have its full length
    EXPECT_EQ(data_view_prefs::deserialize(v1), std::nullopt);
}

TEST_F(DayFolder, LoadingReadsWholeRecordsOnAWorker)
{
    const std::vector<_tagSTRUCT_DATA> records = {dayRecord(8, 0, 0, true, {{1, 5}}),
                                                  dayRecord(8, 0, 1, true, {{1, 6}}, {2})};
    // A record being written while the file is read is not counted.
    ASSERT_TRUE(writeDayFile(path("today.db"), {12, 12, 2026}, records, 1, QByteArray(30, '\x7f')));
    // Written with 3 instead of 1 in the version argument, so this file loads as Invalid.
    ASSERT_TRUE(writeDayFile(path("old.db"), {12, 12, 2026}, {}, 3));

    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::pair<uint64_t, std::shared_ptr<const LoadedDay>>> done;
    {
        // The loader is built after the mutex, the condition variable and the result vector and
        // ends with the block, so its thread finishes before the callback's captures go away.
        DayLoader loader([&](uint64_t ticket, std::shared_ptr<LoadedDay> day) {
            std::lock_guard lock(mutex);
            done.emplace_back(ticket, std::move(day));
            cv.notify_all();
        });
        const uint64_t first = loader.load(path("today.db"));
        // load returns a nonzero ticket, and the callback hands the same ticket back with the
        // result.
        ASSERT_NE(first, 0u);
        std::unique_lock lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return done.size() == 1; }));
        EXPECT_EQ(done[0].first, first);
        EXPECT_EQ(done[0].second->status, LoadedDay::Status::Ok);
        EXPECT_EQ(done[0].second->records, records);
        // The lock is released while the next load is queued, so the callback can take it when it
        // reports.
        lock.unlock();
        loader.load(path("old.db"));
        lock.lock();
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return done.size() == 2; }));
        EXPECT_EQ(done[1].second->status, LoadedDay::Status::Invalid);
    }
    // loadDayFile also runs directly on the caller's thread, and a file that does not exist ends
    // as OpenFailed.
    EXPECT_EQ(loadDayFile(path("missing.db")).status, LoadedDay::Status::OpenFailed);
}

TEST_F(DayFolder, AGrowingDayIsReadOnlyFromWhatWasAppended)
{
    std::vector<_tagSTRUCT_DATA> records = {dayRecord(8, 0, 0, true, {{1, 5}})};
    const DayDate date{12, 12, 2026};
    ASSERT_TRUE(writeDayFile(path("today.db"), date, records));
    const LoadedDay whole = loadDayFile(path("today.db"));
    ASSERT_EQ(whole.status, LoadedDay::Status::Ok);
    EXPECT_EQ(whole.date, date);

    // Two more records and half of a third, as while the recorder writes.
    records.push_back(dayRecord(8, 0, 1, true, {{1, 6}}));
    records.push_back(dayRecord(8, 0, 2, false));
    ASSERT_TRUE(writeDayFile(path("today.db"), date, records, 1, QByteArray(30, '\0')));
    // Reading from index 1 returns only the records after it, and `first` says where they start.
    // The partial fourth record is again left out.
    const LoadedDay grown = loadAppended(path("today.db"), date, whole.records.size());
    ASSERT_EQ(grown.status, LoadedDay::Status::Ok);
    EXPECT_EQ(grown.first, 1u);
    EXPECT_EQ(grown.records, std::vector<_tagSTRUCT_DATA>(records.begin() + 1, records.end()));
    // Asking from the current record count yields an empty result.
    EXPECT_TRUE(loadAppended(path("today.db"), date, 3).records.empty());

    // Another day under the name, a shorter file or a damaged one is no
    // longer the day that was loaded.
    const struct
    {
        const char* name;
        DayDate date;
        size_t records;
    } changed[] = {{"other date", {13, 12, 2026}, 3}, {"shorter", date, 1}};
    for (const auto& c : changed) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeDayFile(
            path("today.db"), c.date,
            std::vector<_tagSTRUCT_DATA>(records.begin(), records.begin() + long(c.records))));
        EXPECT_EQ(loadAppended(path("today.db"), date, 2).status, LoadedDay::Status::Changed);
    }
    // Cutting the file to 20 bytes also counts as a changed file.
    QFile::resize(path("today.db"), 20);
    EXPECT_EQ(loadAppended(path("today.db"), date, 2).status, LoadedDay::Status::Changed);
}

TEST_F(DayFolder, AFileClaimingMoreThanADayIsReadUpToADay)
{
    // A valid header and two records, then a size that claims 1.5 billion
    // more: a sparse file, no room taken on disk.
    const std::vector<_tagSTRUCT_DATA> records = {dayRecord(8, 0, 0, true, {{1, 5}}),
                                                  dayRecord(8, 0, 1, true, {{1, 6}})};
    ASSERT_TRUE(writeDayFile(path("huge.db"), {12, 12, 2026}, records));
    const int64_t size = int64_t(100) << 30;
    ASSERT_TRUE(QFile::resize(path("huge.db"), size));
    // The number of whole records the file's size claims, the header excluded.
    const uint64_t whole = uint64_t(size - day_file::kHeaderSize) / day_file::kRecordSize;

    const LoadedDay day = loadDayFile(path("huge.db"));
    ASSERT_EQ(day.status, LoadedDay::Status::Ok);
    // Loading stops at kMaxRecords, and `ignored` counts the rest of the claimed records.
    ASSERT_EQ(day.records.size(), day_file::kMaxRecords);
    EXPECT_EQ(day.ignored, whole - day_file::kMaxRecords);
    EXPECT_EQ(day.records[1], records[1]);
    // What was appended stops at a day's end too.
    const LoadedDay more = loadAppended(path("huge.db"), {12, 12, 2026}, 2);
    // The cap counts from the day's first record, so reading from index 2 returns kMaxRecords - 2
    // records.
    EXPECT_EQ(more.records.size(), day_file::kMaxRecords - 2);
    // A file within a day has nothing ignored.
    ASSERT_TRUE(writeDayFile(path("small.db"), {12, 12, 2026}, records));
    EXPECT_EQ(loadDayFile(path("small.db")).ignored, 0u);
}

TEST_F(DayFolder, AFailedLoadEndsAsAFailedLoadAndTheLoaderGoesOn)
{
    ASSERT_TRUE(writeDayFile(path("good.db"), {12, 12, 2026}, {dayRecord(8, 0, 0)}));
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::shared_ptr<const LoadedDay>> done;
    // The third argument replaces the reading function. Two names throw before touching any file,
    // and the rest read normally.
    DayLoader loader(
        [&](uint64_t, std::shared_ptr<LoadedDay> day) {
            std::lock_guard lock(mutex);
            done.push_back(std::move(day));
            cv.notify_all();
        },
        {},
        [](const QString& p) -> LoadedDay {
            if (p.endsWith(QStringLiteral("nomemory.db")))
                throw std::bad_alloc();
            if (p.endsWith(QStringLiteral("fault.db")))
                throw std::runtime_error("read fault");
            return loadDayFile(p);
        });
    const struct
    {
        const char* file;
        LoadedDay::Status status;
        std::string failure;
    } rows[] = {
        {"nomemory.db", LoadedDay::Status::NoMemory, ""},
        {"good.db", LoadedDay::Status::Ok, ""},
        {"fault.db", LoadedDay::Status::Failed, "read fault"},
        {"good.db", LoadedDay::Status::Ok, ""},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].file);
        ASSERT_NE(loader.load(path(rows[i].file)), 0u);
        std::unique_lock lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return done.size() > i; }));
        EXPECT_EQ(done[i]->status, rows[i].status);
        EXPECT_EQ(done[i]->failure, rows[i].failure);
        // Each result carries the path that was asked for.
        EXPECT_EQ(done[i]->path, path(rows[i].file));
    }
}

TEST_F(DayFolder, TheFolderIsReadOnTheWorkerAndAskedAboutOnTheCallersThread)
{
    ASSERT_TRUE(writeDayFile(path("01022024.db"), {1, 2, 2024}, {dayRecord(6, 30, 5)}));
    ASSERT_TRUE(writeDayFile(path("02022024.db"), {2, 2, 2024}, {}, 3));
    std::mutex mutex;
    std::condition_variable cv;
    std::shared_ptr<DayFolderScan> scan;
    {
        // Only the folder-listing callback is given here. list() scans the folder on the worker
        // and returns the scan result.
        DayLoader loader({}, [&](uint64_t, std::shared_ptr<DayFolderScan> s) {
            std::lock_guard lock(mutex);
            scan = std::move(s);
            cv.notify_all();
        });
        ASSERT_NE(loader.list(m_dir.path()), 0u);
        std::unique_lock lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return scan != nullptr; }));
    }
    // Reading asked nothing; the refused file is asked about when the
    // result is taken.
    EXPECT_TRUE(m_prompter.asked().empty());
    ASSERT_EQ(scan->entries.size(), 1u);
    ASSERT_EQ(scan->refused.size(), 1u);
    // The file written with version 3 is set aside in `refused` rather than asked about during the
    // scan.
    EXPECT_EQ(scan->refused[0].check, DayFileCheck::WrongVersion);
    m_prompter.queue(PromptAnswer::Yes);
    // apply asks about each refused file on the caller's thread. With Yes queued, the refused file
    // is deleted and only the valid one is listed.
    m_list.apply(*scan);
    EXPECT_EQ(listed(), (std::vector<QString>{"01022024.db 01.02.2024 06:30:05"}));
    ASSERT_EQ(m_prompter.asked().size(), 1u);
    EXPECT_FALSE(QFile::exists(path("02022024.db")));
}

} // namespace

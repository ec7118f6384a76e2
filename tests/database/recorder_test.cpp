/*
 * Unit tests that drive a Recorder one pass at a time and check the day file, the questions it
 * asks and the shared control word. Each test builds a Rig: a clock whose sleeps and time readings
 * can be hooked, a scripted prompter, an in-memory profile, link, alarm and live state, and a
 * fresh temporary folder. A test writes options into the profile and calls loadOptions, or presses
 * Record, then calls runPass until a condition on disk holds. Failures are staged through a file
 * size limit, a second writer, a removed folder, a replaced file, or a forked child on a small
 * tmpfs. The thread tests replace the thread launcher and go through StartRecorderThread and
 * StopRecorderThread.
 */
#include "database/recorder.h"

#include "database/day_file_list.h"
#include "day_file_records.h"
#include "foundation/file_error.h"
#include "foundation/headless_prompter.h"
#include "foundation/language.h"
#include "foundation/text_ids.h"
#include "memory_profile_store.h"
#include "support/fake_clock.h"
#include "support/file_size_limit.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The default start of every Rig; today() names the file of this date, so tests that start on
// other dates use path() with an explicit DayDate.
const QDateTime kNoon(QDate(2024, 3, 7), QTime(12, 0, 0));

// The fake clock with a look at every sleep, before the time moves on, and
// at every reading of the time.
class HookedClock final : public Clock
{
public:
    // Only sleeping and reading the local time are hooked; tickCount goes straight to the wrapped
    // FakeClock, so a hook may read ticks without calling itself again.
    explicit HookedClock(const QDateTime& start) : m_fake(start) {}
    uint32_t tickCount() const override { return m_fake.tickCount(); }
    QDateTime localTime() const override
    {
        // The hook runs before the time is read, so a hook that advances the clock makes the
        // returned time already include that cost; the drift test charges each reading its work
        // this way.
        if (onLocalTime)
            onLocalTime();
        return m_fake.localTime();
    }
    void sleepMs(uint32_t ms) override
    {
        // The hook sees the clock as it is before this sleep elapses, which lets a test stop,
        // pause or stall at an exact point in a wait.
        if (onSleep)
            onSleep(ms);
        m_fake.sleepMs(ms);
    }
    // Time that passes without a sleep: work, a stalled thread.
    void advanceMs(uint64_t ms) { m_fake.advanceMs(ms); }
    // Both hooks are empty by default, and the clock then behaves exactly like the FakeClock it
    // wraps.
    std::function<void(uint32_t ms)> onSleep;
    std::function<void()> onLocalTime;

private:
    FakeClock m_fake;
};

// One recorder with everything around it, recording into a fresh folder.
struct Rig
{
    // The listener counts how often the record buttons are told to change; expectSwitchedOff
    // expects exactly one such update after an error.
    explicit Rig(const QDateTime& start = kNoon) : clock(start)
    {
        shared.setRecordButtonsListener([this] { ++buttonUpdates; });
    }

    // Writes serialized options under settings/pdb in the profile; tests that run passes directly
    // follow it with loadOptions, which reads them.
    void setOptions(uint32_t autoRecord, uint32_t interval)
    {
        DatabaseOptions o;
        o.autoRecord = autoRecord;
        o.interval = interval;
        profile.put("settings", "pdb", database_options::serialize(o));
    }
    QString path(const DayDate& d) const { return recorder.dayFilePath(d); }
    // Only matches the date of a Rig started on 7 March 2024, as the default kNoon is.
    QString today() const { return path({7, 3, 2024}); }
    // The folder's files besides the lock file of whoever records there.
    QStringList files(QDir::Filters filters = QDir::Files) const
    {
        // The recorder keeps a lock file in the folder it records into; removing its name makes
        // counts see only day files, so one day file gives a list of one.
        QStringList all = QDir(dir.path()).entryList(filters);
        all.removeAll(Recorder::recordingLockName());
        return all;
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        // An unreadable or missing file reads as an empty array, so comparing it with a header
        // fails rather than throwing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Runs passes until `done` holds, at most `limit` of them.
    bool runUntil(const std::function<bool()>& done, int limit = 50)
    {
        // done is checked before each pass, and a pass that returns false (the loop ended) stops
        // the run; the result is done() after the last pass, so a limit of 0 just tests the
        // condition.
        for (int i = 0; i < limit && !done(); ++i)
            if (!recorder.runPass())
                break;
        return done();
    }
    // The one box the recorder showed, checked to be one of its error boxes.
    void expectOneErrorBox(unsigned textId, PromptButtons buttons) const
    {
        expectOneErrorBox(language.text(textId), buttons);
    }
    void expectOneErrorBox(const QString& text, PromptButtons buttons) const
    {
        // The ASSERT here returns from this helper only; the test goes on with its later checks.
        const auto asked = prompter.asked();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, text);
        EXPECT_EQ(asked[0].caption, language.text(text_id::kErrorCaption));
        EXPECT_EQ(asked[0].icon, PromptIcon::Error);
        EXPECT_EQ(asked[0].buttons, buttons);
        EXPECT_TRUE(asked[0].topMost);
    }
    // The recorder's message for `path` failing with `error`.
    QString fileMessage(unsigned textId, const QString& path, int error) const
    {
        // Paths are shown with native separators, as the recorder formats them, so the built text
        // equals the shown text character for character.
        return file_error::fileMessage(textId, QDir::toNativeSeparators(path), error, language);
    }
    // Recording switched off as after every error.
    void expectSwitchedOff() const
    {
        // After any error: control word 0, not busy, one button update, and no day file left open.
        EXPECT_EQ(shared.recordControl.load(), 0u);
        EXPECT_EQ(shared.recorderBusy.load(), 0);
        EXPECT_EQ(buttonUpdates.load(), 1);
        EXPECT_FALSE(recorder.hasOpenFile());
    }

    // Member order matters: the folder, clock, prompter, profile, language and state exist before
    // shared and recorder, which take references to them and the folder path at construction;
    // recorder is destroyed first.
    QTemporaryDir dir;
    HookedClock clock;
    ScriptedPrompter prompter;
    MemoryProfileStore profile;
    CLanguage language;
    LinkValues link;
    AlarmFlags alarms;
    LiveValues live;
    RecorderShared shared{live};
    std::atomic<int> buttonUpdates{0};
    Recorder recorder{shared, clock, prompter, profile, language, dir.path(), link, alarms};
};

QByteArray headerFor(const DayDate& d)
{
    // Copies the encoded header into a QByteArray so it compares directly with file contents read
    // through QFile.
    const auto h = day_file::encodeHeader(d);
    return QByteArray(reinterpret_cast<const char*>(h.data()), int(h.size()));
}

QByteArray record(uint16_t h, uint16_t m, uint16_t s, int32_t value)
{
    // Only the first value is set; the rest stay zero.
    LiveValues::Sample values{};
    values[0] = value;
    // Link flag 1, the given time, no alarms.
    const auto r = day_file::encodeRecord(1, {h, m, s}, {}, values);
    return QByteArray(reinterpret_cast<const char*>(r.data()), int(r.size()));
}

} // namespace

TEST(Recorder, RecordsTheLiveStateIntoTodaysFile)
{
    Rig rig;
    rig.setOptions(0, 1);
    rig.recorder.loadOptions();
    // The one combination the gap table below records as linked: poll running, Exchanging, and
    // values read.
    rig.link.pollRunning = 1;
    rig.link.linkState = LinkState::Exchanging;
    rig.link.valuesRead = 1;
    rig.alarms.set(0, true);
    rig.alarms.set(7, true);
    rig.live.store(0, 0x01020304);
    rig.live.store(13, -2);

    // Before Record is pressed a pass writes nothing and leaves the recorder idle, since
    // autoRecord is 0.
    ASSERT_TRUE(rig.recorder.runPass());
    EXPECT_FALSE(QFile::exists(rig.today())) << "nothing is recorded before Record";
    EXPECT_EQ(rig.shared.recorderBusy.load(), 0);

    // The first pass after Record only creates the file with its header; the first record comes on
    // the next pass.
    rig.shared.pressRecord();
    ASSERT_TRUE(rig.recorder.runPass());
    EXPECT_EQ(rig.shared.recorderBusy.load(), 1);
    EXPECT_EQ(Rig::read(rig.today()), headerFor({7, 3, 2024})) << "a new file is its header";

    ASSERT_TRUE(rig.recorder.runPass());
    // Stopping the poll between the two passes makes the second record a gap.
    rig.link.pollRunning = 0;
    ASSERT_TRUE(rig.recorder.runPass());

    const QByteArray file = Rig::read(rig.today());
    // A 48-byte header and two records of 68 bytes: 8 + 4 + 4 + 12 × 4 + 4 = 68, as the expected
    // hex adds up.
    ASSERT_EQ(file.size(), 48 + 2 * 68);
    // 0x01020304 and -2 are stored little-endian, as 04030201 and feffffff; alarms 0 and 7 taken
    // as bits 0 and 7 make 0x81; values 1 to 12 were never stored and are zero.
    EXPECT_EQ(file.mid(48, 68).toHex(), QByteArray("0001000c00000000"
                                                   "81000000"
                                                   "04030201") +
                                            QByteArray(12 * 8, '0') + "feffffff");
    // Only the first 8 bytes of the second record are compared: the link flag is now 0 and the
    // time is one second later.
    EXPECT_EQ(file.mid(48 + 68, 8).toHex(), QByteArray("0000000c00000001"))
        << "unlinked a second later";
    EXPECT_EQ(rig.prompter.count(), 0u);
}

TEST(Recorder, ContinuesTodaysFileOverItsPartialRecord)
{
    Rig rig;
    QByteArray before = headerFor({7, 3, 2024});
    for (int i = 0; i < 3; ++i)
        before += record(11, 0, uint16_t(i), i);
    // 30 bytes are less than one 68-byte record, so the file ends in the middle of a record.
    before += QByteArray(30, '\x77'); // the record a crash cut short
    QFile f(rig.today());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(before);
    f.close();

    rig.shared.pressRecord();
    // Index 4 means three kept records plus one new one; the exact size shows the new record
    // overwrote the partial one instead of following it.
    ASSERT_TRUE(rig.runUntil([&] { return rig.recorder.nextIndex() == 4; }));
    const QByteArray after = Rig::read(rig.today());
    ASSERT_EQ(after.size(), 48 + 4 * 68);
    EXPECT_EQ(after.left(48 + 3 * 68), before.left(48 + 3 * 68));
    // The link was never set in this Rig, so the new record starts with link flag 0.
    EXPECT_EQ(after.mid(48 + 3 * 68, 8).toHex(), QByteArray("0000000c00000000"));
}

TEST(Recorder, ValuesNotReadFromAnAnsweringDeviceAreRecordedAsAGap)
{
    struct Row
    {
        const char* name;
        int32_t pollRunning;
        LinkState linkState;
        int32_t valuesRead;
        char flag;
    };
    using enum LinkState;
    // Only "answering" records flag 1; a device that is connected but has not completed a pass, or
    // stopped answering, is recorded as a gap just like a disconnected one.
    const Row rows[] = {
        {"connected, no answer yet", 1, Idle, 0, '0'},
        {"first answers, pass not complete", 1, Exchanging, 0, '0'},
        {"requests unanswered", 1, NoAnswer, 1, '0'},
        {"answering", 1, Exchanging, 1, '1'},
        {"disconnected", 0, Idle, 0, '0'},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig;
        rig.link.pollRunning = row.pollRunning;
        rig.link.linkState = row.linkState;
        rig.link.valuesRead = row.valuesRead;
        rig.shared.pressRecord();
        ASSERT_TRUE(rig.runUntil([&] { return rig.recorder.nextIndex() == 1; }));
        // The first two bytes after the 48-byte header hold the link flag, e.g. 0001 for the
        // answering row.
        EXPECT_EQ(Rig::read(rig.today()).mid(48, 2).toHex(), QByteArray("000") + row.flag);
    }
}

namespace {

// Overwrites the two 32-bit header fields at offsets 16 and 20 and appends 36 bytes: a header the
// recorder reads but cannot continue, whose two records DayFileList still shows.
QByteArray otherBlockSizes()
{
    QByteArray h = headerFor({7, 3, 2024});
    qToLittleEndian<uint32_t>(2, h.data() + 16);
    qToLittleEndian<uint32_t>(8, h.data() + 20);
    return h + QByteArray(18, '\x01') + QByteArray(18, '\x02');
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // The QFile closes when it goes out of scope, so the bytes are on disk when the test goes on.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(Recorder, RenamesAReadableFileItCannotContinueOnlyOnYes)
{
    struct Row
    {
        const char* name;
        QByteArray file;
    };
    QByteArray version = headerFor({7, 3, 2024});
    // Each row is a file with a readable header that the recorder will not append to.
    version[6] = 2;
    QByteArray wraps = headerFor({7, 3, 2024});
    qToLittleEndian<uint32_t>(0xFFFFFFF8u, wraps.data() + 16);
    qToLittleEndian<uint32_t>(0, wraps.data() + 20);
    const Row rows[] = {
        {"other block sizes", otherBlockSizes()},
        {"byte 6 = 2", version + record(1, 2, 3, 4)},
        {"A + V wraps", wraps + record(1, 2, 3, 4)},
        {"another day's header", headerFor({6, 3, 2024}) + record(1, 2, 3, 4)},
    };
    for (const Row& row : rows) {
        for (PromptAnswer answer : {PromptAnswer::Yes, PromptAnswer::No}) {
            SCOPED_TRACE(testing::Message()
                         << row.name << (answer == PromptAnswer::Yes ? ", Yes" : ", No"));
            Rig rig;
            writeFile(rig.today(), row.file);
            // With replaced-1 already taken, the recorder must pick replaced-2 and leave
            // replaced-1 untouched.
            const QString aside = QDir(rig.dir.path()).filePath("07032024-replaced-1.db");
            writeFile(aside, "taken"); // the first free number is used
            const QString moved = QDir(rig.dir.path()).filePath("07032024-replaced-2.db");
            // The queued answer answers the first question only; a second box takes the prompter's
            // default.
            rig.prompter.queue(answer);

            rig.shared.pressRecord();
            ASSERT_TRUE(rig.recorder.runPass());
            auto asked = rig.prompter.asked();
            ASSERT_GE(asked.size(), 1u);
            // The question names today's file by its full path and the proposed new name by its
            // bare file name.
            EXPECT_EQ(asked[0].text,
                      rig.language.text(file_error_text::kDayFileOtherLayout)
                          .arg(QDir::toNativeSeparators(rig.today()), "07032024-replaced-2.db"));
            EXPECT_EQ(asked[0].buttons, PromptButtons::YesNo);
            // No is preselected, so a stray Enter keeps the file where it is.
            EXPECT_EQ(defaultAnswer(asked[0]), PromptAnswer::No);
            EXPECT_EQ(Rig::read(aside), "taken");
            // On No: a single question, recording off, the file unchanged and nothing moved.
            if (answer == PromptAnswer::No) {
                EXPECT_EQ(asked.size(), 1u);
                rig.expectSwitchedOff();
                EXPECT_EQ(Rig::read(rig.today()), row.file);
                EXPECT_FALSE(QFile::exists(moved));
                continue;
            }
            // On Yes a second box reports the move, with both full paths.
            ASSERT_EQ(asked.size(), 2u);
            EXPECT_EQ(asked[1].text, rig.language.text(file_error_text::kDayFileMovedAside)
                                         .arg(QDir::toNativeSeparators(rig.today()),
                                              QDir::toNativeSeparators(moved)));
            EXPECT_EQ(Rig::read(moved), row.file) << "header and records as they were";
            // Recording goes on in a new file of today.
            ASSERT_TRUE(rig.runUntil([&] { return rig.recorder.nextIndex() == 1; }));
            EXPECT_EQ(rig.prompter.count(), 2u);
            EXPECT_EQ(Rig::read(rig.today()).left(48), headerFor({7, 3, 2024}));
            // For this row the moved file must still be listed under its new name.
            if (row.file == otherBlockSizes()) {
                DayFileList list(rig.dir.path(), rig.prompter, rig.language);
                list.refresh();
                QStringList names;
                for (const DayFileEntry& e : list.entries())
                    names << e.name;
                EXPECT_TRUE(names.contains("07032024-replaced-2.db"))
                    << names.join(' ').toStdString();
            }
        }
    }
}

TEST(Recorder, OffersOnlyAnUnreadableFileForDeletionWithNoPreselected)
{
    struct Row
    {
        const char* name;
        QByteArray file;
    };
    QByteArray magic = headerFor({7, 3, 2024}) + record(1, 2, 3, 4);
    // The first byte is changed, so the magic no longer matches; the other row is one byte short
    // of a 48-byte header.
    magic[0] = 'X';
    const Row rows[] = {
        {"too short", headerFor({7, 3, 2024}).left(47)},
        {"wrong magic", magic},
    };
    for (const Row& row : rows) {
        for (PromptAnswer answer : {PromptAnswer::Yes, PromptAnswer::No}) {
            SCOPED_TRACE(testing::Message()
                         << row.name << (answer == PromptAnswer::Yes ? ", Yes" : ", No"));
            Rig rig;
            writeFile(rig.today(), row.file);
            rig.prompter.queue(answer);

            rig.shared.pressRecord();
            ASSERT_TRUE(rig.recorder.runPass());
            // A single Yes/No error box offering deletion, with No preselected; recording is off
            // whatever the answer.
            rig.expectOneErrorBox(text_id::kDayFileDamagedRemove, PromptButtons::YesNo);
            EXPECT_EQ(defaultAnswer(rig.prompter.asked()[0]), PromptAnswer::No);
            rig.expectSwitchedOff();
            // Yes deletes the file; No leaves its bytes exactly as written.
            if (answer == PromptAnswer::Yes)
                EXPECT_FALSE(QFile::exists(rig.today()));
            else
                EXPECT_EQ(Rig::read(rig.today()), row.file);

            // A later pass asks nothing more, since recording stayed off.
            ASSERT_TRUE(rig.recorder.runPass());
            EXPECT_EQ(rig.prompter.count(), 1u) << "asked once; recording stays off";
        }
    }
}

TEST(Recorder, WithoutAScreenAFileItCannotContinueIsKeptAndListed)
{
    const QByteArray unreadable = headerFor({7, 3, 2024}).left(47);
    for (const QByteArray& file : {otherBlockSizes(), unreadable}) {
        Rig rig;
        // The headless prompter writes to this temporary stream instead of asking, so the test can
        // read back what it said.
        std::FILE* err = std::tmpfile();
        ASSERT_NE(err, nullptr);
        HeadlessPrompter headless(err);
        // A second Recorder on the Rig's state with the headless prompter; the Rig's own recorder
        // never runs a pass here.
        Recorder recorder{rig.shared,   rig.clock,      headless, rig.profile,
                          rig.language, rig.dir.path(), rig.link, rig.alarms};
        writeFile(rig.today(), file);

        rig.shared.pressRecord();
        // Five passes, and none ends the loop, so without a screen the problem does not stop the
        // recorder's thread.
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(recorder.runPass());
        EXPECT_EQ(rig.shared.recordControl.load(), 0u);
        EXPECT_EQ(Rig::read(rig.today()), file) << "nothing deleted, nothing moved";
        // Only the day file remains, so nothing was renamed aside.
        EXPECT_EQ(rig.files().size(), 1);

        // Reads back everything the prompter wrote: exactly one line, the kept-unattended message
        // with error 0.
        std::rewind(err);
        char line[1024] = {};
        std::string said;
        while (std::fgets(line, sizeof line, err))
            said += line;
        std::fclose(err);
        EXPECT_EQ(QString::fromLocal8Bit(said),
                  rig.fileMessage(file_error_text::kDayFileKeptUnattended, rig.today(), 0) + '\n')
            << "one line on the error stream";

        // Only the readable file is looked up in the day file list.
        if (file == unreadable)
            continue;
        DayFileList list(rig.dir.path(), rig.prompter, rig.language);
        list.refresh();
        ASSERT_EQ(list.entries().size(), 1u);
        // The two records appended by otherBlockSizes are still read from the kept file.
        EXPECT_EQ(recordsOf(list.pathOf(0)).size(), 2u) << "its records are still shown";
    }
}

TEST(Recorder, OnlyAutoRecordOneStartsRecording)
{
    struct Row
    {
        const char* name;
        QByteArray value;
        bool records;
    };
    DatabaseOptions on;
    on.autoRecord = 1;
    DatabaseOptions two;
    two.autoRecord = 2;
    // Only autoRecord equal to 1 starts recording; the value 2, a missing entry and a value cut to
    // 27 bytes all leave it off.
    const Row rows[] = {
        {"missing", QByteArray(), false},
        {"1", database_options::serialize(on), true},
        {"2", database_options::serialize(two), false},
        {"1 but 27 bytes", database_options::serialize(on).left(27), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig;
        if (!row.value.isEmpty())
            rig.profile.put("settings", "pdb", row.value);
        rig.recorder.loadOptions();
        // loadOptions alone sets the control word; the next pass then creates today's file only
        // when it is 1.
        EXPECT_EQ(rig.shared.recordControl.load(), row.records ? 1u : 0u);
        ASSERT_TRUE(rig.recorder.runPass());
        EXPECT_EQ(QFile::exists(rig.today()), row.records);
    }
}

TEST(Recorder, MidnightClosesTheOldFileAndStartsTheNewOne)
{
    // Starting at 23:59:58.500 leaves room for two records of the old day, at 58 and 59.
    Rig rig(QDateTime(QDate(2024, 3, 7), QTime(23, 59, 58, 500)));
    rig.setOptions(1, 1);
    rig.recorder.loadOptions();
    const QString oldPath = rig.path({7, 3, 2024});
    const QString newPath = rig.path({8, 3, 2024});

    // Passes run until the old file's last record is 23:59:59.
    ASSERT_TRUE(rig.runUntil(
        [&] { return !recordsOf(oldPath).empty() && recordsOf(oldPath).back().second == 59; }));
    const QByteArray oldBefore = Rig::read(oldPath);
    // The first pass after midnight only closes the old file.
    ASSERT_TRUE(rig.recorder.runPass());
    // The pass that meets the new day closes the old file and creates nothing yet.
    EXPECT_FALSE(rig.recorder.hasOpenFile());
    EXPECT_FALSE(QFile::exists(newPath));

    // Later passes create the new day's file and write into it.
    ASSERT_TRUE(rig.runUntil([&] { return !recordsOf(newPath).empty(); }));
    EXPECT_EQ(Rig::read(oldPath), oldBefore) << "the old file is not touched after midnight";
    const auto old = recordsOf(oldPath);
    // The old file holds exactly 23:59:58 and 23:59:59.
    ASSERT_EQ(old.size(), 2u);
    EXPECT_EQ(old[0].second, 58);

    DayFileReader reader;
    ASSERT_EQ(reader.open(newPath), DayFileReader::Status::Ok);
    // The new file's header carries the new date, not the day recording began.
    EXPECT_EQ(reader.header().date, (DayDate{8, 3, 2024}));
    const auto fresh = recordsOf(newPath);
    ASSERT_EQ(fresh.size(), 1u);
    // The first record of the new day is at 00:00:00.
    EXPECT_EQ((DayTime{fresh[0].hour, fresh[0].minute, fresh[0].second}), (DayTime{0, 0, 0}));
}

// Seconds of day of every record in the files of the days from `first` on.
std::vector<int> recordedSeconds(Rig& rig, const QDate& first, int days = 2)
{
    // Each later day adds 86400, so seconds run on past midnight, e.g. 00:00:05 of 8 March becomes
    // 86405.
    std::vector<int> seconds;
    for (int d = 0; d < days; ++d) {
        const QDate date = first.addDays(d);
        for (const auto& r : recordsOf(
                 rig.path({uint16_t(date.day()), uint16_t(date.month()), uint16_t(date.year())})))
            seconds.push_back(d * 86400 + r.hour * 3600 + r.minute * 60 + r.second);
    }
    return seconds;
}

TEST(Recorder, EachRecordIsTakenOnItsSecondWithoutDriftHolesOrDoubles)
{
    struct Row
    {
        const char* name;
        QTime start;
        uint32_t interval;
        uint32_t workMs; // what each reading of the clock costs: writes, flushes
        std::vector<int> expected;
    };
    // An inclusive range, e.g. run(1, 5, 2) gives 1, 3, 5.
    const auto run = [](int from, int to, int step) {
        std::vector<int> s;
        for (int t = from; t <= to; t += step)
            s.push_back(t);
        return s;
    };
    // 23:59:00, 86340 seconds into the day.
    const int evening = 23 * 3600 + 59 * 60;
    // 130 seconds from 12:00:00 (43200) to 43329.
    std::vector<int> everySecond = run(43200, 43200 + 129, 1);
    // Starting at 12:00:01.400, the first record is 43201, then 61 even seconds from 43202 to
    // 43320.
    std::vector<int> even = {43201};
    for (int t : run(43202, 43202 + 2 * 59, 2))
        even.push_back(t);
    // 23:59:40, 47 and 54; seven seconds on would be 00:00:01, but the new day records from 86400
    // in sevens up to 86463, ten records.
    std::vector<int> sevens = {evening + 40, evening + 47, evening + 54};
    for (int t : run(86400, 86400 + 7 * 9, 7))
        sevens.push_back(t);
    const Row rows[] = {
        // 130 records of one second, each costing 7 ms of work: none lost
        // to drift (a wait of 10 rounds of 100 ms after each write used to
        // lose one a minute).
        {"1 s, slow writes", QTime(12, 0, 0, 400), 1, 7, everySecond},
        // The first record at once, then on the even seconds.
        {"2 s", QTime(12, 0, 1, 400), 2, 3, even},
        {"1 s across midnight", QTime(23, 59, 57, 300), 1, 5, run(evening + 57, 86400 + 9, 1)},
        // 86400 is no multiple of 7: the new day starts its own.
        {"7 s across midnight", QTime(23, 59, 40, 500), 7, 5, sevens},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig(QDateTime(QDate(2024, 3, 7), row.start));
        rig.setOptions(1, row.interval);
        rig.recorder.loadOptions();
        // Every reading of the time costs workMs, so a recorder that timed its next record from
        // the previous one would slide later each turn.
        rig.clock.onLocalTime = [&] { rig.clock.advanceMs(row.workMs); };
        const qint64 want = qint64(row.expected.size());
        const auto recorded = [&] {
            qint64 n = 0;
            for (const DayDate d : {DayDate{7, 3, 2024}, DayDate{8, 3, 2024}})
                n += std::max<qint64>(0, QFileInfo(rig.path(d)).size() - 48) / 68;
            return n;
        };
        ASSERT_TRUE(rig.runUntil([&] { return recorded() >= want; }, 20000));
        EXPECT_EQ(recordedSeconds(rig, QDate(2024, 3, 7)), row.expected);
    }
}

TEST(Recorder, ALateWakeUpWritesTheSecondItIsInAndKeepsTheSchedule)
{
    // The schedule starts at 12:00:00.200, so records fall on whole seconds 0, 1, 2 and so on.
    Rig rig(QDateTime(QDate(2024, 3, 7), QTime(12, 0, 0, 200)));
    rig.setOptions(1, 1);
    rig.recorder.loadOptions();
    // The thread stalls for 2.3 s half a second after the record of 12:00:10.
    bool stalled = false;
    // Fires once: 12:00:10.500 plus 2300 ms is 12:00:12.800, so the whole of 12:00:11 passes
    // during the stall.
    rig.clock.onSleep = [&](uint32_t) {
        if (!stalled &&
            rig.clock.localTime() >= QDateTime(QDate(2024, 3, 7), QTime(12, 0, 10, 500))) {
            stalled = true;
            rig.clock.advanceMs(2300);
        }
    };
    ASSERT_TRUE(rig.runUntil([&] { return recordsOf(rig.today()).size() >= 15; }, 5000));
    std::vector<int> seconds;
    for (const auto& r : recordsOf(rig.today()))
        seconds.push_back(r.second);
    // 12:00:11 passed while the thread stood still; the wake-up in 12:00:12
    // writes that second, and the schedule goes on from there.
    EXPECT_EQ(seconds, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15}));
}

TEST(Recorder, TodaysFileReplacedWhileRecordedIsNeverWrittenInto)
{
    // A day file of another day, as an operator might copy or move onto
    // today's name while recording goes on.
    const QByteArray stranger = headerFor({6, 3, 2024}) + record(9, 0, 0, 1) + record(9, 0, 1, 2);
    const struct
    {
        const char* name;
        bool renamed; // moved onto the name (else copied over the file)
        int oursKept; // records from before the replacement still in today's file
    } rows[] = {{"copied over", false, 0}, {"renamed onto", true, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig;
        rig.setOptions(1, 1);
        rig.recorder.loadOptions();
        const auto recorded = [&] {
            return std::max<qint64>(0, QFileInfo(rig.today()).size() - 48) / 68;
        };
        // Three records of ours before the replacement.
        ASSERT_TRUE(rig.runUntil([&] { return recorded() >= 3; }, 200));
        if (row.renamed) {
            const QString other = rig.dir.filePath(QStringLiteral("other.db"));
            QFile f(other);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(stranger);
            f.close();
            // A raw rename puts the stranger's file under today's name in one step while the
            // recorder holds the old file open.
            ASSERT_EQ(::rename(QFile::encodeName(other).constData(),
                               QFile::encodeName(rig.today()).constData()),
                      0);
        } else {
            QFile f(rig.today());
            // Truncating and rewriting in place turns the open file's own contents into the
            // stranger's.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(stranger);
        }
        // Two more records are taken.
        ASSERT_TRUE(rig.runUntil(
            [&] {
                const auto file = recordsOf(rig.today());
                return QFileInfo(rig.today()).size() != stranger.size() &&
                       int(file.size()) >= row.oursKept + 2;
            },
            400));

        // The other file is kept as it was, under a name of its own.
        const QString aside = rig.dir.filePath(QStringLiteral("07032024-replaced-1.db"));
        EXPECT_EQ(Rig::read(aside), stranger);
        // Today's file holds today's records only, ours from before too
        // when the replacement left them.
        const QByteArray today = Rig::read(rig.today());
        EXPECT_EQ(today.left(48), headerFor({7, 3, 2024}));
        const auto records = recordsOf(rig.today());
        ASSERT_GE(int(records.size()), row.oursKept + 2);
        // Minute and second strictly increase: no record written twice and none out of order.
        for (size_t i = 1; i < records.size(); ++i)
            EXPECT_GT(records[i].second + 60 * records[i].minute,
                      records[i - 1].second + 60 * records[i - 1].minute);
        EXPECT_EQ(records[0].hour, 12);
        // Recording went on, and the operator was told.
        EXPECT_NE(rig.shared.recordControl.load() & 1u, 0u);
        const auto asked = rig.prompter.asked();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text,
                  rig.language.text(file_error_text::kDayFileReplaced)
                      .arg(QDir::toNativeSeparators(rig.today()), QDir::toNativeSeparators(aside)));
        // A warning, not an error box, since recording continues.
        EXPECT_EQ(asked[0].icon, PromptIcon::Warning);
    }
}

TEST(Recorder, AStopEndsALongIntervalWithin100ms)
{
    struct Row
    {
        const char* name;
        std::function<void(RecorderShared&)> stop;
        bool loopGoesOn;
    };
    const Row rows[] = {
        {"stop button", [](RecorderShared& s) { s.pressStop(); }, true},
        {"main window closing", [](RecorderShared& s) { s.recordControl = record_control::kQuit; },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig;
        // An interval of 86400 makes the wait after a record last a whole day.
        rig.setOptions(1, 86400);
        rig.recorder.loadOptions();
        ASSERT_TRUE(rig.runUntil([&] { return rig.recorder.hasOpenFile(); }));

        // Stop 50 s into the day-long wait; note when the last 100 ms round ends.
        const uint32_t start = rig.clock.tickCount();
        uint32_t stoppedAt = 0;
        uint32_t lastRoundEnd = 0;
        // Presses stop once 50 s of the wait have passed and notes when each 100 ms round ends.
        rig.clock.onSleep = [&](uint32_t ms) {
            const uint32_t now = rig.clock.tickCount();
            if (!stoppedAt && now - start >= 50'000) {
                row.stop(rig.shared);
                stoppedAt = now;
            }
            if (ms == Recorder::kWaitRoundMs)
                lastRoundEnd = now + ms;
        };
        EXPECT_TRUE(rig.recorder.runPass()); // the record and the wait
        ASSERT_NE(stoppedAt, 0u);
        // The round running at the stop is the last one and ends at most 100 ms after it; the
        // whole pass stays under 51 s.
        EXPECT_LE(lastRoundEnd - stoppedAt, 100u);
        EXPECT_LT(rig.clock.tickCount() - start, 51'000u);

        // After the stop button the loop goes on (true); after the quit value the loop ends
        // (false); the file is closed either way.
        EXPECT_EQ(rig.recorder.runPass(), row.loopGoesOn);
        EXPECT_FALSE(rig.recorder.hasOpenFile());
        // Only the record written before the long wait.
        EXPECT_EQ(recordsOf(rig.today()).size(), 1u);
        if (row.loopGoesOn) {
            EXPECT_EQ(rig.shared.recorderBusy.load(), 0);
        }
    }
}

TEST(Recorder, PauseKeepsTheFileOpenWithoutRecords)
{
    Rig rig;
    rig.setOptions(1, 1);
    rig.recorder.loadOptions();
    ASSERT_TRUE(rig.runUntil([&] { return rig.recorder.hasOpenFile(); }));

    // Pause half a second into the wait after the first record, go on 5 s later.
    const uint32_t start = rig.clock.tickCount();
    uint32_t pausedAt = 0;
    qint64 sizeWhilePaused = -1;
    rig.clock.onSleep = [&](uint32_t) {
        const uint32_t now = rig.clock.tickCount();
        // The first press pauses half a second in; the second, 5 s later, ends the pause, as the
        // expected second record shows.
        if (!pausedAt && now - start >= 500) {
            rig.shared.pressPause();
            pausedAt = now;
        } else if (pausedAt && sizeWhilePaused < 0 && now - pausedAt >= 5000) {
            // While paused the file holds the header and one record, stays open, and the recorder
            // still counts as busy.
            sizeWhilePaused = QFileInfo(rig.today()).size();
            EXPECT_TRUE(rig.recorder.hasOpenFile());
            EXPECT_EQ(rig.shared.recorderBusy.load(), 1);
            rig.shared.pressPause();
        }
    };
    ASSERT_TRUE(rig.runUntil([&] { return rig.recorder.nextIndex() == 2; }));
    EXPECT_EQ(sizeWhilePaused, 48 + 68);
    const auto records = recordsOf(rig.today());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].second, 0);
    EXPECT_GE(records[1].second, 5) << "the next record comes when the pause ends";
}

TEST(Recorder, AnIntervalOfZeroRecordsOncePerSecond)
{
    Rig rig;
    // An interval of 0 records at 0, 1 and 2 seconds, the same as an interval of 1.
    rig.setOptions(1, 0);
    rig.recorder.loadOptions();
    ASSERT_TRUE(rig.runUntil([&] { return rig.recorder.nextIndex() == 3; }));
    const auto records = recordsOf(rig.today());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].second, 0);
    EXPECT_EQ(records[1].second, 1);
    EXPECT_EQ(records[2].second, 2);
}

TEST(Recorder, AFileThatCannotBeOpenedOrCreatedSwitchesRecordingOff)
{
    struct Row
    {
        const char* name;
        // The arrangement gets the Rig, a size limit and a second writer whose lifetimes span the
        // pass that fails.
        std::function<void(Rig&, std::optional<FileSizeLimit>&, DayFileWriter&)> arrange;
        unsigned textId;
        int error;
    };
    // Folder removed gives ENOENT; another writer holding today's file gives EWOULDBLOCK; a
    // 20-byte size limit stops the 48-byte header with EFBIG.
    const Row rows[] = {
        {"folder missing",
         [](Rig& r, auto&, auto&) { ASSERT_TRUE(QDir(r.dir.path()).removeRecursively()); },
         file_error_text::kDayFileNotOpened, ENOENT},
        {"another writer holds it",
         [](Rig& r, auto&, DayFileWriter& other) {
             // The other writer must create today's file itself so that it holds it open.
             ASSERT_EQ(other.open(r.today(), {7, 3, 2024}), DayFileWriter::OpenResult::Created);
         },
         file_error_text::kDayFileNotOpened, EWOULDBLOCK},
        {"header cannot be written", [](Rig&, auto& limit, auto&) { limit.emplace(20); },
         file_error_text::kDayFileNotCreated, EFBIG},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig;
        std::optional<FileSizeLimit> limit;
        DayFileWriter other;
        row.arrange(rig, limit, other);

        rig.shared.pressRecord();
        ASSERT_TRUE(rig.recorder.runPass());
        // The limit is lifted right after the failing pass, so the test's own file work runs
        // without it.
        limit.reset();
        rig.expectOneErrorBox(rig.fileMessage(row.textId, rig.today(), row.error),
                              PromptButtons::Ok);
        // The box has no owner window.
        EXPECT_FALSE(rig.prompter.asked()[0].hasOwner);
        rig.expectSwitchedOff();
        // When the header could not be written, no file at all is left, hidden ones included.
        if (row.textId == file_error_text::kDayFileNotCreated) {
            EXPECT_TRUE(rig.files(QDir::Files | QDir::Hidden).isEmpty())
                << "a file without its header is not left behind";
        }
    }
}

TEST(Recorder, AQuitDuringAFailedOpenEndsTheLoop)
{
    Rig rig;
    // With the folder gone, opening today's file fails.
    ASSERT_TRUE(QDir(rig.dir.path()).removeRecursively());
    rig.shared.pressRecord();
    // The main window closes while the recorder is opening the file.
    rig.clock.onLocalTime = [&] { rig.shared.recordControl = record_control::kQuit; };
    ASSERT_TRUE(rig.recorder.runPass());
    rig.clock.onLocalTime = nullptr;
    // The next pass ends the loop: switching recording off after the error must not overwrite the
    // quit value.
    EXPECT_FALSE(rig.recorder.runPass()) << "switching off after the error kept the quit";
}

TEST(Recorder, AFailedRecordWriteIsNotCountedAsRecorded)
{
    struct Row
    {
        const char* name;
        std::function<void(Rig&, std::optional<FileSizeLimit>&)> fail;
        int error;
    };
    const Row rows[] = {
        {"file removed", [](Rig& r, auto&) { ASSERT_TRUE(QFile::remove(r.today())); }, ENOENT},
        // The size limit refuses the write with EFBIG, as a full disk does
        // with ENOSPC: the message names the reason the system gave.
        {"no room", [](Rig&, auto& limit) { limit.emplace(48 + 2 * 68 + 30); }, EFBIG},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig;
        rig.setOptions(1, 1);
        rig.recorder.loadOptions();
        // Two records are on disk before the failure.
        ASSERT_TRUE(rig.runUntil([&] { return rig.recorder.nextIndex() == 2; }));

        std::optional<FileSizeLimit> limit;
        row.fail(rig, limit);
        ASSERT_TRUE(rig.recorder.runPass());
        limit.reset();
        rig.expectOneErrorBox(
            rig.fileMessage(file_error_text::kDayFileNotWritten, rig.today(), row.error),
            PromptButtons::Ok);
        rig.expectSwitchedOff();
        const size_t kept = recordsOf(rig.today()).size();
        // The removed file leaves none; in the no-room case the cut third record is not counted,
        // so two remain.
        if (QFile::exists(rig.today())) {
            EXPECT_EQ(kept, 2u) << "a cut record does not count";
        }

        // Record again: the day goes on in a file the operator can see.
        rig.shared.pressRecord();
        // Recording again writes exactly one more record; in the removed case that is a fresh file
        // of one record. The earlier box stays the only one.
        ASSERT_TRUE(rig.runUntil([&] { return recordsOf(rig.today()).size() == kept + 1; }));
        EXPECT_EQ(rig.prompter.count(), 1u);
    }
}

namespace {

bool writeText(const char* path, const char* text)
{
    // Opens an existing file write-only and counts it written only if one write took every byte.
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text, std::strlen(text)) == ssize_t(std::strlen(text));
    ::close(fd);
    return ok;
}

// Puts the calling (single-threaded) process into mount namespaces of its
// own and mounts a tmpfs of `size` over `folder`, as a disk that fills up.
// False where the system allows neither (no privilege, no namespaces).
bool mountSmallDisk(const QByteArray& folder, const char* size)
{
    // The ids are read before unsharing: in a new user namespace they read as the overflow ids
    // until the maps are written.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    // A mount namespace alone needs privilege; without it a user namespace is created with it,
    // which gives the needed capability inside.
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        // Maps this user and group to themselves, one id each.
        const QByteArray uidMap = QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1";
        const QByteArray gidMap = QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1";
        // The kernel requires setgroups to be denied before an unprivileged process may write
        // gid_map.
        if (!writeText("/proc/self/setgroups", "deny") ||
            !writeText("/proc/self/uid_map", uidMap.constData()) ||
            !writeText("/proc/self/gid_map", gidMap.constData()))
            return false;
    }
    // Private first: the small disk must not appear outside this process.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("hlc-test", folder.constData(), "tmpfs", 0, size) == 0;
}

} // namespace

// A real full disk: the recorder, in a child process, records into a tmpfs of
// 16 KiB until the system refuses with ENOSPC; the message names the disk.
TEST(Recorder, AFullDiskIsNamedAsTheReason)
{
    Rig rig;
    // Messages in language 1; the last check looks for a phrase of that language's text.
    rig.language.setLanguage(1);
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    // The child does the mounting, so the parent's view of the folder is never changed.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe[0]);
        // Exit code 77 tells the parent the system allows no small disk, and it skips.
        if (!mountSmallDisk(QFile::encodeName(rig.dir.path()), "size=16k"))
            ::_exit(77);
        rig.setOptions(1, 1);
        rig.recorder.loadOptions();
        // Up to 2000 passes, until the first box appears.
        for (int i = 0; i < 2000 && rig.prompter.count() == 0; ++i)
            rig.recorder.runPass();
        // The box's text, or "no message", goes back to the parent through the pipe.
        const QByteArray said =
            rig.prompter.count() == 1 ? rig.prompter.asked()[0].text.toUtf8() : "no message";
        const bool sent = ::write(pipe[1], said.constData(), size_t(said.size())) == said.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipe[1]);
    QByteArray said;
    char buffer[512];
    // Reads until end of file, which comes when the child exits and its end of the pipe closes.
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    ::close(pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no mount namespace for a small disk here";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // The child's message must equal the not-written message built for ENOSPC.
    EXPECT_EQ(QString::fromUtf8(said),
              rig.fileMessage(file_error_text::kDayFileNotWritten, rig.today(), ENOSPC));
    EXPECT_TRUE(said.contains("no space left on the disk")) << said.toStdString();
}

TEST(Recorder, RecordButtonsFollowTheControlWord)
{
    struct Row
    {
        uint32_t control;
        RecordButtons buttons;
    };
    // Control 0 and 4 enable the first of the three buttons only; 1 enables the other two; 2 and 3
    // enable the second only.
    const Row rows[] = {
        {0, {true, false, false}}, {1, {false, true, true}},  {3, {false, true, false}},
        {2, {false, true, false}}, {4, {true, false, false}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(recordButtonsFor(row.control), row.buttons) << row.control;
}

TEST(RecorderThread, StartsRecordsAndStopsLikeTheMainWindow)
{
    Rig rig;
    // No loadOptions here: the record appears anyway, so the started thread reads autoRecord 1
    // itself.
    rig.setOptions(1, 86400);
    // Fake rounds, but not faster than real milliseconds, so the day-long
    // wait cannot run out while the test looks.
    rig.clock.onSleep = [](uint32_t) { std::this_thread::sleep_for(1ms); };

    ASSERT_TRUE(StartRecorderThread(rig.recorder, rig.prompter, rig.language, 10s));
    EXPECT_EQ(rig.recorder.recorderRunning.load(), 1);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // Polls real time for up to 20 s until the first record is on disk.
    while (recordsOf(rig.today()).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(recordsOf(rig.today()).size(), 1u);
    EXPECT_EQ(rig.shared.recorderBusy.load(), 1);

    // Stopping leaves the thread not running, the recorder idle, the control word 0 and still one
    // record.
    StopRecorderThread(rig.recorder);
    EXPECT_EQ(rig.recorder.recorderRunning.load(), 0);
    EXPECT_EQ(rig.shared.recorderBusy.load(), 0);
    EXPECT_EQ(rig.shared.recordControl.load(), 0u);
    EXPECT_EQ(recordsOf(rig.today()).size(), 1u);
    // Removing succeeds, which the test takes as proof that the file was closed.
    EXPECT_TRUE(day_file::remove(rig.today())) << "the file was closed";
    EXPECT_EQ(rig.prompter.count(), 0u);
}

TEST(RecorderThread, AThreadScheduledLateIsNotAFailedStart)
{
    Rig rig;
    // The launcher starts the body 300 ms late, longer than the 100 ms allowed for the start.
    rig.recorder.setThreadLauncher([](std::function<void()> body) {
        return std::thread([body = std::move(body)] {
            std::this_thread::sleep_for(300ms);
            body();
        });
    });
    // The late thread still counts as started, and no question is asked.
    EXPECT_TRUE(StartRecorderThread(rig.recorder, rig.prompter, rig.language, 100ms));
    EXPECT_EQ(rig.prompter.count(), 0u) << "a late thread is no reason to ask";
    StopRecorderThread(rig.recorder);
}

TEST(RecorderThread, AThreadThatCannotBeCreatedIsRetriedOnYes)
{
    struct Row
    {
        int failures;
        std::vector<PromptAnswer> answers;
        bool running;
        size_t questions;
    };
    // One failure and Yes: running after one question. Two failures and two Yes: running after
    // two. Failures without end, Yes then No: not running after two.
    const Row rows[] = {
        {1, {PromptAnswer::Yes}, true, 1},
        {2, {PromptAnswer::Yes, PromptAnswer::Yes}, true, 2},
        {1000, {PromptAnswer::Yes, PromptAnswer::No}, false, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.failures);
        Rig rig;
        int calls = 0;
        // Throwing std::system_error with resource_unavailable_try_again is how std::thread
        // reports that no thread could be created.
        rig.recorder.setThreadLauncher([&](std::function<void()> body) {
            if (++calls <= row.failures)
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again));
            return std::thread(std::move(body));
        });
        for (PromptAnswer a : row.answers)
            rig.prompter.queue(a);

        EXPECT_EQ(StartRecorderThread(rig.recorder, rig.prompter, rig.language, 10s), row.running);
        ASSERT_EQ(rig.prompter.count(), row.questions);
        // Every question has the same form; the first is checked.
        const PromptRequest q = rig.prompter.asked()[0];
        EXPECT_EQ(q.text, rig.language.text(text_id::kRecorderCannotStart));
        EXPECT_EQ(q.caption, rig.language.text(text_id::kErrorCaption));
        EXPECT_EQ(q.buttons, PromptButtons::YesNo);
        EXPECT_EQ(q.icon, PromptIcon::Error);
        EXPECT_TRUE(q.topMost);
        // Stopping is called even when no thread runs, and leaves recorderRunning 0.
        StopRecorderThread(rig.recorder);
        EXPECT_EQ(rig.recorder.recorderRunning.load(), 0);
    }
}

TEST(Recorder, OnlyOneProgramRecordsIntoAFolderAndTheOtherIsToldWho)
{
    Rig first;
    first.shared.pressRecord();
    // The first recorder holds the folder and has two records.
    ASSERT_TRUE(first.runUntil([&] { return first.recorder.nextIndex() == 2; }));

    // A second program on the same folder: the panel beside a running
    // station service, say.
    ScriptedPrompter prompter;
    // A second recorder with its own control word and prompter on the same folder, clock, profile
    // and state.
    RecorderShared shared{first.live};
    Recorder second{shared,         first.clock,      prompter,   first.profile,
                    first.language, first.dir.path(), first.link, first.alarms};
    shared.pressRecord();
    // The second cannot take the folder: no file, recording off, and one error naming the folder
    // and the first recorder's process, here the same pid.
    ASSERT_TRUE(second.runPass());
    EXPECT_FALSE(second.hasOpenFile());
    EXPECT_EQ(shared.recordControl.load(), 0u) << "recording switched off";
    const auto asked = prompter.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].icon, PromptIcon::Error);
    EXPECT_TRUE(asked[0].text.contains(QDir::toNativeSeparators(first.dir.path())));
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("process %1").arg(::getpid())))
        << asked[0].text.toStdString();
    // The first recorder writes its third record undisturbed.
    ASSERT_TRUE(first.recorder.runPass());
    EXPECT_EQ(Rig::read(first.today()).size(), 48 + 3 * 68) << "the first one records on";

    // Once the first stops recording, the second may.
    first.shared.pressStop();
    // The pass after the stop closes the first recorder's file and frees the folder, so the second
    // opens today's file.
    ASSERT_TRUE(first.recorder.runPass());
    shared.pressRecord();
    ASSERT_TRUE(second.runPass());
    EXPECT_TRUE(second.hasOpenFile());
}

TEST(Recorder, TellsItsObserverOfEveryRecordOnDisk)
{
    struct Heard final : RecordObserver
    {
        // Called once per record on disk, with its day and index counted from 0.
        void recordStored(const DayDate& date, uint64_t index) override
        {
            records.emplace_back(date, index);
        }
        std::vector<std::pair<DayDate, uint64_t>> records;
    } heard;
    Rig rig;
    // Set before Record is pressed, so every record is reported, from index 0 on.
    rig.recorder.setRecordObserver(&heard);
    rig.shared.pressRecord();
    ASSERT_TRUE(rig.runUntil([&] { return rig.recorder.nextIndex() == 3; }));
    const DayDate today{7, 3, 2024};
    EXPECT_EQ(heard.records,
              (std::vector<std::pair<DayDate, uint64_t>>{{today, 0}, {today, 1}, {today, 2}}));
}

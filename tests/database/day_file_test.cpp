/*
 * Exercises the day file format through its encoders, DayFileReader, DayFileWriter and
 * day_file::remove, on files built byte by byte in temporary folders. A file is a 48-byte header
 * followed by records; the records the writer makes are 68 bytes, while readers size records from
 * the alarm and value block sizes in the header. The writer continues a file only when its header
 * matches the writer's own layout and day. Each judging test also checks that opening a file,
 * whether it is accepted or not, leaves its bytes unchanged. A reader's record count is fixed when
 * it opens, and the writer appends after the last whole record.
 */
#include "database/day_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The day that every test here encodes, creates or expects to read back.
const DayDate kDay{7, 3, 2024};

// The header of 7 March 2024 byte for byte.
const QByteArray kHeaderHex =
    "4442000000000100" // magic, unchecked, version
    "00000007000307e8" // unchecked; day 7, month 3, year 2024, all big-endian
    "04000000"         // alarm block, little-endian
    "38000000"         // value block, little-endian
    "000000000000000000000000000000000000000000000000";

// Returns empty bytes when the file cannot be opened, so a missing file compares equal to an empty
// one.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates so that a loop rewriting the same path keeps no bytes of the earlier, longer content.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Takes the encoder's header for the date and overwrites the two little-endian 32-bit block sizes
// at offsets 16 and 20; with the defaults the result is a header the writer continues, as the
// "valid" row shows.
QByteArray header(const DayDate& date, uint32_t a = 4, uint32_t v = 56)
{
    const auto h = day_file::encodeHeader(date);
    QByteArray b(reinterpret_cast<const char*>(h.data()), int(h.size()));
    qToLittleEndian<uint32_t>(a, b.data() + 16);
    qToLittleEndian<uint32_t>(v, b.data() + 20);
    return b;
}

// Wraps an encoded record as QByteArray so it can be concatenated onto file bytes and compared as
// hex.
QByteArray bytesOf(const std::array<uint8_t, day_file::kRecordSize>& r)
{
    return QByteArray(reinterpret_cast<const char*>(r.data()), int(r.size()));
}

// Link 1 at 10:20:second with alarm 3 set, and value 13 the negative of value 0, so records differ
// from each other and both signs get encoded.
std::array<uint8_t, day_file::kRecordSize> sampleRecord(uint16_t second, int32_t firstValue)
{
    std::array<bool, kAlarmCount> alarms{};
    alarms[3] = true;
    LiveValues::Sample values{};
    values[0] = firstValue;
    values[13] = -firstValue;
    return day_file::encodeRecord(1, {10, 20, second}, alarms, values);
}

} // namespace

TEST(DayFile, HeaderIsWrittenByteForByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("h.db");
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // Returns the number of bytes written, which is the whole 48-byte header on success.
    EXPECT_EQ(WriteDayFileHeader(fd, kDay), 48);
    ::close(fd);
    EXPECT_EQ(readFile(path).toHex(), kHeaderHex);

    // Both a descriptor that is not open and a descriptor opened read-only must give 0 rather than
    // a partial count.
    EXPECT_EQ(WriteDayFileHeader(-1, kDay), 0) << "no file";
    const int readOnly = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    EXPECT_EQ(WriteDayFileHeader(readOnly, kDay), 0) << "a refused write";
    ::close(readOnly);
}

TEST(DayFile, NewFileHoldsExactlyItsHeader)
{
    QTemporaryDir dir;
    // fileName gives the day as ddMMyyyy plus ".db", which the check below relies on.
    const QString path = dir.filePath(day_file::fileName(kDay));
    EXPECT_TRUE(path.endsWith("/07032024.db"));

    DayFileWriter writer;
    ASSERT_EQ(writer.open(path, kDay), DayFileWriter::OpenResult::Created);
    // A new file has no records, so the next record to write is index 0.
    EXPECT_EQ(writer.nextIndex(), 0u);
    EXPECT_EQ(writer.date(), kDay);
    EXPECT_EQ(readFile(path).toHex(), kHeaderHex);
    // The creation goes through a temporary name; only the final day file may remain in the
    // folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"07032024.db"})
        << "nothing of the creation is left behind";
}

// A link at the name a temporary file could be given must not make the
// creation write through it into another file.
TEST(DayFile, ALinkAtATemporaryNameIsNeverFollowed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(day_file::fileName(kDay));
    const QString victim = dir.filePath("victim.txt");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // The name the creation's temporary file had before: predictable.
    ASSERT_TRUE(
        QFile::link(victim, dir.filePath(QStringLiteral(".07032024.db.%1.tmp").arg(::getpid()))));

    // If the creation opened the linked name and wrote through it, victim.txt would receive the
    // header; the two checks require the header in the day file and the old bytes in victim.txt.
    DayFileWriter writer;
    ASSERT_EQ(writer.open(path, kDay), DayFileWriter::OpenResult::Created);
    EXPECT_EQ(readFile(path).toHex(), kHeaderHex);
    EXPECT_EQ(readFile(victim), QByteArray("keep me"));
}

TEST(DayFile, ContinuesAfterTheLastWholeRecord)
{
    struct Row
    {
        int records;
        int tail; // bytes of a record cut short by a crash
    };
    // Empty file; three whole records; three plus 30 stray bytes; only 67 stray bytes, one short
    // of a record; two records plus one stray byte.
    const Row rows[] = {{0, 0}, {3, 0}, {3, 30}, {0, 67}, {2, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.records << " records + " << row.tail);
        QTemporaryDir dir;
        const QString path = dir.filePath("07032024.db");
        QByteArray before = header(kDay);
        for (int i = 0; i < row.records; ++i)
            before += bytesOf(sampleRecord(uint16_t(i), i + 1));
        // Filler standing in for a record whose write was interrupted.
        before += QByteArray(row.tail, '\x5a');
        writeFile(path, before);

        DayFileWriter writer;
        ASSERT_EQ(writer.open(path, kDay), DayFileWriter::OpenResult::Continued);
        // Only whole records count, so a torn tail never raises the index.
        ASSERT_EQ(writer.nextIndex(), uint64_t(row.records));
        const auto record = sampleRecord(59, 77);
        ASSERT_TRUE(writer.append(record));
        EXPECT_EQ(writer.nextIndex(), uint64_t(row.records + 1));

        // Header plus 68 bytes per record: for three records at is 48 + 204 = 252, and the file
        // must end at 320, so a 30-byte tail is overwritten, not kept.
        const int at = 48 + 68 * row.records;
        const QByteArray after = readFile(path);
        EXPECT_EQ(after.size(), at + 68);
        EXPECT_EQ(after.left(at), before.left(at)) << "earlier records untouched";
        EXPECT_EQ(after.mid(at), bytesOf(record));
    }
}

TEST(DayFile, AlarmFlagsArePackedMostSignificantBitFirst)
{
    struct Row
    {
        std::vector<int> flags;
        QByteArray block;
    };
    // Flag 0 is the top bit of the first alarm byte and flag 31 the lowest bit of the fourth:
    // flags 0 and 7 give 0x81, flag 8 gives 0x80 in the second byte.
    const Row rows[] = {
        {{}, "00000000"},   {{0, 7}, "81000000"},         {{8}, "00800000"},
        {{31}, "00000001"}, {{0, 9, 18, 27}, "80402010"},
    };
    for (const Row& row : rows) {
        std::array<bool, kAlarmCount> alarms{};
        for (int f : row.flags)
            alarms[size_t(f)] = true;
        const auto record = day_file::encodeRecord(0, {}, alarms, {});
        // The alarm block starts at byte 8, after the 2 link bytes and 6 time bytes.
        EXPECT_EQ(bytesOf(record).mid(8, 4).toHex(), row.block) << row.block.constData();

        _tagSTRUCT_DATA decoded;
        // Decoding with block sizes 4 and 56, the writer's own layout, must give back every flag
        // as 0 or 1.
        day_file::decodeRecord(record.data(), 4, 56, decoded);
        for (int i = 0; i < kAlarmCount; ++i)
            EXPECT_EQ(decoded.alarms[size_t(i)], alarms[size_t(i)] ? 1 : 0) << "flag " << i;
    }
}

TEST(DayFile, RecordHeadAndValuesKeepTheirByteOrders)
{
    LiveValues::Sample values{};
    values[0] = 0x01020304;
    values[13] = -2;
    const auto record = day_file::encodeRecord(1, {23, 59, 58}, {}, values);
    // Link and time are big-endian and values little-endian: 0x01020304 is stored as 04030201,
    // then twelve zero values, then -2 as feffffff in value 13.
    EXPECT_EQ(bytesOf(record).toHex(), QByteArray("0001"
                                                  "0017003b003a" // hour, minute, second big-endian
                                                  "00000000"     // alarms
                                                  "04030201") +
                                           QByteArray(12 * 8, '0') + "feffffff");
}

// What readers and the recorder make of damaged or foreign files.
TEST(DayFile, ReadersAndTheRecorderJudgeEachHeader)
{
    using S = DayFileReader::Status;
    using W = DayFileWriter::OpenResult;
    // A damage applied to a valid file of three records, and what the reader's open and the
    // writer's open must return for the result.
    struct Row
    {
        const char* name;
        std::function<void(QByteArray&)> damage;
        S reader;
        W writer;
    };
    // Short files and a bad magic stop both sides; a wrong version, foreign block sizes or another
    // date still let readers read but stop the writer from continuing.
    const Row rows[] = {
        {"valid", [](QByteArray&) {}, S::Ok, W::Continued},
        {"unchecked bytes", [](QByteArray& b) { b[2] = b[5] = b[8] = b[9] = '\xff'; }, S::Ok,
         W::Continued},
        {"empty", [](QByteArray& b) { b.clear(); }, S::TooShort, W::Unreadable},
        {"47 bytes", [](QByteArray& b) { b.truncate(47); }, S::TooShort, W::Unreadable},
        {"magic", [](QByteArray& b) { b[0] = 'd'; }, S::BadMagic, W::Unreadable},
        {"magic byte 1", [](QByteArray& b) { b[1] = 'b'; }, S::BadMagic, W::Unreadable},
        {"byte 6 = 2", [](QByteArray& b) { b[6] = 2; }, S::WrongVersion, W::NotContinuable},
        {"byte 7 = 1", [](QByteArray& b) { b[7] = 1; }, S::WrongVersion, W::NotContinuable},
        // 8 + A + V is 0 in 32 bits: readers, taking 16 bits, step 65536.
        {"A + V wraps", [](QByteArray& b) { b = header(kDay, 0xFFFFFFF8u, 0); }, S::Ok,
         W::NotContinuable},
        {"A + V wraps to 8", [](QByteArray& b) { b = header(kDay, 0xFFFFFFFCu, 4); }, S::Ok,
         W::NotContinuable},
        {"other layout", [](QByteArray& b) { b = header(kDay, 4, 60); }, S::Ok, W::NotContinuable},
        {"another day",
         [](QByteArray& b) {
             b = header({8, 3, 2024});
         },
         S::Ok, W::NotContinuable},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("07032024.db");
        QByteArray file = header(kDay);
        for (int i = 0; i < 3; ++i)
            file += bytesOf(sampleRecord(uint16_t(i), i));
        // Damage is applied before writing, so every row starts from the same three records.
        row.damage(file);
        writeFile(path, file);

        DayFileReader reader;
        EXPECT_EQ(reader.open(path), row.reader);
        // Only an accepted file is read in full; the decoded count must equal recordCount whatever
        // record size the header implies.
        if (row.reader == S::Ok) {
            std::vector<_tagSTRUCT_DATA> records;
            EXPECT_TRUE(reader.readAll(records));
            EXPECT_EQ(records.size(), reader.recordCount());
        }
        reader.close();

        DayFileWriter writer;
        EXPECT_EQ(writer.open(path, kDay), row.writer);
        writer.close();
        // Compared after both the reader and the writer have been closed.
        EXPECT_EQ(readFile(path), file) << "judging a file never changes it";
    }
}

TEST(DayFile, ReadersFollowTheBlockSizesOfTheHeader)
{
    struct Row
    {
        const char* name;
        uint32_t a, v;
        QByteArray alarmBlock, valueBlock; // hex of what one record carries
        std::vector<int> flags;
        std::vector<int32_t> values; // the first ones; the rest are 0
    };
    // "value cut inside" has a six-byte value block, so the second value gets only the bytes 34 12
    // and reads 0x1234; "long blocks" has a fifth alarm byte and a fifteenth value that are
    // skipped; "high bits ignored" sets the upper 16 bits of each size.
    const Row rows[] = {
        {"as recorded", 4, 56, "81000001", "feffffff" + QByteArray(13 * 8, '0'), {0, 7, 31}, {-2}},
        {"short blocks", 2, 8, "c001", "f9ffffff2c010000", {0, 1, 15}, {-7, 300}},
        {"value cut inside",
         4,
         6,
         "00000000",
         "0100000034"
         "12",
         {},
         {1, 0x1234}},
        {"long blocks",
         5,
         60,
         "80000001ff",
         "05000000" + QByteArray(12 * 8, '0') + "0e000000" + "63000000",
         {0, 31},
         {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 14}},
        {"high bits ignored",
         0x00010004,
         0x00010038,
         "80000000",
         "0a000000" + QByteArray(13 * 8, '0'),
         {0},
         {10}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("x.db");
        QByteArray file = header(kDay, row.a, row.v);
        // Record head: link 1 at 08:09:00, then the row's alarm and value blocks.
        const QByteArray one = QByteArray::fromHex("0001000800090000") +
                               QByteArray::fromHex(row.alarmBlock) +
                               QByteArray::fromHex(row.valueBlock);
        // Keeps the table consistent: a record is 8 head bytes plus the low 16 bits of each size,
        // e.g. 8 + 2 + 8 = 18 bytes for "short blocks".
        ASSERT_EQ(uint32_t(one.size()), 8 + (row.a & 0xFFFF) + (row.v & 0xFFFF));
        // The third record is one byte short, so readers must stop after two.
        file += one + one + one.left(one.size() - 1); // two records and a cut one
        writeFile(path, file);

        _tagSTRUCT_DATA expected;
        expected.link = 1;
        expected.hour = 8;
        expected.minute = 9;
        for (int f : row.flags)
            expected.alarms[size_t(f)] = 1;
        for (size_t i = 0; i < row.values.size(); ++i)
            expected.values[i] = row.values[i];

        DayFileReader reader;
        ASSERT_EQ(reader.open(path), DayFileReader::Status::Ok);
        EXPECT_EQ(reader.header().date, kDay);
        std::vector<_tagSTRUCT_DATA> records;
        ASSERT_TRUE(reader.readAll(records));
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0], expected);
        EXPECT_EQ(records[1], expected);
    }
}

TEST(DayFile, ReaderCountsOnceWhileTheFileGrows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("07032024.db");
    DayFileWriter writer;
    ASSERT_EQ(writer.open(path, kDay), DayFileWriter::OpenResult::Created);

    DayFileReader empty;
    ASSERT_EQ(empty.open(path), DayFileReader::Status::Ok);
    // A file with no records reports a count of 0 and a first record time of 00:00:00.
    EXPECT_EQ(empty.recordCount(), 0u);
    EXPECT_EQ(empty.firstRecordTime(), (DayTime{0, 0, 0}));

    ASSERT_TRUE(writer.append(sampleRecord(1, 100)));
    ASSERT_TRUE(writer.append(sampleRecord(2, 200)));
    // Opened after two appends; the third append happens while this reader is already open.
    DayFileReader early;
    ASSERT_EQ(early.open(path), DayFileReader::Status::Ok);
    ASSERT_TRUE(writer.append(sampleRecord(3, 300)));

    std::vector<_tagSTRUCT_DATA> records;
    ASSERT_TRUE(early.readAll(records));
    ASSERT_EQ(records.size(), 2u) << "the count taken at open";
    EXPECT_EQ(records[1].values[0], 200);
    // The first record was written at 10:20:01 by sampleRecord(1, ...).
    EXPECT_EQ(early.firstRecordTime(), (DayTime{10, 20, 1}));

    DayFileReader late;
    ASSERT_EQ(late.open(path), DayFileReader::Status::Ok);
    EXPECT_EQ(late.recordCount(), 3u);
    _tagSTRUCT_DATA last;
    ASSERT_TRUE(late.readRecord(2, last));
    EXPECT_EQ(last.values[0], 300);
    EXPECT_EQ(last.values[13], -300);
    // Index 3 is one past the last of three records.
    EXPECT_FALSE(late.readRecord(3, last));
    // Five records from index 1 ask for more than the two that remain; the call fails but still
    // fills in those two.
    EXPECT_FALSE(late.readRecords(1, 5, records)) << "more than the file holds";
    EXPECT_EQ(records.size(), 2u) << "what there is is still decoded";
}

TEST(DayFile, SomethingElseNamedLikeADayFileIsRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath("07032024.db");
    const QString folder = dir.filePath("08032024.db");
    // A named pipe; opening it for reading could wait for a writer, so both sides must refuse it
    // at once.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("08032024.db"));
    for (const QString& path : {pipe, folder}) {
        SCOPED_TRACE(qPrintable(path));
        DayFileReader reader;
        EXPECT_EQ(reader.open(path), DayFileReader::Status::OpenFailed);
        DayFileWriter writer;
        EXPECT_EQ(writer.open(path, kDay), DayFileWriter::OpenResult::OpenFailed);
        // remove also refuses anything that is not a regular day file.
        EXPECT_FALSE(day_file::remove(path));
    }
}

TEST(DayFile, AFileBeingRecordedCannotBeRemoved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("07032024.db");
    DayFileWriter writer;
    ASSERT_EQ(writer.open(path, kDay), DayFileWriter::OpenResult::Created);
    DayFileReader reader;
    ASSERT_EQ(reader.open(path), DayFileReader::Status::Ok);

    day_file::RemoveFailure why = day_file::RemoveFailure::None;
    // While a writer holds the file, removal fails with BeingRecorded and the file stays.
    EXPECT_FALSE(day_file::remove(path, &why));
    EXPECT_EQ(why, day_file::RemoveFailure::BeingRecorded) << "what the operator is told";
    EXPECT_TRUE(QFile::exists(path));
    DayFileWriter second;
    // A second writer is refused while the first one is open.
    EXPECT_EQ(second.open(path, kDay), DayFileWriter::OpenResult::OpenFailed)
        << "one writer at a time";

    writer.close();
    // Once the writer is closed, removal succeeds even though the reader is still open.
    EXPECT_TRUE(day_file::remove(path)) << "an open reader does not hold a file";
    EXPECT_FALSE(QFile::exists(path));
    int error = 0;
    // Removing a file that is gone reports System, and the optional error output receives ENOENT.
    EXPECT_FALSE(day_file::remove(path, &why, &error));
    EXPECT_EQ(why, day_file::RemoveFailure::System);
    EXPECT_EQ(error, ENOENT);
}

// Every header byte changed, and the file cut at every length: readers and
// the recorder answer as the layout says and never touch the file.
TEST(DayFile, EveryDamagedHeaderByteAndEveryCutIsJudged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("07032024.db");
    QByteArray good = header(kDay);
    for (int i = 0; i < 2; ++i)
        good += bytesOf(sampleRecord(uint16_t(i), i));

    // Writes the file, checks the reader's status and, when it is Ok, the full read; counts are
    // checked only where the writer continues, because only then is the record size known to be
    // 68; then it checks the writer's result and that the bytes are unchanged.
    auto judge = [&](const QByteArray& file, DayFileReader::Status reader,
                     DayFileWriter::OpenResult writer, uint64_t records) {
        writeFile(path, file);
        DayFileReader r;
        EXPECT_EQ(r.open(path), reader);
        std::vector<_tagSTRUCT_DATA> decoded;
        if (reader == DayFileReader::Status::Ok) {
            EXPECT_TRUE(r.readAll(decoded));
            if (writer == DayFileWriter::OpenResult::Continued) {
                EXPECT_EQ(decoded.size(), records);
            }
        }
        r.close();
        DayFileWriter w;
        EXPECT_EQ(w.open(path, kDay), writer);
        if (writer == DayFileWriter::OpenResult::Continued) {
            EXPECT_EQ(w.nextIndex(), records);
        }
        w.close();
        EXPECT_EQ(readFile(path), file);
    };

    // Each header byte gets four values, and a value the byte already holds is skipped so that
    // every case is a real change.
    for (int at = 0; at < 48; ++at) {
        for (char value : {'\x00', '\x01', '\x7f', '\xff'}) {
            QByteArray file = good;
            if (file[at] == value)
                continue;
            file[at] = value;
            SCOPED_TRACE(testing::Message() << "byte " << at << " = " << int(uint8_t(value)));
            using S = DayFileReader::Status;
            using W = DayFileWriter::OpenResult;
            // Bytes 0-1 are the magic and 6-7 the version; 10-23 hold the day, month, year and
            // both block sizes, and changing them stops only the writer.
            const bool magic = at < 2, version = at == 6 || at == 7;
            const bool dateOrSizes = at >= 10 && at < 24;
            const S reader = magic ? S::BadMagic : version ? S::WrongVersion : S::Ok;
            const W writer = magic                    ? W::Unreadable
                             : version || dateOrSizes ? W::NotContinuable
                                                      : W::Continued;
            judge(file, reader, writer, 2);
        }
    }
    // Every prefix from empty to whole: under 48 bytes both sides refuse; from 48 on, (size - 48)
    // / 68 whole records count, e.g. 183 bytes gives 1.
    for (int size = 0; size <= good.size(); ++size) {
        SCOPED_TRACE(testing::Message() << size << " bytes");
        judge(good.left(size),
              size < 48 ? DayFileReader::Status::TooShort : DayFileReader::Status::Ok,
              size < 48 ? DayFileWriter::OpenResult::Unreadable
                        : DayFileWriter::OpenResult::Continued,
              size < 48 ? 0 : uint64_t(size - 48) / 68);
    }
}

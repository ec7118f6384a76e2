// Arbitrary bytes as a day file, through the reader the database window,
// the plot and the export use, and through the recorder's check of a file
// it would continue. Every record the reader gives is compared with a plain
// decoding of the bytes; a continued file must stay readable, with the
// appended record read back as written.

#include "database/day_file.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cstring>

using fuzz::expect;

namespace {

uint16_t be16(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The record at `at` as the layout defines it.
_tagSTRUCT_DATA expected(const uint8_t* at, uint32_t alarmBytes, uint32_t valueBytes)
{
    _tagSTRUCT_DATA r;
    r.link = at[1];
    r.hour = be16(at + 2);
    r.minute = be16(at + 4);
    r.second = be16(at + 6);
    for (uint32_t i = 0; i < uint32_t(kAlarmCount) && i / 8 < alarmBytes; ++i)
        r.alarms[i] = (at[8 + i / 8] >> (7 - i % 8)) & 1u;
    uint8_t values[day_file::kValueBlockSize] = {};
    std::memcpy(values, at + 8 + alarmBytes, std::min<uint32_t>(valueBytes, sizeof values));
    for (int i = 0; i < kMeasureCount; ++i)
        r.values[size_t(i)] = int32_t(le32(values + 4 * i));
    return r;
}

void checkReader(const QString& path, const uint8_t* data, size_t size)
{
    DayFileReader reader;
    const DayFileReader::Status status = reader.open(path);
    if (size < size_t(day_file::kHeaderSize)) {
        expect(status == DayFileReader::Status::TooShort);
        return;
    }
    if (data[0] != 'D' || data[1] != 'B') {
        expect(status == DayFileReader::Status::BadMagic);
        return;
    }
    if (data[6] != 1 || data[7] != 0) {
        expect(status == DayFileReader::Status::WrongVersion);
        return;
    }
    expect(status == DayFileReader::Status::Ok);
    const uint32_t alarmBytes = le32(data + 16) & 0xFFFF;
    const uint32_t valueBytes = le32(data + 20) & 0xFFFF;
    const uint32_t recordSize = 8 + alarmBytes + valueBytes;
    const uint64_t whole = (size - day_file::kHeaderSize) / recordSize;
    const uint64_t count = std::min(whole, day_file::kMaxRecords);
    expect(reader.recordSize() == recordSize);
    expect(reader.recordCount() == count);
    expect(reader.ignoredCount() == whole - count);
    expect(reader.header().date == DayDate{be16(data + 10), be16(data + 12), be16(data + 14)});

    std::vector<_tagSTRUCT_DATA> all;
    expect(reader.readAll(all));
    expect(all.size() == count);
    for (uint64_t i = 0; i < count; ++i)
        expect(all[i] ==
               expected(data + day_file::kHeaderSize + i * recordSize, alarmBytes, valueBytes));

    _tagSTRUCT_DATA one;
    expect(!reader.readRecord(count, one));
    if (count > 0) {
        expect(reader.readRecord(count - 1, one) && one == all.back());
        const DayTime first = reader.firstRecordTime();
        expect(first == DayTime{all[0].hour, all[0].minute, all[0].second});
    }
    // A range running past the end gives what there is and says it fell short.
    std::vector<_tagSTRUCT_DATA> part;
    const uint64_t from = count / 2;
    expect(!reader.readRecords(from, count + 1, part));
    expect(part.size() == count - from);
}

// The recorder continues only a file of its own layout and day; what it
// appends must be read back as the last record.
void checkWriter(const QString& path, const uint8_t* data, size_t size)
{
    const DayDate date =
        size >= 16 ? DayDate{be16(data + 10), be16(data + 12), be16(data + 14)} : DayDate{};
    DayFileWriter writer(DayFileWriter::Durability::NoFlush);
    const DayFileWriter::OpenResult result = writer.open(path, date);
    const bool ours = size >= size_t(day_file::kHeaderSize) && data[0] == 'D' && data[1] == 'B' &&
                      data[6] == 1 && data[7] == 0 &&
                      le32(data + 16) == day_file::kAlarmBlockSize &&
                      le32(data + 20) == day_file::kValueBlockSize;
    if (!ours) {
        // Left alone either way; only a file without any readable record may
        // be offered for deletion.
        const bool readable =
            size >= size_t(day_file::kHeaderSize) && data[0] == 'D' && data[1] == 'B';
        expect(result == (readable ? DayFileWriter::OpenResult::NotContinuable
                                   : DayFileWriter::OpenResult::Unreadable));
        expect(!writer.isOpen());
        return;
    }
    expect(result == DayFileWriter::OpenResult::Continued);
    const uint64_t next = (size - day_file::kHeaderSize) / day_file::kRecordSize;
    expect(writer.nextIndex() == next);

    std::array<bool, kAlarmCount> alarms{};
    alarms[0] = alarms[31] = true;
    LiveValues::Sample values{};
    values[0] = -1;
    values[13] = 123456;
    const auto record = day_file::encodeRecord(1, DayTime{23, 59, 59}, alarms, values);
    expect(writer.append(record));
    writer.close();

    DayFileReader reader;
    expect(reader.open(path) == DayFileReader::Status::Ok);
    expect(reader.recordCount() == next + 1);
    _tagSTRUCT_DATA last;
    expect(reader.readRecord(next, last));
    expect(last == expected(record.data(), day_file::kAlarmBlockSize, day_file::kValueBlockSize));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::ScratchFile file("01012026.db");
    checkReader(file.write(data, size), data, size);
    checkWriter(file.path(), data, size);
    return 0;
}

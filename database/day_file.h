#pragma once
// Day files: one binary file per calendar day of recorded measurements.
//
// Layout (the files in the field fix it; byte orders are mixed on purpose):
//   header, 48 bytes at offset 0
//     0  'D' 'B'            magic
//     2  4 bytes            not checked
//     6  0x01 0x00          format version
//     8  2 bytes            not checked
//    10  day, month, year   unsigned 16-bit each, high byte first
//    16  A                  alarm block size per record, 32-bit little-endian (4)
//    20  V                  value block size per record, 32-bit little-endian (56)
//    24  24 zero bytes
//   records of 8 + A + V bytes from offset 48, no gaps, no trailer
//     0  0
//     1  link flag          1 when the values came from an answering device
//     2  hour, minute, second, unsigned 16-bit each, high byte first
//     8  A alarm bytes      flag 8k+j is bit 7-j of byte k
//   8+A  V value bytes      signed 32-bit little-endian values
// The record count is (size - 48) div (8 + A + V): a partial record at the
// end (a crash while it was written) does not count.
//
// Readers take A and V from the low 16 bits of their fields; the recorder,
// which appends to a file, takes all 32 bits and only continues files laid
// out exactly as it writes them.

#include "station/live_state.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace day_file {
constexpr int kHeaderSize = 48;
constexpr int kRecordHeadSize = 8;
constexpr uint32_t kAlarmBlockSize = 4;
constexpr uint32_t kValueBlockSize = 56;
constexpr int kRecordSize = kRecordHeadSize + int(kAlarmBlockSize + kValueBlockSize); // 68
// A day holds at most one record a second. Readers read no more than this,
// whatever a file's size claims (a sparse file can claim billions).
constexpr uint64_t kMaxRecords = 86400;
} // namespace day_file

// A record decoded for the database window, the plot and the export.
struct _tagSTRUCT_DATA
{
    int32_t link = 0; // byte 1 of the record: 1 linked, 0 not (a gap)
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    std::array<uint8_t, kAlarmCount> alarms{};   // 0 or 1, alarm-catalogue order
    std::array<int32_t, kMeasureCount> values{}; // raw units, measurement-catalogue order

    bool operator==(const _tagSTRUCT_DATA&) const = default;
};

struct DayDate
{
    uint16_t day = 0;
    uint16_t month = 0;
    uint16_t year = 0;

    bool operator==(const DayDate&) const = default;
};

// Time of day as stored; a damaged file may hold any 16-bit numbers.
struct DayTime
{
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;

    bool operator==(const DayTime&) const = default;
};

struct DayFileHeader
{
    DayDate date;
    uint32_t alarmBlockSize = 0; // A, all 32 bits as stored
    uint32_t valueBlockSize = 0; // V, all 32 bits as stored
};

enum class DayFileCheck {
    Valid,
    TooShort,     // fewer than 48 bytes
    BadMagic,     // bytes 0, 1 are not 'D' 'B'
    WrongVersion, // byte 6 is not 1 or byte 7 is not 0
};

namespace day_file {

// The validity check of every reader and of the recorder: `first8` holds the
// file's first 8 bytes (zero-filled where the file is shorter).
DayFileCheck check(const uint8_t* first8, int64_t fileSize);

// The 48 header bytes for a file created on `date`.
std::array<uint8_t, kHeaderSize> encodeHeader(const DayDate& date);
DayFileHeader decodeHeader(const uint8_t* header48);

// Readers' record size, 8 + low16(A) + low16(V): between 8 and 131078, so it
// never divides by zero nor overflows.
uint32_t readerRecordSize(const DayFileHeader& header);
// Whole records in a file of `fileSize` bytes; 0 for a file without them.
uint64_t recordCount(int64_t fileSize, uint32_t recordSize);

// The record the recorder writes. `linkByte` is 1 for values read from an
// answering device, 0 for a gap.
std::array<uint8_t, kRecordSize> encodeRecord(uint8_t linkByte, const DayTime& time,
                                              const std::array<bool, kAlarmCount>& alarms,
                                              const LiveValues::Sample& values);

// Decodes one record of 8 + alarmBytes + valueBytes bytes. At most 32 alarm
// flags are unpacked and at most 56 value bytes copied; what a shorter block
// lacks stays 0, what a longer one has beyond is ignored.
void decodeRecord(const uint8_t* record, uint32_t alarmBytes, uint32_t valueBytes,
                  _tagSTRUCT_DATA& out);

// "DDMMYYYY.db", the name of the file recorded on `date`.
QString fileName(const DayDate& date);

// The first free name "<name>-replaced-<n>.db" (n from 1) beside the day
// file `path`; the database window lists it by its header date like any
// other day file. Empty when 999 such names are taken.
QString asideName(const QString& path);
// Renames the day file `path` to asideName(path), never replacing another
// file and never while a recorder has it open; header and records stay as
// they are. The new path, or empty with `error` set to the errno.
QString moveAside(const QString& path, int& error);

// Creates the day file `path`, which must not exist, with `bytes` (a day
// file's header and records), on disk before it returns. False with `error`
// set to the errno otherwise; nothing is left behind then.
bool restore(const QString& path, const QByteArray& bytes, int& error);

// Why remove() failed.
enum class RemoveFailure { None, BeingRecorded, System };

// Deletes a day file unless the recorder has it open: a file being recorded
// cannot be removed (its recording would go on into a file nobody can see).
// False when the file is busy or could not be deleted; `failure` and
// `error` (the errno of a System failure) then say why.
bool remove(const QString& path, RemoveFailure* failure = nullptr, int* error = nullptr);

} // namespace day_file

// Writes the header at offset 0 of the open file `fd` in one write.
// Returns 48 when all 48 bytes were written, 0 otherwise (also for fd < 0).
int WriteDayFileHeader(int fd, const DayDate& date);

// Reads a day file, also while the recorder is appending to it: the record
// count is taken once, when the file is opened, and never exceeds what a
// day can hold.
class DayFileReader
{
public:
    enum class Status { Ok, OpenFailed, TooShort, BadMagic, WrongVersion, ReadFailed };

    DayFileReader() = default;
    ~DayFileReader();
    DayFileReader(const DayFileReader&) = delete;
    DayFileReader& operator=(const DayFileReader&) = delete;

    // Opens and checks the file. Only with Status::Ok are the accessors below
    // meaningful; the file stays open until close() or destruction.
    Status open(const QString& path);
    void close();

    const DayFileHeader& header() const { return m_header; }
    uint32_t recordSize() const { return m_recordSize; }
    // The records that are read: those the file holds, but no more than a
    // day can (day_file::kMaxRecords).
    uint64_t recordCount() const { return m_count; }
    // Whole records the file holds beyond those: never read.
    uint64_t ignoredCount() const { return m_ignored; }

    // Time of the first record, read from the 8 bytes at offset 48 with what
    // the file lacks taken as 0 (00:00:00 for a file with no records).
    DayTime firstRecordTime();
    // Decodes record `index` (< recordCount()). False when it cannot be read.
    bool readRecord(uint64_t index, _tagSTRUCT_DATA& out);
    // Decodes records [first, first + count) into `out` (resized to what was
    // decoded). False when the file ended early or a read failed; the
    // records decoded up to there are kept.
    bool readRecords(uint64_t first, uint64_t count, std::vector<_tagSTRUCT_DATA>& out);
    // Every record counted at open, in file order.
    bool readAll(std::vector<_tagSTRUCT_DATA>& out) { return readRecords(0, m_count, out); }

    // The errno of the call that made the last open() or read fail, 0 when
    // the file was only too short or not a day file.
    int error() const { return m_error; }

private:
    bool readAt(int64_t offset, void* buffer, int64_t size);

    int m_fd = -1;
    int m_error = 0;
    DayFileHeader m_header;
    uint32_t m_recordSize = 0;
    uint64_t m_count = 0;
    uint64_t m_ignored = 0;
    std::vector<uint8_t> m_buffer;
};

// The recorder's handle on today's file. Each record goes to disk in one
// write at its own offset (48 + 68 * index) and, by default, is flushed to
// the device before it counts as recorded, so a crash or a power loss costs
// at most the record being written. The file is locked against other writers
// (a second program instance, day_file::remove) while it is open; readers
// are not affected.
class DayFileWriter
{
public:
    enum class Durability { FlushEachRecord, NoFlush };
    enum class OpenResult {
        Created,    // a new file with its header; next index 0
        Continued,  // an existing file; next index after its last whole record
        OpenFailed, // cannot be created or opened (folder missing, locked, no access)
        // Exists and readers can show it, but another date, other block
        // sizes or another version: it cannot be continued. Left untouched.
        NotContinuable,
        // Exists but no reader can make sense of it (shorter than a header,
        // no magic). Left untouched.
        Unreadable,
        CreateFailed, // created, but its header could not be written; removed again
    };

    explicit DayFileWriter(Durability durability = Durability::FlushEachRecord);
    ~DayFileWriter();
    DayFileWriter(const DayFileWriter&) = delete;
    DayFileWriter& operator=(const DayFileWriter&) = delete;

    // Opens the file of `today` at `path`, creating it when it does not exist.
    // An existing file is continued only when it passes the check, its block
    // sizes are exactly 4 and 56 (the records this writer appends) and its
    // header date is `today`.
    OpenResult open(const QString& path, const DayDate& today);
    // Writes `record` as record nextIndex(). True, and the index advanced,
    // only when the whole record reached the file (and the disk, unless
    // NoFlush) and the file is still in its folder. Nothing is written when
    // the file was replaced meanwhile (replaced()).
    bool append(const std::array<uint8_t, day_file::kRecordSize>& record);
    void close();
    // The last append() found that the file at the path is no longer the
    // one this writer keeps: another file was copied over it (its header or
    // length is not what was written) or renamed onto its name.
    bool replaced() const { return m_replaced; }
    // After replaced(): the records written before, when the replacement
    // left them (a file renamed onto the name leaves this writer's file
    // whole but without a name); empty when they were overwritten.
    QByteArray ownBytes() const;

    bool isOpen() const { return m_fd >= 0; }
    const DayDate& date() const { return m_date; }
    uint64_t nextIndex() const { return m_next; }
    // The errno of the call that made the last open() or append() fail, so
    // the message can name the reason (a full disk, a read-only disk); 0
    // when the system gave none.
    int lastError() const { return m_error; }

private:
    OpenResult continueExisting(int fd, const DayDate& today);
    // Nothing when the file appeared meanwhile and should be looked at again.
    std::optional<OpenResult> create(const QString& path, const DayDate& today);

    // Whether the file at m_path is still the one written here.
    bool stillOurs(off_t nextOffset);

    Durability m_durability;
    int m_fd = -1;
    QByteArray m_path;                                   // native
    std::array<uint8_t, day_file::kHeaderSize> m_head{}; // as on disk when opened
    DayDate m_date;
    uint64_t m_next = 0;
    int m_error = 0;
    bool m_replaced = false;
    bool m_ownsIntact = false;
};

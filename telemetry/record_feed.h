#pragma once
// The records of a folder of day files, in the order they were taken, read
// from a position on: the source of the /record messages. The day files are
// the store of store-and-forward: whatever the broker missed is still in
// them, so the publisher keeps nothing but a position.
//
// A position is a day and the index of the next record in that day's file.
// Only files named DDMMYYYY.db whose header carries that date are read;
// files moved aside ("-replaced-N") were never this folder's recording.

#include "database/day_file.h"

#include <QString>
#include <chrono>
#include <optional>

struct RecordPosition
{
    DayDate date;
    uint64_t next = 0;

    bool operator==(const RecordPosition&) const = default;
};

// Orders two dates by the calendar.
bool earlier(const DayDate& a, const DayDate& b);

class DayFileFeed
{
public:
    explicit DayFileFeed(QString folder);

    // Where a new destination starts: after the last whole record of the
    // newest day file (today's, normally), or at the start of today when
    // there is none.
    RecordPosition end(const DayDate& today);

    // The record at `at`, or the first one of a later day file when the
    // file of `at` has no record there. On success `at` names the record
    // returned. False when no record is there yet. A file that holds fewer
    // records than `at` says was deleted and recorded anew: it is read from
    // its start.
    bool next(RecordPosition& at, _tagSTRUCT_DATA& out);

    // The recorder wrote into the file of `date`: a later day than the
    // position means the folder has to be looked at again.
    void newRecordOn(const DayDate& date);
    // Look at the folder again at the next call (a reconnect, or now and
    // then for files another program records).
    void rescan() { m_scanNeeded = true; }

    // "DDMMYYYY.db" parsed; nothing for any other name.
    static std::optional<DayDate> dateOfName(const QString& fileName);

private:
    // The earliest day file after `date`, if the folder has one.
    std::optional<DayDate> nextDay(const DayDate& date);
    bool openDay(const DayDate& date);

    QString m_folder;
    DayFileReader m_reader;
    std::optional<DayDate> m_open; // the day m_reader has open
    bool m_scanNeeded = true;
    std::optional<DayDate> m_newest; // the last day the recorder wrote into
};

// The small file that keeps the position of the records the broker has
// acknowledged, so that a restart goes on where the last run stopped. It is
// rewritten whole and atomically; a crash leaves the old or the new one.
namespace record_position {

inline constexpr char kFileName[] = "mqtt_sent.txt";

struct Stored
{
    QString destination; // "<broker>/<topic base>": a new one starts afresh
    RecordPosition position;
};

enum class ReadResult { Ok, Missing, Unreadable };
// Reads `path`; Unreadable (with `error` an errno or 0 for a bad content)
// when it exists but makes no sense.
ReadResult read(const QString& path, Stored& out, int* error);
// False, with `error` the errno, when it could not be written.
bool write(const QString& path, const Stored& stored, int* error);

} // namespace record_position

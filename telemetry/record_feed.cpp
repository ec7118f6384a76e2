/*
 * Reads the records of a folder of DDMMYYYY.db day files in calendar order from a position, and
 * keeps that position in a small text file. DayFileFeed keeps one DayFileReader open on one day.
 * next() reads from it, reopens the file to see records appended since it was opened, and moves to
 * the earliest later day file when the current one has nothing more. The folder is listed only
 * when rescan() asked for it or newRecordOn() named a day after the position.
 * record_position::read and write turn a destination and a position into key=value lines and back;
 * write replaces the file atomically.
 */
#include "telemetry/record_feed.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <tuple>
#include <unistd.h>

bool earlier(const DayDate& a, const DayDate& b)
{
    // std::tie compares year first, then month, then day: 31.12.2023 is earlier than 01.01.2024
    // because 2023 < 2024, whatever the day and month.
    return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

DayFileFeed::DayFileFeed(QString folder) : m_folder(std::move(folder)) {}

std::optional<DayDate> DayFileFeed::dateOfName(const QString& name)
{
    // Exactly eight digits and ".db": "07032024.db".
    if (name.size() != 11 || !name.endsWith(QLatin1String(".db")))
        return std::nullopt;
    // QChar::isDigit also accepts non-ASCII digits; the check above 127 keeps only '0' to '9',
    // which toInt below can parse.
    for (int i = 0; i < 8; ++i)
        if (!name[i].isDigit() || name[i].unicode() > 127)
            return std::nullopt;
    // The layout is DDMMYYYY: "07032024.db" gives day 7, month 3, year 2024. QDate rejects
    // impossible dates such as "31022024.db".
    const int day = name.left(2).toInt();
    const int month = name.mid(2, 2).toInt();
    const int year = name.mid(4, 4).toInt();
    if (!QDate(year, month, day).isValid())
        return std::nullopt;
    return DayDate{uint16_t(day), uint16_t(month), uint16_t(year)};
}

bool DayFileFeed::openDay(const DayDate& date)
{
    // Cleared first, so a failed open never leaves an earlier day marked as open while the reader
    // is closed.
    m_open.reset();
    // The header's date must match the name, so a file copied or renamed under another day's name
    // is refused.
    if (m_reader.open(QDir(m_folder).filePath(day_file::fileName(date))) !=
            DayFileReader::Status::Ok ||
        !(m_reader.header().date == date)) {
        m_reader.close();
        return false;
    }
    m_open = date;
    return true;
}

std::optional<DayDate> DayFileFeed::nextDay(const DayDate& date)
{
    std::optional<DayDate> best;
    // The whole folder is listed on each call. Names that are not exactly DDMMYYYY.db are skipped
    // by dateOfName, and the result is the smallest date strictly after `date`.
    const QStringList names =
        QDir(m_folder).entryList({QStringLiteral("*.db")}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const auto d = dateOfName(name);
        if (d && earlier(date, *d) && (!best || earlier(*d, *best)))
            best = d;
    }
    return best;
}

RecordPosition DayFileFeed::end(const DayDate& today)
{
    std::optional<DayDate> newest;
    const QStringList names =
        QDir(m_folder).entryList({QStringLiteral("*.db")}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const auto d = dateOfName(name);
        if (d && (!newest || earlier(*newest, *d)))
            newest = d;
    }
    // The newest file is opened only to learn its record count; the position then points one past
    // its last record. If it cannot be opened, the start is record 0 of today.
    if (newest && openDay(*newest))
        return {*newest, m_reader.recordCount()};
    return {today, 0};
}

bool DayFileFeed::next(RecordPosition& at, _tagSTRUCT_DATA& out)
{
    // Each turn either returns or moves on to a later day file; the folder
    // holds finitely many.
    for (;;) {
        // No reopen is needed when the reader already has this day open and its count, taken when
        // it was opened, covers at.next.
        const bool known = m_open && *m_open == at.date && at.next < m_reader.recordCount();
        // The open file's count is the one it had when opened: a record
        // beyond it needs a fresh look at the file.
        if (known || openDay(at.date)) {
            // Day files only grow. One that holds fewer records than were
            // sent from it was deleted and recorded anew.
            if (m_reader.recordCount() < at.next)
                at.next = 0;
            // Example: a file reopened with 5 records and at.next 3 returns record 3; with at.next
            // 5 nothing is read and a later day is looked for.
            if (at.next < m_reader.recordCount())
                return m_reader.readRecord(at.next, out);
        }
        // The folder is listed only when a rescan was asked for or the recorder wrote on a day
        // after at.date; otherwise there is nothing to find yet.
        if (!m_scanNeeded && !(m_newest && earlier(at.date, *m_newest)))
            return false;
        const auto later = nextDay(at.date);
        if (!later) {
            // The request is cleared only when a full look found no later file; after a move it
            // stays set, so an empty later file leads to the next one.
            m_scanNeeded = false;
            return false;
        }
        // `at` is changed even when the loop later returns false; publishRecords passes a copy, so
        // its own position moves only on success.
        at = {*later, 0};
    }
}

void DayFileFeed::newRecordOn(const DayDate& date)
{
    m_newest = date;
}

// ---------------------------------------------------------------------------

namespace record_position {

namespace {
constexpr qint64 kMaxSize = 4096;
const QByteArray kDestination = "destination=";
const QByteArray kDate = "date=";
const QByteArray kNext = "next=";
} // namespace

// `error` starts at 0, so a file that opens but holds no usable date and next reports 0, as the
// header says for bad content.
ReadResult read(const QString& path, Stored& out, int* error)
{
    if (error)
        *error = 0;
    QFile f(path);
    if (!f.exists())
        return ReadResult::Missing;
    // The errno values are chosen here and not taken from the system: a directory gives EINVAL,
    // more than 4096 bytes EFBIG, and a failed open EACCES.
    const int refused = !QFileInfo(path).isFile()      ? EINVAL
                        : f.size() > kMaxSize          ? EFBIG
                        : !f.open(QIODevice::ReadOnly) ? EACCES
                                                       : 0;
    if (refused != 0) {
        if (error)
            *error = refused;
        return ReadResult::Unreadable;
    }
    const QByteArray bytes = f.read(kMaxSize);
    Stored s;
    bool haveDate = false;
    bool haveNext = false;
    // Lines that match no key, comments included, are ignored; a key given twice keeps its last
    // value.
    for (const QByteArray& raw : bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith(kDestination)) {
            s.destination = QString::fromUtf8(line.mid(kDestination.size()));
        } else if (line.startsWith(kDate)) {
            const QDate d =
                QDate::fromString(QString::fromLatin1(line.mid(kDate.size())), Qt::ISODate);
            // The year must fit the uint16_t field below; the fields are filled even when invalid,
            // but haveDate then makes the result Unreadable.
            haveDate = d.isValid() && d.year() > 0 && d.year() < 65536;
            s.position.date = {uint16_t(d.day()), uint16_t(d.month()), uint16_t(d.year())};
        } else if (line.startsWith(kNext)) {
            bool ok = false;
            s.position.next = line.mid(kNext.size()).toULongLong(&ok);
            haveNext = ok;
        }
    }
    if (!haveDate || !haveNext)
        return ReadResult::Unreadable;
    // `out` is changed only on Ok.
    out = s;
    return ReadResult::Ok;
}

bool write(const QString& path, const Stored& s, int* error)
{
    // EIO stands in when errno said nothing, so a false result never comes with error 0.
    const auto fail = [error](int e) {
        if (error)
            *error = e != 0 ? e : EIO;
        return false;
    };
    const QByteArray text =
        "# Records of this folder's day files that the MQTT broker has acknowledged:\n"
        "# the next one to send. Written by the HLC-20 programs; delete it to send\n"
        "# from the current end.\n" +
        kDestination + s.destination.toUtf8() + '\n' + kDate +
        QString::asprintf("%04u-%02u-%02u", unsigned(s.position.date.year),
                          unsigned(s.position.date.month), unsigned(s.position.date.day))
            .toLatin1() +
        '\n' + kNext + QByteArray::number(quint64(s.position.next)) + '\n';
    // Cleared so that a failure which does not set errno is not reported with an older, unrelated
    // value.
    errno = 0;
    // QSaveFile writes to a temporary file beside `path` and renames it over `path` only in
    // commit().
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return fail(errno);
    if (f.write(text) != text.size() || !f.flush()) {
        const int e = errno;
        f.cancelWriting();
        return fail(e);
    }
    // The contents reach the disk before the rename makes them the
    // position: a power cut leaves the old position, never an empty one.
    if (::fsync(f.handle()) != 0) {
        const int e = errno;
        f.cancelWriting();
        return fail(e);
    }
    if (!f.commit())
        return fail(errno);
    // The directory is synced so that the rename itself survives a power cut; a failure here is
    // not reported, since the new file is already in place.
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace record_position

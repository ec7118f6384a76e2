#include "database/day_file.h"

#include "foundation/temporary_file.h"
#include "foundation/folder_sync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint8_t kMagic0 = 0x44; // 'D'
constexpr uint8_t kMagic1 = 0x42; // 'B'
constexpr uint8_t kVersion = 0x01;

uint16_t be16(const uint8_t* p)
{
    return qFromBigEndian<uint16_t>(p);
}

void putBe16(uint8_t* p, uint16_t v)
{
    qToBigEndian<uint16_t>(v, p);
}

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

// Writes all of `size` bytes at `offset`, going on after short writes and
// interruptions; false as soon as the system refuses a byte.
bool writeAllAt(int fd, const void* data, size_t size, off_t offset)
{
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
        offset += n;
    }
    return true;
}

// Reads up to `size` bytes at `offset`; the number read, short only at the
// end of the file, or -1 on an error.
int64_t readUpTo(int fd, void* data, size_t size, off_t offset)
{
    auto* p = static_cast<uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, p + done, size - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += size_t(n);
    }
    return int64_t(done);
}

// Opens an existing day file. Anything but a regular file (a folder or a
// pipe named like one) is refused, and without waiting: opening a pipe
// would otherwise block until somebody writes into it.
int openDayFile(const QString& path, int access)
{
    const int fd = ::open(nativePath(path).constData(), access | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

int64_t fileSize(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 ? int64_t(st.st_size) : -1;
}

// Only one writer per day file: the recorder of a second program instance,
// or a delete, must not get hold of a file that is being recorded.
bool lockAgainstWriters(int fd)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

namespace day_file {

DayFileCheck check(const uint8_t* first8, int64_t size)
{
    if (size < kHeaderSize)
        return DayFileCheck::TooShort;
    if (first8[0] != kMagic0 || first8[1] != kMagic1)
        return DayFileCheck::BadMagic;
    if (first8[6] != kVersion || first8[7] != 0)
        return DayFileCheck::WrongVersion;
    return DayFileCheck::Valid;
}

std::array<uint8_t, kHeaderSize> encodeHeader(const DayDate& date)
{
    std::array<uint8_t, kHeaderSize> h{};
    h[0] = kMagic0;
    h[1] = kMagic1;
    h[6] = kVersion;
    putBe16(&h[10], date.day);
    putBe16(&h[12], date.month);
    putBe16(&h[14], date.year);
    qToLittleEndian<uint32_t>(kAlarmBlockSize, &h[16]);
    qToLittleEndian<uint32_t>(kValueBlockSize, &h[20]);
    return h;
}

DayFileHeader decodeHeader(const uint8_t* h)
{
    DayFileHeader header;
    header.date = {be16(h + 10), be16(h + 12), be16(h + 14)};
    header.alarmBlockSize = qFromLittleEndian<uint32_t>(h + 16);
    header.valueBlockSize = qFromLittleEndian<uint32_t>(h + 20);
    return header;
}

uint32_t readerRecordSize(const DayFileHeader& header)
{
    return uint32_t(kRecordHeadSize) + (header.alarmBlockSize & 0xFFFFu) +
           (header.valueBlockSize & 0xFFFFu);
}

uint64_t recordCount(int64_t size, uint32_t recordSize)
{
    if (size <= kHeaderSize || recordSize == 0)
        return 0;
    return uint64_t(size - kHeaderSize) / recordSize;
}

std::array<uint8_t, kRecordSize> encodeRecord(uint8_t linkByte, const DayTime& time,
                                              const std::array<bool, kAlarmCount>& alarms,
                                              const LiveValues::Sample& values)
{
    std::array<uint8_t, kRecordSize> r{};
    r[1] = linkByte;
    putBe16(&r[2], time.hour);
    putBe16(&r[4], time.minute);
    putBe16(&r[6], time.second);
    // Most significant bit first: flag 8k + j is bit 7 - j of byte k.
    for (int i = 0; i < kAlarmCount; ++i) {
        if (alarms[size_t(i)])
            r[size_t(kRecordHeadSize + i / 8)] |= uint8_t(0x80u >> (i % 8));
    }
    for (int i = 0; i < kMeasureCount; ++i)
        qToLittleEndian<int32_t>(values[size_t(i)], &r[size_t(12 + 4 * i)]);
    return r;
}

void decodeRecord(const uint8_t* record, uint32_t alarmBytes, uint32_t valueBytes,
                  _tagSTRUCT_DATA& out)
{
    out = _tagSTRUCT_DATA{};
    out.link = record[1];
    out.hour = be16(record + 2);
    out.minute = be16(record + 4);
    out.second = be16(record + 6);

    const uint8_t* alarmBlock = record + kRecordHeadSize;
    const uint32_t flags = std::min<uint32_t>(kAlarmCount, 8 * std::min<uint32_t>(alarmBytes, 4));
    for (uint32_t i = 0; i < flags; ++i)
        out.alarms[i] = uint8_t((alarmBlock[i / 8] >> (7 - i % 8)) & 1u);

    // The values are copied byte for byte into a zeroed block and only then
    // read as integers, so a block that ends inside a value gives that
    // value's low bytes, as the files of the field have always been read.
    const uint8_t* valueBlock = alarmBlock + alarmBytes;
    const uint32_t copied = std::min<uint32_t>(valueBytes, kValueBlockSize);
    uint8_t block[kValueBlockSize] = {};
    std::memcpy(block, valueBlock, copied);
    for (int i = 0; i < kMeasureCount; ++i)
        out.values[size_t(i)] = qFromLittleEndian<int32_t>(block + 4 * i);
}

QString fileName(const DayDate& date)
{
    return QString::asprintf("%.2d%.2d%.4d.db", int(date.day), int(date.month), int(date.year));
}

QString asideName(const QString& path)
{
    const QFileInfo info(path);
    const QString base = info.completeBaseName();
    const QDir dir = info.absoluteDir();
    for (int n = 1; n < 1000; ++n) {
        const QString candidate = dir.filePath(base + QStringLiteral("-replaced-%1.db").arg(n));
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
    return {};
}

QString moveAside(const QString& path, int& error)
{
    error = 0;
    const int fd = openDayFile(path, O_RDONLY);
    if (fd < 0) {
        error = errno;
        return {};
    }
    // Held while the name changes, so a recorder cannot open the file
    // between the look and the rename.
    if (!lockAgainstWriters(fd)) {
        error = errno;
        ::close(fd);
        return {};
    }
    const QByteArray from = nativePath(path);
    QString moved;
    // A few rounds: another program may take the chosen name meanwhile.
    for (int round = 0; round < 3 && moved.isEmpty(); ++round) {
        const QString target = asideName(path);
        if (target.isEmpty()) {
            error = EEXIST;
            break;
        }
        const QByteArray to = nativePath(target);
        int result =
            ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system that cannot promise not to replace: a hard link
            // fails on an existing name, and where there are none either
            // (FAT) the name was found free a moment ago.
            result = ::link(from.constData(), to.constData());
            if (result == 0)
                result = ::unlink(from.constData());
            else if (errno != EEXIST && !QFileInfo::exists(target))
                result = ::rename(from.constData(), to.constData());
        }
        if (result == 0)
            moved = target;
        else if (errno != EEXIST) {
            error = errno;
            break;
        }
    }
    ::close(fd);
    if (!moved.isEmpty())
        syncFolderOf(moved);
    return moved;
}

bool remove(const QString& path, RemoveFailure* failure, int* error)
{
    const auto fail = [&](RemoveFailure why, int errorNumber) {
        if (failure)
            *failure = why;
        if (error)
            *error = errorNumber;
        return false;
    };
    const QByteArray native = nativePath(path);
    const int fd = openDayFile(path, O_RDONLY);
    if (fd < 0)
        return fail(RemoveFailure::System, errno);
    // Held until the name is gone, so the recorder cannot open the file
    // between the check and the removal.
    if (!lockAgainstWriters(fd)) {
        const int lockError = errno;
        ::close(fd);
        // The recorder's lock is what refuses a non-blocking one.
        return lockError == EWOULDBLOCK ? fail(RemoveFailure::BeingRecorded, 0)
                                        : fail(RemoveFailure::System, lockError);
    }
    if (::unlink(native.constData()) != 0) {
        const int unlinkError = errno;
        ::close(fd);
        return fail(RemoveFailure::System, unlinkError);
    }
    ::close(fd);
    if (failure)
        *failure = RemoveFailure::None;
    return true;
}

} // namespace day_file

int WriteDayFileHeader(int fd, const DayDate& date)
{
    if (fd < 0)
        return 0;
    const auto header = day_file::encodeHeader(date);
    return writeAllAt(fd, header.data(), header.size(), 0) ? day_file::kHeaderSize : 0;
}

// ---------------------------------------------------------------------------

bool day_file::restore(const QString& path, const QByteArray& bytes, int& error)
{
    const QByteArray native = nativePath(path);
    // O_EXCL with O_NOFOLLOW: never through a link planted at the name,
    // never over a file that appeared meanwhile.
    const int fd =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
        return false;
    }
    if (!writeAllAt(fd, bytes.constData(), size_t(bytes.size()), 0) || ::fdatasync(fd) != 0) {
        error = errno;
        ::close(fd);
        ::unlink(native.constData());
        return false;
    }
    ::close(fd);
    syncFolderOf(path);
    return true;
}

DayFileReader::~DayFileReader()
{
    close();
}

void DayFileReader::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_header = {};
    m_recordSize = 0;
    m_count = 0;
    m_ignored = 0;
}

DayFileReader::Status DayFileReader::open(const QString& path)
{
    close();
    m_error = 0;
    // A read-only descriptor takes no lock: today's file can be read while
    // the recorder appends to it.
    m_fd = openDayFile(path, O_RDONLY);
    if (m_fd < 0) {
        m_error = errno;
        return Status::OpenFailed;
    }

    const int64_t size = fileSize(m_fd);
    uint8_t head[day_file::kHeaderSize] = {};
    if (size < 0 || readUpTo(m_fd, head, sizeof head, 0) < 0) {
        const int error = errno;
        close();
        m_error = error;
        return Status::ReadFailed;
    }
    switch (day_file::check(head, size)) {
    case DayFileCheck::Valid:
        break;
    case DayFileCheck::TooShort:
        close();
        return Status::TooShort;
    case DayFileCheck::BadMagic:
        close();
        return Status::BadMagic;
    case DayFileCheck::WrongVersion:
        close();
        return Status::WrongVersion;
    }
    m_header = day_file::decodeHeader(head);
    m_recordSize = day_file::readerRecordSize(m_header);
    const uint64_t whole = day_file::recordCount(size, m_recordSize);
    m_count = std::min(whole, day_file::kMaxRecords);
    m_ignored = whole - m_count;
    return Status::Ok;
}

bool DayFileReader::readAt(int64_t offset, void* buffer, int64_t size)
{
    return m_fd >= 0 && readUpTo(m_fd, buffer, size_t(size), off_t(offset)) == size;
}

DayTime DayFileReader::firstRecordTime()
{
    uint8_t head[day_file::kRecordHeadSize] = {};
    if (m_fd < 0 || readUpTo(m_fd, head, sizeof head, day_file::kHeaderSize) < 0)
        return {};
    return {be16(head + 2), be16(head + 4), be16(head + 6)};
}

bool DayFileReader::readRecord(uint64_t index, _tagSTRUCT_DATA& out)
{
    if (index >= m_count)
        return false;
    m_buffer.resize(m_recordSize);
    if (!readAt(day_file::kHeaderSize + int64_t(index * m_recordSize), m_buffer.data(),
                m_recordSize))
        return false;
    day_file::decodeRecord(m_buffer.data(), m_header.alarmBlockSize & 0xFFFFu,
                           m_header.valueBlockSize & 0xFFFFu, out);
    return true;
}

bool DayFileReader::readRecords(uint64_t first, uint64_t count, std::vector<_tagSTRUCT_DATA>& out)
{
    out.clear();
    if (m_fd < 0)
        return false;
    const bool inRange = first <= m_count && count <= m_count - first;
    if (!inRange)
        count = first < m_count ? m_count - first : 0;
    out.resize(size_t(count));

    // Big sequential reads, decoded chunk by chunk: a whole day in a handful
    // of system calls without holding the raw file in memory twice.
    const uint32_t alarmBytes = m_header.alarmBlockSize & 0xFFFFu;
    const uint32_t valueBytes = m_header.valueBlockSize & 0xFFFFu;
    const uint64_t perChunk = std::max<uint64_t>(1, (1u << 20) / m_recordSize);
    std::vector<uint8_t> raw(size_t(std::min(count, perChunk) * m_recordSize));
    uint64_t done = 0;
    while (done < count) {
        const uint64_t n = std::min(count - done, perChunk);
        const int64_t offset = day_file::kHeaderSize + int64_t((first + done) * m_recordSize);
        const int64_t got = readUpTo(m_fd, raw.data(), size_t(n * m_recordSize), off_t(offset));
        if (got < 0)
            m_error = errno;
        const uint64_t whole = got < 0 ? 0 : uint64_t(got) / m_recordSize;
        for (uint64_t i = 0; i < whole; ++i)
            day_file::decodeRecord(raw.data() + i * m_recordSize, alarmBytes, valueBytes,
                                   out[size_t(done + i)]);
        done += whole;
        if (whole < n) {
            out.resize(size_t(done));
            return false;
        }
    }
    return inRange;
}

// ---------------------------------------------------------------------------

DayFileWriter::DayFileWriter(Durability durability) : m_durability(durability) {}

bool DayFileWriter::stillOurs(off_t nextOffset)
{
    // Only this writer writes the file, so its header is what was written
    // and its length ends at the next record (or inside it, after a crash
    // left a partial one). Anything else means another file was copied over
    // it; a name that leads to another file means one was renamed onto it.
    // Writing on would put today's records into a stranger's file.
    struct stat own;
    if (m_path.isEmpty() || ::fstat(m_fd, &own) != 0)
        return true; // the write itself reports what is wrong
    struct stat named;
    if (::stat(m_path.constData(), &named) != 0)
        return true; // removed: the write finds the file gone
    if (named.st_dev != own.st_dev || named.st_ino != own.st_ino) {
        m_replaced = true;
        m_ownsIntact = true;
        return false;
    }
    std::array<uint8_t, day_file::kHeaderSize> head{};
    const bool sameHead =
        readUpTo(m_fd, head.data(), head.size(), 0) == int64_t(head.size()) && head == m_head;
    if (sameHead && own.st_size >= nextOffset && own.st_size < nextOffset + day_file::kRecordSize)
        return true;
    m_replaced = true;
    m_ownsIntact = false;
    return false;
}

QByteArray DayFileWriter::ownBytes() const
{
    if (!m_replaced || !m_ownsIntact || m_fd < 0)
        return {};
    QByteArray bytes(qsizetype(day_file::kHeaderSize + m_next * day_file::kRecordSize), '\0');
    if (readUpTo(m_fd, bytes.data(), size_t(bytes.size()), 0) != bytes.size())
        return {};
    return bytes;
}

DayFileWriter::~DayFileWriter()
{
    close();
}

void DayFileWriter::close()
{
    if (m_fd >= 0)
        ::close(m_fd); // also releases the writer lock
    m_fd = -1;
    m_path.clear();
    m_head = {};
    m_date = {};
    m_next = 0;
    m_replaced = false;
    m_ownsIntact = false;
}

DayFileWriter::OpenResult DayFileWriter::open(const QString& path, const DayDate& today)
{
    close();
    m_error = 0;
    // Two rounds at most: when another writer creates the file between our
    // look and our creation, the second round finds its file.
    for (int round = 0; round < 2; ++round) {
        const int fd = openDayFile(path, O_RDWR);
        if (fd >= 0) {
            const OpenResult result = continueExisting(fd, today);
            if (m_fd >= 0)
                m_path = nativePath(path);
            return result;
        }
        if (errno != ENOENT) {
            m_error = errno;
            return OpenResult::OpenFailed;
        }
        if (const auto created = create(path, today))
            return *created;
    }
    return OpenResult::OpenFailed;
}

DayFileWriter::OpenResult DayFileWriter::continueExisting(int fd, const DayDate& today)
{
    if (!lockAgainstWriters(fd)) {
        m_error = errno;
        ::close(fd);
        return OpenResult::OpenFailed;
    }
    const int64_t size = fileSize(fd);
    uint8_t head[day_file::kHeaderSize] = {};
    if (size < 0 || readUpTo(fd, head, sizeof head, 0) < 0) {
        m_error = errno;
        ::close(fd);
        return OpenResult::OpenFailed;
    }
    const DayFileHeader header = day_file::decodeHeader(head);
    // Records of another layout, or block sizes whose sum does not even fit
    // 32 bits, cannot be continued with the records written here without
    // making the whole file unreadable; nor can a file whose header belongs to
    // another day, since every record would look like a day change at once.
    // Such a file still holds whole records every reader shows, so it is
    // told apart from one that holds nothing readable.
    const DayFileCheck check = day_file::check(head, size);
    if (check == DayFileCheck::TooShort || check == DayFileCheck::BadMagic) {
        ::close(fd);
        return OpenResult::Unreadable;
    }
    const bool valid = check == DayFileCheck::Valid &&
                       header.alarmBlockSize == day_file::kAlarmBlockSize &&
                       header.valueBlockSize == day_file::kValueBlockSize && header.date == today;
    if (!valid) {
        ::close(fd);
        return OpenResult::NotContinuable;
    }
    m_fd = fd;
    std::copy(std::begin(head), std::end(head), m_head.begin());
    m_date = header.date;
    // A partial record after a crash is not counted, so the next record
    // overwrites it.
    m_next = day_file::recordCount(size, day_file::kRecordSize);
    return OpenResult::Continued;
}

std::optional<DayFileWriter::OpenResult> DayFileWriter::create(const QString& path,
                                                               const DayDate& today)
{
    // The new file is built under a temporary name and linked into place
    // with its header on disk, so a crash never leaves a day file without a
    // whole header (which would be refused as damaged at the next start).
    QString temporary;
    int fd = temporary_file::createBeside(path, 0666, &temporary);
    const QByteArray nativeTemporary = nativePath(temporary);
    const QByteArray nativeFinal = nativePath(path);
    const bool flush = m_durability == Durability::FlushEachRecord;
    if (fd < 0) {
        m_error = errno;
        return OpenResult::OpenFailed;
    }
    lockAgainstWriters(fd); // nobody else knows the name yet: cannot fail
    if (WriteDayFileHeader(fd, today) != day_file::kHeaderSize || (flush && ::fdatasync(fd) != 0)) {
        m_error = errno;
        ::close(fd);
        ::unlink(nativeTemporary.constData());
        return OpenResult::CreateFailed;
    }

    if (::link(nativeTemporary.constData(), nativeFinal.constData()) == 0) {
        ::unlink(nativeTemporary.constData());
    } else {
        const int linkError = errno;
        ::close(fd);
        ::unlink(nativeTemporary.constData());
        if (linkError == EEXIST)
            return std::nullopt; // another writer was quicker: look again
        // Most likely a file system without hard links (FAT on a memory
        // stick): create the file in place; a crash within the next
        // microseconds may leave it without its header. Any other reason
        // makes this creation fail as well.
        fd = ::open(nativeFinal.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                return std::nullopt;
            m_error = errno;
            return OpenResult::OpenFailed;
        }
        lockAgainstWriters(fd);
        if (WriteDayFileHeader(fd, today) != day_file::kHeaderSize ||
            (flush && ::fdatasync(fd) != 0)) {
            m_error = errno;
            ::close(fd);
            ::unlink(nativeFinal.constData());
            return OpenResult::CreateFailed;
        }
    }
    if (flush)
        syncFolderOf(path);

    m_fd = fd;
    m_path = nativeFinal;
    m_head = day_file::encodeHeader(today);
    m_date = today;
    m_next = 0;
    return OpenResult::Created;
}

bool DayFileWriter::append(const std::array<uint8_t, day_file::kRecordSize>& record)
{
    m_error = 0;
    if (m_fd < 0)
        return false;
    const off_t offset = off_t(day_file::kHeaderSize) + off_t(m_next) * day_file::kRecordSize;
    const auto failed = [this](int error) {
        m_error = error;
        return false;
    };
    if (!stillOurs(offset))
        return failed(0);
    if (!writeAllAt(m_fd, record.data(), record.size(), offset))
        return failed(errno);
    if (m_durability == Durability::FlushEachRecord && ::fdatasync(m_fd) != 0)
        return failed(errno);
    // Writing into a file that has been deleted succeeds and loses the data
    // when the file is closed: that is a failed record, not a recorded one.
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return failed(errno);
    if (st.st_nlink == 0)
        return failed(ENOENT);
    ++m_next;
    return true;
}

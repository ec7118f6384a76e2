/*
 * Turns one day file into a workbook through a WorkbookWriter made by the factory. run opens the
 * file with DayFileReader and creates a temporary file beside the target. It then reads the
 * records in chunks of kChunk, keeps those within the job's span, and writes them one row each via
 * fillRow and scaledValue. It starts a new sheet with its own header row whenever the writer's row
 * limit is reached, and finally renames the finished file onto the target. The Result it returns
 * is what failureRequest, ignoredRequest and successRequest turn into prompts for the operator.
 */
#include "database/day_export.h"

#include "database/day_file.h"
#include "database/export_text.h"
#include "database/measure_format.h"
#include "foundation/device_catalogue.h"
#include "foundation/file_error.h"
#include "foundation/language.h"
#include "foundation/temporary_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace day_export {
namespace {

// Records read from the day file at a time.
constexpr uint64_t kChunk = 1024;

// snprintf bounds the text to the 48-byte buffer, so an out-of-range value shortens the text
// instead of overflowing it; ("%.2u.%.2u.%.4u", 7, 3, 2024) gives "07.03.2024".
std::string twoDigitsText(const char* format, unsigned a, unsigned b, unsigned c)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

// A message of the table with its "%s" filled in order.
QString fillTexts(QString format, const QStringList& texts)
{
    qsizetype from = 0;
    for (const QString& text : texts) {
        const qsizetype at = format.indexOf(QStringLiteral("%s"), from);
        if (at < 0)
            break;
        format.replace(at, 2, text);
        // Searching goes on after the inserted text, so a "%s" inside an argument is never
        // replaced: "%s and %s" with {"a%s", "b"} gives "a%s and b". Surplus texts are dropped,
        // and surplus "%s" stay.
        from = at + text.size();
    }
    return format;
}

// The process's file-creation mask. Read from the kernel where it says it,
// since setting it to read it races with other threads creating files.
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The field is octal: "Umask:\t0022" gives 022. Only the permission bits are kept.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
        }
    }
    // The fallback when /proc cannot be read. umask() sets and returns in one call, so the old
    // mask is put back at once; a file created by another thread in between gets 0022.
    const mode_t mask = ::umask(0022);
    ::umask(mask);
    return mask;
}

// Removes the temporary workbook on every path that does not rename it.
struct TemporaryTarget
{
    QString path;
    // run clears path after a successful rename, so only a failed or cancelled export deletes the
    // file.
    ~TemporaryTarget()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

} // namespace

QString defaultTargetName(const QString& dayFileName, const std::optional<Span>& span)
{
    QString name = QStringLiteral("Table_%1").arg(QFileInfo(dayFileName).completeBaseName());
    if (span) {
        const auto clock = [](uint32_t t) {
            // Seconds of the day as hhmmss: 37500 gives 10, 25, 0, that is "102500"; the default
            // end 86400 gives "240000".
            return QString::asprintf("%.2u%.2u%.2u", t / 3600, t / 60 % 60, t % 60);
        };
        name += u'_' + clock(span->from) + u'-' + clock(span->to);
    }
    return name;
}

QStringList headerTexts(const CLanguage& language)
{
    QStringList names{language.text(export_text::kColumnDate),
                      language.text(export_text::kColumnTime)};
    // One column per catalogue entry, in catalogue order; fillRow relies on that order to put
    // values[k] into column 2 + k.
    for (const CListDeviceMeasure& m : device_catalogue::measureEntries()) {
        const char16_t* text = language.GetString(unsigned(m.m_nNameId));
        const QString name = device_catalogue::namePart(text);
        const QString unit = device_catalogue::unitPart(text);
        names << (unit.isEmpty() ? name : name + QStringLiteral(", ") + unit);
    }
    names << language.text(export_text::kColumnLink);
    return names;
}

double scaledValue(int32_t raw, int32_t divider)
{
    // Both in single precision, as the values have always been exported:
    // 157 / 10 is 15.699999809265137 in the workbook, not 15.7.
    const float d = float(divider == 0 ? 1 : divider);
    return double(float(raw) / d);
}

void fillRow(const DayDate& date, const _tagSTRUCT_DATA& record, std::vector<WorkbookCell>& cells)
{
    const auto measures = device_catalogue::measureEntries();
    // resize keeps the vector's storage, so run reuses one buffer for every row.
    cells.resize(kColumnCount);
    cells[0] =
        WorkbookCell::ofText(twoDigitsText("%.2u.%.2u.%.4u", date.day, date.month, date.year));
    cells[1] = WorkbookCell::ofText(
        twoDigitsText("%.2u:%.2u:%.2u", record.hour, record.minute, record.second));
    for (size_t k = 0; k < measures.size(); ++k)
        cells[2 + k] =
            WorkbookCell::ofNumber(scaledValue(record.values[k], measures[k].m_nDivider),
                                   measure_format::decimalsOfDivisor(measures[k].m_nDivider));
    // Any nonzero link byte is written as 1, with no decimals.
    cells[2 + measures.size()] = WorkbookCell::ofNumber(record.link != 0 ? 1 : 0, 0);
}

std::string sheetName(int index)
{
    // Zero-based: run passes result.sheets, the number of sheets already added, so its first sheet
    // is "Table1".
    return "Table" + std::to_string(index + 1);
}

Result run(const Job& job, const Progress& progress, const WriterFactory& factory)
{
    Result result;
    DayFileReader reader;
    // Only OpenFailed carries an errno. A header that cannot be read becomes HeaderReadFailed, for
    // which failureRequest shows nothing.
    switch (reader.open(job.dayFilePath)) {
    case DayFileReader::Status::Ok:
        break;
    case DayFileReader::Status::OpenFailed:
        result.status = Status::OpenFailed;
        result.error = reader.error();
        return result;
    case DayFileReader::Status::TooShort:
    case DayFileReader::Status::BadMagic:
    case DayFileReader::Status::WrongVersion:
        result.status = Status::Corrupt;
        return result;
    case DayFileReader::Status::ReadFailed:
        result.status = Status::HeaderReadFailed;
        return result;
    }
    // The loop never reads past this count, so records the recorder appends later are not
    // exported.
    result.total = reader.recordCount();
    result.ignored = reader.ignoredCount();
    const DayDate date = reader.header().date;

    // The workbook goes to a temporary name beside the target and is renamed
    // onto it once complete.
    TemporaryTarget temporary;
    {
        // Left behind only when an earlier export was killed.
        temporary_file::removeStale(QFileInfo(job.targetPath).absolutePath());
        QString name;
        // The file is closed at once because only its name is needed: the writer reopens it by
        // path. Mode 0600 keeps the partial workbook private until the chmod below.
        const int fd = temporary_file::createBeside(job.targetPath, 0600, &name);
        if (fd < 0) {
            const int error = errno;
            result.status = Status::CreateFailed;
            result.error = error;
            result.detail = std::strerror(error);
            return result;
        }
        ::close(fd);
        temporary.path = name;
    }
    // The writer only ever writes the temporary name, never the target.
    std::unique_ptr<WorkbookWriter> writer =
        factory(job.format, QFile::encodeName(temporary.path).toStdString());

    std::vector<WorkbookCell> header;
    for (const QString& name : job.header)
        header.push_back(WorkbookCell::ofText(name.toStdString()));

    // 0 means no row limit: the capacity test in the loop is skipped and every row goes to Table1.
    const uint64_t capacity = writer->maxRowsPerSheet();
    uint64_t rowsInSheet = 0;
    // sheets is counted only once both the sheet and its header row have been added, so a failed
    // start leaves the name of the next sheet unchanged.
    const auto startSheet = [&]() {
        if (!writer->addSheet(sheetName(result.sheets)) || !writer->addRow(header))
            return false;
        ++result.sheets;
        rowsInSheet = 1;
        return true;
    };
    // The writer keeps the reason of the call that failed.
    const auto writeFailed = [&](Status status) {
        result.status = status;
        result.error = writer->errorCode();
        result.detail = writer->errorText();
        return result;
    };
    if (!startSheet())
        return writeFailed(Status::CreateFailed);

    std::vector<_tagSTRUCT_DATA> records;
    std::vector<WorkbookCell> cells;
    uint64_t read = 0;
    // progress is given the number of records read so far (0, 1024, 2048, …), not rows written, so
    // it advances even through records the span skips.
    while (read < result.total) {
        if (progress && !progress(read, result.total)) {
            result.status = Status::Cancelled;
            return result;
        }
        // With 2500 records, the chunks are 1024, 1024 and 452.
        const uint64_t n = std::min(kChunk, result.total - read);
        if (!reader.readRecords(read, n, records)) {
            result.status = Status::ReadFailed;
            result.error = reader.error();
            return result;
        }
        read += n;
        for (const _tagSTRUCT_DATA& record : records) {
            // The time of day in seconds, for example 10:15:00 gives 36900; both ends of the span
            // are inclusive.
            if (job.span && !job.span->contains(uint32_t(record.hour) * 3600u +
                                                uint32_t(record.minute) * 60u + record.second))
                continue;
            // The header takes row 1, so with a capacity of 65536 a sheet holds 65535 records;
            // 86400 records give 65535 on Table1 and 20865 on Table2.
            if (capacity != 0 && rowsInSheet >= capacity && !startSheet())
                return writeFailed(Status::WriteFailed);
            fillRow(date, record, cells);
            if (!writer->addRow(cells))
                return writeFailed(Status::WriteFailed);
            ++rowsInSheet;
            ++result.records;
        }
    }
    // This is the last call, with read equal to total. Cancelling here still discards the complete
    // workbook, since the temporary file is removed on return.
    if (progress && !progress(read, result.total)) {
        result.status = Status::Cancelled;
        return result;
    }
    reader.close();
    // close() finishes the file, so a failure here is a write failure even though every row was
    // accepted.
    if (!writer->close())
        return writeFailed(Status::WriteFailed);
    // The writer is released before chmod and rename work on its file.
    writer.reset();

    // The temporary file was made for the owner alone; the workbook gets
    // what any new file of the user gets.
    ::chmod(QFile::encodeName(temporary.path).constData(), 0666 & ~currentUmask());
    // rename() replaces an existing workbook in one step (the operator has
    // already agreed to overwrite it).
    if (std::rename(QFile::encodeName(temporary.path).constData(),
                    QFile::encodeName(job.targetPath).constData()) != 0) {
        const int error = errno;
        result.status = Status::CreateFailed;
        result.error = error;
        result.detail = std::strerror(error);
        return result;
    }
    // This is cleared only after the rename succeeded, so the destructor does not delete the file
    // that is now the target.
    temporary.path.clear();
    result.status = Status::Written;
    return result;
}

std::optional<PromptRequest> failureRequest(const Result& result, const QString& dayFileName,
                                            const QString& targetPath, const CLanguage& language)
{
    PromptRequest r;
    r.caption = language.text(export_text::kCaptionError);
    const QString source = language.text(export_text::kWriterSource);
    // The system's reason in the operator's language where there is one.
    const QString detail = result.error != 0 ? file_error::reasonText(result.error, language)
                                             : QString::fromStdString(result.detail);
    // The three day-file failures return at once with the error caption. The two workbook failures
    // break out and get the database caption and a Warning icon, shown top-most and without an
    // owner.
    switch (result.status) {
    case Status::Written:
    case Status::Cancelled:
    case Status::HeaderReadFailed:
        return std::nullopt;
    case Status::OpenFailed:
        r.text = file_error::withReason(language.text(export_text::kCantOpenDayFile), result.error,
                                        language);
        r.icon = PromptIcon::Error;
        return r;
    case Status::Corrupt:
        r.text = fillTexts(language.text(export_text::kDayFileCorrupt), {dayFileName});
        r.icon = PromptIcon::Warning;
        return r;
    case Status::ReadFailed:
        r.text =
            file_error::withReason(language.text(export_text::kReadFailed), result.error, language);
        r.icon = PromptIcon::Error;
        return r;
    case Status::CreateFailed:
        r.text = fillTexts(language.text(export_text::kCantCreateFile),
                           {QDir::toNativeSeparators(targetPath), source, detail});
        break;
    case Status::WriteFailed:
        r.text = fillTexts(language.text(export_text::kCantAddData), {source, detail});
        break;
    }
    r.caption = language.text(export_text::kCaptionDatabase);
    r.icon = PromptIcon::Warning;
    r.topMost = true;
    r.hasOwner = false;
    return r;
}

std::optional<PromptRequest> ignoredRequest(const Result& result, const QString& dayFileName,
                                            const CLanguage& language)
{
    if (result.ignored == 0)
        return std::nullopt;
    PromptRequest r;
    r.caption = language.text(export_text::kCaptionDatabase);
    // QString::arg fills the lowest-numbered %n markers, so this text is filled as %1 with the
    // file name and %2 with the count, not as "%s".
    r.text = language.text(export_text::kRecordsIgnored).arg(dayFileName).arg(result.ignored);
    r.icon = PromptIcon::Warning;
    return r;
}

PromptRequest successRequest(const CLanguage& language)
{
    PromptRequest r;
    r.caption = language.text(export_text::kCaptionDatabase);
    r.text = language.text(export_text::kSavedOpenIt);
    r.icon = PromptIcon::Information;
    r.buttons = PromptButtons::YesNo;
    return r;
}

} // namespace day_export

#pragma once
// A day file turned into a workbook: sheet "Table1" with a header row (date,
// time, the 14 measurement columns "name, unit" and "Link") and one row per
// record in file order, the values computed in single precision as the
// device's program always has (raw 157 / 10 gives 15.699999809265137) and
// shown with the decimals of their measurement (15.7). The link column
// holds 1 for a record of an answering device and 0 for a gap, whose values
// are not measurements. A span of the day exports only the records taken
// within it.
//
// A sheet of the .xls format holds 65,536 rows, fewer than the 86,400
// records of a day recorded every second; rows beyond a sheet's capacity go
// on on "Table2" (then "Table3"), each with its own header row, so no record
// is lost.
//
// The workbook is written to a temporary file in the target's folder and
// renamed onto the target only when complete: a cancelled or failed export
// leaves the target as it was. The record count is taken once at the start,
// so today's file can be exported while the recorder appends to it.
//
// Threads: run() may be called on any thread; `progress` is called on it.

#include "database/workbook_writer.h"
#include "foundation/prompter.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CLanguage;
struct _tagSTRUCT_DATA;
struct DayDate;

namespace day_export {

// A part of the day: the records whose time of day t has from <= t <= to.
struct Span
{
    uint32_t from = 0;
    uint32_t to = 86400;

    bool contains(uint32_t t) const { return from <= t && t <= to; }
    bool operator==(const Span&) const = default;
};

// "Table_07032024" for "07032024.db": the proposed workbook name; with a
// span "Table_07032024_101500-111500".
QString defaultTargetName(const QString& dayFileName, const std::optional<Span>& span = {});
// The column names in `language`: date, time, the 14 measurements, link.
QStringList headerTexts(const CLanguage& language);
// Columns of a row: date, time, 14 values, link.
constexpr int kColumnCount = 17;
// The cells of one record.
void fillRow(const DayDate& date, const _tagSTRUCT_DATA& record, std::vector<WorkbookCell>& cells);
// Raw value over divider, both in single precision.
double scaledValue(int32_t raw, int32_t divider);
// "Table1", "Table2", ...
std::string sheetName(int index);

enum class Status {
    Written,
    Cancelled,        // the operator stopped it; the target is untouched
    OpenFailed,       // the day file cannot be opened
    Corrupt,          // too short, or not a day file
    HeaderReadFailed, // the header could not be read: ends without a message
    ReadFailed,       // a record could not be read
    CreateFailed,     // the workbook cannot be created in the target folder
    WriteFailed,      // a row or the finished workbook could not be written
};

struct Result
{
    Status status = Status::Written;
    uint64_t records = 0; // rows written (every record of the span when Written)
    uint64_t total = 0;   // records counted at the start
    // Whole records beyond what a day holds: never read nor written.
    uint64_t ignored = 0;
    int sheets = 0;
    std::string detail; // the writer's or the system's reason, English
    int error = 0;      // the errno behind the failure, 0 when none is known
};

// Called every few hundred records and at the end with records written and
// the total; returning false cancels the export.
using Progress = std::function<bool(uint64_t done, uint64_t total)>;
using WriterFactory =
    std::function<std::unique_ptr<WorkbookWriter>(WorkbookFormat, const std::string& path)>;

struct Job
{
    QString dayFilePath;
    QString targetPath;
    WorkbookFormat format = WorkbookFormat::Xls;
    QStringList header; // headerTexts() of the operator's language
    // Only the records within it; none: the whole day.
    std::optional<Span> span;
};

Result run(const Job& job, const Progress& progress = {},
           const WriterFactory& factory = makeWorkbookWriter);

// The message for a failed export, or nothing (cancelled, header read
// failure, success). `dayFileName` is the name as the database window lists it.
std::optional<PromptRequest> failureRequest(const Result& result, const QString& dayFileName,
                                            const QString& targetPath, const CLanguage& language);
// The question after a successful export: open the workbook now?
PromptRequest successRequest(const CLanguage& language);
// What the operator is told when the day file held more records than a day
// can (result.ignored > 0); nothing otherwise.
std::optional<PromptRequest> ignoredRequest(const Result& result, const QString& dayFileName,
                                            const CLanguage& language);

} // namespace day_export

#pragma once
// Writers of the workbooks a day is exported to: the Excel 97-2003 format
// (.xls, our own writer), Office Open XML (.xlsx, through libxlsxwriter) and
// comma-separated text (.csv). They share one small interface so the export
// and the hlc20-export command do not care which one runs. No Qt in here: the
// writers are plain C++ so they can be checked against independent readers
// without the program around them.
//
// Usage: create with the target path, addSheet, addRow..., close. A writer
// may hold the rows in memory and write the file only in close(); nothing is
// promised about the target until close() returned true.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

enum class WorkbookFormat { Xls, Xlsx, Csv };

// One cell: a text (UTF-8) or a number. A number may carry how many
// decimals it is shown with (a number format "0.0" for 1); the value stored
// stays as it is. -1: the reader's general format.
struct WorkbookCell
{
    enum class Type { Text, Number };
    // Formats go up to this many decimals; more are shown with as many.
    static constexpr int kMaxDecimals = 6;

    Type type = Type::Number;
    double number = 0.0;
    std::string text;
    int decimals = -1;

    static WorkbookCell ofText(std::string t) { return {Type::Text, 0.0, std::move(t), -1}; }
    static WorkbookCell ofNumber(double v, int decimals = -1)
    {
        return {Type::Number, v, {}, decimals < 0 ? -1 : std::min(decimals, kMaxDecimals)};
    }
};

class WorkbookWriter
{
public:
    virtual ~WorkbookWriter() = default;

    // Starts a new sheet; the following rows go to it. False when the
    // format cannot hold another one (a CSV file has a single table).
    virtual bool addSheet(std::string_view name) = 0;
    // Appends a row to the current sheet. False when there is no sheet, the
    // sheet is full (maxRowsPerSheet) or the row could not be stored.
    virtual bool addRow(std::span<const WorkbookCell> cells) = 0;
    // Finishes the file. True only when all of it reached the target path.
    virtual bool close() = 0;

    // Rows a sheet holds, header rows included; 0 when there is no limit.
    virtual uint64_t maxRowsPerSheet() const = 0;
    // Why the last call failed, in English (the caller wraps it in the
    // operator's language).
    const std::string& errorText() const { return m_error; }
    // The errno of the system call behind that failure, taken when it
    // failed; 0 when the reason was no system call's (or the library that
    // made it did not say).
    int errorCode() const { return m_errorCode; }

protected:
    bool fail(std::string why, int errorCode = 0)
    {
        m_error = std::move(why);
        m_errorCode = errorCode;
        return false;
    }

private:
    std::string m_error;
    int m_errorCode = 0;
};

// The writer of `format` for `path`; never null.
std::unique_ptr<WorkbookWriter> makeWorkbookWriter(WorkbookFormat format, const std::string& path);

namespace workbook {
// The number format of `decimals` decimals: "0", "0.0", "0.00", ...
std::string numberFormat(int decimals);
// File name extension of a format, without the dot ("xls").
const char* extension(WorkbookFormat format);
// The format named by `name` ("xls", "xlsx", "csv", any case); false otherwise.
bool formatFromName(std::string_view name, WorkbookFormat* format);
// The UTF-16 form of UTF-8 text; malformed bytes become U+FFFD.
std::u16string utf16FromUtf8(std::string_view text);
} // namespace workbook

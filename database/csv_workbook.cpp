/*
 * Writes one table as CSV lines. The constructor opens the file and keeps any open error, which
 * later calls return; addSheet must succeed before addRow, and close flushes and closes, after
 * which every call fails.
 */
#include "database/csv_workbook.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

CsvWorkbookWriter::CsvWorkbookWriter(const std::string& path)
{
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file) {
        m_openErrorCode = errno;
        m_openError = std::strerror(m_openErrorCode);
    }
}

// Closes without reporting errors when close() was never called.
CsvWorkbookWriter::~CsvWorkbookWriter()
{
    if (m_file)
        std::fclose(m_file);
}

// The name is ignored; only the first call succeeds.
bool CsvWorkbookWriter::addSheet(std::string_view)
{
    if (!m_file)
        return fail(m_openError.empty() ? "the file is closed" : m_openError, m_openErrorCode);
    if (m_hasSheet)
        return fail("a CSV file holds one table");
    m_hasSheet = true;
    return true;
}

std::string CsvWorkbookWriter::field(const WorkbookCell& cell)
{
    if (cell.type == WorkbookCell::Type::Number) {
        // A zero of either sign is printed as 0.0 so no "-0.00" appears, e.g. 15.699999809265137
        // with 2 decimals gives 15.70; without decimals, or for infinities and NaN, to_chars gives
        // the shortest round-trip form.
        char buffer[400];
        // A number with its decimals is written as it is meant: 15.7, not
        // the 15.699999809265137 of its single-precision division.
        const auto r = cell.decimals >= 0 && std::isfinite(cell.number)
                           ? std::to_chars(buffer, buffer + sizeof buffer,
                                           cell.number == 0 ? 0.0 : cell.number,
                                           std::chars_format::fixed, cell.decimals)
                           : std::to_chars(buffer, buffer + sizeof buffer, cell.number);
        return std::string(buffer, r.ptr);
    }
    if (cell.text.find_first_of(",\"\r\n") == std::string::npos)
        return cell.text;
    // Each quote is doubled inside the quotes: a"b,c becomes "a""b,c".
    std::string quoted = "\"";
    for (char c : cell.text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

bool CsvWorkbookWriter::addRow(std::span<const WorkbookCell> cells)
{
    if (!m_file || !m_hasSheet)
        return fail(m_openError.empty() ? "no table to add the row to" : m_openError,
                    m_openErrorCode);
    // The same buffer serves every row; an empty row writes only CR LF.
    m_line.clear();
    for (size_t c = 0; c < cells.size(); ++c) {
        if (c)
            m_line += ',';
        m_line += field(cells[c]);
    }
    m_line += "\r\n";
    if (std::fwrite(m_line.data(), 1, m_line.size(), m_file) != m_line.size()) {
        const int error = errno;
        return fail(std::strerror(error), error);
    }
    return true;
}

bool CsvWorkbookWriter::close()
{
    if (!m_file)
        return fail(m_openError.empty() ? "the file is closed" : m_openError, m_openErrorCode);
    // m_file is cleared first so the destructor and later calls never touch the closed handle;
    // fclose runs even when the flush failed, and then the flush's error is the one reported.
    std::FILE* f = m_file;
    m_file = nullptr;
    const bool flushed = std::fflush(f) == 0;
    const int flushError = flushed ? 0 : errno;
    const bool closed = std::fclose(f) == 0;
    const int error = flushed ? (closed ? 0 : errno) : flushError;
    if (!flushed || !closed)
        return fail(std::strerror(error), error);
    return true;
}

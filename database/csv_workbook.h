#pragma once
// Comma-separated text (.csv), UTF-8 without a byte-order mark, CR LF line
// ends (RFC 4180). One table: a second sheet is refused. Numbers are written
// in the shortest form that reads back as the same double, so a script sees
// exactly the values a workbook holds.

#include "database/workbook_writer.h"

#include <cstdio>

class CsvWorkbookWriter final : public WorkbookWriter
{
public:
    explicit CsvWorkbookWriter(const std::string& path);
    ~CsvWorkbookWriter() override;

    bool addSheet(std::string_view name) override;
    bool addRow(std::span<const WorkbookCell> cells) override;
    bool close() override;
    uint64_t maxRowsPerSheet() const override { return 0; }

    // A field as it stands in the file: quoted when it holds a comma, a
    // quote or a line break; a number with its decimals when it has any.
    static std::string field(const WorkbookCell& cell);

private:
    std::FILE* m_file = nullptr;
    std::string m_openError;
    int m_openErrorCode = 0;
    bool m_hasSheet = false;
    std::string m_line;
};

#pragma once
// Office Open XML workbooks (.xlsx) through libxlsxwriter. Rows are streamed
// to the library's temporary files (its constant-memory mode), so a day of
// one-second records does not sit in memory cell by cell.

#include "database/workbook_writer.h"

#include <array>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class XlsxWorkbookWriter final : public WorkbookWriter
{
public:
    static constexpr uint64_t kMaxRows = 1048576;

    explicit XlsxWorkbookWriter(const std::string& path);
    ~XlsxWorkbookWriter() override;

    bool addSheet(std::string_view name) override;
    bool addRow(std::span<const WorkbookCell> cells) override;
    bool close() override;
    uint64_t maxRowsPerSheet() const override { return kMaxRows; }

private:
    // The reason of a write the library's temporary file refused, 0 if none.
    int failedWriteError() const;

    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_headerFormat = nullptr;
    // The number format of each count of decimals, made when first used.
    std::array<lxw_format*, WorkbookCell::kMaxDecimals + 1> m_numberFormats{};
    uint32_t m_row = 0;
};

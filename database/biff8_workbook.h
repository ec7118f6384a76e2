#pragma once
// Excel 97-2003 workbooks (.xls): BIFF8 records in the "Workbook" stream of a
// compound document (compound_file.h). The rows are kept in memory and the
// file is laid out in close(), because the workbook globals in front of the
// sheets (the shared string table, the sheets' stream offsets) depend on all
// of them.
//
// Stream layout:
//   globals: BOF, CODEPAGE (1200 = UTF-16), WINDOW1, 5 FONTs (font index
//            4 does not exist in the format, so the fifth record, index 5,
//            is the bold one), FORMATs 164.. ("0", "0.0", ... one per count
//            of decimals), XFs (0..14 styles, 15 the normal cell, 16 the
//            bold header cell, 17.. a number with 0, 1, ... decimals),
//            STYLE, one BOUNDSHEET per sheet, SST + EXTSST, EOF
//   each sheet: BOF, INDEX, DEFCOLWIDTH, COLINFO, DIMENSIONS, blocks of up
//            to 32 rows (ROW records, then their cells: LABELSST for text,
//            NUMBER for numbers, then DBCELL), WINDOW2, EOF
// Texts are stored as UTF-16 (or as single bytes when every character is
// below U+0100, which the format allows), so any script survives.

#include "database/workbook_writer.h"

#include <unordered_map>
#include <vector>

class Biff8WorkbookWriter final : public WorkbookWriter
{
public:
    // A sheet of this format holds 65,536 rows and 256 columns.
    static constexpr uint64_t kMaxRows = 65536;
    static constexpr size_t kMaxColumns = 256;

    explicit Biff8WorkbookWriter(std::string path);

    bool addSheet(std::string_view name) override;
    bool addRow(std::span<const WorkbookCell> cells) override;
    bool close() override;
    uint64_t maxRowsPerSheet() const override { return kMaxRows; }

    // The first row of every sheet is drawn in bold (a header row).
    void setBoldFirstRow(bool bold) { m_boldFirstRow = bold; }

    // The Workbook stream as close() would write it (tests, benchmarks).
    std::vector<uint8_t> buildStream() const;

private:
    struct Cell
    {
        double number;   // Number
        uint32_t string; // Text: index into the shared string table
        bool text;
        int8_t decimals; // Number: -1 general, else its format
    };
    struct Sheet
    {
        std::u16string name;
        std::vector<std::vector<Cell>> rows;
    };

    uint32_t internString(std::string_view utf8);

    std::string m_path;
    std::vector<Sheet> m_sheets;
    std::vector<std::u16string> m_strings;
    std::unordered_map<std::u16string, uint32_t> m_stringIndex;
    uint64_t m_stringUses = 0;
    bool m_boldFirstRow = true;
    bool m_closed = false;
};

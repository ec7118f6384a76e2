#include "database/xlsx_workbook.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

XlsxWorkbookWriter::XlsxWorkbookWriter(const std::string& path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    m_book = workbook_new_opt(path.c_str(), &options);
    if (m_book) {
        m_headerFormat = workbook_add_format(m_book);
        format_set_bold(m_headerFormat);
    }
}

XlsxWorkbookWriter::~XlsxWorkbookWriter()
{
    // A workbook that was never closed (a cancelled export) is dropped
    // without writing it out.
    if (m_book)
        lxw_workbook_free(m_book);
}

bool XlsxWorkbookWriter::addSheet(std::string_view name)
{
    if (!m_book)
        return fail("the workbook could not be created");
    const std::string n(name);
    lxw_worksheet* sheet = workbook_add_worksheet(m_book, n.c_str());
    if (!sheet)
        return fail("the sheet name is not allowed");
    m_sheet = sheet;
    m_row = 0;
    return true;
}

bool XlsxWorkbookWriter::addRow(std::span<const WorkbookCell> cells)
{
    if (!m_sheet)
        return fail("no sheet to add the row to");
    if (m_row >= kMaxRows)
        return fail("the sheet is full");
    lxw_format* rowFormat = (m_row == 0) ? m_headerFormat : nullptr;
    for (size_t c = 0; c < cells.size(); ++c) {
        const WorkbookCell& cell = cells[c];
        lxw_format* format = rowFormat;
        if (cell.type == WorkbookCell::Type::Number && cell.decimals >= 0 && !format) {
            lxw_format*& f = m_numberFormats[size_t(cell.decimals)];
            if (!f) {
                f = workbook_add_format(m_book);
                format_set_num_format(f, workbook::numberFormat(cell.decimals).c_str());
            }
            format = f;
        }
        const lxw_error e =
            cell.type == WorkbookCell::Type::Text
                ? worksheet_write_string(m_sheet, m_row, lxw_col_t(c), cell.text.c_str(), format)
                : worksheet_write_number(m_sheet, m_row, lxw_col_t(c), cell.number, format);
        if (e != LXW_NO_ERROR)
            return fail(lxw_strerror(e));
    }
    if (const int error = failedWriteError(); error != 0)
        return fail(std::strerror(error), error);
    if (m_row == 0) {
        // The header stays in view while the day scrolls by; columns wide
        // enough for it.
        worksheet_freeze_panes(m_sheet, 1, 0);
        for (size_t c = 0; c < cells.size(); ++c) {
            const double width =
                cells[c].type == WorkbookCell::Type::Text ? double(cells[c].text.size()) + 2 : 10;
            worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), width < 10 ? 10 : width,
                                 nullptr);
        }
    }
    ++m_row;
    return true;
}

bool XlsxWorkbookWriter::close()
{
    if (!m_book)
        return fail("the workbook could not be created");
    if (const int error = failedWriteError(); error != 0)
        return fail(std::strerror(error), error);
    lxw_workbook* book = m_book;
    m_book = nullptr;
    errno = 0;
    const lxw_error e = workbook_close(book);
    if (e != LXW_NO_ERROR)
        return fail(lxw_strerror(e));
    // The library copies each sheet through temporary files of its own
    // without looking at what their writes return: a full disk or a
    // file-size limit would end in a workbook with its sheets cut short,
    // reported as written. Such a refused write leaves its reason in errno,
    // and these values come from nothing else.
    if (const int error = errno; error == EFBIG || error == ENOSPC || error == EDQUOT ||
                                  error == EIO)
        return fail(std::strerror(error), error);
    return true;
}

int XlsxWorkbookWriter::failedWriteError() const
{
    // Rows go to the sheet's temporary file as they are added; a write
    // refused there (unchecked by the library) shows on the stream.
    if (m_sheet && m_sheet->file && std::ferror(m_sheet->file))
        return errno != 0 ? errno : EIO;
    return 0;
}

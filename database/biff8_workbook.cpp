#include "database/biff8_workbook.h"

#include "database/compound_file.h"

#include <algorithm>
#include <cstring>

namespace {

// Record ids.
constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kCodepage = 0x0042;
constexpr uint16_t kWindow1 = 0x003D;
constexpr uint16_t kFont = 0x0031;
constexpr uint16_t kXf = 0x00E0;
constexpr uint16_t kFormat = 0x041E;
constexpr uint16_t kStyle = 0x0293;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kSst = 0x00FC;
constexpr uint16_t kExtSst = 0x00FF;
constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kIndex = 0x020B;
constexpr uint16_t kDefColWidth = 0x0055;
constexpr uint16_t kColInfo = 0x007D;
constexpr uint16_t kDimensions = 0x0200;
constexpr uint16_t kRow = 0x0208;
constexpr uint16_t kNumber = 0x0203;
constexpr uint16_t kLabelSst = 0x00FD;
constexpr uint16_t kDbCell = 0x00D7;
constexpr uint16_t kWindow2 = 0x023E;

// Data of one record at most; longer data go on in CONTINUE records.
constexpr size_t kMaxRecordData = 8224;
constexpr uint32_t kRowsPerBlock = 32;
constexpr uint16_t kXfNormal = 15;
constexpr uint16_t kXfHeader = 16;
// XF 17 + d shows a number with d decimals, through FORMAT 164 + d (the
// first number a workbook's own formats may take).
constexpr uint16_t kXfFirstNumber = 17;
constexpr uint16_t kFirstOwnFormat = 164;
constexpr uint16_t kRowRecordSize = 4 + 16;
// A cell text holds at most this many characters.
constexpr size_t kMaxTextLength = 32767;

class Out
{
public:
    std::vector<uint8_t> bytes;

    size_t size() const { return bytes.size(); }
    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v)
    {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void f64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            bytes.push_back(uint8_t(bits >> (8 * i)));
    }
    void patch32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = uint8_t(v >> (8 * i));
    }
    // Starts a record; returns where it starts, for end().
    size_t begin(uint16_t id)
    {
        const size_t at = bytes.size();
        u16(id);
        u16(0);
        return at;
    }
    void end(size_t at)
    {
        const size_t length = bytes.size() - at - 4;
        bytes[at + 2] = uint8_t(length);
        bytes[at + 3] = uint8_t(length >> 8);
    }
    size_t dataLength(size_t at) const { return bytes.size() - at - 4; }
};

bool fitsInOneByte(const std::u16string& s)
{
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x100; });
}

void chars(Out& out, const std::u16string& s, size_t from, size_t count, bool wide)
{
    for (size_t i = from; i < from + count; ++i) {
        if (wide)
            out.u16(uint16_t(s[i]));
        else
            out.u8(uint8_t(s[i]));
    }
}

// A short string (8-bit length), as sheet and font names are stored.
void shortString(Out& out, const std::u16string& s)
{
    const bool wide = !fitsInOneByte(s);
    out.u8(uint8_t(s.size()));
    out.u8(wide ? 1 : 0);
    chars(out, s, 0, s.size(), wide);
}

void bof(Out& out, uint16_t type)
{
    const size_t r = out.begin(kBof);
    out.u16(0x0600); // BIFF8
    out.u16(type);   // 0x0005 workbook globals, 0x0010 worksheet
    out.u16(0x0DBB); // build
    out.u16(0x07CC); // year
    out.u32(0);      // file history flags
    out.u32(0x0006); // lowest version that can read it: BIFF8
    out.end(r);
}

void eof(Out& out)
{
    out.end(out.begin(kEof));
}

void font(Out& out, bool bold)
{
    const size_t r = out.begin(kFont);
    out.u16(200);    // 10 points, in twentieths
    out.u16(0);      // not italic, not struck out
    out.u16(0x7FFF); // the window text colour
    out.u16(bold ? 700 : 400);
    out.u16(0); // no super- or subscript
    out.u8(0);  // not underlined
    out.u8(2);  // family: swiss
    out.u8(0);  // character set: ANSI (the name; the cells carry UTF-16)
    out.u8(0);
    shortString(out, u"Arial");
    out.end(r);
}

void xf(Out& out, uint16_t fontIndex, bool style, uint8_t usedAttributes, uint16_t format = 0)
{
    const size_t r = out.begin(kXf);
    out.u16(fontIndex);
    out.u16(format); // 0: General
    // Locked; a style XF has the style bit and no parent (0xFFF), a cell XF
    // the Normal style (0) as its parent.
    out.u16(style ? 0xFFF5 : 0x0001);
    out.u8(0x20); // aligned at the bottom, general horizontal alignment
    out.u8(0);
    out.u8(0);
    out.u8(usedAttributes);
    out.u32(0);
    out.u32(0);
    out.u16(0x20C0); // pattern colours: the system's window colours
    out.end(r);
}

} // namespace

Biff8WorkbookWriter::Biff8WorkbookWriter(std::string path) : m_path(std::move(path)) {}

bool Biff8WorkbookWriter::addSheet(std::string_view name)
{
    if (m_closed)
        return fail("the workbook is already closed");
    std::u16string n = workbook::utf16FromUtf8(name);
    // A sheet name holds at most 31 characters.
    if (n.empty() || n.size() > 31)
        return fail("a sheet name must have 1 to 31 characters");
    m_sheets.push_back({std::move(n), {}});
    return true;
}

uint32_t Biff8WorkbookWriter::internString(std::string_view utf8)
{
    ++m_stringUses;
    std::u16string s = workbook::utf16FromUtf8(utf8);
    if (s.size() > kMaxTextLength)
        s.resize(kMaxTextLength);
    const auto [it, added] = m_stringIndex.try_emplace(std::move(s), uint32_t(m_strings.size()));
    if (added)
        m_strings.push_back(it->first);
    return it->second;
}

bool Biff8WorkbookWriter::addRow(std::span<const WorkbookCell> cells)
{
    if (m_closed)
        return fail("the workbook is already closed");
    if (m_sheets.empty())
        return fail("no sheet to add the row to");
    Sheet& sheet = m_sheets.back();
    if (sheet.rows.size() >= kMaxRows)
        return fail("the sheet is full (65,536 rows)");
    if (cells.size() > kMaxColumns)
        return fail("a row has more than 256 cells");
    std::vector<Cell> row;
    row.reserve(cells.size());
    for (const WorkbookCell& c : cells) {
        if (c.type == WorkbookCell::Type::Text)
            row.push_back({0.0, internString(c.text), true, -1});
        else
            row.push_back({c.number, 0, false, int8_t(c.decimals)});
    }
    sheet.rows.push_back(std::move(row));
    return true;
}

std::vector<uint8_t> Biff8WorkbookWriter::buildStream() const
{
    // Globals. The sheets' offsets in BOUNDSHEET are patched once known.
    Out g;
    bof(g, 0x0005);
    {
        const size_t r = g.begin(kCodepage);
        g.u16(1200); // texts are UTF-16
        g.end(r);
    }
    {
        const size_t r = g.begin(kWindow1);
        g.u16(0);
        g.u16(0);
        g.u16(0x3A5C); // window size, in twips
        g.u16(0x23BE);
        g.u16(0x0038); // scroll bars and sheet tabs shown
        g.u16(0);      // first sheet active
        g.u16(0);
        g.u16(1);
        g.u16(0x0258); // tab bar takes 60 % of the width
        g.end(r);
    }
    for (int i = 0; i < 4; ++i)
        font(g, false);
    font(g, true); // index 5
    for (int d = 0; d <= WorkbookCell::kMaxDecimals; ++d) {
        const size_t r = g.begin(kFormat);
        const std::string code = workbook::numberFormat(d);
        g.u16(uint16_t(kFirstOwnFormat + d));
        g.u16(uint16_t(code.size())); // a string of 8-bit characters
        g.u8(0);
        for (char ch : code)
            g.u8(uint8_t(ch));
        g.end(r);
    }
    xf(g, 0, true, 0x00);
    for (int i = 1; i < 15; ++i)
        xf(g, 0, true, 0xF4);
    xf(g, 0, false, 0x00); // 15: normal cell
    xf(g, 5, false, 0x08); // 16: header cell, its own font
    // 17..: numbers with their decimals, their own number format.
    for (int d = 0; d <= WorkbookCell::kMaxDecimals; ++d)
        xf(g, 0, false, 0x04, uint16_t(kFirstOwnFormat + d));
    {
        const size_t r = g.begin(kStyle);
        g.u16(0x8000); // built-in style on XF 0
        g.u8(0);       // Normal
        g.u8(0xFF);
        g.end(r);
    }
    std::vector<size_t> sheetOffsetAt;
    for (const Sheet& sheet : m_sheets) {
        const size_t r = g.begin(kBoundSheet);
        sheetOffsetAt.push_back(g.size());
        g.u32(0);
        g.u8(0); // visible
        g.u8(0); // worksheet
        shortString(g, sheet.name);
        g.end(r);
    }

    // Shared strings. A string is never split before its first character;
    // when it does not fit, the rest goes on in a CONTINUE record that
    // starts with the string's option byte, as readers expect.
    const uint32_t bucketSize = std::max<uint32_t>(8, uint32_t((m_strings.size() + 127) / 128));
    std::vector<std::pair<uint32_t, uint16_t>> buckets;
    {
        size_t rec = g.begin(kSst);
        g.u32(uint32_t(m_stringUses));
        g.u32(uint32_t(m_strings.size()));
        for (size_t i = 0; i < m_strings.size(); ++i) {
            const std::u16string& s = m_strings[i];
            const bool wide = !fitsInOneByte(s);
            const size_t charSize = wide ? 2 : 1;
            if (g.dataLength(rec) + 3 + (s.empty() ? 0 : charSize) > kMaxRecordData) {
                g.end(rec);
                rec = g.begin(kContinue);
            }
            if (i % bucketSize == 0)
                buckets.emplace_back(uint32_t(g.size()), uint16_t(g.size() - rec));
            g.u16(uint16_t(s.size()));
            g.u8(wide ? 1 : 0);
            size_t done = 0;
            while (done < s.size()) {
                size_t room = (kMaxRecordData - g.dataLength(rec)) / charSize;
                if (room == 0) {
                    g.end(rec);
                    rec = g.begin(kContinue);
                    g.u8(wide ? 1 : 0);
                    room = (kMaxRecordData - 1) / charSize;
                }
                const size_t n = std::min(room, s.size() - done);
                chars(g, s, done, n, wide);
                done += n;
            }
        }
        g.end(rec);
    }
    {
        const size_t r = g.begin(kExtSst);
        g.u16(uint16_t(bucketSize));
        for (const auto& [position, offset] : buckets) {
            g.u32(position);
            g.u16(offset);
            g.u16(0);
        }
        g.end(r);
    }
    eof(g);

    Out out;
    out.bytes = std::move(g.bytes);
    for (size_t si = 0; si < m_sheets.size(); ++si) {
        const Sheet& sheet = m_sheets[si];
        out.patch32(sheetOffsetAt[si], uint32_t(out.size()));
        bof(out, 0x0010);

        const uint32_t rows = uint32_t(sheet.rows.size());
        size_t columns = 0;
        for (const auto& row : sheet.rows)
            columns = std::max(columns, row.size());
        const uint32_t blocks = (rows + kRowsPerBlock - 1) / kRowsPerBlock;

        const size_t index = out.begin(kIndex);
        out.u32(0);
        out.u32(0);    // first row
        out.u32(rows); // last row + 1
        const size_t defColWidthAt = out.size();
        out.u32(0);
        const size_t dbCellsAt = out.size();
        for (uint32_t b = 0; b < blocks; ++b)
            out.u32(0);
        out.end(index);

        out.patch32(defColWidthAt, uint32_t(out.size()));
        {
            const size_t r = out.begin(kDefColWidth);
            out.u16(8);
            out.end(r);
        }
        // Columns as wide as the first row's texts, so a header reads whole.
        if (!sheet.rows.empty()) {
            const auto& first = sheet.rows.front();
            for (size_t c = 0; c < first.size(); ++c) {
                size_t width = 10;
                if (first[c].text)
                    width = std::clamp<size_t>(m_strings[first[c].string].size() + 2, 10, 60);
                const size_t r = out.begin(kColInfo);
                out.u16(uint16_t(c));
                out.u16(uint16_t(c));
                out.u16(uint16_t(width * 256));
                out.u16(kXfNormal);
                out.u16(0);
                out.u16(0);
                out.end(r);
            }
        }
        {
            const size_t r = out.begin(kDimensions);
            out.u32(0);
            out.u32(rows);
            out.u16(0);
            out.u16(uint16_t(columns));
            out.u16(0);
            out.end(r);
        }

        for (uint32_t b = 0; b < blocks; ++b) {
            const uint32_t firstRow = b * kRowsPerBlock;
            const uint32_t endRow = std::min(rows, firstRow + kRowsPerBlock);
            const size_t rowsStart = out.size();
            for (uint32_t rw = firstRow; rw < endRow; ++rw) {
                const size_t r = out.begin(kRow);
                out.u16(uint16_t(rw));
                out.u16(0);
                out.u16(uint16_t(sheet.rows[rw].size()));
                out.u16(0x00FF); // default height
                out.u16(0);
                out.u16(0);
                out.u32(0x000F0100); // XF 15, the flag the format requires
                out.end(r);
            }
            std::vector<size_t> firstCells;
            for (uint32_t rw = firstRow; rw < endRow; ++rw) {
                firstCells.push_back(out.size());
                const uint16_t xfIndex = (rw == 0 && m_boldFirstRow) ? kXfHeader : kXfNormal;
                const auto& row = sheet.rows[rw];
                for (size_t c = 0; c < row.size(); ++c) {
                    if (row[c].text) {
                        const size_t r = out.begin(kLabelSst);
                        out.u16(uint16_t(rw));
                        out.u16(uint16_t(c));
                        out.u16(xfIndex);
                        out.u32(row[c].string);
                        out.end(r);
                    } else {
                        const size_t r = out.begin(kNumber);
                        out.u16(uint16_t(rw));
                        out.u16(uint16_t(c));
                        out.u16(row[c].decimals >= 0 && xfIndex == kXfNormal
                                    ? uint16_t(kXfFirstNumber + row[c].decimals)
                                    : xfIndex);
                        out.f64(row[c].number);
                        out.end(r);
                    }
                }
            }
            // DBCELL: back to the block's first ROW record, then each row's
            // first cell, the first relative to the second ROW record.
            const size_t dbCell = out.size();
            out.patch32(dbCellsAt + 4 * b, uint32_t(dbCell));
            const size_t r = out.begin(kDbCell);
            out.u32(uint32_t(dbCell - rowsStart));
            size_t previous = rowsStart + kRowRecordSize;
            for (size_t at : firstCells) {
                out.u16(uint16_t(at - previous));
                previous = at;
            }
            out.end(r);
        }

        {
            const size_t r = out.begin(kWindow2);
            // Gridlines, headers, zeros, automatic colour, outline symbols;
            // the first sheet is the selected, shown one.
            out.u16(si == 0 ? 0x06B6 : 0x00B6);
            out.u16(0);
            out.u16(0);
            out.u32(64); // gridline colour: automatic
            out.u16(0);
            out.u16(0);
            out.u32(0);
            out.end(r);
        }
        eof(out);
    }
    return std::move(out.bytes);
}

bool Biff8WorkbookWriter::close()
{
    if (m_closed)
        return fail("the workbook is already closed");
    m_closed = true;
    if (m_sheets.empty())
        return fail("a workbook needs at least one sheet");
    std::string why;
    int error = 0;
    if (!compound_file::write(m_path, "Workbook", buildStream(), &why, &error))
        return fail(why, error);
    return true;
}

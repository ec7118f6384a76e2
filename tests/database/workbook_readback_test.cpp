// Exported days read back by readers we did not write: libfreexl (C) and
// xlrd for .xls, openpyxl for .xlsx, Python's csv module for .csv. Each
// checks the sheets, the header in the operator's language, the cell types,
// the values exact to the double, the link column and the number format of
// each column.

#include "database/biff8_workbook.h"
#include "database/day_export.h"
#include "export_fixture.h"
#include "foundation/language.h"

#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <freexl.h>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace export_fixture;

namespace {

// One cell as a reader reported it: a number sets number and value, a text fills text, and a cell
// of any other type keeps both defaults (number false, text empty).
struct Value
{
    bool number = false;
    double value = 0;
    QString text;
};

// What one reader saw of one sheet. rows counts the header row too. picked holds full rows only
// for the requested 0-based indices, with 0 being the header. types and formats are keyed by
// column and collect every distinct label seen, so a column of mixed cells shows more than one
// entry.
struct SheetSeen
{
    QString name;
    uint64_t rows = 0;
    int cols = 0;
    std::map<uint64_t, std::vector<Value>> picked;
    std::map<int, std::set<QString>> types;   // below the header row
    std::map<int, std::set<QString>> formats; // number formats, ditto
};

// FreeXl is read in-process by readFreeXl; the other three go through readWithPython under the
// module name chosen in readPython.
enum class Reader { FreeXl, Xlrd, Openpyxl, Csv };

// Opens the file with libfreexl, walks every cell of every sheet in order, labels each data cell
// number, text or other, and keeps the rows whose index is in wanted. It fills no formats, so
// format checks apply only to the Python readers. If the open fails, it returns no sheets. If the
// info call fails, count stays 0 and no sheets come back. An unreadable cell ends only its row;
// the partial row is still kept, later rows are still read, and *error holds the last failure.
std::vector<SheetSeen> readFreeXl(const QString& path, const std::vector<uint64_t>& wanted,
                                  QString* error)
{
    std::vector<SheetSeen> sheets;
    const void* handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
        *error = QStringLiteral("freexl_open failed");
        return sheets;
    }
    unsigned int count = 0;
    const int info = freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    if (info != FREEXL_OK)
        *error = QStringLiteral("freexl_get_info failed: %1").arg(info);
    for (unsigned short s = 0; s < count; ++s) {
        SheetSeen seen;
        const char* name = nullptr;
        freexl_get_worksheet_name(handle, s, &name);
        seen.name = QString::fromUtf8(name);
        // Dimensions and cell values come from the active worksheet, so it is selected before
        // either is read.
        freexl_select_active_worksheet(handle, s);
        unsigned int rows = 0;
        unsigned short cols = 0;
        freexl_worksheet_dimensions(handle, &rows, &cols);
        seen.rows = rows;
        seen.cols = cols;
        for (unsigned int r = 0; r < rows; ++r) {
            // A linear search for each row is fine because wanted holds only a handful of indices.
            const bool keep = std::find(wanted.begin(), wanted.end(), r) != wanted.end();
            std::vector<Value> row;
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK) {
                    *error = QStringLiteral("cell %1,%2 unreadable").arg(r).arg(c);
                    break;
                }
                Value v;
                QString type = QStringLiteral("other");
                // Stored integers and doubles both count as numbers, so the test compares values
                // however the writer stored them.
                if (cell.type == FREEXL_CELL_DOUBLE) {
                    v.number = true;
                    v.value = cell.value.double_value;
                    type = QStringLiteral("number");
                } else if (cell.type == FREEXL_CELL_INT) {
                    v.number = true;
                    v.value = cell.value.int_value;
                    type = QStringLiteral("number");
                } else if (cell.type == FREEXL_CELL_TEXT || cell.type == FREEXL_CELL_SST_TEXT) {
                    v.text = QString::fromUtf8(cell.value.text_value);
                    type = QStringLiteral("text");
                }
                // Row 0 is the header; its text cells would add "text" to every column's set and
                // break the per-column type checks.
                if (r > 0)
                    seen.types[c].insert(type);
                row.push_back(v);
            }
            if (keep)
                seen.picked[r] = row;
        }
        sheets.push_back(seen);
    }
    freexl_close(handle);
    return sheets;
}

// Passes the wanted indices as strings to readWithPython and rebuilds SheetSeen from the returned
// JSON. The JSON has a sheets array with name, rows and cols, types and formats keyed by
// column-number strings, and picked keyed by row-number strings. An error from readWithPython
// passes through in *error; an object without sheets yields an empty vector.
std::vector<SheetSeen> readPython(Reader reader, const QString& path,
                                  const std::vector<uint64_t>& wanted, QString* error)
{
    QStringList rows;
    for (uint64_t r : wanted)
        rows << QString::number(r);
    // Any reader other than Xlrd or Openpyxl maps to "csv".
    const QString name = reader == Reader::Xlrd       ? QStringLiteral("xlrd")
                         : reader == Reader::Openpyxl ? QStringLiteral("openpyxl")
                                                      : QStringLiteral("csv");
    const QJsonObject book = readWithPython(name, path, rows, error);
    std::vector<SheetSeen> sheets;
    for (const QJsonValue& s : book.value(QStringLiteral("sheets")).toArray()) {
        const QJsonObject o = s.toObject();
        SheetSeen seen;
        seen.name = o.value(QStringLiteral("name")).toString();
        seen.rows = uint64_t(o.value(QStringLiteral("rows")).toInteger());
        seen.cols = o.value(QStringLiteral("cols")).toInt();
        const QJsonObject types = o.value(QStringLiteral("types")).toObject();
        for (auto it = types.begin(); it != types.end(); ++it)
            for (const QJsonValue& t : it.value().toArray())
                seen.types[it.key().toInt()].insert(t.toString());
        const QJsonObject formats = o.value(QStringLiteral("formats")).toObject();
        for (auto it = formats.begin(); it != formats.end(); ++it)
            for (const QJsonValue& f : it.value().toArray())
                seen.formats[it.key().toInt()].insert(f.toString());
        const QJsonObject picked = o.value(QStringLiteral("picked")).toObject();
        for (auto it = picked.begin(); it != picked.end(); ++it) {
            std::vector<Value> row;
            const QJsonArray cells = it.value().toArray();
            for (int c = 0; c < cells.size(); ++c) {
                Value v;
                const QString text = cells[c].toString();
                // Numbers come as Python reprs, which read back to the same double.
                const bool numeric = it.key() != QLatin1String("0") && c >= 2;
                if (numeric) {
                    v.number = true;
                    v.value = text.toDouble();
                } else {
                    v.text = text;
                }
                row.push_back(v);
            }
            seen.picked[it.key().toULongLong()] = row;
        }
        sheets.push_back(seen);
    }
    return sheets;
}

// One parameterised run. name becomes the test's suffix, records is how many records the day file
// gets, and language goes to CLanguage::setLanguage to pick the header texts. The cases whose
// names end in Russian pass 0.
struct Case
{
    const char* name;
    WorkbookFormat format;
    Reader reader;
    uint64_t records;
    int language;
};

class WorkbookReadback : public ::testing::TestWithParam<Case>
{
};

// Writes a day file, exports it, reads it back with the chosen reader and checks every sheet. The
// order is fixed: the expected split must be known before reading, because it decides which rows
// to request.
TEST_P(WorkbookReadback, SheetsHeaderTypesAndValues)
{
    const Case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dayFile = dir.filePath(QStringLiteral("07032024.db"));
    ASSERT_TRUE(writeDayFile(dayFile, c.records));
    CLanguage language;
    language.setLanguage(c.language);
    const QString target = dir.filePath(QStringLiteral("Table_07032024.") +
                                        QString::fromLatin1(workbook::extension(c.format)));

    // The same headerTexts(language) list is compared with row 0 of each sheet below.
    const day_export::Result result =
        day_export::run({dayFile, target, c.format, day_export::headerTexts(language), {}});
    ASSERT_EQ(result.status, day_export::Status::Written) << result.detail;
    EXPECT_EQ(result.records, c.records);

    // Data rows per sheet: a .xls sheet holds 65,536 rows, one of them the header.
    const uint64_t perSheet = c.format == WorkbookFormat::Xls ? 65535 : c.records + 1;
    // Example: 86400 records as .xls give {65535, 20865}. For 0 records the empty() test lets the
    // loop run once and push 0, so one header-only sheet is expected. .xlsx and .csv always yield
    // a single entry, since perSheet exceeds records.
    std::vector<uint64_t> expectedRows; // data rows of each sheet
    for (uint64_t left = c.records; left > 0 || expectedRows.empty();) {
        const uint64_t n = std::min(left, perSheet);
        expectedRows.push_back(n);
        left -= n;
    }
    // Header, the first two data rows, and the last data row of each sheet. A repeated index (1
    // for a one-record sheet, 0 for an empty one) is harmless.
    std::vector<uint64_t> wanted{0, 1, 2};
    for (uint64_t n : expectedRows)
        wanted.push_back(n); // the last data row of a sheet

    QString error;
    const std::vector<SheetSeen> sheets = c.reader == Reader::FreeXl
                                              ? readFreeXl(target, wanted, &error)
                                              : readPython(c.reader, target, wanted, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(sheets.size(), expectedRows.size());

    const QStringList header = day_export::headerTexts(language);
    // Record index of the current sheet's first data row, so data row r maps to record firstRecord
    // + r - 1. In a full day, row 1 of the second sheet is record 65535.
    uint64_t firstRecord = 0;
    for (size_t s = 0; s < sheets.size(); ++s) {
        const SheetSeen& sheet = sheets[s];
        SCOPED_TRACE("sheet " + std::to_string(s));
        // A .csv has no sheet names to check, though its reader still reports one sheet.
        if (c.format != WorkbookFormat::Csv) {
            EXPECT_EQ(sheet.name, QStringLiteral("Table%1").arg(s + 1));
        }
        EXPECT_EQ(sheet.rows, expectedRows[s] + 1);
        EXPECT_EQ(sheet.cols, day_export::kColumnCount);
        ASSERT_TRUE(sheet.picked.count(0));
        QStringList seenHeader;
        for (const Value& v : sheet.picked.at(0))
            seenHeader << v.text;
        EXPECT_EQ(seenHeader, header);
        // A header-only sheet has empty type maps, and at() would throw, so type and format checks
        // need at least one data row.
        if (expectedRows[s] > 0) {
            EXPECT_EQ(sheet.types.at(0), std::set<QString>{QStringLiteral("text")});
            EXPECT_EQ(sheet.types.at(1), std::set<QString>{QStringLiteral("text")});
            for (int col = 2; col < day_export::kColumnCount; ++col)
                EXPECT_EQ(sheet.types.at(col), std::set<QString>{QStringLiteral("number")}) << col;
            // Each value column shows its measurement's decimals, the link
            // column whole numbers (the readers of .xls and .xlsx tell).
            if (c.reader == Reader::Xlrd || c.reader == Reader::Openpyxl) {
                // Value columns run from 2 to 15. k from 5 to 8 (columns 7 to 10) is the
                // one-decimal group, the same k range that gets divider 10 below. Column 16 is the
                // link column.
                for (int k = 0; k < 14; ++k) {
                    const QString format =
                        (k >= 5 && k <= 8) ? QStringLiteral("0.0") : QStringLiteral("0");
                    EXPECT_EQ(sheet.formats.at(2 + k), std::set<QString>{format}) << k;
                }
                EXPECT_EQ(sheet.formats.at(16), std::set<QString>{QStringLiteral("0")});
            }
        }
        for (const auto& [row, cells] : sheet.picked) {
            if (row == 0)
                continue;
            const uint64_t record = firstRecord + row - 1;
            SCOPED_TRACE("record " + std::to_string(record));
            ASSERT_EQ(cells.size(), size_t(day_export::kColumnCount));
            EXPECT_EQ(cells[0].text, QStringLiteral("07.03.2024"));
            EXPECT_EQ(cells[1].text, timeText(record));
            for (int k = 0; k < 14; ++k) {
                const int divider = (k >= 5 && k <= 8) ? 10 : 1;
                // The raw value divided in float and then widened to double, which is the exact
                // double .xls carries. For record 0, column 7 this is 15.699999809265137 (pinned
                // at 261), while .csv rounds it to one decimal and gets 15.7.
                double expected = double(float(rawValue(record, k)) / float(divider));
                // .csv has no number formats: it holds each value as meant,
                // with its measurement's decimals (15.7).
                if (c.format == WorkbookFormat::Csv)
                    expected = QString::number(expected, 'f', divider == 10 ? 1 : 0).toDouble();
                // libxlsxwriter prints numbers with 16 significant digits
                // ("%.16G"), one short of what every double needs to read back
                // exactly; .xls carries the exact double.
                if (c.format == WorkbookFormat::Xlsx) {
                    // The tolerance scales with the value, so an expected 0 must still match
                    // exactly.
                    EXPECT_NEAR(cells[2 + k].value, expected, std::abs(expected) * 1e-15)
                        << "column " << k;
                } else {
                    EXPECT_EQ(cells[2 + k].value, expected) << "column " << k;
                }
            }
            // The link column: the fixture's records alternate, gaps first.
            EXPECT_EQ(cells[16].value, double(record % 2));
            // Pins the widened-float double itself, so a writer that rounded to 15.7 before
            // storing would fail here.
            if (record == 0 && c.format == WorkbookFormat::Xls) {
                EXPECT_EQ(cells[7].value, 15.699999809265137);
            }
            if (record == 0 && c.format == WorkbookFormat::Csv) {
                EXPECT_EQ(cells[7].value, 15.7);
            }
        }
        // Moves on to the next sheet; its first data row continues where this sheet ended.
        firstRecord += expectedRows[s];
    }
    if (c.records == 86400 && c.format == WorkbookFormat::Xls) {
        // The first sheet ends with the record of 18:12:14; nothing is cut.
        EXPECT_EQ(sheets[0].picked.at(65535)[1].text, QStringLiteral("18:12:14"));
        // Row 65535 of the first sheet is record 65534. Row 1 of the second sheet is record 65535,
        // and its row 20865 is record 86399, the last of 86400.
        EXPECT_EQ(sheets[1].picked.at(1)[1].text, QStringLiteral("18:12:15"));
        EXPECT_EQ(sheets[1].picked.at(20865)[1].text, QStringLiteral("23:59:59"));
    }
}

// FullSheet, at 65535 records, exactly fills one .xls sheet; FullDay spills into a second. The
// lambda names each test after Case::name.
INSTANTIATE_TEST_SUITE_P(
    Formats, WorkbookReadback,
    ::testing::Values(Case{"XlsFreeXlEmpty", WorkbookFormat::Xls, Reader::FreeXl, 0, 1},
                      Case{"XlsFreeXlOneRowRussian", WorkbookFormat::Xls, Reader::FreeXl, 1, 0},
                      Case{"XlsFreeXlFullSheet", WorkbookFormat::Xls, Reader::FreeXl, 65535, 1},
                      Case{"XlsFreeXlFullDay", WorkbookFormat::Xls, Reader::FreeXl, 86400, 0},
                      Case{"XlsXlrdEmptyRussian", WorkbookFormat::Xls, Reader::Xlrd, 0, 0},
                      Case{"XlsXlrdOneRow", WorkbookFormat::Xls, Reader::Xlrd, 1, 1},
                      Case{"XlsXlrdFullSheet", WorkbookFormat::Xls, Reader::Xlrd, 65535, 0},
                      Case{"XlsXlrdFullDay", WorkbookFormat::Xls, Reader::Xlrd, 86400, 1},
                      Case{"XlsxOpenpyxlEmpty", WorkbookFormat::Xlsx, Reader::Openpyxl, 0, 1},
                      Case{"XlsxOpenpyxlOneRowRussian", WorkbookFormat::Xlsx, Reader::Openpyxl, 1,
                           0},
                      Case{"XlsxOpenpyxlFullDay", WorkbookFormat::Xlsx, Reader::Openpyxl, 86400, 1},
                      Case{"CsvRussian", WorkbookFormat::Csv, Reader::Csv, 300, 0}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Many distinct texts cross the 8,224-byte limit of a record: the shared
// string table goes on in CONTINUE records, strings split across two of
// them, and the readers still see every text whole. A text longer than a
// whole record is split several times (xlrd only: libfreexl 1.0.6 now and
// then fails to open such a file without saying why).
std::vector<std::string> writeTexts(const std::string& path, bool withHugeText)
{
    // Makes 3000 distinct texts whose 0 to 16 trailing x's vary their lengths, optionally adds a
    // 20,000-character text ending in a non-Latin letter, and writes each as one row in column 0
    // of a single .xls sheet. Texts come back in row order, so row r holds texts[r]. Failures are
    // EXPECTs, so writing goes on after one.
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i)
        texts.push_back("Строка " + std::to_string(i) + std::string(size_t(i % 17), 'x'));
    if (withHugeText)
        texts.push_back(std::string(20000, 'y') + "Ж");
    auto writer = makeWorkbookWriter(WorkbookFormat::Xls, path);
    EXPECT_TRUE(writer->addSheet("Table1"));
    for (const std::string& t : texts)
        EXPECT_TRUE(writer->addRow(std::vector{WorkbookCell::ofText(t)}));
    EXPECT_TRUE(writer->close()) << writer->errorText();
    return texts;
}

TEST(Biff8Writer, SharedStringsAcrossContinueRecords)
{
    QTemporaryDir dir;
    const QString shortPath = dir.filePath(QStringLiteral("short.xls"));
    const auto texts = writeTexts(QFile::encodeName(shortPath).toStdString(), false);
    QString error;
    // The first row, one in the middle, and the last two rows, the latter near the end of the
    // string table.
    const auto freexl = readFreeXl(shortPath, {0, 1500, 2998, 2999}, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(freexl.size(), 1u);
    // There is no header row here, so the row count equals the number of texts.
    EXPECT_EQ(freexl[0].rows, texts.size());
    for (uint64_t r : {0, 1500, 2998, 2999})
        EXPECT_EQ(freexl[0].picked.at(r)[0].text, QString::fromStdString(texts[r])) << r;

    const QString hugePath = dir.filePath(QStringLiteral("huge.xls"));
    const auto all = writeTexts(QFile::encodeName(hugePath).toStdString(), true);
    // No rows are requested. The asserts below expect picked to hold every row anyway, each under
    // its row number.
    const QJsonObject book = readWithPython(QStringLiteral("xlrd"), hugePath, {}, &error);
    const QJsonObject picked =
        book.value(QStringLiteral("sheets"))[0][QStringLiteral("picked")].toObject();
    ASSERT_EQ(picked.size(), int(all.size())) << error.toStdString();
    for (size_t r = 0; r < all.size(); ++r)
        ASSERT_EQ(picked.value(QString::number(r))[0].toString(), QString::fromStdString(all[r]))
            << r;
}

// Each refusal must return false without writing: a row before any sheet, a 32-character sheet
// name, and a 257-cell row. Then exactly kMaxRows rows are accepted and one more is refused with
// an error text set.
TEST(Biff8Writer, RefusesWhatTheFormatCannotHold)
{
    QTemporaryDir dir;
    Biff8WorkbookWriter writer(
        QFile::encodeName(dir.filePath(QStringLiteral("f.xls"))).toStdString());
    EXPECT_FALSE(writer.addRow(std::vector{WorkbookCell::ofNumber(1)})); // no sheet yet
    EXPECT_FALSE(writer.addSheet(std::string(32, 'n')));
    ASSERT_TRUE(writer.addSheet("Table1"));
    EXPECT_FALSE(writer.addRow(std::vector<WorkbookCell>(257, WorkbookCell::ofNumber(1))));
    const std::vector row{WorkbookCell::ofNumber(1)};
    for (uint64_t i = 0; i < Biff8WorkbookWriter::kMaxRows; ++i)
        ASSERT_TRUE(writer.addRow(row));
    EXPECT_FALSE(writer.addRow(row));
    EXPECT_FALSE(writer.errorText().empty());
}

} // namespace

namespace {

// A third reader when LibreOffice is installed (libreoffice-calc-nogui):
// Calc converts the first sheet of a full day to CSV, which must hold the
// header and all 65,535 rows of Table1. Calc prints numbers as it shows
// them: with each column's number format, 15.7, and the link as 0 or 1.
TEST(LibreOfficeReadback, FirstSheetOfAFullDay)
{
    // The reader is optional: with no executable on the path, the test is skipped rather than
    // failed.
    const QString office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed (apt-get install libreoffice-calc-nogui); "
                        "this reader is skipped";
    QTemporaryDir dir;
    const QString day = dir.filePath(QStringLiteral("07032024.db"));
    ASSERT_TRUE(writeDayFile(day, 86400));
    // The header is compared with headerTexts of this same object, so the check holds whatever
    // language it starts with.
    CLanguage russian;
    const QString book = dir.filePath(QStringLiteral("Table_07032024.xls"));
    ASSERT_EQ(
        day_export::run({day, book, WorkbookFormat::Xls, day_export::headerTexts(russian), {}})
            .status,
        day_export::Status::Written);

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Pointing HOME at the temporary directory gives Calc a fresh profile, separate from the
    // user's.
    env.insert(QStringLiteral("HOME"), dir.path()); // a profile of its own
    p.setProcessEnvironment(env);
    // Converts the exported book into a csv subdirectory; the read below expects the output named
    // after the book with a .csv extension.
    p.start(office, {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                     QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                     QStringLiteral("--outdir"), dir.filePath(QStringLiteral("csv")), book});
    // Waits up to three minutes; the exit code is not checked, so a failed conversion shows up as
    // the row-count assertion failing.
    ASSERT_TRUE(p.waitForFinished(180000));
    QString error;
    const QJsonObject csv = readWithPython(
        QStringLiteral("csv"), dir.filePath(QStringLiteral("csv/Table_07032024.csv")),
        {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("65535")},
        &error);
    const QJsonObject sheet = csv.value(QStringLiteral("sheets")).toArray().at(0).toObject();
    // The header plus all 65,535 data rows of Table1.
    ASSERT_EQ(sheet.value(QStringLiteral("rows")).toInt(), 65536) << error.toStdString();
    const QJsonObject picked = sheet.value(QStringLiteral("picked")).toObject();
    QStringList header;
    for (const QJsonValue& v : picked.value(QStringLiteral("0")).toArray())
        header << v.toString();
    EXPECT_EQ(header, day_export::headerTexts(russian));
    const QJsonArray first = picked.value(QStringLiteral("1")).toArray();
    // Column 1 is the time, so the first record reads 00:00:00.
    EXPECT_EQ(first[1].toString(), QStringLiteral("00:00:00"));
    EXPECT_EQ(first[7].toString(), QStringLiteral("15.7"));
    // The first record's link is 0 and the second's is 1, matching record % 2 in the parameterised
    // test.
    EXPECT_EQ(first[16].toString(), QStringLiteral("0.0"));
    const QJsonArray second = picked.value(QStringLiteral("2")).toArray();
    EXPECT_EQ(second[16].toString(), QStringLiteral("1.0"));
    // Row 65535 is record 65534, the same last record of Table1 that the FullDay checks expect.
    EXPECT_EQ(picked.value(QStringLiteral("65535")).toArray()[1].toString(),
              QStringLiteral("18:12:14"));
}

} // namespace

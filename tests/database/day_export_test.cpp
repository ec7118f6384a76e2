// The export of a day: what the operator is told for each failure, that a
// failed or cancelled export leaves nothing under the chosen name, and the
// column names and values the workbook gets.

#include "database/day_export.h"
#include "database/export_text.h"
#include "export_fixture.h"
#include "foundation/file_error.h"
#include "foundation/language.h"
#include "support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace export_fixture;

namespace {

// Each test gets a fresh temporary folder for day files and workbooks, plus a language object that
// gives the English texts the assertions compare against.
class DayExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every path the tests build lies inside this folder, so the test stops here if the folder
        // could not be made.
        ASSERT_TRUE(dir.isValid());
        // Chosen before any job is built, because job() takes its column texts from this object.
        english.setLanguage(1);
    }
    // Joins a bare name onto the temporary folder, so every file a test makes is removed along
    // with it.
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    day_export::Job job(const QString& day, const QString& target,
                        WorkbookFormat format = WorkbookFormat::Xls) const
    {
        // Column headers come from the English object; the last member is left at its default, and
        // one test sets the span afterwards to narrow the export.
        return {day, target, format, day_export::headerTexts(english), {}};
    }
    // Files in the folder other than the day files: the export's leftovers.
    QStringList workbooksLeft() const
    {
        // Hidden entries are listed too, so a dot-named temporary file left by a failed export is
        // also caught.
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        // Only the day files end in .db; anything else here was written by an export.
        names.removeIf([](const QString& n) { return n.endsWith(QLatin1String(".db")); });
        return names;
    }

    QTemporaryDir dir;
    // Shared by job() and by the expected texts, so both sides use the same language.
    CLanguage english;
};

TEST_F(DayExportTest, ProposedNameAndEnglishColumns)
{
    // Without a span the name is Table_ plus the day file's base name; with one, start and end are
    // added as hhmmss: 36000 s is 10:00:00 and 39601 s is 11:00:01.
    EXPECT_EQ(day_export::defaultTargetName(QStringLiteral("07032024.db")),
              QStringLiteral("Table_07032024"));
    EXPECT_EQ(day_export::defaultTargetName(QStringLiteral("07032024.db"),
                                            day_export::Span{36000, 39601}),
              QStringLiteral("Table_07032024_100000-110001"));
    const QStringList header = day_export::headerTexts(english);
    // One header text for each column the export writes.
    ASSERT_EQ(header.size(), day_export::kColumnCount);
    EXPECT_EQ(header[16], QStringLiteral("Link"));
    // Never given a language, this object still yields its own text for column 16, so headerTexts
    // reads from whatever object it is passed.
    CLanguage russian;
    EXPECT_EQ(day_export::headerTexts(russian)[16], QStringLiteral("Связь"));
    EXPECT_EQ(header[0], QStringLiteral("Date"));
    EXPECT_EQ(header[1], QStringLiteral("Time"));
    // Columns after Date and Time come from catalogue texts, and none may keep the separator.
    for (const QString& name : header.mid(2))
        EXPECT_FALSE(name.contains(u'|')) << name.toStdString();
    // A catalogue text "name|unit" becomes "name, unit".
    EXPECT_EQ(header[7], QStringLiteral("Current in phase L1, A"));
    // The quotient is computed in float: 157 / 10 is the float nearest 15.7, which widens to this
    // double, not to 15.7.
    EXPECT_EQ(day_export::scaledValue(157, 10), 15.699999809265137);
}

// One broken or absent day file, with the status, message, icon and system error the export must
// report for it.
struct FailureCase
{
    const char* name;
    QByteArray dayBytes; // empty: no day file at all
    day_export::Status status;
    unsigned messageId; // 0: no message
    PromptIcon icon;
    int error = 0; // the system's reason named after the message
};

// Runs the DayExportTest fixture once for each FailureCase below.
class DayExportFailure : public DayExportTest, public ::testing::WithParamInterface<FailureCase>
{
};

// A correct header for kDate from the encoder, which the cases below cut short or overwrite.
QByteArray validHeader()
{
    const auto h = day_file::encodeHeader(kDate);
    return QByteArray(reinterpret_cast<const char*>(h.data()), h.size());
}

TEST_P(DayExportFailure, ToldAndNothingWritten)
{
    const FailureCase& c = GetParam();
    const QString day = path("07032024.db");
    // Empty bytes stand for the "Missing" case: no file is made, so the open fails with ENOENT.
    if (!c.dayBytes.isEmpty()) {
        QFile f(day);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.dayBytes);
    }
    const QString target = path("Table_07032024.xls");
    const day_export::Result r = day_export::run(job(day, target));
    EXPECT_EQ(r.status, c.status);
    // The streamed text lists any leftovers, and is shown only when the check fails.
    EXPECT_TRUE(workbooksLeft().isEmpty()) << workbooksLeft().join(u' ').toStdString();

    // The day name fills the message's %s placeholder.
    const auto request =
        day_export::failureRequest(r, QStringLiteral("07032024.db"), target, english);
    // A zero id stands for an outcome that must give the operator no prompt at all.
    if (c.messageId == 0) {
        EXPECT_FALSE(request.has_value());
        return;
    }
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->icon, c.icon);
    // Every day-file failure here uses the error caption.
    EXPECT_EQ(request->caption, english.text(export_text::kCaptionError));
    QString expected = english.text(c.messageId);
    expected.replace(QStringLiteral("%s"), QStringLiteral("07032024.db"));
    // The corrupt cases keep error 0, while the missing file expects the reason for ENOENT after
    // the message.
    EXPECT_EQ(request->text, file_error::withReason(expected, c.error, english));
}

// The day file is absent, cut to 47 bytes (one short of the header), has its first two bytes
// replaced, or has 2, 0 written into bytes 6 and 7; each test instance is named after its case.
INSTANTIATE_TEST_SUITE_P(
    DayFiles, DayExportFailure,
    ::testing::Values(
        FailureCase{"Missing",
                    {},
                    day_export::Status::OpenFailed,
                    export_text::kCantOpenDayFile,
                    PromptIcon::Error,
                    ENOENT},
        FailureCase{"ShorterThanHeader", validHeader().left(47), day_export::Status::Corrupt,
                    export_text::kDayFileCorrupt, PromptIcon::Warning},
        FailureCase{"BadMagic", QByteArray("XB") + validHeader().mid(2),
                    day_export::Status::Corrupt, export_text::kDayFileCorrupt, PromptIcon::Warning},
        FailureCase{"WrongVersion",
                    validHeader().left(6) + QByteArray("\x02\x00", 2) + validHeader().mid(8),
                    day_export::Status::Corrupt, export_text::kDayFileCorrupt,
                    PromptIcon::Warning}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DayExportTest, AVisibleSpanExportsTheRecordsWithinIt)
{
    const QString day = path("07032024.db");
    // 7200 records, one per second from midnight.
    ASSERT_TRUE(writeDayFile(day, 7200)); // 00:00:00 .. 01:59:59
    const QString target = path("part.csv");
    day_export::Job j = job(day, target, WorkbookFormat::Csv);
    // Both ends are included: 3600 to 3659 s is 01:00:00 to 01:00:59, which is 60 records.
    j.span = day_export::Span{3600, 3659};
    uint64_t lastDone = 0, lastTotal = 0;
    const day_export::Result r = day_export::run(j, [&](uint64_t done, uint64_t total) {
        lastDone = done;
        lastTotal = total;
        // Returning true lets the export go on.
        return true;
    });
    ASSERT_EQ(r.status, day_export::Status::Written);
    EXPECT_EQ(r.records, 60u);
    // total counts the whole day file, not only the records inside the span.
    EXPECT_EQ(r.total, 7200u);
    EXPECT_EQ(lastDone, lastTotal); // the progress reaches its end
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // The final line end makes split produce an empty last element: 1 + 60 + 1 = 62.
    ASSERT_EQ(lines.size(), 62); // header, 60 rows, nothing after the last line end
    EXPECT_TRUE(lines[1].startsWith("07.03.2024,01:00:00,"));
    EXPECT_TRUE(lines[60].startsWith("07.03.2024,01:00:59,"));
}

TEST_F(DayExportTest, UnreadableDayFileIsReportedAsNotOpened)
{
    // Root ignores permission bits, so mode 0 would not stop the read.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    const QString day = path("07032024.db");
    ASSERT_TRUE(writeDayFile(day, 3));
    // Mode 0 takes away every permission, including the owner's read permission.
    ASSERT_EQ(::chmod(QFile::encodeName(day).constData(), 0), 0);
    EXPECT_EQ(day_export::run(job(day, path("t.xls"))).status, day_export::Status::OpenFailed);
}

TEST_F(DayExportTest, UnwritableTargetFolder)
{
    const QString day = path("07032024.db");
    ASSERT_TRUE(writeDayFile(day, 3));
    // A folder that does not exist cannot be written by anyone, root included.
    const QString target = path("gone/Table_07032024.xls");
    const day_export::Result r = day_export::run(job(day, target));
    ASSERT_EQ(r.status, day_export::Status::CreateFailed);
    const auto request =
        day_export::failureRequest(r, QStringLiteral("07032024.db"), target, english);
    ASSERT_TRUE(request.has_value());
    // A create failure uses the database caption, not the error caption used for day-file
    // failures.
    EXPECT_EQ(request->caption, english.text(export_text::kCaptionDatabase));
    EXPECT_EQ(request->icon, PromptIcon::Warning);
    // Shown on top with no owner window.
    EXPECT_TRUE(request->topMost);
    EXPECT_FALSE(request->hasOwner);
    // The target is shown in native separators in parentheses, and the text then names the writer
    // source and ends with the system's reason.
    EXPECT_TRUE(request->text.startsWith(QStringLiteral("Can not create file.\r\n('") +
                                         QDir::toNativeSeparators(target) + QStringLiteral("')")))
        << request->text.toStdString();
    EXPECT_TRUE(request->text.contains(english.text(export_text::kWriterSource)));
    EXPECT_TRUE(request->text.endsWith(file_error::reasonText(ENOENT, english)))
        << request->text.toStdString();
}

// Cancelled midway, or a row refused by the writer: the workbook that was
// there before stays as it was and no temporary file is left.
TEST_F(DayExportTest, CancelOrWriteFailureKeepsThePreviousWorkbook)
{
    const QString day = path("07032024.db");
    ASSERT_TRUE(writeDayFile(day, 5000));
    const QString target = path("Table_07032024.xls");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous");
    }

    // Counts the progress calls so that the third one cancels.
    uint64_t calls = 0;
    const day_export::Result cancelled =
        day_export::run(job(day, target), [&](uint64_t done, uint64_t total) {
            EXPECT_EQ(total, 5000u);
            // Returning false cancels: on the third call, or once done reaches total; the checks
            // below expect this to stop the export partway through the 5000 records.
            return ++calls < 3 && done < total;
        });
    EXPECT_EQ(cancelled.status, day_export::Status::Cancelled);
    EXPECT_GT(cancelled.records, 0u);
    EXPECT_LT(cancelled.records, 5000u);
    // A cancel gives no prompt, even with an empty day name.
    EXPECT_FALSE(day_export::failureRequest(cancelled, {}, target, english).has_value());

    // Accepts rows until the 100th call to addRow, then reports ENOSPC through the base class's
    // fail().
    class FailingWriter final : public WorkbookWriter
    {
    public:
        bool addSheet(std::string_view) override { return true; }
        bool addRow(std::span<const WorkbookCell>) override
        {
            if (++rows < 100)
                return true;
            return fail("No space left on device", ENOSPC);
        }
        bool close() override { return true; }
        uint64_t maxRowsPerSheet() const override { return 0; }
        int rows = 0;
    };
    const day_export::Result failed =
        day_export::run(job(day, target), {}, [](WorkbookFormat, const std::string&) {
            return std::make_unique<FailingWriter>();
        });
    EXPECT_EQ(failed.status, day_export::Status::WriteFailed);
    const auto request = day_export::failureRequest(failed, {}, target, english);
    ASSERT_TRUE(request.has_value());
    EXPECT_TRUE(request->text.startsWith(QStringLiteral("Can not add data to the database.")));
    // The reason comes from ENOSPC in the operator's language, not from the writer's own English
    // string.
    EXPECT_TRUE(request->text.endsWith(QStringLiteral("no space left on the disk")))
        << "the system's reason in the operator's language";

    // The earlier workbook is still the only file besides the day file: neither run left a
    // temporary file.
    EXPECT_EQ(workbooksLeft(), QStringList{QStringLiteral("Table_07032024.xls")});
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("previous"));
}

// Our own writers on a disk that fills up: the system's reason reaches the
// operator from the call that failed, and nothing is left behind.
TEST_F(DayExportTest, AFullDiskIsNamedAndLeavesNothing)
{
    const QString day = path("07032024.db");
    ASSERT_TRUE(writeDayFile(day, 5000));
    // Both formats whose writers are part of the export.
    for (WorkbookFormat format : {WorkbookFormat::Xls, WorkbookFormat::Csv}) {
        SCOPED_TRACE(workbook::extension(format));
        const QString target = path("Table_07032024.") + workbook::extension(format);
        day_export::Result r;
        {
            // Caps file size at 64 KiB only inside this block, so the later checks can write
            // again; the export must stop with EFBIG.
            FileSizeLimit fullDisk(64 * 1024);
            r = day_export::run(job(day, target, format));
        }
        EXPECT_EQ(r.status, day_export::Status::WriteFailed);
        // The error is the errno of the call that failed.
        EXPECT_EQ(r.error, EFBIG);
        const auto request = day_export::failureRequest(r, {}, target, english);
        ASSERT_TRUE(request.has_value());
        EXPECT_TRUE(request->text.endsWith(file_error::reasonText(EFBIG, english)))
            << request->text.toStdString();
        // The partly written workbook is removed.
        EXPECT_TRUE(workbooksLeft().isEmpty()) << workbooksLeft().join(u' ').toStdString();
    }
}

TEST_F(DayExportTest, ExistingWorkbookIsReplacedAndSuccessAsked)
{
    const QString day = path("07032024.db");
    ASSERT_TRUE(writeDayFile(day, 2));
    const QString target = path("Table_07032024.xlsx");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous");
    }
    const day_export::Result r = day_export::run(job(day, target, WorkbookFormat::Xlsx));
    ASSERT_EQ(r.status, day_export::Status::Written);
    QFile book(target);
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    // An xlsx is a zip container beginning with "PK", so the earlier "previous" bytes were
    // replaced.
    EXPECT_TRUE(book.read(2) == "PK"); // a zip container now
    EXPECT_EQ(workbooksLeft(), QStringList{QStringLiteral("Table_07032024.xlsx")});

    // Needs only the language: a Yes/No question whether to open the saved file.
    const PromptRequest ask = day_export::successRequest(english);
    EXPECT_EQ(ask.text, QStringLiteral("File save success.\r\nopen file for view?"));
    EXPECT_EQ(ask.caption, QStringLiteral("Data base HLC-20"));
    EXPECT_EQ(ask.buttons, PromptButtons::YesNo);
    EXPECT_EQ(ask.icon, PromptIcon::Information);
}

} // namespace

// hlc20-export over several day files, one of them corrupt: the others are
// written, the corrupt one is named on standard error, the exit code says
// that one failed.

#include "export_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace export_fixture;

namespace {

// Outcome of one run of a program; exitCode stays -1 when the program did not finish within the
// wait or was ended by a signal.
struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// `fileSizeLimit`: the most bytes the program may write into one file, as
// `ulimit -f` sets it; 0 for no limit.
CliRun runCommand(const QString& program, const QStringList& args, rlim_t fileSizeLimit = 0)
{
    // The modifier runs in the child between fork and exec, so only the started program gets the
    // file-size limit, not the test itself.
    QProcess p;
    if (fileSizeLimit != 0)
        p.setChildProcessModifier([fileSizeLimit] {
            // Soft and hard limits are the same, so the child cannot raise its own limit; a write
            // past it fails, and under POSIX the process also gets SIGXFSZ.
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    p.start(program, args);
    CliRun r;
    // After two minutes without an end the result keeps exitCode -1 and empty output, which fails
    // every exit-code check.
    if (!p.waitForFinished(120000))
        return r;
    // A crash or a signal maps to -1, so it can never be mistaken for the exit codes 1 and 2 the
    // tests expect.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

CliRun runExport(const QStringList& args, rlim_t fileSizeLimit = 0)
{
    // The export program's path comes from the HLC20_EXPORT_PATH macro.
    return runCommand(QStringLiteral(HLC20_EXPORT_PATH), args, fileSizeLimit);
}

// "01032024" for day 1 of March 2024.
QString dayDigits(int day)
{
    // The day is padded to two digits: day 4 gives "04" + "032024" = "04032024", the name pattern
    // the export takes the date from.
    return QStringLiteral("%1").arg(day, 2, 10, QChar(u'0')) + QStringLiteral("032024");
}

// The parameter is the format name, passed to --format and also expected as the suffix of every
// written file.
class ExportCli : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ExportCli, WritesEveryGoodFileAndReportsTheCorruptOne)
{
    const QString format = QString::fromLatin1(GetParam());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    const QString out = dir.filePath(QStringLiteral("out"));
    QStringList files;
    for (int day = 1; day <= 3; ++day) {
        const QString name = dir.filePath(dayDigits(day) + QStringLiteral(".db"));
        // export_fixture's writeDayFile: day d gets d * 10 records dated d.03.2024, so each
        // workbook's row count tells the days apart.
        ASSERT_TRUE(writeDayFile(name, uint64_t(day * 10), DayDate{uint16_t(day), 3, 2024}));
        files << name;
    }
    const QString corrupt = dir.filePath(QStringLiteral("04032024.db"));
    {
        QFile f(corrupt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 100 bytes of 'z' are no valid day file, but the name still fits the day-file pattern.
        f.write(QByteArray(100, 'z'));
    }
    // Put second in the list, so the two days after it show that the export goes on past a failed
    // file.
    files.insert(1, corrupt);

    const CliRun r = runExport(
        QStringList{QStringLiteral("--format"), format, QStringLiteral("-o"), out} + files);
    // Exit code 1 means at least one input failed while the rest were still processed.
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(corrupt + QStringLiteral(": File \"04032024.db\" is corrupt.")))
        << r.err.toStdString();

    // Each format is read back by a different Python reader through read_workbook.py.
    const QString reader = format == QLatin1String("xls")    ? QStringLiteral("xlrd")
                           : format == QLatin1String("xlsx") ? QStringLiteral("openpyxl")
                                                             : QStringLiteral("csv");
    // Hidden is included so that a dot-named temporary file left behind would also make this list
    // differ.
    QStringList written = QDir(out).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(written, (QStringList{QStringLiteral("Table_01032024.") + format,
                                    QStringLiteral("Table_02032024.") + format,
                                    QStringLiteral("Table_03032024.") + format}));
    for (int day = 1; day <= 3; ++day) {
        QString error;
        // Row "1" is asked for: it holds record 0 of the day file.
        const QJsonObject book = readWithPython(
            reader, QDir(out).filePath(QStringLiteral("Table_") + dayDigits(day) + u'.' + format),
            {QStringLiteral("1")}, &error);
        const QJsonObject sheet = book.value(QStringLiteral("sheets")).toArray().at(0).toObject();
        // One row more than records, 10 records give 11 rows. Record 0's raw value 157 with
        // divider 10 appears as 15.7; .xls and .xlsx keep it as a float and read back its binary
        // approximation.
        EXPECT_EQ(sheet.value(QStringLiteral("rows")).toInt(), day * 10 + 1) << error.toStdString();
        const QJsonArray first =
            sheet.value(QStringLiteral("picked")).toObject().value(QStringLiteral("1")).toArray();
        // The first row has 17 cells; cell 0 is the date in dd.MM.yyyy.
        ASSERT_EQ(first.size(), 17);
        EXPECT_EQ(first[0].toString(), QStringLiteral("%1.03.2024").arg(day, 2, 10, QChar(u'0')));
        // .xlsx keeps 16 significant digits (see workbook_readback_test.cpp);
        // .csv holds the value with its decimals.
        EXPECT_EQ(first[7].toString(),
                  format == QLatin1String("xlsx")  ? QStringLiteral("15.69999980926514")
                  : format == QLatin1String("csv") ? QStringLiteral("15.7")
                                                   : QStringLiteral("15.699999809265137"));
        // The link column: the fixture's first record is a gap.
        EXPECT_EQ(first[16].toString(), QStringLiteral("0.0"));
    }
}

// Under a file-size limit the workbook cannot be written: the export says
// so and goes on with its exit code, and leaves nothing in the folder, not
// even its temporary file; one left by an export killed earlier goes too.
TEST_P(ExportCli, AFileSizeLimitIsAMessageAndLeavesNothingBehind)
{
    const QString format = QString::fromLatin1(GetParam());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString day = dir.filePath(QStringLiteral("07032024.db"));
    // 5000 records dated 07.03.2024, the fixture's default date.
    ASSERT_TRUE(writeDayFile(day, 5000));
    // An export killed while it wrote, by a process that has ended.
    const pid_t ended = ::fork();
    // The child leaves at once with _exit, which skips atexit handlers and stdio flushing; after
    // waitpid reaps it, `ended` is the pid of a process that no longer runs.
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    // The first .arg fills %1 with the folder and %2 with the format; the second fills %3 with the
    // ended pid, e.g. ".Table_07032024.csv.<pid>.x1y2.tmp".
    const QString leftover =
        QStringLiteral("%1/.Table_07032024.%2.%3.x1y2.tmp").arg(out, format).arg(ended);
    {
        QFile f(leftover);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // An 8 KiB limit per file; the test needs the workbook for 5000 records to be larger than that
    // in each format.
    const CliRun r =
        runExport({QStringLiteral("--format"), format, QStringLiteral("-o"), out, day}, 8 * 1024);
    // Exit code 1 shows the export handled the failed write itself rather than being killed by
    // SIGXFSZ.
    EXPECT_EQ(r.exitCode, 1) << "a normal exit, not one by a signal: " << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith(day + QStringLiteral(": "))) << r.err.toStdString();
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("the file has reached the largest size the system allows")))
        << r.err.toStdString();
    // The list is filtered for no entry kind, so it is empty only if the workbook, the new
    // temporary file and the old leftover are all gone.
    EXPECT_EQ(
        QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{});
}

// The name generator turns each format string into the test name, e.g. ".../xls".
INSTANTIATE_TEST_SUITE_P(Formats, ExportCli, ::testing::Values("xls", "xlsx", "csv"),
                         [](const auto& info) { return std::string(info.param); });

TEST(ExportCliOutput, ASecondDayOfTheSameNameIsRefusedAndTheUmaskKept)
{
    QTemporaryDir dir;
    // Two folders hold day files of the same name, so both exports aim at the same
    // Table_07032024.csv in one output folder.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("b")));
    ASSERT_TRUE(writeDayFile(dir.filePath(QStringLiteral("a/07032024.db")), 10));
    ASSERT_TRUE(writeDayFile(dir.filePath(QStringLiteral("b/07032024.db")), 20));
    // The shell sets the umask the export must keep.
    const QString command =
        QStringLiteral("umask 027; exec \"$0\" --format csv -o \"$1\" \"$2\" \"$3\"");
    // With sh -c the words after the command become $0 to $3: the export path, the output folder
    // and the two day files. exec replaces the shell, so the exit code is the export's own.
    const CliRun r = runCommand(QStringLiteral("/bin/sh"),
                                {QStringLiteral("-c"), command, QStringLiteral(HLC20_EXPORT_PATH),
                                 dir.path(), dir.filePath(QStringLiteral("a/07032024.db")),
                                 dir.filePath(QStringLiteral("b/07032024.db"))});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    // The second day is refused instead of overwriting the first one's workbook.
    EXPECT_TRUE(r.err.contains(QStringLiteral("b/07032024.db: not written:")))
        << r.err.toStdString();
    // The first day's workbook stands, with the permissions the umask gives.
    const QString book = dir.filePath(QStringLiteral("Table_07032024.csv"));
    QString error;
    const QJsonObject seen = readWithPython(QStringLiteral("csv"), book, {}, &error);
    EXPECT_EQ(seen.value(QStringLiteral("sheets"))
                  .toArray()
                  .at(0)
                  .toObject()
                  .value(QStringLiteral("rows"))
                  .toInt(),
              11)
        << error.toStdString();
    // 0x7777 keeps only Qt's permission bits. umask 027 on a file created 0666 gives 0640: owner
    // read and write, group read, nothing for others; Owner and User flags match because the
    // test's user owns the file.
    EXPECT_EQ(QFileInfo(book).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ReadUser | QFile::WriteUser |
                                                          QFile::ReadGroup);
}

TEST(ExportCliArguments, WrongCommandLinesExitWithTwo)
{
    // Exit code 2 is for a wrong command line: no arguments, an unknown format, or a missing
    // output folder.
    EXPECT_EQ(runExport({}).exitCode, 2);
    EXPECT_EQ(runExport({QStringLiteral("--format"), QStringLiteral("ods"), QStringLiteral("x.db")})
                  .exitCode,
              2);
    EXPECT_EQ(runExport({QStringLiteral("-o"), QStringLiteral("/nonexistent/folder"),
                         QStringLiteral("x.db")})
                  .exitCode,
              2);
    // A day file that cannot be opened is a per-file failure, code 1, and --language ru switches
    // the message to Russian.
    const CliRun russian = runExport(
        {QStringLiteral("--language"), QStringLiteral("ru"), QStringLiteral("/nonexistent.db")});
    EXPECT_EQ(russian.exitCode, 1);
    EXPECT_TRUE(russian.err.contains(QStringLiteral("Невозможно открыть файл базы данных.")))
        << russian.err.toStdString();
}

} // namespace

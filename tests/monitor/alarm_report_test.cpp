// The alarm-log report: the template scan, the device rows read from the
// event log, the alarm-list rows, and a whole page that parses as HTML.

#include "monitor/alarm_report.h"
#include "monitor/report_text.h"
#include "station/register_map.h"
#include "support/fake_link.h"
#include "support/monitor_parts.h"

#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

// One template and the text expected once every placeholder is replaced; name becomes the test's
// suffix through the name generator passed to INSTANTIATE_TEST_SUITE_P.
struct ScanCase
{
    const char* name;
    QByteArray templ;
    QByteArray expected;
};

class TemplateScan : public ::testing::TestWithParam<ScanCase>
{
};

TEST_P(TemplateScan, ReplacesPlaceholdersByTheRules)
{
    const ScanCase& c = GetParam();
    // The replacer wraps each name in brackets, so the output shows both where a placeholder stood
    // and which bytes were taken as its name.
    const QByteArray out = alarm_report::fillTemplate(
        c.templ, [](const QByteArray& name) { return "[" + name + "]"; });
    EXPECT_EQ(out, c.expected) << out.toStdString();
}

// Fifty bytes is the longest name the cases keep whole; one more byte ends the placeholder early.
const QByteArray k50(50, 'N');

// A single % stays as text, %%%% gives an empty name, an unclosed placeholder drops everything
// from its opening %%, and multi-byte UTF-8 around a placeholder passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateScan,
    ::testing::Values(ScanCase{"Plain", "no placeholders, 100% sure", "no placeholders, 100% sure"},
                      ScanCase{"Two", "a%%X%%b%%YY%%c", "a[X]b[YY]c"},
                      ScanCase{"Empty", "a%%%%b", "a[]b"},
                      ScanCase{"FiftyBytes", "a%%" + k50 + "%%b", "a[" + k50 + "]b"},
                      // The 51st byte ends the placeholder and stays; the closing %% then
                      // opens a new one that runs to the end and is dropped.
                      ScanCase{"FiftyOneBytes", "a%%" + k50 + "Z%%b", "aZ"},
                      ScanCase{"FiftyOneThenText", "a%%" + k50 + "Zxy", "aZxy"},
                      ScanCase{"Unclosed", "head%%CURRENT_DATE", "head"},
                      ScanCase{"UnicodeAround", "Сгенерирован %%D%% в", "Сгенерирован [D] в"}),
    [](const auto& info) { return std::string(info.param.name); });

// keywordOf matches a keyword at the start of the name and is case-sensitive: a longer name with
// the prefix still counts, while a partial prefix such as DEVICE, lower case, and the empty name
// all give None.
TEST(ReportKeywords, NameBeginningWithAKeywordCounts)
{
    using alarm_report::Keyword;
    const std::pair<QByteArray, Keyword> cases[] = {
        {"CURRENT_DATE", Keyword::CurrentDate},
        {"CURRENT_DATE_AND_MORE", Keyword::CurrentDate},
        {"CURRENT_TIME", Keyword::CurrentTime},
        {"DEVICE_NAME", Keyword::DeviceName},
        {"DEVICE_FIRMWARE", Keyword::DeviceFirmware},
        {"DEVICE_LAN", Keyword::DeviceLan},
        {"EVENT_TABLE_DEVICE", Keyword::EventTableDevice},
        {"EVENT_TABLE_DATA", Keyword::EventTableData},
        {"DEVICE", Keyword::None},
        {"current_date", Keyword::None},
        {"", Keyword::None},
    };
    for (const auto& [name, keyword] : cases)
        EXPECT_EQ(alarm_report::keywordOf(name), keyword) << name.toStdString();
}

class ReportRows : public ::testing::Test
{
protected:
    MonitorParts parts;
    // A fixed now with 42 seconds, so the rows show that event times drop the seconds.
    const QDateTime now{QDate(2024, 3, 7), QTime(10, 15, 42)};
};

TEST_F(ReportRows, DeviceRowTimesAndNames)
{
    // Three events: one 90 minutes old, one of unknown age, and one 24 h 16 min old, which crosses
    // midnight.
    const std::vector<alarm_report::DeviceEvent> events{
        {5, 3, 7, 90}, {4, 0, -1, alarm_report::kUnknownAge}, {3, 8, 0, 24 * 60 + 16}};
    const QString rows =
        QString::fromUtf8(alarm_report::deviceRows(events, now, parts.catalogues, parts.language));
    // The first row is numbered 1 and carries the catalogue name for its code and 10:15:42 less 90
    // minutes, printed as 08:45:00. Cells are separated by CRLF, with an empty cell between
    // columns.
    EXPECT_TRUE(rows.startsWith(
        QStringLiteral("\r\n<tr style=\"background-color: #8080FF\">\r\n<td "
                       "align=\"center\">1</td>\r\n<td></td>\r\n"
                       "<td>Sensor failure level DR</td>\r\n<td></td>\r\n<td "
                       "align=\"center\">08:45:00 / 07.03.2024</td>"
                       "\r\n<td></td>\r\n<td align=\"center\">----</td>\r\n<td></td>\r\n<td "
                       "align=\"center\">3</td>\r\n</tr>")))
        << rows.toStdString();
    // The unknown age prints eight dashes in place of the time and date.
    EXPECT_TRUE(rows.contains(QStringLiteral("<td align=\"center\">--------</td>")));
    // Across midnight the date goes back with the time.
    EXPECT_TRUE(rows.contains(QStringLiteral("09:59:00 / 06.03.2024")));
    // One row per event and no header row: three events give three rows.
    EXPECT_EQ(rows.count(QStringLiteral("<tr ")), 3);
}

TEST_F(ReportRows, AlarmListRowsAreEscaped)
{
    AlarmRow r;
    r.code = 4;
    r.codeText = QStringLiteral("4");
    r.name = QStringLiteral("Input <1> & \"2\"");
    r.value = QStringLiteral("------");
    r.time = QStringLiteral("10:00:01");
    r.date = QStringLiteral("07.03.2024");
    // The same row twice, so the second row's number 2 appears. The name is HTML-escaped, the time
    // and date are joined by " / ", and an empty list gives no bytes at all.
    const QByteArray rows = alarm_report::alarmListRows({r, r});
    EXPECT_TRUE(rows.contains("<td>Input &lt;1&gt; &amp; &quot;2&quot;</td>"))
        << rows.toStdString();
    EXPECT_TRUE(rows.contains("<td align=\"center\">10:00:01 / 07.03.2024</td>"));
    EXPECT_TRUE(rows.contains("<td align=\"center\">2</td>"));
    EXPECT_TRUE(alarm_report::alarmListRows({}).isEmpty());
}

// Reads of the event log: the retries, the start index and where the list
// stops growing.
TEST(DeviceLogReading, RetriesAndStopsAtTheFirstEmptyOrUnreadableRecord)
{
    // The fake link keeps registers in memory: record k gets code k and age k, record 3 is then
    // marked empty, and the first two index reads fail with -102 before the third returns 5.
    FakeLink link;
    ASSERT_EQ(link.tcpOpen(QStringLiteral("127.0.0.1"), 502), 0);
    link.setRegister(reg::kEventLogIndex, 5);
    for (uint32_t k = 0; k < reg::kEventLogRecords; ++k)
        link.setRegisters(reg::kEventLogFirst + 4 * k, {int32_t(k), 0, 0, int32_t(k)});
    link.setRegister(reg::kEventLogFirst + 4 * 3, 0xFFFF); // record 3 empty
    // The index read fails twice before it is answered.
    link.queueReadResults({-102, -102});
    // With 3 tries per read, the failing index read is answered on its third try.
    auto events = alarm_report::readDeviceLog(link, 1, 3);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].index, 5);
    EXPECT_EQ(events[1].index, 4);
    // Record 4's age is the value 4 written into its low age word.
    EXPECT_EQ(events[1].age, 4u);
    // 3 index reads, 2 good records, then record 3 in each of the 18 turns left.
    EXPECT_EQ(link.readCount(), 3u + 2u + 18u);

    // An index of 25 (or a failed index read) starts at record 0, and the
    // ring goes on at 19.
    link.clearRecord();
    link.setRegister(reg::kEventLogIndex, 25);
    link.setRegister(reg::kEventLogFirst + 4 * 17, 0xFFFF);
    // One try per read: 25 is past the last record, so the walk starts at 0, wraps to 19 and 18,
    // and the empty record 17 stops it.
    events = alarm_report::readDeviceLog(link, 1, 1);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].index, 0);
    EXPECT_EQ(events[1].index, 19);
    EXPECT_EQ(events[2].index, 18);

    // A device that never answers: no rows, nAttempts tries per read.
    link.clearRecord();
    link.setReadResult(-102);
    EXPECT_TRUE(alarm_report::readDeviceLog(link, 1, 2).empty());
    // Two tries for the index, then two tries for each of the 20 records.
    EXPECT_EQ(link.readCount(), 2u + 20u * 2u);
}

// The whole page from both templates: every placeholder filled, nothing of
// the template scan left, UTF-8 declared, and Python's HTML parser finds the
// tables balanced.
TEST_F(ReportRows, PagesOfBothLanguagesParse)
{
    // Both templates are built and checked the same way; SCOPED_TRACE tags each failure with the
    // language.
    for (Language language : {Language::Russian, Language::English}) {
        SCOPED_TRACE(int(language));
        CLanguage lang;
        lang.setLanguage(language);
        const QByteArray templ = alarm_report::loadTemplate(language);
        ASSERT_FALSE(templ.isEmpty());
        // Two device events and one alarm row whose name is a script tag, so escaping is checked
        // across the whole page.
        alarm_report::ReportFacts facts;
        facts.now = now;
        facts.firmwareVersion = 7;
        facts.deviceAddress = 12;
        facts.deviceEvents = {{5, 3, 0, 90}, {4, 1, 0, alarm_report::kUnknownAge}};
        AlarmRow r;
        r.codeText = QStringLiteral("31");
        r.name = QStringLiteral("<script>alert(1)</script>");
        facts.alarmRows = {r};
        const QByteArray page = alarm_report::build(templ, facts, parts.catalogues, lang);
        EXPECT_FALSE(page.contains("%%"));
        EXPECT_TRUE(page.contains("charset=utf-8"));
        EXPECT_FALSE(page.contains("<script>"));
        // The date placeholder prints day and month without leading zeros, unlike the dates in the
        // rows.
        EXPECT_TRUE(page.contains("7.3.2024"));
        EXPECT_TRUE(page.contains("10:15:42"));
        EXPECT_TRUE(page.contains(language == Language::English ? "&quot;HLC-20&quot; : ID_16"
                                                                : "&quot;ХЛК-20&quot; : ID_16"));
        EXPECT_EQ(page.count("<tr "), 2 + 2 + 1); // two header rows, 2 device rows, 1 list row

        // The page is piped into Python's HTMLParser on standard input. Each end tag must close
        // the last open non-void tag, nothing may stay open, and the printed count of tr tags must
        // be 5. The check needs /usr/bin/python3.
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import sys
from html.parser import HTMLParser
VOID = {"meta", "br", "img", "hr", "link", "input"}
class Check(HTMLParser):
    def __init__(self):
        super().__init__()
        self.stack, self.rows = [], 0
    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows += 1
        if tag not in VOID:
            self.stack.append(tag)
    def handle_startendtag(self, tag, attrs):
        pass
    def handle_endtag(self, tag):
        if not self.stack or self.stack.pop() != tag:
            sys.exit("unbalanced </%s>" % tag)
c = Check()
c.feed(sys.stdin.buffer.read().decode("utf-8"))
c.close()
if c.stack:
    sys.exit("unclosed %s" % c.stack)
print(c.rows)
)")});
        python.write(page);
        python.closeWriteChannel();
        // Allows up to 30 seconds for the interpreter to finish.
        ASSERT_TRUE(python.waitForFinished(30000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        EXPECT_EQ(python.readAllStandardOutput().trimmed(), "5");
    }
}

TEST(ReportFile, FailedWriteIsReported)
{
    QTemporaryDir dir;
    // The first file goes into the existing temporary directory. A subdirectory that does not
    // exist fails the write, and the error out-parameter gets ENOENT.
    EXPECT_TRUE(alarm_report::writeReport(dir.filePath(QStringLiteral("report.html")), "<html/>"));
    int error = 0;
    EXPECT_FALSE(
        alarm_report::writeReport(dir.filePath(QStringLiteral("gone/report.html")), "x", &error));
    EXPECT_EQ(error, ENOENT);
    CLanguage english;
    english.setLanguage(1);
    // Without an errno only the base text is given; with ENOSPC a reason line follows after CRLF,
    // together with the error caption and icon.
    EXPECT_EQ(alarm_report::writeFailedRequest(english).text,
              english.text(report_text::kCantCreateReport));
    const PromptRequest failed = alarm_report::writeFailedRequest(english, ENOSPC);
    EXPECT_EQ(failed.text, english.text(report_text::kCantCreateReport) +
                               QStringLiteral("\r\nReason: no space left on the disk."));
    EXPECT_EQ(failed.caption, english.text(report_text::kCaptionError));
    EXPECT_EQ(failed.icon, PromptIcon::Error);
    // The path is quoted in the question, a blank line comes before "Do you want to view it?", and
    // the buttons are Yes and No.
    const PromptRequest view = alarm_report::viewQuestion(english, QStringLiteral("/tmp/r.html"));
    EXPECT_EQ(view.text,
              QStringLiteral("The report file is saved to the address \"/tmp/r.html\".\r\n\r\n"
                             "Do you want to view it?"));
    EXPECT_EQ(view.buttons, PromptButtons::YesNo);
}

} // namespace

/*
 * Builds the alarm-log HTML page. fillTemplate walks the template for placeholders and asks
 * build's callback for each one's text. The callback picks a Keyword by prefix and returns a date,
 * a device fact or table rows. deviceRows turns the DeviceEvent records from readDeviceLog into
 * rows whose times count back from the report time. alarmListRows copies the alarm list's rows.
 * Every text piece passes through escaped before it joins the page. loadTemplate, writeReport and
 * the prompt builders serve the report command around this.
 */
#include "monitor/alarm_report.h"

#include "foundation/device_catalogue.h"
#include "foundation/device_link.h"
#include "foundation/file_error.h"
#include "foundation/language.h"
#include "foundation/whole_file.h"
#include "monitor/monitor_text.h"
#include "monitor/report_text.h"
#include "station/register_map.h"

#include <QDir>
#include <QFile>
#include <array>
#include <cstdio>

namespace alarm_report {
namespace {

// The size of the device's event-log ring; both the number of turns and the index wrap in
// readDeviceLog use it.
constexpr int kRecords = int(reg::kEventLogRecords);
// The device's answers go into a buffer of this size, as they always have.
constexpr uint32_t kReadBuffer = 20;

struct KeywordName
{
    const char* text;
    Keyword keyword;
};
// Names are matched by prefix in this order, so a name such as CURRENT_DATE_X still counts as
// CURRENT_DATE.
constexpr KeywordName kKeywords[] = {
    {"CURRENT_DATE", Keyword::CurrentDate},
    {"CURRENT_TIME", Keyword::CurrentTime},
    {"DEVICE_NAME", Keyword::DeviceName},
    {"DEVICE_FIRMWARE", Keyword::DeviceFirmware},
    {"DEVICE_LAN", Keyword::DeviceLan},
    {"EVENT_TABLE_DEVICE", Keyword::EventTableDevice},
    {"EVENT_TABLE_DATA", Keyword::EventTableData},
};

QByteArray escaped(const QString& text)
{
    // toHtmlEscaped replaces <, >, & and double quotes, then the text is encoded as UTF-8 to match
    // the page.
    return text.toHtmlEscaped().toUtf8();
}

QByteArray row(int number, const QByteArray& name, const QByteArray& time, const QByteArray& value,
               int code)
{
    // Every argument is already escaped or numeric, so the row is joined as raw bytes with no
    // further escaping.
    return "\r\n<tr style=\"background-color: #8080FF\">\r\n<td align=\"center\">" +
           QByteArray::number(number) + "</td>\r\n<td></td>\r\n<td>" + name +
           "</td>\r\n<td></td>\r\n<td align=\"center\">" + time +
           "</td>\r\n<td></td>\r\n<td align=\"center\">" + value +
           "</td>\r\n<td></td>\r\n<td align=\"center\">" + QByteArray::number(code) +
           "</td>\r\n</tr>";
}

uint16_t registerAt(const uint8_t* buffer, int index)
{
    // Each register is two bytes, high byte first; for example, bytes 0x01 0x2C at index 0 give
    // 300.
    return uint16_t(buffer[2 * index] << 8 | buffer[2 * index + 1]);
}

// Reads `count` registers from `first`, up to `attempts` times, until an
// answer of exactly 2 * count bytes arrives.
bool readWithAttempts(DeviceLink& link, uint32_t slave, uint32_t first, uint32_t count,
                      int attempts, uint8_t* buffer, const std::atomic<bool>* stop)
{
    // stop is checked before every attempt, so a stop request ends the loop within one exchange.
    for (int a = 0; a < attempts; ++a) {
        if (stop && stop->load())
            return false;
        // An answer of any other length, including an error code, counts as a failed attempt.
        // kReadBuffer is passed as the buffer size, so each caller's buffer must hold at least
        // that many bytes.
        if (link.read03(slave, first, count, buffer, kReadBuffer) == int(2 * count))
            return true;
    }
    return false;
}

} // namespace

Keyword keywordOf(const QByteArray& name)
{
    for (const KeywordName& k : kKeywords)
        if (name.startsWith(k.text))
            return k.keyword;
    return Keyword::None;
}

QByteArray fillTemplate(const QByteArray& templ,
                        const std::function<QByteArray(const QByteArray& name)>& replace)
{
    QByteArray out;
    out.reserve(templ.size() + 4096);
    QByteArray name;
    bool inside = false;
    for (qsizetype i = 0; i < templ.size(); ++i) {
        const char c = templ[i];
        // A doubled percent sign opens or closes a placeholder, and a single '%' is copied as
        // text; for example, a%%CURRENT_TIME%%b gives a, then replace("CURRENT_TIME"), then b.
        if (c == '%' && i + 1 < templ.size() && templ[i + 1] == '%') {
            // The closing marker hands the collected name to replace; the opening one starts a
            // fresh, empty name.
            if (inside)
                out += replace(name);
            else
                name.clear();
            inside = !inside;
            // Skips the second '%' of the pair.
            ++i;
            continue;
        }
        if (inside) {
            // The name holds at most kMaxPlaceholderName bytes; the byte after that leaves
            // placeholder mode and is copied as text.
            if (name.size() < kMaxPlaceholderName) {
                name += c;
                continue;
            }
            // A name too long for a placeholder: what was taken for one is
            // dropped and the text goes on from this byte.
            inside = false;
        }
        out += c;
    }
    // A placeholder still open at the end adds nothing: its collected name bytes are dropped.
    return out;
}

std::vector<DeviceEvent> readDeviceLog(DeviceLink& link, uint32_t slave, int attempts,
                                       const std::atomic<bool>* stop)
{
    std::vector<DeviceEvent> events;
    std::array<uint8_t, kReadBuffer> buffer{};
    int index = 0;
    // When the index cannot be read, reading starts at record 0, and so does a value outside
    // 0..kRecords-1. The int16_t cast makes register values above 0x7FFF negative, which the range
    // check then catches.
    if (readWithAttempts(link, slave, reg::kEventLogIndex, 1, attempts, buffer.data(), stop)) {
        index = int16_t(registerAt(buffer.data(), 0));
        if (index < 0 || index >= kRecords)
            index = 0;
    }
    // There are always kRecords turns, so a failing or empty record uses up turns without
    // advancing.
    for (int turn = 0; turn < kRecords; ++turn) {
        if (stop && stop->load())
            break;
        buffer.fill(0);
        // Records lie back to back from kEventLogFirst, kEventLogRecordSize registers each; for
        // example, index 3 starts three records past the first.
        const uint32_t first = reg::kEventLogFirst + reg::kEventLogRecordSize * uint32_t(index);
        if (!readWithAttempts(link, slave, first, reg::kEventLogRecordSize, attempts, buffer.data(),
                              stop))
            continue; // the same record again next turn
        // Within a record, register 0 is the alarm code, register 1 a signed value, and registers
        // 2 and 3 the high and low words of the age.
        const uint16_t code = registerAt(buffer.data(), 0);
        if (code > 31)
            continue; // an empty record
        DeviceEvent e;
        e.index = index;
        e.code = code;
        e.value = int16_t(registerAt(buffer.data(), 1));
        e.age = uint32_t(registerAt(buffer.data(), 2)) << 16 | registerAt(buffer.data(), 3);
        events.push_back(e);
        // Steps to the next older record, wrapping from 0 to kRecords - 1, only after an event is
        // stored.
        index = index == 0 ? kRecords - 1 : index - 1;
    }
    return events;
}

QByteArray deviceRows(const std::vector<DeviceEvent>& events, const QDateTime& now,
                      const DeviceCatalogues& catalogues, const CLanguage& language)
{
    QByteArray out;
    int number = 1;
    for (const DeviceEvent& e : events) {
        // Codes beyond the catalogue produce no row and take no number, so row numbers stay
        // consecutive.
        if (e.code < 0 || size_t(e.code) >= catalogues.m_arrError.size())
            continue;
        const CListDeviceError& entry = catalogues.m_arrError[size_t(e.code)];
        const char16_t* text = language.GetString(unsigned(entry.m_nNameId));
        QString value = QStringLiteral("----");
        // Entries without a register show dashes instead of a value.
        if (entry.m_nRegister != 0)
            value = formatRecordValue(entry, e.value, device_catalogue::unitPart(text));
        QString time = QStringLiteral("--------");
        if (e.age < kUnknownAge) {
            // The age is in minutes before the report; for example, an age of 90 at 12:30 gives
            // 11:00. The seconds are always printed as 00.
            const QDateTime at = now.addSecs(-qint64(e.age) * 60);
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.2u:%.2u:00 / %.2u.%.2u.%.4u",
                          unsigned(at.time().hour()), unsigned(at.time().minute()),
                          unsigned(at.date().day()), unsigned(at.date().month()),
                          unsigned(at.date().year()));
            // The formatted text holds only digits and separators, so reading it as Latin-1 is
            // exact.
            time = QString::fromLatin1(buffer);
        }
        out += row(number++, escaped(device_catalogue::namePart(text)), escaped(time),
                   escaped(value), e.code);
    }
    return out;
}

QByteArray alarmListRows(const std::vector<AlarmRow>& rows)
{
    QByteArray out;
    int number = 1;
    for (const AlarmRow& r : rows)
        out += row(number++, escaped(r.name), escaped(r.time) + " / " + escaped(r.date),
                   escaped(r.value), r.codeText.trimmed().toInt());
    return out;
}

QByteArray build(const QByteArray& templ, const ReportFacts& facts,
                 const DeviceCatalogues& catalogues, const CLanguage& language)
{
    // Each placeholder is resolved on its own call. An unknown name returns an empty array, so
    // that placeholder vanishes from the page.
    return fillTemplate(templ, [&](const QByteArray& name) -> QByteArray {
        const QDate d = facts.now.date();
        const QTime t = facts.now.time();
        switch (keywordOf(name)) {
        case Keyword::CurrentDate:
            // Day and month appear here without leading zeros, unlike the dates in the table rows.
            return QStringLiteral("%1.%2.%3").arg(d.day()).arg(d.month()).arg(d.year()).toUtf8();
        case Keyword::CurrentTime:
            return t.toString(QStringLiteral("hh:mm:ss")).toUtf8();
        case Keyword::DeviceName:
            return escaped(QStringLiteral("\"%1\" : ID_%2")
                               .arg(language.text(report_text::kDeviceName))
                               .arg(16));
        case Keyword::DeviceFirmware:
            return QByteArray::number(facts.firmwareVersion);
        case Keyword::DeviceLan:
            return QByteArray::number(facts.deviceAddress);
        case Keyword::EventTableDevice:
            return deviceRows(facts.deviceEvents, facts.now, catalogues, language);
        case Keyword::EventTableData:
            return alarmListRows(facts.alarmRows);
        case Keyword::None:
            break;
        }
        return {};
    });
}

QByteArray loadTemplate(Language language)
{
    // Only English selects the English template; every other language gets the Russian one.
    QFile f(language == Language::English ? QStringLiteral(":/reports/report_en.html")
                                          : QStringLiteral(":/reports/report_ru.html"));
    // A template that cannot be opened yields an empty array, which callers treat as missing.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeReport(const QString& path, const QByteArray& page, int* error)
{
    // The report is written whole or not at all: a full disk must not leave
    // a page cut in the middle under the operator's name.
    const int failed = whole_file::write(path, page);
    // error may be null; the return value still reports the failure.
    if (error)
        *error = failed;
    return failed == 0;
}

PromptRequest templateMissingRequest(const CLanguage& language)
{
    return {language.text(report_text::kCaptionError), language.text(report_text::kTemplateMissing),
            PromptIcon::Error};
}

PromptRequest writeFailedRequest(const CLanguage& language, int error)
{
    return {language.text(report_text::kCaptionError),
            file_error::withReason(language.text(report_text::kCantCreateReport), error, language),
            PromptIcon::Error};
}

PromptRequest viewQuestion(const CLanguage& language, const QString& path)
{
    PromptRequest r;
    r.caption = language.text(report_text::kCaptionQuestion);
    // The path is shown with the platform's separators and passed as UTF-8 bytes into
    // formatTableText.
    r.text = formatTableText(language.text(report_text::kReportSaved),
                             QDir::toNativeSeparators(path).toUtf8().constData());
    r.icon = PromptIcon::Question;
    r.buttons = PromptButtons::YesNo;
    return r;
}

} // namespace alarm_report

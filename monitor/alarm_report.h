#pragma once
// The alarm-log report: an HTML page built from a template compiled into the
// program, with the controller's own event log (read over Modbus at the
// moment of the report) and the rows the alarm list shows.
//
// Template placeholders are "%%NAME%%" with a name of at most 50 bytes; a
// name counts as a keyword when it begins with it (CURRENT_DATE,
// CURRENT_TIME, DEVICE_NAME, DEVICE_FIRMWARE, DEVICE_LAN,
// EVENT_TABLE_DEVICE, EVENT_TABLE_DATA); any other name is replaced by
// nothing. The page is written in UTF-8 and declares it, and every text that
// goes into it is escaped, so a name with '<' or '&' cannot break the page.
//
// Threads: readDeviceLog() blocks on the link and runs on a worker; the rest
// is pure and runs anywhere.

#include "foundation/language.h"
#include "foundation/prompter.h"
#include "station/alarm_row.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CLanguage;
class DeviceLink;
struct DeviceCatalogues;

namespace alarm_report {

// Names longer than this end the placeholder without a replacement.
constexpr int kMaxPlaceholderName = 50;
// Ages at or above this are times the device does not have.
constexpr uint32_t kUnknownAge = 5000000;

enum class Keyword {
    None,
    CurrentDate,
    CurrentTime,
    DeviceName,
    DeviceFirmware,
    DeviceLan,
    EventTableDevice,
    EventTableData,
};
// The keyword a placeholder name begins with.
Keyword keywordOf(const QByteArray& name);

// Copies `templ`, replacing each placeholder by replace(name).
QByteArray fillTemplate(const QByteArray& templ,
                        const std::function<QByteArray(const QByteArray& name)>& replace);

// One record of the device's event log as read.
struct DeviceEvent
{
    int index = 0;     // ring position 0..19
    int code = 0;      // alarm catalogue position 0..31
    int16_t value = 0; // register +1
    uint32_t age = 0;  // minutes
};

// Reads the event log from the newest record backwards: register 75 (a
// value outside 0..19 counts as 0), then 20 turns of one record each, every
// read tried up to `attempts` times. A turn whose record cannot be read or
// is empty (code above 31) adds nothing and does not move on, so the list
// stops growing there. `stop`, when set, ends the reading early.
std::vector<DeviceEvent> readDeviceLog(DeviceLink& link, uint32_t slave, int attempts,
                                       const std::atomic<bool>* stop = nullptr);

// What the report shows besides the event log.
struct ReportFacts
{
    QDateTime now; // local time of the report
    int firmwareVersion = 0;
    int deviceAddress = 0;
    std::vector<DeviceEvent> deviceEvents;
    std::vector<AlarmRow> alarmRows; // the alarm list, top row first
};

// The device rows (EVENT_TABLE_DEVICE) and the alarm-list rows
// (EVENT_TABLE_DATA), escaped.
QByteArray deviceRows(const std::vector<DeviceEvent>& events, const QDateTime& now,
                      const DeviceCatalogues& catalogues, const CLanguage& language);
QByteArray alarmListRows(const std::vector<AlarmRow>& rows);

// The whole page from `templ`.
QByteArray build(const QByteArray& templ, const ReportFacts& facts,
                 const DeviceCatalogues& catalogues, const CLanguage& language);

// The template of `language` from the program's resources; empty when it is
// missing.
QByteArray loadTemplate(Language language);

// Writes the page whole or not at all: false when the file could not be
// created or written completely (the operator is then told, message 85),
// with `error` (when given) set to the system's reason; nothing is then
// left under `path`, and a file that was there stays as it was.
bool writeReport(const QString& path, const QByteArray& page, int* error = nullptr);

// Messages of the report command.
PromptRequest templateMissingRequest(const CLanguage& language); // 84
// 85, followed by the system's reason for `error` when there is one.
PromptRequest writeFailedRequest(const CLanguage& language, int error = 0);
PromptRequest viewQuestion(const CLanguage& language, const QString& path); // 88

} // namespace alarm_report

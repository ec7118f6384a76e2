/*
 * Builds the live, alarm and record JSON payloads from station snapshots, alarm events and
 * day-file records. kValueKeys and kLampKeys give each measured value and lamp, by index, its key,
 * its unit and its divider. engineering() applies the divider and alarmCodes() turns a bit mask
 * into the list of the numbers of its set bits. Every payload goes through compact(), so it is
 * written on one line without spaces.
 */
#include "telemetry/telemetry_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace telemetry_json {

// The dividers are the measurement catalogue's; a test holds the two
// tables side by side.
const std::array<ValueKey, kMeasureCount> kValueKeys = {{
    {"dryRunSensor", "kOhm", 1},
    {"bottomLevelSensor", "kOhm", 1},
    {"topLevelSensor", "kOhm", 1},
    {"alarmLevelSensor", "kOhm", 1},
    {"dryRunDelay", "min", 1},
    {"currentL1", "A", 10},
    {"currentL2", "A", 10},
    {"currentL3", "A", 10},
    {"currentAverage", "A", 10},
    {"voltageL1", "V", 1},
    {"voltageL2", "V", 1},
    {"voltageL3", "V", 1},
    {"insulation", "kOhm", 1},
    {"heat", "%", 1},
}};

// Index i names s.lamps[i] in live(), so this list has to follow the StationLamp order.
const std::array<const char*, kStationLampCount> kLampKeys = {
    "pumpRelay1", "secondRelay", "externalInput1", "externalInput2", "loadRelay",
    "fault",      "autoRestart", "hysteresis",     "relayLocked",
};

namespace {

QJsonValue engineering(size_t k, int32_t raw)
{
    // A divider of 1 or less leaves the raw integer, so those values stay JSON integers; only a
    // larger divider yields a double, as in 125 / 10 = 12.5 A.
    const int divider = kValueKeys[k].divider;
    if (divider <= 1)
        return QJsonValue(qint64(raw));
    // Shortest round trip: 125 / 10 is written 12.5, not 12.500000000000002.
    return QJsonValue(double(raw) / double(divider));
}

QJsonArray alarmCodes(uint32_t bits)
{
    QJsonArray codes;
    // Bit i set means alarm code i: a mask of 0b101 gives [0, 2]. Only the lowest kAlarmCount bits
    // are looked at.
    for (int i = 0; i < kAlarmCount; ++i)
        if (bits & (1u << i))
            codes.append(i);
    return codes;
}

QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

const char* linkName(StationLink link)
{
    switch (link) {
    case StationLink::Disconnected:
        return "disconnected";
    case StationLink::NoAnswer:
        return "no-answer";
    case StationLink::Connected:
        return "connected";
    case StationLink::Reconnecting:
        return "reconnecting";
    }
    // Reached only by a value outside the enumerators.
    return "disconnected";
}

const char* lampName(LampState state)
{
    switch (state) {
    case LampState::Off:
        return "off";
    case LampState::On:
        return "on";
    case LampState::Blinking:
        return "blinking";
    }
    return "off";
}

QString timeText(const QDateTime& time)
{
    // Converting to a fixed offset equal to its own keeps both the instant and the wall time, and
    // the text then carries that offset, as in "+01:00".
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QByteArray live(const StationSnapshot& s)
{
    QJsonObject values;
    for (size_t k = 0; k < kValueKeys.size(); ++k) {
        values.insert(QLatin1String(kValueKeys[k].key),
                      QJsonObject{{QStringLiteral("value"), engineering(k, s.values[k])},
                                  {QStringLiteral("unit"), QLatin1String(kValueKeys[k].unit)}});
    }
    QJsonObject lamps;
    for (size_t i = 0; i < kLampKeys.size(); ++i)
        lamps.insert(QLatin1String(kLampKeys[i]), QLatin1String(lampName(s.lamps[i])));
    return compact({{QStringLiteral("time"), timeText(s.time)},
                    {QStringLiteral("link"), QLatin1String(linkName(s.link))},
                    {QStringLiteral("valid"), s.valuesRead && s.link == StationLink::Connected},
                    {QStringLiteral("values"), values},
                    {QStringLiteral("lamps"), lamps},
                    {QStringLiteral("alarms"), alarmCodes(s.alarms)}});
}

QByteArray alarm(const AlarmEvent& e)
{
    return compact(
        {{QStringLiteral("event"), e.onset ? QStringLiteral("onset") : QStringLiteral("clear")},
         {QStringLiteral("code"), e.code},
         {QStringLiteral("text"), e.text},
         {QStringLiteral("value"), e.value.isEmpty() ? QJsonValue() : e.value},
         {QStringLiteral("time"), timeText(e.time)},
         {QStringLiteral("link"), QLatin1String(linkName(e.link))}});
}

QByteArray record(const DayDate& date, uint64_t index, const _tagSTRUCT_DATA& r)
{
    QJsonObject values;
    for (size_t k = 0; k < kValueKeys.size(); ++k)
        values.insert(QLatin1String(kValueKeys[k].key), engineering(k, r.values[k]));
    // A record holds one flag per alarm code; packing them into a mask lets alarmCodes() format
    // them just as the live message does, for example flags 1 and 3 become [1, 3].
    uint32_t bits = 0;
    for (int i = 0; i < kAlarmCount; ++i)
        if (r.alarms[size_t(i)])
            bits |= 1u << i;
    return compact(
        {{QStringLiteral("date"), QString::asprintf("%04u-%02u-%02u", unsigned(date.year),
                                                    unsigned(date.month), unsigned(date.day))},
         {QStringLiteral("index"), qint64(index)},
         {QStringLiteral("time"), QString::asprintf("%02u:%02u:%02u", unsigned(r.hour),
                                                    unsigned(r.minute), unsigned(r.second))},
         {QStringLiteral("linked"), r.link == 1},
         {QStringLiteral("values"), values},
         {QStringLiteral("alarms"), alarmCodes(bits)}});
}

} // namespace telemetry_json

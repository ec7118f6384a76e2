#pragma once
// The payloads the station publishes, as compact JSON (UTF-8). The keys
// are fixed names, not the operator's texts, so a subscriber reads them
// whatever the station's language; docs/mqtt.md is their schema.
//
// Measured values are in engineering units (the raw register value divided
// by the catalogue's divider: 125 is 12.5 A), each with its unit in the
// live message; a record carries the same keys with the numbers alone.

#include "database/day_file.h"
#include "station/station_snapshot.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>

namespace telemetry_json {

// The measured values in catalogue order: key, unit, divider.
struct ValueKey
{
    const char* key;
    const char* unit;
    int divider;
};
extern const std::array<ValueKey, kMeasureCount> kValueKeys;
// The lamps in StationLamp order.
extern const std::array<const char*, kStationLampCount> kLampKeys;

const char* linkName(StationLink link);
const char* lampName(LampState state);

// The time with its offset from UTC, to the millisecond:
// "2024-03-07T12:00:01.250+01:00".
QString timeText(const QDateTime& time);

// One poll pass: time, link, the 14 values with units, lamps, active alarms.
QByteArray live(const StationSnapshot& snapshot);

// An alarm that came or went.
struct AlarmEvent
{
    bool onset = true;
    int code = 0;
    QString text;  // the alarm's name in the station's language
    QString value; // the value read at the onset, with its unit; empty: none
    QDateTime time;
    StationLink link = StationLink::Connected;

    bool operator==(const AlarmEvent&) const = default;
};
QByteArray alarm(const AlarmEvent& event);

// One record of a day file; `index` is its position in the file, so
// (date, index) names it for good.
QByteArray record(const DayDate& date, uint64_t index, const _tagSTRUCT_DATA& record);

} // namespace telemetry_json

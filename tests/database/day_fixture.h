#pragma once
// Day files written byte by byte for the tests of the database window and
// the plot: a header with any date and version, records with any time, link
// flag, alarms and values.

#include "database/day_file.h"

#include <QFile>
#include <QString>
#include <cmath>
#include <vector>

inline _tagSTRUCT_DATA dayRecord(int h, int m, int s, bool link = true,
                                 std::initializer_list<std::pair<int, int32_t>> values = {},
                                 std::initializer_list<int> alarms = {})
{
    _tagSTRUCT_DATA r;
    r.link = link ? 1 : 0;
    r.hour = uint16_t(h);
    r.minute = uint16_t(m);
    r.second = uint16_t(s);
    for (const auto& [i, v] : values)
        r.values[size_t(i)] = v;
    for (int a : alarms)
        r.alarms[size_t(a)] = 1;
    return r;
}

inline QByteArray encodeDayRecord(const _tagSTRUCT_DATA& r)
{
    std::array<bool, kAlarmCount> alarms{};
    for (int a = 0; a < kAlarmCount; ++a)
        alarms[size_t(a)] = r.alarms[size_t(a)] != 0;
    LiveValues::Sample values{};
    std::copy(r.values.begin(), r.values.end(), values.begin());
    const auto bytes =
        day_file::encodeRecord(uint8_t(r.link), {r.hour, r.minute, r.second}, alarms, values);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Writes a day file; `version` goes to byte 6, `tail` is appended raw (a
// partial record).
inline bool writeDayFile(const QString& path, DayDate date,
                         const std::vector<_tagSTRUCT_DATA>& records = {}, uint8_t version = 1,
                         const QByteArray& tail = {})
{
    const auto header = day_file::encodeHeader(date);
    QByteArray bytes(reinterpret_cast<const char*>(header.data()), qsizetype(header.size()));
    bytes[6] = char(version);
    for (const auto& r : records)
        bytes += encodeDayRecord(r);
    bytes += tail;
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A full day of one-second records, all linked, with smooth values in every
// series and a few gaps and spikes, as the benchmark and the screenshots use.
inline std::vector<_tagSTRUCT_DATA> fullDayRecords()
{
    std::vector<_tagSTRUCT_DATA> day;
    day.reserve(86400);
    for (int t = 0; t < 86400; ++t) {
        _tagSTRUCT_DATA r;
        r.hour = uint16_t(t / 3600);
        r.minute = uint16_t(t / 60 % 60);
        r.second = uint16_t(t % 60);
        // The link drops for ten minutes at 03:00 and 15:30.
        r.link = ((t >= 10800 && t < 11400) || (t >= 55800 && t < 56400)) ? 0 : 1;
        const double phase = t / 86400.0 * 6.283185307179586;
        r.values[0] = int32_t(500 + 300 * std::sin(phase * 3));
        r.values[5] = int32_t(150 + 60 * std::sin(phase * 8) + (t % 7));
        r.values[6] = int32_t(140 + 50 * std::cos(phase * 5));
        r.values[9] = int32_t(225 + 8 * std::sin(phase * 40));
        r.values[12] = int32_t(800 - t / 200);
        if (t % 9000 == 4500)
            r.values[5] += 120; // a one-second spike
        if (t >= 30000 && t < 30300)
            r.alarms[16] = 1;
        if (t >= 61000 && t < 61100)
            r.alarms[23] = 1;
        day.push_back(r);
    }
    return day;
}

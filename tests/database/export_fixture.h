#pragma once
// Day files for the export tests, and the workbook readers they are read
// back with.

#include "database/day_file.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTime>
#include <cstdint>

namespace export_fixture {

constexpr DayDate kDate{7, 3, 2024};

// Raw value k of record i: varied, negative ones included; record 0 holds
// 157 in column 5 (current L1, divider 10).
inline int32_t rawValue(uint64_t i, int k)
{
    if (i == 0 && k == 5)
        return 157;
    return int32_t((i * 37 + uint64_t(k) * 101) % 4000) - 500;
}

// Record i was taken i seconds after midnight (wrapping after a day).
inline DayTime timeOf(uint64_t i)
{
    const uint64_t s = i % 86400;
    return {uint16_t(s / 3600), uint16_t(s / 60 % 60), uint16_t(s % 60)};
}

inline QString timeText(uint64_t i)
{
    const DayTime t = timeOf(i);
    return QTime(t.hour, t.minute, t.second).toString(QStringLiteral("hh:mm:ss"));
}

// Writes a day file of `records` records; false when it could not.
inline bool writeDayFile(const QString& path, uint64_t records, const DayDate& date = kDate)
{
    QByteArray bytes;
    const auto header = day_file::encodeHeader(date);
    bytes.append(reinterpret_cast<const char*>(header.data()), header.size());
    std::array<bool, kAlarmCount> alarms{};
    LiveValues::Sample values{};
    for (uint64_t i = 0; i < records; ++i) {
        for (int k = 0; k < kMeasureCount; ++k)
            values[size_t(k)] = rawValue(i, k);
        alarms[i % kAlarmCount] = true;
        const auto record = day_file::encodeRecord(uint8_t(i % 2), timeOf(i), alarms, values);
        alarms[i % kAlarmCount] = false;
        bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// read_workbook.py's report on `path`, read by `reader` (xlrd, openpyxl,
// csv); the rows listed in `rows` are returned in "picked".
inline QJsonObject readWithPython(const QString& reader, const QString& path,
                                  const QStringList& rows, QString* error)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(HLC_READ_WORKBOOK_PY), reader, path} + rows);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace export_fixture

/*
 * Turns a day's per-record alarm flags into onset events, and reads an event's time text back into
 * hour, minute and second.
 */
#include "database/event_history.h"

#include <array>
#include <cstdio>

QString EventItem::timeText() const
{
    return QString::asprintf("%.2d:%.2d:%.2d", time.hour, time.minute, time.second);
}

std::vector<EventItem> eventHistory(const std::vector<_tagSTRUCT_DATA>& records, size_t from)
{
    std::vector<EventItem> events;
    std::array<bool, kAlarmCount> active{};
    // The alarms of record from - 1 are taken as already active. An alarm set in records 9 and 10
    // then gives no onset at from = 10. When `from` is past the end, the result is empty.
    if (from > 0 && from <= records.size())
        for (int a = 0; a < kAlarmCount; ++a)
            active[size_t(a)] = records[from - 1].alarms[size_t(a)] != 0;
    for (size_t i = from; i < records.size(); ++i) {
        const _tagSTRUCT_DATA& r = records[i];
        for (int a = 0; a < kAlarmCount; ++a) {
            const bool set = r.alarms[size_t(a)] != 0;
            if (set && !active[size_t(a)])
                events.push_back({a, {r.hour, r.minute, r.second}});
            active[size_t(a)] = set;
        }
    }
    return events;
}

bool parseEventTime(const QString& text, int& hour, int& minute, int& second)
{
    const QByteArray bytes = text.toLatin1();
    int h = 0, m = 0, s = 0;
    // sscanf needs all three fields. Text after the seconds is not checked, so "12:30:05x" is
    // accepted.
    if (std::sscanf(bytes.constData(), "%d:%d:%d", &h, &m, &s) != 3)
        return false;
    // Negative numbers are no time of day either.
    if (h < 0 || m < 0 || s < 0 || h > 23 || m > 59 || s > 59)
        return false;
    hour = h;
    minute = m;
    second = s;
    return true;
}

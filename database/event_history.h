#pragma once
// The alarm history of a loaded day: each onset of each alarm, in time
// order; several onsets in one record in alarm-catalogue order.

#include "database/day_file.h"

#include <QString>
#include <vector>

struct EventItem
{
    int alarm = 0; // alarm-catalogue position
    DayTime time;

    QString timeText() const;
    bool operator==(const EventItem&) const = default;
};

// FillEventHistory's rows for `records`; with `from` > 0 only the onsets
// among records[from..], the alarms of record from - 1 taken as before them
// (what a growing day adds to its history).
std::vector<EventItem> eventHistory(const std::vector<_tagSTRUCT_DATA>& records, size_t from = 0);

// Reads an event's time text as "%d:%d:%d"; true only for three numbers with
// hour <= 23, minute <= 59 and second <= 59.
bool parseEventTime(const QString& text, int& hour, int& minute, int& second);

#pragma once
// One row of the alarm list as the model keeps it and the list view shows it.

#include <QString>
#include <cstdint>

struct AlarmRow
{
    int code = 0;          // alarm-catalogue position 0..31
    uint32_t sequence = 0; // increases by one per added row
    bool active = false;   // an active row shows the alarm icon
    QString codeText;      // "%d"
    QString name;
    QString value; // value with unit, or "------"
    QString time;  // "hh:mm:ss"
    QString date;  // "dd.mm.yyyy"

    bool operator==(const AlarmRow&) const = default;
};

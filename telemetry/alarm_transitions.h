#pragma once
// Alarm onsets and clears, found by comparing each snapshot with the one
// before. A snapshot follows every poll pass, and the device's alarm word
// changes only when a pass reads it, so no onset or clear falls between
// two snapshots. An operator's reset that the next status read undoes
// within the same pass is no event at all: the control room hears of the
// device's alarms, not of the alarm list's housekeeping.

#include "telemetry/telemetry_json.h"

#include <vector>

class AlarmTransitions
{
public:
    // The events from the previous snapshot to `snapshot`, in code order.
    // An onset carries the alarm's name and value from its row; a clear the
    // name its onset had.
    std::vector<telemetry_json::AlarmEvent> update(const StationSnapshot& snapshot);

    uint32_t active() const { return m_active; }

private:
    uint32_t m_active = 0;
    std::array<QString, kAlarmCount> m_names;
};

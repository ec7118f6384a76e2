/*
 * Turns each snapshot's alarm word into onset and clear events by comparing it with the previous
 * word; an onset takes its name and value from the matching active row, and the name is kept so
 * the later clear carries it.
 */
#include "telemetry/alarm_transitions.h"

std::vector<telemetry_json::AlarmEvent> AlarmTransitions::update(const StationSnapshot& s)
{
    std::vector<telemetry_json::AlarmEvent> events;
    // Each set bit is one event, e.g. previous 0b0101 and now 0b0110 give 0b0011: alarm 0 clears,
    // alarm 1 sets.
    const uint32_t changed = s.alarms ^ m_active;
    for (int code = 0; code < kAlarmCount && changed; ++code) {
        const uint32_t bit = 1u << code;
        if (!(changed & bit))
            continue;
        telemetry_json::AlarmEvent e;
        e.onset = (s.alarms & bit) != 0;
        e.code = code;
        e.time = s.time;
        e.link = s.link;
        if (e.onset) {
            for (const AlarmRow& row : s.activeRows) {
                if (row.code == code) {
                    m_names[size_t(code)] = row.name;
                    // "------" is the list's way of saying the alarm has
                    // no value of its own.
                    if (row.value != QLatin1String("------"))
                        e.value = row.value;
                    break;
                }
            }
        }
        // A clear reuses the name stored at its onset.
        e.text = m_names[size_t(code)];
        events.push_back(e);
    }
    m_active = s.alarms;
    return events;
}

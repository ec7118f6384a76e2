#pragma once
// The station's state as one value, taken after every poll pass, and the
// interface of whoever wants it (the telemetry). The poll cycle hands each
// snapshot over and goes on: an observer copies what it needs and returns
// at once, it never makes the poll thread wait for a network or a disk.

#include "station/alarm_row.h"
#include "station/lamp_state.h"
#include "station/live_state.h"

#include <QDateTime>
#include <array>
#include <cstdint>
#include <vector>

// The lamps and relay states of the main window, in this order.
enum class StationLamp : uint8_t {
    PumpRelay1,
    SecondRelay,
    ExternalInput1,
    ExternalInput2,
    LoadRelay,
    Fault,
    AutoRestart,
    Hysteresis,
    RelayLocked,
};
constexpr int kStationLampCount = 9;

// The link to the controller as a station reports it.
enum class StationLink : uint8_t {
    Disconnected, // no poll thread: the program is not connected
    NoAnswer,     // the last request went unanswered
    Connected,    // the last request was answered
    Reconnecting, // the TCP connection broke and is being opened again
};

struct StationSnapshot
{
    QDateTime time;
    StationLink link = StationLink::Disconnected;
    // The values were read from an answering device since the link opened;
    // before that they are the zeros polling started from.
    bool valuesRead = false;
    LiveValues::Sample values{};
    std::array<LampState, kStationLampCount> lamps{};
    // Bit i: alarm i is active.
    uint32_t alarms = 0;
    // The active alarms' rows as the alarm list shows them (name in the
    // station's language, the value read at the onset), newest first.
    std::vector<AlarmRow> activeRows;
};

class StationObserver
{
public:
    virtual ~StationObserver() = default;
    // Called on the poll thread after each pass, and on the thread that
    // changed the link (connect, disconnect, the watchdog). Must not block.
    virtual void stationUpdated(const StationSnapshot& snapshot) = 0;
};

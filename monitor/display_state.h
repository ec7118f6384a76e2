#pragma once
// Everything the main window shows about the device and the link, as one
// value. The poll thread, the connection manager and the timer change it
// through a DisplayChannel; the GUI thread takes a copy and renders it.
// Texts are already resolved from the string table.

#include "foundation/text_ids.h"
#include "station/alarm_row.h"
#include "station/lamp_state.h"
#include "station/live_state.h"
#include "widgets/state/marker_state.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class CLanguage;
class QDateTime;

struct TankMarker
{
    QString text; // "DR: 120 k" ...
    MarkerState state = MarkerState::Hidden;
    bool operator==(const TankMarker&) const = default;
};

// The pictures of the second relay (control 1014).
constexpr int kSecondRelayBeacon = 0;
constexpr int kSecondRelayPump = 1;

// Widths of the main window in dialog units: without and with the
// motor-protection panel.
constexpr int kNarrowWindowDu = 314;
constexpr int kWideWindowDu = 567;

// The groups of values that one polled block refreshes. A group is stale
// when its block was asked for but not read in the last full poll pass (and
// not since): the window washes its values out and a screen reader hears
// "stale" after them, so the last good reading is never taken for a live one.
namespace stale_group {
constexpr uint32_t kSensors = 1u << 0;           // 100..103: the tank's marker texts
constexpr uint32_t kExternalInputs = 1u << 1;    // 104: the two input lamps
constexpr uint32_t kDryRunDelay = 1u << 2;       // 105
constexpr uint32_t kCurrents = 1u << 3;          // 106..109: values and bars
constexpr uint32_t kVoltages = 1u << 4;          // 110..113: values, bars, insulation
constexpr uint32_t kRelaySettingsLow = 1u << 5;  // 120..123: settings 1 to 4
constexpr uint32_t kRelaySettingsHigh = 1u << 6; // 124..127: settings 5 to 8
constexpr uint32_t kHeat = 1u << 7;              // 128
constexpr uint32_t kRelayState = 1u << 8;        // 129..131: lock and load lamps
constexpr uint32_t kStatus = 1u << 9;            // 240..242: lamps, tank, pump
} // namespace stale_group

struct DisplayState
{
    // Lamps (control ids in comments).
    LampState pumpRelay1 = LampState::Off;     // 1005
    LampState secondRelay = LampState::Off;    // 1006
    LampState externalInput1 = LampState::Off; // 1007
    LampState externalInput2 = LampState::Off; // 1008
    LampState loadRelay = LampState::Off;      // 1011
    LampState fault = LampState::Off;          // 1020
    LampState autoRestart = LampState::Off;    // 1021
    LampState hysteresis = LampState::Off;     // 1022
    LampState relayLocked = LampState::Off;    // 1087

    // Water tank 1000: markers DR, BL, TL, AL; level 1 and 2 in percent.
    std::array<TankMarker, 4> markers{};
    int tankLevel1 = 0;
    int tankLevel2 = 0;
    bool singleTank = false;    // one tank (drainage) or two tanks
    bool tankAnimation = false; // waves run while connected

    // Value labels.
    QString dryRunDelay;                  // 1018
    bool dryRunDelayVisible = true;       // 1017 and 1018
    std::array<QString, 3> phaseCurrents; // 1051, 1053, 1055
    QString zeroSequenceCurrent;          // 1057
    std::array<QString, 3> phaseVoltages; // 1045, 1047, 1049
    QString insulation;                   // 1043, MOhm
    QString heating;                      // 1059
    std::array<QString, 8> relaySettings; // 1071 .. 1078

    // Bars: positions and upper bounds, raw register units.
    std::array<int, 3> voltageBars{}; // 1061 .. 1063
    int voltageBarBound = 500;
    std::array<int, 3> currentBars{}; // 1066 .. 1068, 0.1 A
    int currentBarBound = 10;

    // Heat graph 1069: the level to plot (pixels from the top), whether its
    // sampling timer runs, and a counter that grows on every clearing.
    int heatLevel = 0;
    bool heatGraphRunning = false;
    uint32_t heatGraphClears = 0;

    // Pictures and the caption that goes with the second relay.
    int pumpPicture = 0;                                       // 1013
    int secondRelayPicture = kSecondRelayBeacon;               // 1014
    unsigned secondRelayCaptionId = text_id::kGroupAlarmRelay; // group 1003
    int activityPicture = 0; // 1025: the picture of a LinkState, by its number

    // Link group.
    QString linkStateText; // 1030
    QString speedValue;    // 1031
    QString speedUnit;
    QString readRate;       // 1032
    QString connectionTime; // 1033
    QString localTime;      // 1041
    // Ours: the MQTT broker's link, shown while the session publishes; in a
    // word or two, and the whole sentence for the tooltip and screen readers.
    bool brokerShown = false;
    QString brokerState;
    QString brokerDetail;
    // Ours: what the link is open to (empty while disconnected) and what
    // the recorder does.
    QString linkTarget;
    QString recording;

    // Buttons.
    QString connectButtonText;      // 1034
    bool connectEnabled = true;     // grey while a stopped attempt winds down
    bool pumpAutoEnabled = false;   // 1009
    bool pumpOffEnabled = false;    // 1010
    bool settingsEnabled = true;    // 1036
    bool alarmLogEnabled = false;   // 1037
    bool alarmResetEnabled = false; // 1023

    // Window.
    int windowWidthDu = kNarrowWindowDu;
    QString windowTitle;

    // Value groups (stale_group) not refreshed in the last full poll pass.
    uint32_t staleValues = 0;

    // Alarm list 1019: active rows first, newest first within each kind.
    std::vector<AlarmRow> alarmRows;

    bool operator==(const DisplayState&) const = default;
};

// The look of the window before the first connect.
DisplayState initialDisplayState(const CLanguage& language);

// Returns every display control to its disconnected look and clears the
// alarm list with its flags. The dry-run delay text and the marker texts stay.
void ResetDisplay(DisplayState& d, AlarmFlags& flags);

// "%02d : %02d : %02d\r\n%02d.%02d.%04d" of the local time.
QString formatLocalClock(const QDateTime& t);

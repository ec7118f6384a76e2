#include "monitor/gui/main_window_layout.h"

#include "monitor/gui/main_window_controls.h"

namespace main_window_layout {

using namespace main_window;

namespace {

constexpr Area W = Area::Window;
constexpr Area R = Area::RelayPanel;

// Each group box is listed before the controls it holds.
constexpr Place kPlaces[] = {
    // --- left part: sensors, relays, inputs -------------------------------
    {kGroupSensors, W, 4, 2, 128, 156},            // group: water sensors
    {kTank, W, 11, 15, 0, 0},                      // water tank, 200 x 220 px
    {kGroupPumpRelay1, W, 136, 2, 174, 56},        // group: pump relay 1
    {kPumpRelayLamp, W, 143, 27, 0, 0},            //   lamp
    {kPumpPicture, W, 157, 21, 0, 0},              //   pump picture
    {kPumpAuto, W, 194, 24, 0, 0},                 //   AUTO
    {kPumpOff, W, 245, 24, 0, 0},                  //   OFF
    {kGroupSecondRelay, W, 136, 62, 174, 42},      // group: alarm relay / pump relay 2
    {kSecondRelayLamp, W, 143, 80, 0, 0},          //   lamp
    {kSecondRelayPicture, W, 157, 74, 0, 0},       //   beacon or pump picture
    {kGroupExternalControl, W, 136, 108, 174, 50}, // group: external control
    {kInput1Lamp, W, 143, 121, 0, 0},
    {kInput1Caption, W, 160, 123, 146, 10},
    {kInput2Lamp, W, 143, 139, 0, 0},
    {kInput2Caption, W, 160, 141, 146, 10},

    // --- dry-run delay, fault lamps, alarm list ---------------------------
    {kDryRunCaption, W, 6, 164, 180, 10},
    {kDryRunDelay, W, 188, 162, 118, 13},
    {kFaultLamp, W, 6, 179, 0, 0},
    {kAutoRestartLamp, W, 83, 179, 0, 0},
    {kHysteresisLamp, W, 114, 179, 0, 0},
    {kResetAlarms, W, 234, 176, 0, 0},
    // Twelve units lower than the maker's, for the communication group's
    // row of what the link is open to and what is recorded.
    {kAlarmList, W, 4, 197, 306, 62},

    // --- communication ----------------------------------------------------
    {kGroupCommunication, W, 4, 262, 306, 84}, // group: communication with the HLC-20
    {kActivityCaption, W, 10, 276, 64, 10},
    {kActivityPicture, W, 12, 287, 0, 0},
    {kClockPicture, W, 10, 313, 0, 0},
    {kLocalTime, W, 25, 312, 50, 18},
    {kLinkStateCaption, W, 78, 276, 74, 10},
    {kLinkState, W, 152, 275, 154, 12},
    {kSpeedCaption, W, 78, 294, 74, 10},
    {kSpeed, W, 152, 293, 76, 12},
    {kReadRate, W, 230, 293, 76, 12},
    {kConnectionTimeCaption, W, 78, 312, 74, 10},
    {kConnectionTime, W, 152, 311, 154, 12},
    {kLinkTarget, W, 10, 333, 164, 10},
    {kRecording, W, 176, 333, 130, 10},
    // Below them, while the session publishes (the group grows for it).
    {kBrokerCaption, W, 78, 347, 74, 10},
    {kBrokerState, W, 152, 346, 154, 12},

    // --- commands ---------------------------------------------------------
    {kConnect, W, 4, 350, 90, 16},
    {kDatabase, W, 97, 350, 90, 16},
    {kSettings, W, 190, 350, 90, 16},
    {kAlarmLog, W, 4, 368, 90, 16},
    {kParameters, W, 97, 368, 90, 16},
    {kExit, W, 190, 368, 90, 16},

    // --- motor-protection panel (x relative to the panel) -----------------
    {kRelayName, R, 4, 3, 76, 22},
    {kLoadRelayLamp, R, 86, 8, 0, 0},
    {kLoadRelayCaption, R, 100, 10, 84, 10},
    {kLockedLamp, R, 192, 8, 0, 0},
    {kHeatingCaption, R, 4, 33, 62, 10},
    {kHeating, R, 4, 45, 62, 12},
    {kHeatGraph, R, 70, 30, 182, 86},     // heat graph
    {kGroupVoltages, R, 2, 120, 124, 62}, // group: voltages
    {kVoltageL1Caption, R, 8, 134, 31, 10},
    {kVoltageBarL1, R, 40, 134, 46, 10},
    {kVoltageL1, R, 88, 133, 36, 12},
    {kVoltageL1Caption + 2, R, 8, 150, 31, 10},
    {kVoltageBarL1 + 1, R, 40, 150, 46, 10},
    {kVoltageL1 + 2, R, 88, 149, 36, 12},
    {kVoltageL1Caption + 4, R, 8, 166, 31, 10},
    {kVoltageBarL1 + 2, R, 40, 166, 46, 10},
    {kVoltageL1 + 4, R, 88, 165, 36, 12},
    {kGroupCurrents, R, 130, 120, 124, 62}, // group: currents
    {kCurrentL1Caption, R, 136, 134, 31, 10},
    {kCurrentBarL1, R, 168, 134, 46, 10},
    {kCurrentL1, R, 216, 133, 36, 12},
    {kCurrentL1Caption + 2, R, 136, 150, 31, 10},
    {kCurrentBarL1 + 1, R, 168, 150, 46, 10},
    {kCurrentL1 + 2, R, 216, 149, 36, 12},
    {kCurrentL1Caption + 4, R, 136, 166, 31, 10},
    {kCurrentBarL1 + 2, R, 168, 166, 46, 10},
    {kCurrentL1 + 4, R, 216, 165, 36, 12},
    {kZeroSequenceCaption, R, 6, 189, 158, 10},
    {kZeroSequence, R, 166, 188, 86, 12},
    {kInsulationCaption, R, 6, 203, 158, 10},
    {kInsulation, R, 166, 202, 86, 12},
    {kGroupRelaySettings, R, 2, 218, 252, 166}, // group: relay settings
    {kFirstRelaySettingCaption, R, 10, 233, 168, 10},
    {kFirstRelaySetting, R, 180, 232, 70, 12},
    {kFirstRelaySettingCaption + 1, R, 10, 252, 168, 10},
    {kFirstRelaySetting + 1, R, 180, 251, 70, 12},
    {kFirstRelaySettingCaption + 2, R, 10, 271, 168, 10},
    {kFirstRelaySetting + 2, R, 180, 270, 70, 12},
    {kFirstRelaySettingCaption + 3, R, 10, 290, 168, 10},
    {kFirstRelaySetting + 3, R, 180, 289, 70, 12},
    {kFirstRelaySettingCaption + 4, R, 10, 309, 168, 10},
    {kFirstRelaySetting + 4, R, 180, 308, 70, 12},
    {kFirstRelaySettingCaption + 5, R, 10, 328, 168, 10},
    {kFirstRelaySetting + 5, R, 180, 327, 70, 12},
    {kFirstRelaySettingCaption + 6, R, 10, 347, 168, 10},
    {kFirstRelaySetting + 6, R, 180, 346, 70, 12},
    {kFirstRelaySettingCaption + 7, R, 10, 366, 168, 10},
    {kFirstRelaySetting + 7, R, 180, 365, 70, 12},
};

} // namespace

std::span<const Place> places()
{
    return kPlaces;
}

const Place* find(int id)
{
    for (const Place& p : kPlaces)
        if (p.id == id)
            return &p;
    return nullptr;
}

} // namespace main_window_layout

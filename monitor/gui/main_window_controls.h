#pragma once
// The controls of the main window by their dialog-template ids. Tests find a
// control by objectName "ctl<id>" of these names; the layout table places
// them.

namespace main_window {

enum Control : int {
    kTank = 1000,
    kGroupSensors = 1001,
    kGroupPumpRelay1 = 1002,
    kGroupSecondRelay = 1003, // alarm relay or pump relay 2
    kGroupExternalControl = 1004,
    kPumpRelayLamp = 1005,
    kSecondRelayLamp = 1006,
    kInput1Lamp = 1007,
    kInput2Lamp = 1008,
    kPumpAuto = 1009,
    kPumpOff = 1010,
    kLoadRelayLamp = 1011,
    kPumpPicture = 1013,
    kSecondRelayPicture = 1014,
    kInput1Caption = 1015,
    kInput2Caption = 1016,
    kDryRunCaption = 1017,
    kDryRunDelay = 1018,
    kAlarmList = 1019,
    kFaultLamp = 1020,
    kAutoRestartLamp = 1021,
    kHysteresisLamp = 1022,
    kResetAlarms = 1023,
    kGroupCommunication = 1024,
    kActivityPicture = 1025,
    kActivityCaption = 1026,
    kLinkStateCaption = 1027,
    kSpeedCaption = 1028,
    kConnectionTimeCaption = 1029,
    kLinkState = 1030,
    kSpeed = 1031,
    kReadRate = 1032,
    kConnectionTime = 1033,
    kConnect = 1034,
    kDatabase = 1035,
    kSettings = 1036,
    kAlarmLog = 1037,
    kParameters = 1038,
    kExit = 1039,
    kClockPicture = 1040,
    kLocalTime = 1041,
    kInsulationCaption = 1042,
    kInsulation = 1043,
    // Phase rows: caption, value; L2 and L3 follow two ids further each.
    kVoltageL1Caption = 1044,
    kVoltageL1 = 1045,
    kCurrentL1Caption = 1050,
    kCurrentL1 = 1051,
    kZeroSequenceCaption = 1056,
    kZeroSequence = 1057,
    kHeatingCaption = 1058,
    kHeating = 1059,
    kRelayName = 1060,
    kVoltageBarL1 = 1061, // L2, L3: 1062, 1063
    kGroupVoltages = 1065,
    kGroupCurrents = 1064,
    kCurrentBarL1 = 1066, // L2, L3: 1067, 1068
    kHeatGraph = 1069,
    kGroupRelaySettings = 1070,
    kFirstRelaySetting = 1071,        // eight values, 1071..1078
    kFirstRelaySettingCaption = 1079, // their captions, 1079..1086
    kLockedLamp = 1087,
    kLoadRelayCaption = 1088,
    // Ours: the MQTT broker's row of the communication group, present while
    // the session publishes.
    kBrokerCaption = 1089,
    kBrokerState = 1090,
    // Ours: the communication group's row of what the link is open to and
    // what the recorder does.
    kLinkTarget = 1160,
    kRecording = 1161,
};

// Ids of a row of controls repeated per phase (L1, L2, L3).
constexpr int kPhaseStep = 2;
constexpr int kRelaySettingCount = 8;

} // namespace main_window

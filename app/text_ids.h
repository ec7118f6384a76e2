#pragma once
// Names of the maker's string ids (0..360) that the program's code uses. The
// texts themselves live in the string table; a feature that uses an id names
// it here, once, so that `text(kPhaseL1)` reads as what it shows.

namespace text_id {

// Message-box captions.
constexpr unsigned kWarningCaption = 1; // "Warning"
constexpr unsigned kErrorCaption = 2;   // "Error"
constexpr unsigned kProgramCaption = 4; // "HLC-20", questions after a finished job

// Window titles.
constexpr unsigned kTitleFormat = 6;       // "Control panel HLC-20 v%d.%d"
constexpr unsigned kTitleDeviceFormat = 7; // "... - device [%d]"
constexpr unsigned kAbout = 11;            // "About CPL_HLC20..."

// Units, each with its leading space.
constexpr unsigned kUnitAmpere = 15;
constexpr unsigned kUnitVolt = 16;
constexpr unsigned kUnitPercent = 17;
constexpr unsigned kUnitSecond = 22;
constexpr unsigned kUnitMinute = 23;
constexpr unsigned kUnitKiloOhm = 24;
constexpr unsigned kUnitMegaOhm = 25;
constexpr unsigned kUnitBaud = 26;
constexpr unsigned kUnitReadsPerSecond = 27;

// Main window: the relay's name and the captions of its groups and values.
constexpr unsigned kRelayName = 28; // "MZR-9"
constexpr unsigned kHeating = 29;
constexpr unsigned kGroupVoltages = 30;
constexpr unsigned kGroupCurrents = 31;
constexpr unsigned kGroupSensors = 32;
constexpr unsigned kGroupPumpRelay1 = 33;
constexpr unsigned kGroupAlarmRelay = 34;
constexpr unsigned kGroupPumpRelay2 = 35;
constexpr unsigned kGroupExternalControl = 36;
constexpr unsigned kExternalInput1 = 37;
constexpr unsigned kExternalInput2 = 38;
constexpr unsigned kDryRunDelay = 39;
constexpr unsigned kGroupCommunication = 40;
constexpr unsigned kPhaseL1 = 41; // L2 and L3 follow
constexpr unsigned kZeroSequenceCurrent = 44;
constexpr unsigned kActivity = 45;
constexpr unsigned kLinkState = 46;
constexpr unsigned kSpeed = 47;
constexpr unsigned kConnectionTime = 48;
constexpr unsigned kConfirmPumpAuto = 49;
constexpr unsigned kConfirmPumpOff = 50;
constexpr unsigned kConnect = 51;
constexpr unsigned kDisconnect = 52;
constexpr unsigned kDatabase = 53;
constexpr unsigned kSettings = 54;
constexpr unsigned kParameters = 55;
constexpr unsigned kAlarmLog = 56;
constexpr unsigned kExit = 57;
constexpr unsigned kDisconnected = 63;
constexpr unsigned kConnected = 64;
constexpr unsigned kIoError = 70;
constexpr unsigned kCloseWhileConnected = 81;
constexpr unsigned kInsulation = 89;
constexpr unsigned kFirstRelaySetting = 90; // eight captions, 90..97
constexpr unsigned kLoadRelay = 98;

// About box.
constexpr unsigned kCopyright = 162;
constexpr unsigned kAuthor = 163;
constexpr unsigned kProgramDescription = 164;
constexpr unsigned kProjectLink = 165;
constexpr unsigned kAboutTitle = 166;
constexpr unsigned kFirmwareRange = 167;
constexpr unsigned kProgramVersion = 168;
constexpr unsigned kSystemInfo = 169;
constexpr unsigned kHelp = 170;
constexpr unsigned kOk = 171;

// Alarm list columns.
constexpr unsigned kColumnCode = 246;
constexpr unsigned kColumnName = 247;
constexpr unsigned kColumnValue = 248;
constexpr unsigned kColumnTime = 249;
constexpr unsigned kColumnDate = 250;

// Our own texts of the main window (app/own_strings_panel.cpp).
constexpr unsigned kLampOff = 1000; // lamp states 0..3 follow in order
constexpr unsigned kLampOn = 1001;
constexpr unsigned kLampBlinking = 1002;
constexpr unsigned kLampFlashing = 1003;
constexpr unsigned kActivityNoAnswer = 1004;
constexpr unsigned kActivityExchanging = 1005;
constexpr unsigned kLocalTime = 1006;
constexpr unsigned kReadRate = 1007;
constexpr unsigned kPumpPicture = 1008;
constexpr unsigned kBeaconPicture = 1009;
// "<caption>, <group>": the name of a value whose caption repeats in
// several groups ("Phase L1, VOLTAGES").
constexpr unsigned kCaptionInGroup = 1010;
} // namespace text_id

#pragma once
// Names of the maker's string ids (0..360) that the program's code uses. The
// texts themselves live in the string table; a feature that uses an id names
// it here, once, so that `text(kPhaseL1)` reads as what it shows.

namespace text_id {

// Message-box captions.
constexpr unsigned kWarningCaption = 1; // "Warning"
constexpr unsigned kErrorCaption = 2;   // "Error"
constexpr unsigned kProgramCaption = 4; // "HLC-20", questions after a finished job
constexpr unsigned kSplashTitle = 5;    // "HLC-20"

// Window titles.
constexpr unsigned kTitleFormat = 6;       // "Control panel HLC-20 v%d.%d"
constexpr unsigned kTitleDeviceFormat = 7; // "... - device [%d]"
constexpr unsigned kAbout = 11;            // "About CPL_HLC20..."

// Units, each with its leading space; between them the tank's sensor names.
constexpr unsigned kUnitAmpere = 15;
constexpr unsigned kUnitVolt = 16;
constexpr unsigned kUnitPercent = 17;
constexpr unsigned kSensorDryRun = 18;      // "DR"
constexpr unsigned kSensorAlarmLevel = 19;  // "AL"
constexpr unsigned kSensorTopLevel = 20;    // "TL"
constexpr unsigned kSensorBottomLevel = 21; // "BL"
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
constexpr unsigned kRecorderCannotStart = 58; // "... Repeat?"

// The recorder's day files.
constexpr unsigned kDayFileDamagedRemove = 62; // "... Remove it?"

constexpr unsigned kDisconnected = 63;
constexpr unsigned kConnected = 64;

// Connecting: what failed, one message per step, then the link's result
// codes.
constexpr unsigned kTcpConnectFailed = 65; // formatted with the address
constexpr unsigned kComOpenFailed = 66;
constexpr unsigned kComSetupFailed = 67;
constexpr unsigned kUnsupportedDevice = 68;
constexpr unsigned kNoAnswer = 69;
constexpr unsigned kIoError = 70;
constexpr unsigned kFrameFormatError = 71;
constexpr unsigned kTimeoutError = 72;
constexpr unsigned kChecksumError = 73;
constexpr unsigned kMalformedFrame = 74;
constexpr unsigned kPortNotOpen = 75;
constexpr unsigned kWriteMismatch = 76;
constexpr unsigned kBufferOverflow = 77;
constexpr unsigned kUnknownError = 78;    // formatted with the result
constexpr unsigned kDeviceException = 79; // formatted with the code and its name
constexpr unsigned kPollCannotStart = 80; // the program closes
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

// Alarm names by alarm code, 251..282 ("<name>|<unit>").
constexpr unsigned kFirstAlarmName = 251;

// Alarm list columns.
constexpr unsigned kColumnCode = 246;
constexpr unsigned kColumnName = 247;
constexpr unsigned kColumnValue = 248;
constexpr unsigned kColumnTime = 249;
constexpr unsigned kColumnDate = 250;

// Our own texts of the main window (foundation/own_strings_panel.cpp).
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
// A web link nothing on this desktop opens; %1 is the address.
constexpr unsigned kNoBrowser = 1011;
// The labels of "System Info".
constexpr unsigned kFactSystem = 1012;
constexpr unsigned kFactKernel = 1013;
constexpr unsigned kFactArchitecture = 1014;
constexpr unsigned kFactComputerName = 1015;
constexpr unsigned kFactCores = 1016;
constexpr unsigned kFactProcessor = 1017;
constexpr unsigned kFactBoard = 1018;
constexpr unsigned kFactMemory = 1019;
constexpr unsigned kFactMemoryAvailable = 1020;
constexpr unsigned kFactQtVersion = 1021;
constexpr unsigned kFactBuild = 1022;
constexpr unsigned kFactDisplayPlatform = 1023;
constexpr unsigned kFactScreen = 1024; // %1: the screen's name
// A pump command the device did not confirm; %1 is the I/O error text.
constexpr unsigned kPumpAutoNotConfirmed = 1025;
constexpr unsigned kPumpOffNotConfirmed = 1026;
// The link state while the connect sequence runs on its worker.
constexpr unsigned kConnecting = 1027;
// A pump command whose worker could not be started.
constexpr unsigned kPumpThreadFailed = 1028;
// Said by a screen reader after a value the device did not refresh lately.
constexpr unsigned kStaleValue = 1029;
// What the link is open to: %1 the port (or address:port), %2 the device
// address.
constexpr unsigned kLinkTarget = 1030;
// The recorder's state; %1 is the day file's name.
constexpr unsigned kRecordingInto = 1031;
constexpr unsigned kRecordingPaused = 1032;
constexpr unsigned kNotRecording = 1033;
// A saved file nothing on this desktop opens; %1 is its path.
constexpr unsigned kNoProgramForFile = 1034;
// The unit of memory sizes in "System Info".
constexpr unsigned kKilobytes = 1035;
// What a screen reader calls the list of the device's active alarms.
constexpr unsigned kAlarmListName = 1036;
} // namespace text_id

#pragma once
// The controller's registers as the panel knows them. The simulator keeps a
// map of its own on purpose: the two are independent witnesses of the same
// device, so a wrong number here shows up as a failed end-to-end test.
// Registers are 16-bit, high byte first (the Modbus standard's byte order).

#include <cstdint>

namespace reg {

// Holding registers (function 03).
constexpr uint32_t kDeviceType = 0;      // 16 for an HLC-20
constexpr uint32_t kFirmwareVersion = 1; // 1..10
constexpr uint32_t kDeviceTypeHlc20 = 16;

// Measurements. The poll cycle finds these blocks through the measurement
// catalogue; the names are for whoever sets or reads one register.
constexpr uint32_t kSensorResistances = 100;   // DR, BL, TL, AL, kOhm
constexpr uint32_t kDryRunDelay = 105;         // minutes
constexpr uint32_t kPhaseCurrents = 106;       // L1, L2, L3, 0.1 A
constexpr uint32_t kZeroSequenceCurrent = 109; // 0.1 A
constexpr uint32_t kPhaseVoltages = 110;       // L1, L2, L3, V
constexpr uint32_t kInsulation = 113;          // kOhm
constexpr uint32_t kHeat = 128;                // %

// Blocks the poll cycle reads by number.
constexpr uint32_t kExternalInputs = 104; // a clear bit: input active
constexpr uint16_t kExternalInput1Bit = 0x0001;
constexpr uint16_t kExternalInput2Bit = 0x0002;
constexpr uint32_t kRelaySettingsLow = 120;  // 4 registers
constexpr uint32_t kRelaySettingsHigh = 124; // 4 registers
constexpr uint32_t kRatedCurrent = 124;      // A, the first of the high block
constexpr uint32_t kRelayState = 129;        // 3 registers
constexpr uint32_t kLoadRelayState = 131;    // bit 6 load relay, bit 7 locked
constexpr uint16_t kLoadRelayOnBit = 0x0040;
constexpr uint16_t kRelayLockedBit = 0x0080;
constexpr uint32_t kOperatingMode = 150;
// Operating modes (parameter odE); the device reports no other.
constexpr int kModeManual = 0;
constexpr int kModeDrainage = 1;
constexpr int kModeFilling = 2;
constexpr uint32_t kRelayPresence = 152;       // 2 registers
constexpr uint32_t kSecondRelayFunction = 153; // non-zero: second pump
constexpr uint32_t kSensorSwitches = 156;      // 2 registers: alarm level, dry run
constexpr uint32_t kStatus = 240;              // 3 registers
constexpr uint32_t kAlarmsLow = 241;           // alarms 0..15
constexpr uint32_t kAlarmsHigh = 242;          // alarms 16..31

// Bits of the status word (register 240): lamps, then one two-bit field
// per level sensor from bit 8 on.
constexpr uint16_t kStatusFaultBit = 0x0001;
constexpr uint16_t kStatusPumpRelay1Bit = 0x0002;
constexpr uint16_t kStatusSecondRelayBit = 0x0004;
constexpr uint16_t kStatusAutoRestartBit = 0x0008;
constexpr uint16_t kStatusHysteresisBit = 0x0040;
constexpr int kStatusDryRunShift = 8;
constexpr int kStatusBottomLevelShift = 10;
constexpr int kStatusTopLevelShift = 12;
constexpr int kStatusAlarmLevelShift = 14;
constexpr uint16_t kStatusSensorMask = 0x3; // of a field shifted down
// Alarm bit 6 (register 241) is set while the controller runs the pump
// automatically: then OFF is the button to offer, else AUTO.
constexpr uint16_t kAlarmsLowAutomaticBit = 0x0040;

// Command register: pump buttons and the restart of the parameter editor.
constexpr uint32_t kCommand = 237;
constexpr int32_t kCommandPumpAuto = 2;
constexpr int32_t kCommandPumpOff = 1;
constexpr int32_t kCommandRestart = 88;

// Device parameters, 29 registers.
constexpr uint32_t kFirstParameter = 150;
constexpr uint32_t kLastParameter = 178;
constexpr uint32_t kParameterCount = kLastParameter - kFirstParameter + 1;

// Event log: the index of the newest record, then 20 records of 4 registers.
constexpr uint32_t kEventLogIndex = 75;
constexpr uint32_t kEventLogFirst = 260;
constexpr uint32_t kEventLogRecordSize = 4;
constexpr uint32_t kEventLogRecords = 20;

// Input registers (function 04) of the identification the device search
// sends.
constexpr uint32_t kInputDeviceId = 0; // 17 for an HLC-20
constexpr uint32_t kInputVersion = 1;
constexpr uint32_t kInputDeviceIdHlc20 = 17;

} // namespace reg

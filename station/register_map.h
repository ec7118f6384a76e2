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

// Blocks the poll cycle reads by number; the measurement blocks (sensor
// resistances 100, dry-run delay 105, currents 106, voltages 110, heat 128)
// come from the measurement catalogue instead.
constexpr uint32_t kExternalInputs = 104;
constexpr uint32_t kRelaySettingsLow = 120;  // 4 registers
constexpr uint32_t kRelaySettingsHigh = 124; // 4 registers
constexpr uint32_t kRelayState = 129;        // 3 registers
constexpr uint32_t kOperatingMode = 150;
constexpr uint32_t kRelayPresence = 152;  // 2 registers
constexpr uint32_t kSensorSwitches = 156; // 2 registers
constexpr uint32_t kStatus = 240;         // 3 registers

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

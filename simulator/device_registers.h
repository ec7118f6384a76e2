#pragma once
// Register numbers of the controller as the master sees them, and the fixed
// values it reports about itself. Holding registers unless named "input".

#include <cstdint>

namespace hlc20 {

constexpr int kRegDeviceType = 0;
constexpr int kRegFirmware = 1;
constexpr uint16_t kDeviceType = 16;
// The device search asks the input registers; they carry a different type
// code so a search can tell the answer of an HLC-20 from an echo.
constexpr int kInputDeviceType = 0;
constexpr int kInputFirmware = 1;
constexpr uint16_t kInputDeviceTypeValue = 17;

constexpr int kRegLogNewest = 75;

constexpr int kRegSensorDr = 100;
constexpr int kRegSensorBl = 101;
constexpr int kRegSensorTl = 102;
constexpr int kRegSensorAl = 103;
constexpr int kRegInputs = 104;      // bit 0 input 1, bit 1 input 2; clear = active
constexpr int kRegDryRunDelay = 105; // minutes; 900 and above = not applicable
constexpr int kRegCurrentL1 = 106;   // 0.1 A
constexpr int kRegCurrentAvg = 109;
constexpr int kRegVoltageL1 = 110;     // V
constexpr int kRegInsulation = 113;    // kOhm
constexpr int kRegRelaySettings = 120; // 120..127
constexpr int kRegRatedCurrent = 124;  // A
constexpr int kRegHeat = 128;          // %
constexpr int kRegRelayState = 131;    // bit 6 load relay on, bit 7 locked

constexpr int kRegCommand = 237;
constexpr uint16_t kCommandPumpOff = 1;
constexpr uint16_t kCommandAutomatic = 2;
constexpr uint16_t kCommandRestart = 88;

constexpr int kRegStatus = 240;
constexpr int kRegAlarmsLow = 241;
constexpr int kRegAlarmsHigh = 242;

constexpr int kRegLogFirst = 260; // 20 records of 4 registers
constexpr int kLogRecords = 20;
constexpr int kRegLogLast = kRegLogFirst + 4 * kLogRecords - 1;

// Status word 240.
constexpr uint16_t kStatusFault = 1u << 0;
constexpr uint16_t kStatusRelay1 = 1u << 1;
constexpr uint16_t kStatusRelay2 = 1u << 2;
constexpr uint16_t kStatusAutoRestart = 1u << 3;
constexpr uint16_t kStatusHysteresis = 1u << 6;
// Bits 8..15: two bits per level sensor (dry run, bottom, top, alarm level):
// the low bit says the sensor is wet now, the high bit that it has been wet
// for the whole response delay. 3 = wet, 0 = dry, 1 = getting wet, 2 = drying.
constexpr int kStatusSensorShift = 8;

// Alarm bits (241 low word, 242 high word).
enum AlarmBit : int {
    kAlarmSensorBlTl = 0,
    kAlarmSensorTlAl = 1,
    kAlarmLevelAl = 2,
    kAlarmDryRun = 3,
    kAlarmInput1 = 4,
    kAlarmInput2 = 5,
    kAlarmRemoteOff = 6,
    kAlarmRemoteOn = 7,
    kAlarmMaxCurrent = 16,
    kAlarmHeatOverload = 17,
    kAlarmMinCurrent = 20,
    kAlarmInsulation = 26,
    kAlarmRelayLink = 27,
    kAlarmRatedCurrentUnset = 28,
};
constexpr int kAlarmCount = 32;
// The last alarm bit means "no connection with the HLC-20"; only a master
// raises it, the device never does.
constexpr int kAlarmMasterOnly = 31;

// Modbus exception codes the device answers with.
enum ExceptionCode : uint8_t {
    kExceptionNone = 0,
    kIllegalFunction = 1,
    kIllegalDataAddress = 2,
    kIllegalDataValue = 3,
    kSlaveDeviceFailure = 4,
};

} // namespace hlc20

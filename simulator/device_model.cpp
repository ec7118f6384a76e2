/*
 * Holds the device's state and answers register reads and writes from it: the parameter map, pins,
 * forced alarms, the event log, device time and the restart countdown. advance hands time to
 * stepOnce in fixed station steps. Each step counts down a restart, runs the station with settings
 * built from the parameters, and logs alarms that have just risen. Reads check the whole range
 * first, then compute each value, with pins winning over what the station shows. Writes pass
 * checkWrite before reaching the command register, the reset order or the parameter map, and line
 * parameters reach m_comm only when a restart finishes.
 */
#include "device_model.h"

#include "device_registers.h"
#include "parameter_table.h"

#include <algorithm>

namespace hlc20 {

namespace {

constexpr int64_t kDayMs = 24LL * 3600 * 1000;

// These three parameters hold a base to which counterValue adds elapsed days, not a setting.
bool isCounter(int reg)
{
    return reg == kParamTbu || reg == kParamTc1 || reg == kParamTc2;
}

} // namespace

DeviceModel::DeviceModel(const DeviceConfig& config)
    : m_station(config.seed), m_firmware(config.firmware), m_restartMs(config.restartMs),
      m_comm(config.comm)
{
    // Every table entry starts at its factory value, so parameter() finds each one;
    // setCommParameters then replaces the line parameters with the configured CommSettings.
    for (const ParameterSpec& p : parameterTable())
        m_params[p.reg] = p.factory;
    setCommParameters(config.comm);

    if (!config.factory) {
        // The demonstration station: a drainage sump with a motor-protection
        // relay, some years in service and a few old entries in its log.
        m_params[kParamRpp] = 2; // RS-485 line
        m_params[kParamOde] = 1;
        m_params[kParamM9c] = 1;
        m_params[kParamTdu] = 0; // conductive sensors: their resistances tell more
        // These are counter bases; while device time is under a day, the counters read exactly
        // these numbers.
        m_params[kParamTbu] = 412;
        m_params[kParamTc1] = 163;
        m_params[kParamTc2] = 0;
        m_log.addAged(kAlarmLevelAl, 13, EventLog::kUnknownAge, 0);
        m_log.addAged(kAlarmDryRun, 880, 2 * 1440 + 135, 0);
        m_log.addAged(kAlarmInput1, 0, 1440 + 20, 0);
        m_log.addAged(kAlarmRemoteOff, 0, 95, 0);
    }
    // Configured parameters come last, over the demonstration values, and go through setParameter:
    // there is no range check, and a counter is set so that it reads the given number.
    for (const auto& [reg, value] : config.parameters)
        setParameter(reg, value);
    // The station reads its sensors once before the first request.
    stepOnce();
}

void DeviceModel::setCommParameters(const CommSettings& c)
{
    m_params[kParamRsa] = c.address;
    // Only 19200 maps to 1, and any other rate is stored as 0, which finishRestart reads back as
    // 9600.
    m_params[kParamRss] = c.baud == 19200 ? 1 : 0;
    // The parameter is inverted here: 0 means ASCII framing and 1 means RTU, matching
    // finishRestart.
    m_params[kParamRas] = c.ascii ? 0 : 1;
    m_params[kParamRsb] = c.stopBits;
    m_params[kParamRpe] = c.evenParity ? 1 : 0;
}

StationSettings DeviceModel::settings() const
{
    // The settings are rebuilt from the parameters on every call, so a written parameter governs
    // the very next station step.
    StationSettings s;
    s.mode = parameter(kParamOde);
    s.relayAttached = parameter(kParamM9c) != 0;
    s.secondRelay = parameter(kParamFre);
    s.autoRestartMin = parameter(kParamTap);
    s.secondPumpMin = parameter(kParamTio);
    s.alarmSensorOn = parameter(kParamDal) != 0;
    s.dryRunSensorOn = parameter(kParamDsh) != 0;
    s.pressureSensors = parameter(kParamTdu) != 0;
    s.sensitivityKOhm = parameter(kParamScd);
    s.responseDelayS = parameter(kParamTdr);
    s.input1Use = parameter(kParamDi1);
    s.input2Use = parameter(kParamDi2);
    s.ratedVoltageIndex = parameter(kParamM9n);
    return s;
}

int DeviceModel::parameter(int reg) const
{
    const auto it = m_params.find(reg);
    // A register missing from the map reads 0.
    return it == m_params.end() ? 0 : it->second;
}

void DeviceModel::advance(int64_t ms)
{
    // Zero or negative amounts are ignored, so device time never goes back.
    if (ms <= 0)
        return;
    // Example: advancing by 2.5 steps runs two steps and keeps half a step, which the next call
    // adds to.
    m_pendingMs += ms;
    while (m_pendingMs >= StationProcess::kStepMs) {
        m_pendingMs -= StationProcess::kStepMs;
        stepOnce();
    }
}

void DeviceModel::stepOnce()
{
    m_nowMs += StationProcess::kStepMs;
    // The countdown runs on device time, so advance can also shorten a restart; when it reaches
    // zero, finishRestart runs before this step's station update.
    if (m_restartLeftMs > 0) {
        m_restartLeftMs -= StationProcess::kStepMs;
        if (m_restartLeftMs <= 0)
            finishRestart();
    }
    // The station stays halted for every step inside a restart and is released on the step that
    // ends it.
    m_station.setHalted(m_restartLeftMs > 0);
    m_station.step(settings());
    logOnsets();
}

void DeviceModel::restart()
{
    // A restart time of 0 or less finishes at once, so answering() never turns false.
    m_restartLeftMs = m_restartMs;
    m_station.setHalted(true);
    if (m_restartLeftMs <= 0)
        finishRestart();
}

void DeviceModel::finishRestart()
{
    m_restartLeftMs = 0;
    m_station.setHalted(false);
    // Starting from the settings in force keeps the fields that have no parameter (dataBits). The
    // generation moves only when something differs, so it counts real changes.
    CommSettings c = m_comm;
    c.address = parameter(kParamRsa);
    c.baud = parameter(kParamRss) == 1 ? 19200 : 9600;
    // A stored 1 gives one stop bit, and any other value gives two.
    c.stopBits = parameter(kParamRsb) == 1 ? 1 : 2;
    c.evenParity = parameter(kParamRpe) != 0;
    c.ascii = parameter(kParamRas) == 0;
    if (!(c == m_comm)) {
        m_comm = c;
        ++m_commGeneration;
    }
}

// Only the parameter map changes: line settings return to factory in the parameters but reach
// m_comm at the next restart, and pins and forced alarms stay.
void DeviceModel::factoryReset()
{
    // Counters and the device version describe the unit, not its settings.
    for (const ParameterSpec& p : parameterTable())
        if (!isCounter(p.reg) && p.reg != kParamRel)
            m_params[p.reg] = p.factory;
}

uint32_t DeviceModel::alarmWord() const
{
    // Forced bits are ORed in, so forcing never hides a station alarm, and clearing a forced bit
    // leaves the station's own bit.
    return m_station.alarms() | m_forced;
}

uint16_t DeviceModel::statusWord() const
{
    const uint32_t alarms = alarmWord();
    const StationSettings s = settings();
    uint16_t w = 0;
    if (alarms != 0)
        w |= kStatusFault;
    const bool halted = !answering();
    if (m_station.pumpRunning(0))
        w |= kStatusRelay1;
    // The second relay is a pump relay, or with FrE 0 the alarm relay.
    const bool relay2 = s.secondRelay != 0 ? m_station.pumpRunning(1) : alarms != 0;
    if (relay2 && !halted)
        w |= kStatusRelay2;
    if (m_station.autoRestartPending())
        w |= kStatusAutoRestart;
    if (m_station.inHysteresis())
        w |= kStatusHysteresis;
    // Sensor k's code is shifted to kStatusSensorShift + 2k, two bits apart; e.g. sensor 2 lands
    // at the shift + 4.
    for (int k = 0; k < 4; ++k)
        w |= uint16_t(m_station.sensorCode(k, s) << (kStatusSensorShift + 2 * k));
    return w;
}

void DeviceModel::logOnsets()
{
    const uint32_t now = alarmWord();
    // Only bits clear at the previous call and set now are logged. An alarm that stays on is
    // logged once, and one that clears and rises again is logged again.
    const uint32_t rising = now & ~m_lastAlarms;
    m_lastAlarms = now;
    for (int bit = 0; bit < kAlarmCount; ++bit)
        if (rising & (1u << bit))
            m_log.add(uint16_t(bit), m_station.alarmValue(bit), m_nowMs);
}

void DeviceModel::forceAlarm(int bit, bool on)
{
    if (bit < 0 || bit >= kAlarmCount)
        return;
    if (on) {
        m_forced |= 1u << bit;
    } else {
        m_forced &= ~(1u << bit);
        m_station.clearLatch(bit);
    }
    // Called at once so a forced alarm is logged without waiting for the next step.
    logOnsets();
}

bool DeviceModel::holdingReadable(int reg) const
{
    return reg == kRegDeviceType || reg == kRegFirmware || reg == kRegLogNewest ||
           (reg >= kRegSensorDr && reg <= kRegInsulation) ||
           (reg >= kRegRelaySettings && reg <= kRegRelayState) ||
           (reg >= kParamFirst && reg <= kParamLast) || reg == kRegCommand ||
           (reg >= kRegStatus && reg <= kRegAlarmsHigh) ||
           (reg >= kRegLogFirst && reg <= kRegLogLast);
}

uint16_t DeviceModel::counterValue(int reg) const
{
    // kParamTbu counts device time, and Tc1 and Tc2 count the run time of pumps 1 and 2. Example:
    // base 412 plus 3 whole days reads 415; the result is held to 0..999.
    int64_t ms = m_nowMs;
    if (reg == kParamTc1)
        ms = m_station.runMs(0);
    else if (reg == kParamTc2)
        ms = m_station.runMs(1);
    return uint16_t(std::clamp<int64_t>(parameter(reg) + ms / kDayMs, 0, 999));
}

uint16_t DeviceModel::holdingValue(int reg) const
{
    // A pin wins over any computed value. Parameters are never pinned, because pin stores them
    // instead.
    if (const auto pin = m_pins.find(reg); pin != m_pins.end())
        return pin->second;
    const StationSettings s = settings();
    const bool relay = s.relayAttached;
    if (reg == kRegDeviceType)
        return kDeviceType;
    if (reg == kRegFirmware)
        return uint16_t(m_firmware);
    if (reg == kRegLogNewest)
        return m_log.newestIndex();
    if (reg >= kRegSensorDr && reg <= kRegSensorAl)
        return m_station.sensorResistance(reg - kRegSensorDr);
    if (reg == kRegInputs)
        return m_station.inputsRegister();
    if (reg == kRegDryRunDelay)
        return m_station.dryRunDelayRegister(s);
    if (reg >= kRegCurrentL1 && reg < kRegCurrentAvg)
        return m_station.current(reg - kRegCurrentL1);
    if (reg == kRegCurrentAvg)
        return m_station.averageCurrent();
    if (reg >= kRegVoltageL1 && reg < kRegInsulation)
        return m_station.voltage(reg - kRegVoltageL1);
    if (reg == kRegInsulation)
        return m_station.insulationKOhm();
    if (reg >= kRegRelaySettings && reg < kRegHeat)
        return relay ? StationProcess::relaySetting(reg - kRegRelaySettings) : 0;
    if (reg == kRegHeat)
        return m_station.heatPercent();
    if (reg == kRegRelayState) {
        if (!relay)
            return 0;
        return uint16_t((m_station.pumpRunning(0) ? 0x40 : 0) |
                        (m_station.relayLocked() ? 0x80 : 0));
    }
    if (reg >= kParamFirst && reg <= kParamLast) {
        if (isCounter(reg))
            return counterValue(reg);
        if (reg == kParamPpp)
            return 0; // the reset order is done the moment it is written
        // The int16_t cast turns a negative parameter into its two's-complement bits, e.g. -1
        // reads 65535.
        return uint16_t(int16_t(parameter(reg)));
    }
    if (reg == kRegStatus)
        return statusWord();
    if (reg == kRegAlarmsLow)
        return uint16_t(alarmWord() & 0xFFFF);
    if (reg == kRegAlarmsHigh)
        return uint16_t(alarmWord() >> 16);
    if (reg >= kRegLogFirst && reg <= kRegLogLast)
        return m_log.recordRegister(reg, m_nowMs);
    return 0; // 129, 130 and the command register read as 0
}

uint8_t DeviceModel::readHolding(int first, int count, uint16_t* out) const
{
    // Every register is checked before any is read, so a range with one gap fails as a whole and
    // `out` is left untouched.
    for (int i = 0; i < count; ++i)
        if (!holdingReadable(first + i))
            return kIllegalDataAddress;
    for (int i = 0; i < count; ++i)
        out[i] = holdingValue(first + i);
    return kExceptionNone;
}

uint8_t DeviceModel::readInput(int first, int count, uint16_t* out) const
{
    for (int i = 0; i < count; ++i) {
        const int reg = first + i;
        if (reg != kInputDeviceType && reg != kInputFirmware)
            return kIllegalDataAddress;
    }
    for (int i = 0; i < count; ++i) {
        const int reg = first + i;
        // An input pin overrides the fixed identification value.
        if (const auto pin = m_inputPins.find(reg); pin != m_inputPins.end())
            out[i] = pin->second;
        else
            out[i] = reg == kInputDeviceType ? kInputDeviceTypeValue : uint16_t(m_firmware);
    }
    return kExceptionNone;
}

uint8_t DeviceModel::checkWrite(int reg, uint16_t value) const
{
    if (reg == kRegCommand) {
        const bool known =
            value == kCommandPumpOff || value == kCommandAutomatic || value == kCommandRestart;
        return known ? kExceptionNone : kIllegalDataValue;
    }
    const auto spec = parameterSpec(reg);
    if (!spec || !spec->writable)
        return kIllegalDataAddress; // not a register the line may write
    // The value is judged signed, so 65535 is compared as -1 against the spec's min and max.
    const int v = int16_t(value);
    if (v < spec->min || v > spec->max)
        return kIllegalDataValue;
    return kExceptionNone;
}

uint8_t DeviceModel::writeHolding(int reg, uint16_t value)
{
    if (const uint8_t e = checkWrite(reg, value))
        return e;
    if (reg == kRegCommand) {
        if (value == kCommandPumpOff)
            m_station.commandOff();
        else if (value == kCommandAutomatic)
            m_station.commandAutomatic();
        else
            restart();
        return kExceptionNone;
    }
    if (reg == kParamPpp) {
        // Only the value 1 resets; any other accepted value does nothing, and the register reads 0
        // afterwards.
        if (value == 1)
            factoryReset();
        return kExceptionNone;
    }
    m_params[reg] = int16_t(value);
    return kExceptionNone;
}

bool DeviceModel::setParameter(int reg, int value)
{
    if (reg < kParamFirst || reg > kParamLast)
        return false;
    if (isCounter(reg)) {
        // Store the base so that the register reads `value` now.
        const int64_t shown = counterValue(reg);
        m_params[reg] = int(m_params[reg] + (value - shown));
        return true;
    }
    // Other parameters are stored as int16_t, so a value outside that range wraps.
    m_params[reg] = int16_t(value);
    return true;
}

bool DeviceModel::pin(int reg, uint16_t value)
{
    if (!holdingReadable(reg))
        return false;
    // A value of 65535 is stored as parameter -1. A later unpin does not undo it, because nothing
    // was pinned.
    if (reg >= kParamFirst && reg <= kParamLast)
        return setParameter(reg, int16_t(value));
    m_pins[reg] = value;
    return true;
}

bool DeviceModel::pinInput(int reg, uint16_t value)
{
    if (reg != kInputDeviceType && reg != kInputFirmware)
        return false;
    m_inputPins[reg] = value;
    return true;
}

void DeviceModel::unpin(int reg)
{
    m_pins.erase(reg);
    // Holding and input pins share register numbers, so releasing a number clears it in both maps.
    m_inputPins.erase(reg);
}

void DeviceModel::unpinAll()
{
    m_pins.clear();
    m_inputPins.clear();
}

} // namespace hlc20

/*
 * Simulates the pump station in fixed time steps. step() moves the water, reads the level sensors
 * with their response delay, derives the alarms, decides which pumps run and measures the motor,
 * in that order, each stage using what the one before left. All randomness comes from the seeded
 * generator, drawn at construction and once per kStepsPerRoll steps, so the same seed and settings
 * repeat the same station. The dry-run, remote-off and heat-overload latches persist across steps
 * until their conditions clear or clearLatch() drops them. The remaining methods turn this state
 * into register values.
 */
#include "station_process.h"

#include "device_registers.h"

#include <algorithm>
#include <cmath>

namespace hlc20 {

namespace {

// The step length in seconds, for rates given per second.
constexpr double kStepS = StationProcess::kStepMs / 1000.0;
// Resistance of a wet conductive sensor, before its noise: the electrodes
// higher up sit in cleaner water.
constexpr std::array<int, 4> kWetBaseKOhm = {12, 8, 10, 14};
constexpr int kDryBaseKOhm = 850; // well above the 500 kOhm a panel calls "dry"
constexpr int kPressureDryKOhm = 999;
// Noise and the inflow's swing are drawn once a second, not at every step, so
// a poll sees steady readings between changes.
constexpr int kStepsPerRoll = 1000 / StationProcess::kStepMs;

double clampPercent(double v)
{
    return std::clamp(v, 0.0, 100.0);
}

} // namespace

StationProcess::StationProcess(uint64_t seed) : m_random(seed)
{
    // Each phase gets a fixed offset from -3 to 3, applied to both its current and its voltage.
    for (auto& skew : m_phaseSkew)
        skew = m_random.range(-3, 3);
    m_insulationDrift = m_random.real(-800.0, 800.0);
}

void StationProcess::setTankLevel(double percent)
{
    m_tank = clampPercent(percent);
}

void StationProcess::setSourceLevel(double percent)
{
    m_source = clampPercent(percent);
}

// Only these three latches can be cleared; any other bit is ignored. Clearing dry run also cancels
// the restart wait. A cleared heat latch sets again on the next step if heat is still at 100 % or
// more.
void StationProcess::clearLatch(int alarmBit)
{
    if (alarmBit == kAlarmDryRun) {
        m_dryRunLatched = false;
        m_dryRunDelayMs = 0;
    } else if (alarmBit == kAlarmRemoteOff) {
        m_remoteOff = false;
    } else if (alarmBit == kAlarmHeatOverload) {
        m_heatLatched = false;
    }
}

void StationProcess::step(const StationSettings& s)
{
    // A roll happens when the count before incrementing is a multiple of kStepsPerRoll, starting
    // with step 0. Since m_steps is already incremented when tested below, the inflow target is
    // redrawn on every tenth roll, starting with the first.
    const bool roll = (m_steps % kStepsPerRoll) == 0;
    ++m_steps;
    if (roll) {
        if (m_steps % (10 * kStepsPerRoll) == 1)
            m_variationTarget = m_random.real(0.7, 1.3);
        for (size_t k = 0; k < 4; ++k)
            m_wetResistance[k] = uint16_t(kWetBaseKOhm[k] + m_random.range(0, 4));
        m_motorNoise = m_random.range(-1, 1);
    }
    // Closes 2 % of the remaining gap each step, so the swing drifts toward its target instead of
    // jumping: from 1.0 toward 1.3 it reaches 1.006 after one step.
    m_variation += (m_variationTarget - m_variation) * 0.02;

    moveWater(s);
    readSensors(s);
    evaluateAlarms(s);
    controlPumps(s);
    measureMotor(s);
    for (size_t p = 0; p < 2; ++p)
        if (m_pumpOn[p])
            m_runMs[p] += kStepMs;
}

void StationProcess::moveWater(const StationSettings& s)
{
    const int pumps = int(m_pumpOn[0]) + int(m_pumpOn[1]);
    const double swing = m_inflowFactor * m_variation;
    // In mode 2 the pumps lift from the well into the tank, which consumers drain. In other modes
    // inflow raises the tank and running pumps empty it.
    if (s.mode == 2) {
        // A pump can only lift what the well holds; an empty well runs it dry.
        const double lifted = std::min(pumps * kPumpFlow * kStepS, m_source);
        m_source = clampPercent(m_source + kSourceInflow * kStepS - lifted);
        m_tank = clampPercent(m_tank + lifted - kConsumption * swing * kStepS);
    } else {
        m_tank = clampPercent(m_tank + kInflow * swing * kStepS - pumps * kPumpFlow * kStepS);
    }
}

bool StationProcess::sensorUsed(int sensor, const StationSettings& s) const
{
    if (sensor == kSensorAl)
        return s.alarmSensorOn;
    if (sensor == kSensorDr)
        return s.dryRunSensorOn;
    return true;
}

void StationProcess::readSensors(const StationSettings& s)
{
    for (int k = 0; k < 4; ++k) {
        const size_t i = size_t(k);
        // In mode 2 the dry-run sensor sits in the well and reads the well level; every other
        // sensor reads the tank.
        const double level = (k == kSensorDr && s.mode == 2) ? m_source : m_tank;
        const bool submerged = level >= kSensorHeight[i];
        // Pressure sensors read only 0 or 999. Conductive ones read the noisy wet value, or when
        // dry 850 plus three times it: a wet value of 12 gives 886.
        if (s.pressureSensors)
            m_resistance[i] = submerged ? 0 : kPressureDryKOhm;
        else
            m_resistance[i] =
                submerged ? m_wetResistance[i] : uint16_t(kDryBaseKOhm + 3 * m_wetResistance[i]);
        // The controller calls a sensor wet when its resistance falls below
        // the configured sensitivity, so a too-low setting never sees water.
        m_wet[i] = m_resistance[i] < s.sensitivityKOhm;
        if (!m_primed)
            m_confirmed[i] = m_wet[i]; // at power-on the sensors are read as they are
        // A change counts only after it lasts for the response delay. With a 2 s delay, a sensor
        // turning wet is confirmed after 2000 ms of continuous wetness, and any step back to the
        // confirmed state restarts the count. A delay of 0 confirms on the first step.
        if (m_wet[i] == m_confirmed[i]) {
            m_settleMs[i] = 0;
            continue;
        }
        m_settleMs[i] += kStepMs;
        if (m_settleMs[i] >= s.responseDelayS * 1000) {
            m_confirmed[i] = m_wet[i];
            m_settleMs[i] = 0;
        }
    }
    m_primed = true;
}

int StationProcess::sensorCode(int sensor, const StationSettings& s) const
{
    if (!sensorUsed(sensor, s))
        return 0;
    // Bit 0 is the raw reading and bit 1 the confirmed one, giving 3 wet, 0 dry, 1 getting wet and
    // 2 drying.
    return (m_wet[size_t(sensor)] ? 1 : 0) | (m_confirmed[size_t(sensor)] ? 2 : 0);
}

void StationProcess::evaluateAlarms(const StationSettings& s)
{
    const bool bl = m_confirmed[kSensorBl];
    const bool tl = m_confirmed[kSensorTl];
    const bool al = s.alarmSensorOn && m_confirmed[kSensorAl];
    const bool drUsed = s.dryRunSensorOn;
    uint32_t a = 0;
    // An upper sensor wet while the one below is dry signals a sensor fault.
    if (tl && !bl)
        a |= 1u << kAlarmSensorBlTl;
    if (al && !tl)
        a |= 1u << kAlarmSensorTlAl;
    if (al)
        a |= 1u << kAlarmLevelAl;

    const std::array<int, 2> uses = {s.input1Use, s.input2Use};
    for (size_t i = 0; i < 2; ++i) {
        // 1: running allowed while the contact is closed; 2: while it is open.
        const bool blocked =
            (uses[i] == 1 && !m_inputActive[i]) || (uses[i] == 2 && m_inputActive[i]);
        if (blocked)
            a |= 1u << (kAlarmInput1 + int(i));
    }
    if (m_remoteOff)
        a |= 1u << kAlarmRemoteOff;

    // m_pumpOn still holds the previous step's decision, because controlPumps runs after this.
    const bool pumping = m_pumpOn[0] || m_pumpOn[1];
    // The dry-run latch never sets while the sensor is unused. It sets when a pump runs without
    // confirmed water at DR, starting the auto-restart wait, which then counts down. Once the wait
    // is over, the latch drops on the first step that DR is confirmed wet.
    if (!drUsed) {
        m_dryRunLatched = false;
    } else if (!m_dryRunLatched) {
        if (pumping && !m_confirmed[kSensorDr]) {
            m_dryRunLatched = true;
            m_dryRunDelayMs = int64_t(s.autoRestartMin) * 60000;
        }
    } else if (m_dryRunDelayMs > 0) {
        m_dryRunDelayMs = std::max<int64_t>(0, m_dryRunDelayMs - kStepMs);
    } else if (m_confirmed[kSensorDr]) {
        m_dryRunLatched = false; // the delay is over and the water is back
    }
    if (m_dryRunLatched)
        a |= 1u << kAlarmDryRun;

    if (!s.relayAttached) {
        m_heatLatched = false;
    } else {
        // Latches at 100 % heat and releases only at 80 % or below, so the alarm does not flicker
        // around the limit.
        if (m_heat >= 100.0)
            m_heatLatched = true;
        else if (m_heatLatched && m_heat <= 80.0)
            m_heatLatched = false;
        if (m_heatLatched)
            a |= 1u << kAlarmHeatOverload;
    }
    m_alarms = a;
}

void StationProcess::controlPumps(const StationSettings& s)
{
    const bool wasRunning = m_pumpOn[0] || m_pumpOn[1];
    const bool bl = m_confirmed[kSensorBl];
    const bool tl = m_confirmed[kSensorTl];
    const bool al = s.alarmSensorOn && m_confirmed[kSensorAl];
    m_hysteresis = false;
    // A halt, mode 0 or an unknown mode stops both pumps and forgets any demand.
    if (m_halted || s.mode <= 0 || s.mode > 2) {
        m_demand = false;
        m_pumpOn = {false, false};
        m_leadRunMs = 0;
        return;
    }
    m_hysteresis = bl && !tl;
    // Mode 1 drains: demand starts at TL or AL and ends only when BL turns dry. Mode 2 fills:
    // demand ends at TL or AL and starts when BL turns dry. Between BL and TL the demand keeps its
    // last value; that band is what m_hysteresis reports.
    if (s.mode == 1) {
        if (tl || al)
            m_demand = true;
        else if (!bl)
            m_demand = false;
    } else {
        if (tl || al)
            m_demand = false;
        else if (!bl)
            m_demand = true;
    }
    const uint32_t stops = (1u << kAlarmDryRun) | (1u << kAlarmInput1) | (1u << kAlarmInput2) |
                           (1u << kAlarmRemoteOff) | (1u << kAlarmHeatOverload);
    // Resetting the lead's run time means the second pump's wait starts again from zero when
    // pumping resumes.
    if (!m_demand || (m_alarms & stops) != 0) {
        m_pumpOn = {false, false};
        m_leadRunMs = 0;
        return;
    }
    // Only a new cycle picks the lead. With secondRelay 2 the lead alternates between cycles;
    // otherwise pump 0 always leads.
    if (!wasRunning)
        m_leadPump = (s.secondRelay == 2) ? 1 - m_leadPump : 0; // alternate per cycle
    m_leadRunMs += kStepMs;
    std::array<bool, 2> on{false, false};
    on[size_t(m_leadPump)] = true;
    // With secondPumpMin 3, the second pump joins after 180000 ms of the lead running.
    if (s.secondRelay != 0) {
        // The other pump helps when one alone has not managed within tio
        // minutes, or at once when a drained tank reaches the alarm level.
        const bool assist = m_leadRunMs >= int64_t(s.secondPumpMin) * 60000 || (s.mode == 1 && al);
        if (assist)
            on = {true, true};
    }
    m_pumpOn = on;
}

void StationProcess::measureMotor(const StationSettings& s)
{
    if (!s.relayAttached) {
        m_current = {0, 0, 0};
        m_voltage = {0, 0, 0};
        m_insulation = 0;
        m_heat = 0.0;
        return;
    }
    // m_steps was incremented in step(), so a remainder of 1 here falls on the same step as
    // step()'s roll. The drift walks within ±1500, keeping insulation between 17000 and 20000.
    const bool roll = (m_steps % kStepsPerRoll) == 1;
    if (roll)
        m_insulationDrift =
            std::clamp(m_insulationDrift + m_random.real(-40.0, 40.0), -1500.0, 1500.0);
    m_insulation = uint16_t(18500 + int(m_insulationDrift));

    // The motor readings follow pump 0 alone.
    const bool running = m_pumpOn[0];
    // A pump without water turns with little load.
    const bool dry = running && !m_confirmed[kSensorDr] && s.dryRunSensorOn;
    const int load = running ? (dry ? 45 : 78) : 0; // percent of the rated current
    static constexpr std::array<int, 3> kRatedVoltage = {380, 400, 415};
    const int rated = kRatedVoltage[size_t(std::clamp(s.ratedVoltageIndex, 0, 2))];
    const int noise = m_motorNoise;
    for (size_t p = 0; p < 3; ++p) {
        const int skew = m_phaseSkew[p];
        // Currents are in tenths of an ampere: with a 10 A rating, 78 % load gives 78, that is 7.8
        // A, before skew and noise.
        m_current[p] =
            running ? uint16_t(std::max(0, kRatedCurrentA * load / 10 + skew + noise)) : 0;
        m_voltage[p] = uint16_t(rated + skew - noise - (running ? 4 : 0));
    }
    const double amps = averageCurrent() / 10.0;
    // Heat settles toward 100 × (I / (1.15 × rated))²: at 78 % load that is about 46 %, so only
    // currents near 115 % of rated reach the 100 % trip.
    const double target = running ? 100.0 * std::pow(amps / (1.15 * kRatedCurrentA), 2) : 0.0;
    const double tauS = running ? 120.0 : 300.0;
    // A first-order lag that covers kStepS/tau of the gap each step: time constant 120 s while
    // running, 300 s while cooling.
    m_heat += (target - m_heat) * kStepS / tauS;
}

uint16_t StationProcess::averageCurrent() const
{
    // Adding 1 before dividing by 3 rounds to the nearest: a sum of 8 gives 3 and a sum of 7 gives
    // 2.
    return uint16_t((m_current[0] + m_current[1] + m_current[2] + 1) / 3);
}

uint16_t StationProcess::heatPercent() const
{
    // Clamped to 0..999 before rounding, so the result fits the register.
    return uint16_t(std::lround(std::clamp(m_heat, 0.0, 999.0)));
}

uint16_t StationProcess::relaySetting(int index)
{
    // Time at double overload s, voltage imbalance 0.1 %, voltage 0.1 %,
    // minimum current %, rated current A, percent of rated current, on time
    // 0.1 s, off time s.
    static constexpr std::array<uint16_t, 8> kSettings = {10,  50, 100, 20, kRatedCurrentA,
                                                          115, 50, 10};
    // index must be 0 to 7.
    return kSettings[size_t(index)];
}

// The value logged with an alarm: the resistance of the sensor involved, the average current, the
// heat percent, or the insulation in thousands. Any other bit reports 0.
int16_t StationProcess::alarmValue(int bit) const
{
    switch (bit) {
    case kAlarmSensorBlTl:
        return int16_t(m_resistance[kSensorBl]);
    case kAlarmSensorTlAl:
        return int16_t(m_resistance[kSensorTl]);
    case kAlarmLevelAl:
        return int16_t(m_resistance[kSensorAl]);
    case kAlarmDryRun:
        return int16_t(m_resistance[kSensorDr]);
    case kAlarmMaxCurrent:
    case kAlarmMinCurrent:
        return int16_t(averageCurrent());
    case kAlarmHeatOverload:
        return int16_t(heatPercent());
    case kAlarmInsulation:
        // Whole thousands, truncated: 18500 gives 18.
        return int16_t(m_insulation / 1000);
    default:
        return 0;
    }
}

// 999 marks the dry-run sensor as unused. While the latch waits, the remaining time is shown
// rounded up to whole minutes, so 60001 ms gives 2. Otherwise the configured wait is shown,
// clamped to 0..899.
uint16_t StationProcess::dryRunDelayRegister(const StationSettings& s) const
{
    if (!s.dryRunSensorOn)
        return 999;
    if (m_dryRunLatched && m_dryRunDelayMs > 0)
        return uint16_t((m_dryRunDelayMs + 59999) / 60000);
    return uint16_t(std::clamp(s.autoRestartMin, 0, 899));
}

uint16_t StationProcess::inputsRegister() const
{
    // A set bit is an open (inactive) input.
    return uint16_t((m_inputActive[0] ? 0 : 1) | (m_inputActive[1] ? 0 : 2));
}

} // namespace hlc20

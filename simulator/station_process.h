#pragma once
// The pumping station behind the controller: a tank with an inflow, the pumps
// that the controller runs from its four level sensors, the external inputs
// and the motor-protection relay's measurements. It moves only when step() is
// called, one fixed step of device time at a time, so a seed and a sequence
// of steps always give the same station.
//
// Drainage (odE 1): the inflow fills the tank, the pump empties it; the pump
// starts when the top sensor gets wet and stops when the bottom one dries.
// Filling (odE 2): the pump lifts water from a source well into the tank, from
// which the consumers draw; it starts when the bottom sensor dries and stops
// at the top one; the dry-run sensor sits in the well. Manual (odE 0): the
// controller leaves the pumps off and the tank follows its inflow.

#include "sim_random.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace hlc20 {

// The parameters the process reads, taken from registers 150..178.
struct StationSettings
{
    int mode = 1;                 // odE
    bool relayAttached = false;   // M9C != 0
    int secondRelay = 0;          // FrE
    int autoRestartMin = 1;       // tAP
    int secondPumpMin = 30;       // tio
    bool alarmSensorOn = true;    // dAL
    bool dryRunSensorOn = true;   // dSh
    bool pressureSensors = false; // tdU
    int sensitivityKOhm = 30;     // SCd
    int responseDelayS = 1;       // tdr
    int input1Use = 0;            // di1
    int input2Use = 0;            // di2
    int ratedVoltageIndex = 0;    // M9n
};

enum Sensor : int { kSensorDr = 0, kSensorBl = 1, kSensorTl = 2, kSensorAl = 3 };

class StationProcess
{
public:
    static constexpr int kStepMs = 100;
    // Sensor heights in percent of their tank: dry run, bottom, top, alarm.
    static constexpr std::array<double, 4> kSensorHeight = {10.0, 30.0, 70.0, 90.0};
    // Flows in percent of a tank per second.
    static constexpr double kInflow = 2.0;      // into the drained tank
    static constexpr double kConsumption = 2.0; // out of the filled tank
    static constexpr double kSourceInflow = 3.0;
    static constexpr double kPumpFlow = 6.0;
    static constexpr int kRatedCurrentA = 10;

    explicit StationProcess(uint64_t seed);

    // One step of kStepMs device time.
    void step(const StationSettings& s);

    // While the controller restarts its relays drop and it decides nothing.
    void setHalted(bool halted) { m_halted = halted; }
    // Register 237: 1 latches "switched off over the line", 2 releases it.
    void commandOff() { m_remoteOff = true; }
    void commandAutomatic() { m_remoteOff = false; }
    // Clears a latched alarm (dry run, remote off, heat overload).
    void clearLatch(int alarmBit);

    // External inputs: active means the contact is closed.
    void setInputActive(int input, bool active) { m_inputActive[size_t(input)] = active; }
    void setTankLevel(double percent);
    void setSourceLevel(double percent);
    // Scales the tank's inflow (drainage) or consumption (filling); 0 stops it.
    void setInflowFactor(double factor) { m_inflowFactor = factor < 0 ? 0 : factor; }

    double tankLevel() const { return m_tank; }
    double sourceLevel() const { return m_source; }
    bool pumpRunning(int pump) const { return m_pumpOn[size_t(pump)]; }
    uint16_t sensorResistance(int sensor) const { return m_resistance[size_t(sensor)]; }
    // The two status bits of a sensor (see device_registers.h); 0 when the
    // sensor is switched off.
    int sensorCode(int sensor, const StationSettings& s) const;
    bool sensorConfirmedWet(int sensor) const { return m_confirmed[size_t(sensor)]; }

    // Alarm bits the station raises by itself (bit i of the 32-bit word).
    uint32_t alarms() const { return m_alarms; }
    // A value stored with an alarm's log record.
    int16_t alarmValue(int bit) const;
    bool autoRestartPending() const { return m_dryRunLatched && m_dryRunDelayMs > 0; }
    bool inHysteresis() const { return m_hysteresis; }
    // Register 105: minutes until a pump may restart after a dry run; the
    // configured delay while none is pending; 999 with the sensor off.
    uint16_t dryRunDelayRegister(const StationSettings& s) const;
    uint16_t inputsRegister() const;

    // Motor-protection relay readings (zero when it is not attached).
    uint16_t current(int phase) const { return m_current[size_t(phase)]; }
    uint16_t averageCurrent() const;
    uint16_t voltage(int phase) const { return m_voltage[size_t(phase)]; }
    uint16_t insulationKOhm() const { return m_insulation; }
    uint16_t heatPercent() const;
    bool relayLocked() const { return m_heatLatched; }
    static uint16_t relaySetting(int index); // registers 120..127

    int64_t runMs(int pump) const { return m_runMs[size_t(pump)]; }

private:
    void moveWater(const StationSettings& s);
    void readSensors(const StationSettings& s);
    void evaluateAlarms(const StationSettings& s);
    void controlPumps(const StationSettings& s);
    void measureMotor(const StationSettings& s);
    bool sensorUsed(int sensor, const StationSettings& s) const;

    SimRandom m_random;
    int64_t m_steps = 0;
    bool m_halted = false;
    bool m_remoteOff = false;
    std::array<bool, 2> m_inputActive{false, false};

    double m_tank = 40.0;
    double m_source = 80.0;
    double m_inflowFactor = 1.0;
    double m_variation = 1.0; // slow random swing of the inflow
    double m_variationTarget = 1.0;

    std::array<uint16_t, 4> m_resistance{};
    std::array<uint16_t, 4> m_wetResistance{};
    std::array<bool, 4> m_wet{};       // what the sensor reads now
    std::array<bool, 4> m_confirmed{}; // after the response delay
    std::array<int, 4> m_settleMs{};
    bool m_primed = false;

    uint32_t m_alarms = 0;
    bool m_dryRunLatched = false;
    int64_t m_dryRunDelayMs = 0;
    bool m_heatLatched = false;
    bool m_hysteresis = false;

    bool m_demand = false;   // the level asks for pumping
    int m_leadPump = 0;      // which pump starts a cycle (alternating mode)
    int64_t m_leadRunMs = 0; // how long the current cycle has run
    std::array<bool, 2> m_pumpOn{false, false};
    std::array<int64_t, 2> m_runMs{0, 0};

    std::array<uint16_t, 3> m_current{};
    std::array<uint16_t, 3> m_voltage{};
    std::array<int, 3> m_phaseSkew{};
    int m_motorNoise = 0;
    uint16_t m_insulation = 0;
    double m_insulationDrift = 0.0;
    double m_heat = 0.0;
};

} // namespace hlc20

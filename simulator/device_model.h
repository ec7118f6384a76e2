#pragma once
// The controller as its registers show it: identification, the station's
// measurements and status, the 29 parameters, the command register, the event
// log, and the restart. Time is handed in by the caller (advance), so tests
// drive it tick by tick and the program drives it from a scaled clock.

#include "event_log.h"
#include "station_process.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace hlc20 {

// How the device talks on its serial line (and its address on every line).
struct CommSettings
{
    int address = 1;
    int baud = 9600;
    int dataBits = 8;
    bool evenParity = false;
    int stopBits = 2;
    bool ascii = false; // ASCII framing instead of RTU

    bool operator==(const CommSettings&) const = default;
};

struct DeviceConfig
{
    uint64_t seed = 1;
    int firmware = 3;
    // Start as a freshly reset device instead of the demonstration station
    // (a drainage station with a motor-protection relay and some history).
    bool factory = false;
    // How long the device stays silent after the restart command.
    int restartMs = 2000;
    CommSettings comm;
    // Parameters set before the start, register and value, outside any range
    // check (a device can hold values its panel would refuse).
    std::vector<std::pair<int, int>> parameters;
};

class DeviceModel
{
public:
    explicit DeviceModel(const DeviceConfig& config);

    // Moves device time on by `ms`; the station moves in fixed steps and the
    // remainder is kept for the next call.
    void advance(int64_t ms);
    int64_t nowMs() const { return m_nowMs; }

    // False while the device restarts: it hears nothing and says nothing.
    bool answering() const { return m_restartLeftMs <= 0; }
    // The line settings and address in force. Changed parameters 163..170
    // take effect at a restart; the generation counts such changes.
    const CommSettings& comm() const { return m_comm; }
    uint32_t commGeneration() const { return m_commGeneration; }

    // Modbus access. Each returns 0 or the exception code to answer with;
    // `out` receives `count` values on success.
    uint8_t readHolding(int first, int count, uint16_t* out) const;
    uint8_t readInput(int first, int count, uint16_t* out) const;
    uint8_t checkWrite(int reg, uint16_t value) const;
    uint8_t writeHolding(int reg, uint16_t value);

    void restart();

    // Fault injection and test support.
    void forceAlarm(int bit, bool on);
    // Makes a holding register read `value` until unpinned; false when the
    // register is not in the map. Parameters are stored instead (the station
    // then follows them).
    bool pin(int reg, uint16_t value);
    bool pinInput(int reg, uint16_t value);
    void unpin(int reg);
    void unpinAll();
    bool setParameter(int reg, int value);

    int parameter(int reg) const;
    uint32_t alarmWord() const;
    uint16_t statusWord() const;
    StationProcess& station() { return m_station; }
    const StationProcess& station() const { return m_station; }
    const EventLog& eventLog() const { return m_log; }
    StationSettings settings() const;

private:
    void stepOnce();
    void logOnsets();
    void factoryReset();
    void finishRestart();
    void setCommParameters(const CommSettings& c);
    bool holdingReadable(int reg) const;
    uint16_t holdingValue(int reg) const;
    uint16_t counterValue(int reg) const;

    StationProcess m_station;
    EventLog m_log;
    int m_firmware;
    int m_restartMs;
    CommSettings m_comm;
    uint32_t m_commGeneration = 0;
    std::map<int, int> m_params;
    std::map<int, uint16_t> m_pins;
    std::map<int, uint16_t> m_inputPins;
    uint32_t m_forced = 0;
    uint32_t m_lastAlarms = 0;
    int64_t m_nowMs = 0;
    int64_t m_pendingMs = 0;
    int64_t m_restartLeftMs = 0;
};

} // namespace hlc20

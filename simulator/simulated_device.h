#pragma once
// The device as the transports and the control channel share it: the model,
// the faults switched on for it and the clock that drives it, behind one lock.
// Device time runs `timeScale` times faster than the clock.

#include "device_model.h"
#include "modbus_request.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace hlc20 {

// Milliseconds from an arbitrary start; tests hand in one they move by hand.
class SimClock
{
public:
    virtual ~SimClock() = default;
    virtual int64_t nowMs() const = 0;
    // The same clock to the nanosecond, for a line paced character by
    // character.
    virtual int64_t nowNs() const { return nowMs() * 1000000; }
};

class SteadySimClock final : public SimClock
{
public:
    int64_t nowMs() const override;
    int64_t nowNs() const override;
};

// Faults that make the device misbehave on the line.
struct FaultSettings
{
    bool silent = false;               // hears nothing, as with the cable pulled
    bool badChecksum = false;          // every answer leaves with a wrong CRC or LRC
    int delayMs = 0;                   // every answer leaves this much later (real time)
    std::map<int, uint8_t> exceptions; // register -> exception code for any request touching it
};

class SimulatedDevice
{
public:
    SimulatedDevice(const DeviceConfig& config, const SimClock& clock, double timeScale);

    // Brings device time up to the clock.
    void sync();
    // Answers one request. Broadcast writes (slave 0) are answered too; the
    // caller sends nothing back for them. A request that reaches the device
    // while it is silenced or restarting is not heard: it may have been queued
    // before a restart command ahead of it took effect.
    ModbusAnswer answer(const ModbusRequest& request);
    // False while silenced or restarting: incoming bytes are lost.
    bool hearing();
    CommSettings comm();
    uint32_t commGeneration();
    FaultSettings faults();

    // Runs `f(model, faults)` under the lock, device time brought up to date.
    template <class F> auto locked(F&& f)
    {
        std::lock_guard lock(m_mutex);
        syncLocked();
        return f(m_model, m_faults);
    }

private:
    void syncLocked();

    std::mutex m_mutex;
    DeviceModel m_model;
    FaultSettings m_faults;
    const SimClock& m_clock;
    double m_timeScale;
    int64_t m_lastClockMs;
    double m_carryMs = 0.0;
};

} // namespace hlc20

/*
 * Wraps the device model, its fault settings and a clock behind one mutex, so the transports and
 * the control channel can share it. Every public call takes the lock, and all but faults() first
 * bring device time up to the clock through syncLocked(). answer() then decides a request's
 * outcome from the faults and the model.
 */
#include "simulated_device.h"

#include "device_registers.h"

#include <chrono>
#include <cmath>

namespace hlc20 {

int64_t SteadySimClock::nowMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t SteadySimClock::nowNs() const
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

SimulatedDevice::SimulatedDevice(const DeviceConfig& config, const SimClock& clock,
                                 double timeScale)
    : m_model(config), m_clock(clock), m_timeScale(timeScale), m_lastClockMs(clock.nowMs())
{
}

// Scales real milliseconds by the time scale and carries the fraction forward. At scale 0.3, three
// 1 ms steps leave carries of 0.3, 0.6 and 0.9 and advance nothing; the fourth reaches 1.2,
// advances 1 ms and keeps 0.2. A clock that stands still or goes back only resets the reference
// point.
void SimulatedDevice::syncLocked()
{
    const int64_t now = m_clock.nowMs();
    const int64_t delta = now - m_lastClockMs;
    m_lastClockMs = now;
    if (delta <= 0)
        return;
    m_carryMs += double(delta) * m_timeScale;
    const double whole = std::floor(m_carryMs);
    m_carryMs -= whole;
    m_model.advance(int64_t(whole));
}

void SimulatedDevice::sync()
{
    std::lock_guard lock(m_mutex);
    syncLocked();
}

bool SimulatedDevice::hearing()
{
    std::lock_guard lock(m_mutex);
    syncLocked();
    return !m_faults.silent && m_model.answering();
}

CommSettings SimulatedDevice::comm()
{
    std::lock_guard lock(m_mutex);
    syncLocked();
    return m_model.comm();
}

uint32_t SimulatedDevice::commGeneration()
{
    std::lock_guard lock(m_mutex);
    syncLocked();
    return m_model.commGeneration();
}

FaultSettings SimulatedDevice::faults()
{
    std::lock_guard lock(m_mutex);
    return m_faults;
}

ModbusAnswer SimulatedDevice::answer(const ModbusRequest& r)
{
    std::lock_guard lock(m_mutex);
    syncLocked();
    ModbusAnswer a;
    // heard is false and no exception is set, so nothing is answered.
    if (m_faults.silent || !m_model.answering()) {
        a.heard = false;
        return a;
    }
    const bool read = r.function == kFnReadHolding || r.function == kFnReadInput;
    const bool write = r.function == kFnWriteSingle || r.function == kFnWriteMultiple;
    if (!read && !write) {
        a.exception = kIllegalFunction;
        return a;
    }
    // The checks in the order the Modbus standard gives them: quantity, then
    // address, then execution.
    const int maxCount = r.function == kFnReadHolding || r.function == kFnReadInput ? 125 : 123;
    if (!r.wellFormed || r.count < 1 || r.count > maxCount) {
        a.exception = kIllegalDataValue;
        return a;
    }
    // Injected exceptions come after the quantity check. A request for first 100 and count 10
    // touches registers 100 to 109. The map is ordered, so if several injected registers fall
    // inside, the lowest register's code wins.
    for (const auto& [reg, code] : m_faults.exceptions) {
        if (reg >= r.first && reg < int(r.first) + int(r.count)) {
            a.exception = code;
            return a;
        }
    }
    if (read) {
        a.values.resize(r.count);
        a.exception = r.function == kFnReadHolding
                          ? m_model.readHolding(r.first, r.count, a.values.data())
                          : m_model.readInput(r.first, r.count, a.values.data());
        // A failed read returns no values, only the exception.
        if (a.exception != 0)
            a.values.clear();
        return a;
    }
    // A multiple write is all or nothing.
    for (size_t i = 0; i < r.values.size(); ++i) {
        // Every value is checked before any is written, so an exception leaves all registers
        // unchanged.
        if (const uint8_t e = m_model.checkWrite(r.first + int(i), r.values[i])) {
            a.exception = e;
            return a;
        }
    }
    for (size_t i = 0; i < r.values.size(); ++i)
        m_model.writeHolding(r.first + int(i), r.values[i]);
    return a;
}

} // namespace hlc20

#pragma once
// The live device state shared between the poll thread (writer), the GUI
// thread and the recorder (readers). Flags and link values are atomics; the
// 14 measurement values are guarded by one lock so the recorder copies a
// consistent sample.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

constexpr int kMeasureCount = 14;
constexpr int kAlarmCount = 32;

// The 14 live values by their index, which is also their measurement-
// catalogue entry and their place in a day-file record.
namespace live_value {
enum Index : int {
    kResistanceDryRun = 0,
    kResistanceBottomLevel = 1,
    kResistanceTopLevel = 2,
    kResistanceAlarmLevel = 3,
    kDryRunDelay = 4,
    kCurrentL1 = 5, // L2, L3 follow
    kCurrentL2 = 6,
    kCurrentL3 = 7,
    kZeroSequenceCurrent = 8,
    kVoltageL1 = 9, // L2, L3 follow
    kVoltageL2 = 10,
    kVoltageL3 = 11,
    kInsulation = 12,
    kHeat = 13,
};
} // namespace live_value

// What the link did last: nothing yet (not connected, or connected and not
// yet asked), a request went unanswered, or the device answered. The
// activity picture shows the same numbers.
enum class LinkState : int32_t { Idle = 0, NoAnswer = 1, Exchanging = 2 };

// Process-wide link values of one connection.
struct LinkValues
{
    std::atomic<int32_t> pollRunning{0};
    std::atomic<LinkState> linkState{LinkState::Idle};
    std::atomic<int32_t> linkWatchdog{0}; // seconds left before the device counts as lost
    std::atomic<float> readsPerSecond{0.0f};
    std::atomic<int32_t> connectedSeconds{0};
    // 1 once a full pass has read every measured value since the link was
    // (re)opened; until then the live values are the zeros polling began with.
    std::atomic<int32_t> valuesRead{0};
    std::atomic<int32_t> firmwareVersion{0};
};

// The 14 raw values in measurement-catalogue order.
class LiveValues
{
public:
    using Sample = std::array<int32_t, kMeasureCount>;

    void store(int index, int32_t value)
    {
        std::lock_guard lock(liveValuesLock);
        m_values[size_t(index)] = value;
    }
    Sample snapshot() const
    {
        std::lock_guard lock(liveValuesLock);
        return m_values;
    }
    void zero()
    {
        std::lock_guard lock(liveValuesLock);
        m_values.fill(0);
    }

    mutable std::mutex liveValuesLock;

private:
    Sample m_values{};
};

// The 32 alarm flags; flag i is alarm-catalogue entry i. Written by the
// alarm list model, read by the recorder without a lock.
class AlarmFlags
{
public:
    bool isSet(int i) const { return m_flags[size_t(i)].load(std::memory_order_relaxed) != 0; }
    void set(int i, bool on) { m_flags[size_t(i)].store(on ? 1 : 0, std::memory_order_relaxed); }
    void clearAll()
    {
        for (auto& f : m_flags)
            f.store(0, std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<uint8_t>, kAlarmCount> m_flags{};
};

#pragma once
// The controller's alarm history: a ring of 20 records, register 75 naming the
// newest. Each record holds the alarm code, a value and the event's time, which
// the device reports as an age in minutes that grows while it runs.

#include <array>
#include <cstdint>

namespace hlc20 {

class EventLog
{
public:
    static constexpr int kRecords = 20;
    // Ages at or above this are "time not known" to a reader.
    static constexpr uint32_t kUnknownAge = 0xFFFFFFFFu;

    EventLog();

    void clear();
    // Stores an event that happens at `nowMs` (device time).
    void add(uint16_t code, int16_t value, int64_t nowMs);
    // Stores an event that happened `ageMinutes` before `nowMs`; kUnknownAge
    // stores one whose time the device does not have.
    void addAged(uint16_t code, int16_t value, uint32_t ageMinutes, int64_t nowMs);

    int count() const { return m_count; }
    uint16_t newestIndex() const { return uint16_t(m_newest); }
    // Register 260 + 4k + j as read at `nowMs`; `reg` must lie in 260..339.
    uint16_t recordRegister(int reg, int64_t nowMs) const;

private:
    struct Record
    {
        bool used = false;
        bool timeKnown = true;
        uint16_t code = 0xFFFF;
        int16_t value = 0;
        int64_t stampMs = 0;
    };
    void store(const Record& r);

    std::array<Record, kRecords> m_records{};
    int m_newest = 0;
    int m_count = 0;
};

} // namespace hlc20

#include "event_log.h"

#include "device_registers.h"

#include <algorithm>

namespace hlc20 {

EventLog::EventLog()
{
    clear();
}

void EventLog::clear()
{
    m_records.fill(Record{});
    m_newest = 0;
    m_count = 0;
}

void EventLog::store(const Record& r)
{
    // The first record goes to slot 0, so a reader starting at the newest
    // index finds it; after that the ring moves on and overwrites the oldest.
    if (m_count > 0)
        m_newest = (m_newest + 1) % kRecords;
    m_records[size_t(m_newest)] = r;
    m_count = std::min(m_count + 1, kRecords);
}

void EventLog::add(uint16_t code, int16_t value, int64_t nowMs)
{
    store(Record{true, true, code, value, nowMs});
}

void EventLog::addAged(uint16_t code, int16_t value, uint32_t ageMinutes, int64_t nowMs)
{
    if (ageMinutes == kUnknownAge) {
        store(Record{true, false, code, value, 0});
        return;
    }
    store(Record{true, true, code, value, nowMs - int64_t(ageMinutes) * 60000});
}

uint16_t EventLog::recordRegister(int reg, int64_t nowMs) const
{
    const int offset = reg - kRegLogFirst;
    const Record& r = m_records[size_t(offset / 4)];
    if (!r.used)
        return 0xFFFF; // an empty record reads as erased memory
    uint32_t age = kUnknownAge;
    if (r.timeKnown) {
        const int64_t minutes = std::max<int64_t>(0, (nowMs - r.stampMs) / 60000);
        age = uint32_t(std::min<int64_t>(minutes, 0xFFFFFFFE));
    }
    switch (offset % 4) {
    case 0:
        return r.code;
    case 1:
        return uint16_t(r.value);
    case 2:
        return uint16_t(age >> 16); // high word first
    default:
        return uint16_t(age & 0xFFFF);
    }
}

} // namespace hlc20

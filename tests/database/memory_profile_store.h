/*
 * Keeps profile values in a map keyed by section and entry, with one mutex guarding both the map
 * and the write counter so the store can be used from several threads. readBinary and writeBinary
 * stand in for real storage; put seeds values without counting them, so writes() reports only what
 * the code under test wrote.
 */
#pragma once
// A ProfileStore held in memory, counting the writes.

#include "foundation/profile_store.h"

#include <map>
#include <mutex>
#include <utility>

class MemoryProfileStore final : public ProfileStore
{
public:
    // An entry never written or put gives nullopt, not an empty array.
    std::optional<QByteArray> readBinary(const QString& section, const QString& entry) override
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_values.find({section, entry});
        if (it == m_values.end())
            return std::nullopt;
        return it->second;
    }
    bool writeBinary(const QString& section, const QString& entry, const QByteArray& bytes) override
    {
        std::lock_guard lock(m_mutex);
        // Counted before storing, and every call counts, even one that stores the same bytes
        // again.
        ++m_writes;
        m_values[{section, entry}] = bytes;
        return true;
    }
    // Seeds a value for a test without touching the write count, so a test can set up the store
    // and still check that nothing was written.
    void put(const QString& section, const QString& entry, const QByteArray& bytes)
    {
        std::lock_guard lock(m_mutex);
        m_values[{section, entry}] = bytes;
    }
    int writes() const
    {
        std::lock_guard lock(m_mutex);
        return m_writes;
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::pair<QString, QString>, QByteArray> m_values;
    int m_writes = 0;
};

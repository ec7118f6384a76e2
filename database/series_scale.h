#pragma once
// The scale of the five plot series: the extremes of the loaded day for the
// chosen measurements, the maxima the operator types over them, and what the
// plot gets (maxima, minima, divisors). Values are raw units; a maximum edit
// shows engineering units (raw / the measurement's divisor).

#include "database/day_file.h"

#include <array>
#include <cstdint>
#include <vector>

class SeriesScale
{
public:
    static constexpr int kSeriesCount = 5;
    using Ints = std::array<int32_t, kSeriesCount>;

    // The catalogue divisor of measurement `measure`, 1 for none (< 0).
    static int32_t divisorOf(int measure);

    // Measurement position of each series, -1 for "No".
    std::array<int, kSeriesCount> selection{-1, -1, -1, -1, -1};

    // RecomputeSeriesScale: extremes over `records` (maximum >= 0 >= minimum),
    // maximum edits from them, changed flags cleared.
    void recompute(const std::vector<_tagSTRUCT_DATA>& records);

    // The day grew by records[from..]: the extremes take the new values in.
    // A maximum the operator typed stays. True when what the plot draws
    // with changed (the layers must be redrawn).
    bool extend(const std::vector<_tagSTRUCT_DATA>& records, size_t from);

    // A maximum edit changed: `edits` are the five edit values. Returns true
    // when the plot's maxima changed (series k has a measurement) and the
    // plot must be redrawn; sets series k's changed flag.
    bool applyMaxEdits(int k, const std::array<float, kSeriesCount>& edits);

    const Ints& computedMax() const { return m_computedMax; }
    const Ints& computedMin() const { return m_computedMin; }
    const std::array<float, kSeriesCount>& maxEdit() const { return m_maxEdit; }
    bool changed(int k) const { return m_changed[size_t(k)]; }

    // What the plot draws with.
    const Ints& plotMax() const { return m_plotMax; }
    const Ints& plotMin() const { return m_computedMin; }
    Ints plotDivisor() const;

private:
    // Widens the computed extremes by the values of records[from..].
    void takeExtremes(const std::vector<_tagSTRUCT_DATA>& records, size_t from);

    Ints m_computedMax{};
    Ints m_computedMin{};
    Ints m_plotMax{};
    std::array<float, kSeriesCount> m_maxEdit{};
    std::array<bool, kSeriesCount> m_changed{};
};

/*
 * Keeps each series' extremes over the loaded records and turns them into the plot's maxima and
 * the edits' engineering values. recompute starts over from zero, extend widens the extremes with
 * appended records while keeping typed maxima, and applyMaxEdits converts the five edits back to
 * raw units. Divisors come from the device catalogue by measurement position.
 */
#include "database/series_scale.h"

#include "foundation/device_catalogue.h"

int32_t SeriesScale::divisorOf(int measure)
{
    const auto entries = device_catalogue::measureEntries();
    // Out-of-range positions, including -1 for no measurement, give 1, and so does a zero divisor,
    // so the divisions below never divide by zero.
    if (measure < 0 || measure >= int(entries.size()))
        return 1;
    const int32_t d = entries[size_t(measure)].m_nDivider;
    return d != 0 ? d : 1;
}

void SeriesScale::takeExtremes(const std::vector<_tagSTRUCT_DATA>& records, size_t from)
{
    // Only positive maxima and negative minima count: the scale always
    // holds zero.
    for (size_t i = from; i < records.size(); ++i) {
        for (int k = 0; k < kSeriesCount; ++k) {
            const int sel = selection[size_t(k)];
            if (sel < 0 || sel >= kMeasureCount)
                continue;
            const int32_t v = records[i].values[size_t(sel)];
            if (v > 0 && v > m_computedMax[size_t(k)])
                m_computedMax[size_t(k)] = v;
            if (v < 0 && v < m_computedMin[size_t(k)])
                m_computedMin[size_t(k)] = v;
        }
    }
}

void SeriesScale::recompute(const std::vector<_tagSTRUCT_DATA>& records)
{
    m_computedMax.fill(0);
    m_computedMin.fill(0);
    m_maxEdit.fill(0.0f);
    m_changed.fill(false);
    takeExtremes(records, 0);
    for (int k = 0; k < kSeriesCount; ++k) {
        const int sel = selection[size_t(k)];
        m_maxEdit[size_t(k)] =
            sel >= 0 ? float(m_computedMax[size_t(k)]) / float(divisorOf(sel)) : 0.0f;
    }
    m_plotMax = m_computedMax;
}

bool SeriesScale::extend(const std::vector<_tagSTRUCT_DATA>& records, size_t from)
{
    // The plot's minimum is the computed minimum itself, so it is snapshotted from m_computedMin.
    const Ints plotMaxBefore = m_plotMax, plotMinBefore = m_computedMin;
    takeExtremes(records, from);
    for (int k = 0; k < kSeriesCount; ++k) {
        const int sel = selection[size_t(k)];
        // A typed maximum (changed flag set) is not overwritten by the grown extremes, but the
        // minimum still widens.
        if (sel < 0 || m_changed[size_t(k)])
            continue;
        m_plotMax[size_t(k)] = m_computedMax[size_t(k)];
        m_maxEdit[size_t(k)] = float(m_computedMax[size_t(k)]) / float(divisorOf(sel));
    }
    return m_plotMax != plotMaxBefore || m_computedMin != plotMinBefore;
}

bool SeriesScale::applyMaxEdits(int k, const std::array<float, kSeriesCount>& edits)
{
    m_maxEdit = edits;
    Ints newMax{};
    for (int j = 0; j < kSeriesCount; ++j) {
        const int sel = selection[size_t(j)];
        if (sel >= 0) {
            // Single precision, as the edit holds it; a typed maximum far
            // beyond 32 bits is kept at the largest value.
            const float scaled = float(divisorOf(sel)) * edits[size_t(j)];
            // 2147483520 is the largest float below 2^31. For example, divisor 10 and an edit of
            // 3e8 give 3e9, which is kept as INT32_MAX.
            newMax[size_t(j)] = scaled >= 2147483520.0f    ? INT32_MAX
                                : scaled <= -2147483648.0f ? INT32_MIN
                                                           : int32_t(scaled);
        } else {
            newMax[size_t(j)] = m_computedMax[size_t(j)];
        }
    }
    // The edits are stored even when series k has no measurement, but then the plot maxima stay as
    // they are.
    if (selection[size_t(k)] < 0) {
        m_changed[size_t(k)] = false;
        return false;
    }
    m_plotMax = newMax;
    // For example, divisor 10 and a typed 12.5 give 125. If the computed maximum is also 125, the
    // series counts as unchanged again.
    m_changed[size_t(k)] = newMax[size_t(k)] != m_computedMax[size_t(k)];
    return true;
}

SeriesScale::Ints SeriesScale::plotDivisor() const
{
    Ints d{};
    for (int k = 0; k < kSeriesCount; ++k)
        d[size_t(k)] = divisorOf(selection[size_t(k)]);
    return d;
}

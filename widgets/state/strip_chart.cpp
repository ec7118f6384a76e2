/*
 * Keeps the chart in a row-major vector of COLORREF pixels with one spare column per row. advance
 * paints the newest column at x = width - 1, optionally adds a time mark at width - 3, then shifts
 * every row one pixel left; stop clears the buffer and steps once without a mark.
 */
#include "widgets/state/strip_chart.h"

#include <algorithm>
#include <cstring>

StripChart::StripChart(int width, int height)
    : m_width(std::max(width, 4)), m_height(std::max(height, 1)), m_stride(m_width + 1),
      m_row66(row66For(m_height)), m_levelRow(m_height),
      m_pixels(size_t(m_stride) * size_t(m_height), kBackground)
{
}

// Height 100 gives 100 + (-70 × 66) / 100 = 100 - 46 = 54.
int StripChart::row66For(int height)
{
    // C++ integer division truncates towards zero, as the rule wants.
    return height + (kFullRow - height) * 66 / 100;
}

uint32_t StripChart::columnColour(int row, int height)
{
    if (row < kFullRow)
        return colorref::rgb(255, 103 * row / kFullRow, 0);
    const double t = height > kFullRow ? double(row - kFullRow) / double(height - kFullRow) : 0.0;
    return colorref::rgb(int(255 - 247 * t), int(103 - 5 * t), int(183 * t));
}

int StripChart::levelRowForPercent(int height, int percent)
{
    // At height 100, 100 % gives row 30 (kFullRow) and 66 % gives row 54, matching row66For; 1000
    // % gives -600, which advance clamps to row 0.
    const int p = (percent < 0 || percent > 1000) ? 1000 : percent;
    return height - (height - kFullRow) * p / 100;
}

void StripChart::tick()
{
    advance(true);
}

void StripChart::stop()
{
    m_levelRow = m_height;
    std::fill(m_pixels.begin(), m_pixels.end(), kBackground);
    m_markerCountdown = 0;
    advance(false);
}

void StripChart::advance(bool allowMarker)
{
    // 1. The newest column, from the level row down.
    const int x = m_width - 1;
    for (int y = std::max(m_levelRow, 0); y < m_height; ++y)
        m_pixels[size_t(y) * size_t(m_stride) + size_t(x)] = columnColour(y, m_height);
    // 2. The time mark.
    if (allowMarker) {
        if (m_markerCountdown > 0)
            --m_markerCountdown;
        if (m_markerCountdown == 0) {
            for (int y = 0; y < m_height; ++y)
                m_pixels[size_t(y) * size_t(m_stride) + size_t(m_width - 3)] = kTimeMarkColour;
            // A countdown of 0, after construction or stop, makes the first running tick draw a
            // mark.
            m_markerCountdown = m_width - 3;
        }
    }
    // 3. Scroll one pixel to the left; the spare column feeds the last one.
    for (int y = 0; y < m_height; ++y) {
        uint32_t* row = m_pixels.data() + size_t(y) * size_t(m_stride);
        std::memmove(row, row + 1, size_t(m_width) * sizeof(uint32_t));
    }
}

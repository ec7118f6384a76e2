#pragma once
// The picture of the heat graph without the widget: a chart that scrolls one
// pixel to the left every kTickMs. Each tick colours the newest column from
// the level row down (red above the 100 % line, orange at it, blue at the
// bottom) and every (width - 3) ticks draws a red time mark. Pixels are
// COLORREF values; the widget adds the two reference lines and their texts.

#include "foundation/colorref.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class StripChart
{
public:
    static constexpr int kTickMs = 300;
    // Row of the 100 % line; the 66 % row is computed from the height.
    static constexpr int kFullRow = 30;
    static constexpr uint32_t kBackground = colorref::rgb(232, 232, 206);
    static constexpr uint32_t kTimeMarkColour = colorref::rgb(255, 0, 0);
    static constexpr uint32_t kFullLineColour = colorref::rgb(152, 0, 3);
    static constexpr uint32_t kLine66Colour = colorref::rgb(18, 0, 191);

    // An empty chart: level row = height (no column drawn yet).
    StripChart(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int row66() const { return m_row66; }
    int levelRow() const { return m_levelRow; }
    // The top row of the columns drawn from now on; the height draws none.
    void setLevelRow(int row) { m_levelRow = row; }
    int markerCountdown() const { return m_markerCountdown; }

    // One step of the running chart.
    void tick();
    // Stopping: no level, an empty chart, and one tick so the picture is
    // complete. No time mark is drawn: a stopped chart shows nothing but its
    // reference lines; the countdown restarts so the next run marks its start.
    void stop();

    // Pixel (x, y) of the visible chart, 0 <= x < width, 0 <= y < height.
    uint32_t pixel(int x, int y) const
    {
        return m_pixels[size_t(y) * size_t(m_stride) + size_t(x)];
    }
    // Row `y` of the visible chart: width pixels.
    const uint32_t* row(int y) const { return m_pixels.data() + size_t(y) * size_t(m_stride); }

    static int row66For(int height);
    // The colour of row `row` of a level column in a chart `height` high.
    static uint32_t columnColour(int row, int height);
    // The level row for a heat value in percent: 100 % lies on the 100 %
    // line, 66 % on the 66 % line. Values above 1000 % and negative register
    // values count as 1000 %.
    static int levelRowForPercent(int height, int percent);

private:
    void advance(bool allowMarker);

    int m_width;
    int m_height;
    int m_stride; // width + 1: the scroll buffer has one spare column
    int m_row66;
    int m_levelRow;
    int m_markerCountdown = 0;
    std::vector<uint32_t> m_pixels;
};

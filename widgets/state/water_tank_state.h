#pragma once
// Everything the water-tank gauge decides, without drawing: the levels that
// creep towards their targets one percent per tick, the wave phase, the
// blink counter of the markers, the markers themselves and the geometry of
// the two pictures (one reservoir, or a lower and an upper one).
//
// The gauge's timer calls tick() every kTickMs; the widget paints from the
// answers of this class only.

#include "foundation/language.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// One level marker: a label with a pointed end beside a scale bar.
struct _WATER_MARKER
{
    uint32_t color1 = 0; // COLORREF, states 1 and 3
    uint32_t color2 = 0; // states 2 and 3
    uint32_t color3 = 0; // states 4 and 6
    uint32_t color4 = 0; // states 5 and 6
    QString text;        // at most kMarkerTextMax characters
    int32_t level = 0;   // percent of its scale bar, 0..100
    int32_t state = 0;   // 0 hidden .. 6, see WaterTankState::markerFill
};

class WaterTankState
{
public:
    static constexpr int kTickMs = 100;
    static constexpr int kPictureWidth = 200;
    static constexpr int kPictureHeight = 220;
    static constexpr int kMarkerCount = 4;
    static constexpr int kMarkerTextMax = 63;
    static constexpr int kMarkerHeight = 15;
    // The blinking states show their first colour while the counter is below
    // this value and the second colour for the rest of the 8-tick period.
    static constexpr int kBlinkPeriod = 8;
    static constexpr int kBlinkFirstColourTicks = 6;

    // Rectangles as (left, top, right, bottom), right and bottom exclusive.
    struct Box
    {
        int left, top, right, bottom;
    };
    // A water area: columns firstColumn..lastColumn inclusive, water drawn
    // from `bottom` up to the wavy surface; `levelIndex` 0 is level 1.
    struct Reservoir
    {
        int firstColumn, lastColumn, bottom, top, height, levelIndex;
    };
    // A scale bar with the label area of its markers.
    struct Scale
    {
        Box bar;
        Box labels;
        std::array<int, 3> markers; // marker indexes, -1 for none
        bool pointsLeft;            // label right of the bar, tip on the left
    };

    // Texts start as "<short name>: 0 k" in the language of the moment.
    explicit WaterTankState(const CLanguage& language);

    // 0 one reservoir, 1 a lower and an upper reservoir; other values count as 0.
    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = (mode == 1) ? 1 : 0; }

    // Sets the two target levels, each clamped to 0..100.
    void setLevels(int level1, int level2);
    int targetLevel(int index) const { return m_target[size_t(index & 1)]; }
    int displayedLevel(int index) const { return m_displayed[size_t(index & 1)]; }
    int wavePhase() const { return m_wavePhase; }
    int blinkCounter() const { return m_blink; }

    // False for an index outside the markers.
    bool setMarkerState(int index, int state);
    // Keeps at most kMarkerTextMax characters; false for a bad index.
    bool setMarkerText(int index, const QString& text);
    const std::vector<_WATER_MARKER>& markers() const { return m_markers; }

    // Targets, displayed levels, wave phase and blink counter to 0, every
    // marker hidden: what starting and stopping the animation both do.
    void reset();

    // One timer period: blink counter, levels one percent towards their
    // targets, wave phase.
    void tick();

    // The fill of a marker now, or nothing when it is not drawn (state 0 or a
    // state outside 1..6).
    std::optional<uint32_t> markerFill(int index) const;

    static std::span<const Reservoir> reservoirs(int mode);
    static std::span<const Scale> scales(int mode);

    // The top row of the water in each column of `r`, first column first.
    std::vector<int> surface(const Reservoir& r) const;

    // The top row of a marker at `level` percent in a label area.
    static int markerTop(int level, const Box& labels);

private:
    std::vector<_WATER_MARKER> m_markers;
    std::array<int, 2> m_target{};
    std::array<int, 2> m_displayed{};
    int m_wavePhase = 0;
    int m_blink = 0;
    int m_mode = 0;
};

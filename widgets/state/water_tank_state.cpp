/*
 * Keeps the tank gauge's animated state apart from drawing: the target and displayed levels of two
 * reservoirs, a wave phase, a blink counter and the markers. tick moves each displayed level one
 * unit toward its target and advances blink and wave. markerFill turns a marker's state and the
 * blink counter into a colour, and surface turns level and wave into a top row per column.
 * Geometry comes from constant tables picked by mode.
 */
#include "widgets/state/water_tank_state.h"

#include "foundation/colorref.h"
#include "foundation/text_ids.h"
#include "widgets/state/marker_state.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr WaterTankState::Reservoir kSingle[] = {
    {12, 116, 219, 20, 197, 0},
};
constexpr WaterTankState::Reservoir kDouble[] = {
    {12, 92, 219, 170, 47, 0},  // lower
    {100, 191, 149, 5, 142, 1}, // upper
};
constexpr WaterTankState::Scale kSingleScales[] = {
    {{17, 10, 24, 213}, {24, 10, 84, 213}, {1, 2, 3}, true},
};
constexpr WaterTankState::Scale kDoubleScales[] = {
    {{17, 165, 24, 213}, {24, 165, 84, 213}, {0, -1, -1}, true},
    {{180, 0, 187, 143}, {120, 0, 180, 143}, {1, 2, 3}, false},
};

// Sensor short names (string ids) and marker heights, by marker index: dry
// run, bottom level, top level, alarm level.
constexpr unsigned kShortNameIds[WaterTankState::kMarkerCount] = {
    text_id::kSensorDryRun, text_id::kSensorBottomLevel, text_id::kSensorTopLevel,
    text_id::kSensorAlarmLevel};
constexpr int kMarkerLevels[WaterTankState::kMarkerCount] = {50, 20, 60, 80};

constexpr int kWaveStepPerTick = 35;
constexpr int kWaveStepPerColumn = 5;
constexpr double kWaveAmplitude = 3.0;

// Moves one unit per call, so a displayed level goes from 0 to 100 in 100 ticks.
int stepTowards(int value, int target)
{
    return value < target ? value + 1 : (value > target ? value - 1 : value);
}

} // namespace

WaterTankState::WaterTankState(const CLanguage& language)
{
    m_markers.resize(kMarkerCount);
    for (int i = 0; i < kMarkerCount; ++i) {
        _WATER_MARKER& m = m_markers[size_t(i)];
        m.color1 = colorref::rgb(0, 64, 0);
        m.color2 = colorref::rgb(0, 180, 0);
        m.color3 = colorref::rgb(134, 0, 0);
        m.color4 = colorref::rgb(255, 0, 0);
        // Starts as the sensor's short name in the current language with ": 0 k" appended.
        m.text = language.text(kShortNameIds[i]) + QStringLiteral(": 0 k");
        m.level = kMarkerLevels[i];
        m.state = int32_t(MarkerState::Hidden);
    }
}

void WaterTankState::setLevels(int level1, int level2)
{
    // Targets are kept in 0..100, and the displayed levels reach them one unit per tick.
    m_target[0] = std::clamp(level1, 0, 100);
    m_target[1] = std::clamp(level2, 0, 100);
}

bool WaterTankState::setMarkerState(int index, int state)
{
    if (index < 0 || index >= int(m_markers.size()))
        return false;
    m_markers[size_t(index)].state = state;
    return true;
}

bool WaterTankState::setMarkerText(int index, const QString& text)
{
    if (index < 0 || index >= int(m_markers.size()))
        return false;
    m_markers[size_t(index)].text = text.left(kMarkerTextMax);
    return true;
}

void WaterTankState::reset()
{
    // Targets and displayed levels both drop to zero, so the water empties at once instead of
    // falling; marker texts and colours stay.
    m_target = {};
    m_displayed = {};
    m_wavePhase = 0;
    m_blink = 0;
    for (auto& m : m_markers)
        m.state = int32_t(MarkerState::Hidden);
}

void WaterTankState::tick()
{
    // The counter runs 0..kBlinkPeriod-1; blinking markers show their first colour while it is
    // below kBlinkFirstColourTicks.
    if (++m_blink >= kBlinkPeriod)
        m_blink = 0;
    for (size_t i = 0; i < 2; ++i)
        m_displayed[i] = stepTowards(m_displayed[i], m_target[i]);
    m_wavePhase += kWaveStepPerTick;
    // The phase stays in 1..360 once ticking (0 only after reset): 350 + 35 = 385 becomes 25.
    if (m_wavePhase > 360)
        m_wavePhase -= 360;
}

std::optional<uint32_t> WaterTankState::markerFill(int index) const
{
    if (index < 0 || index >= int(m_markers.size()))
        return std::nullopt;
    const _WATER_MARKER& m = m_markers[size_t(index)];
    const bool first = m_blink < kBlinkFirstColourTicks;
    switch (MarkerState(m.state)) {
    case MarkerState::DarkGreen:
        return m.color1;
    case MarkerState::Green:
        return m.color2;
    case MarkerState::GreenBlinking:
        return first ? m.color1 : m.color2;
    case MarkerState::DarkRed:
        return m.color3;
    case MarkerState::Red:
        return m.color4;
    case MarkerState::RedBlinking:
        return first ? m.color3 : m.color4;
    case MarkerState::Hidden:
        break;
    }
    // Hidden, and any state outside 0..6.
    return std::nullopt;
}

std::span<const WaterTankState::Reservoir> WaterTankState::reservoirs(int mode)
{
    if (mode == 1)
        return kDouble;
    return kSingle;
}

std::span<const WaterTankState::Scale> WaterTankState::scales(int mode)
{
    if (mode == 1)
        return kDoubleScales;
    return kSingleScales;
}

std::vector<int> WaterTankState::surface(const Reservoir& r) const
{
    // levelIndex & 1 keeps the index within the two displayed levels.
    const int level = m_displayed[size_t(r.levelIndex & 1)];
    // Depth of the surface below the reservoir top: level 25 in a reservoir 116 high gives 75 ×
    // 116 / 100 = 87.
    const int h = (100 - level) * r.height / 100;
    std::vector<int> tops;
    tops.reserve(size_t(r.lastColumn - r.firstColumn + 1));
    // Every reservoir starts its wave from the stored phase, 5 degrees a column.
    int phase = m_wavePhase;
    for (int x = r.firstColumn; x <= r.lastColumn; ++x) {
        phase += kWaveStepPerColumn;
        if (phase > 360)
            phase -= 360;
        // Amplitude 3 with truncation towards zero keeps the offset in -3..3; -2.9 becomes -2.
        const int w = int(kWaveAmplitude * std::sin(phase * std::numbers::pi / 180.0));
        tops.push_back(r.top + h + w);
    }
    return tops;
}

int WaterTankState::markerTop(int level, const Box& labels)
{
    // Level percent runs from the labels' bottom (0) to their top (100), less half the marker
    // height to centre the marker: labels from 0 to 200 put level 80 at row 40 before that shift.
    return labels.top + (100 - level) * (labels.bottom - labels.top) / 100 - kMarkerHeight / 2;
}

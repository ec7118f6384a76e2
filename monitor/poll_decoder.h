#pragma once
// The decoding rules of the polled register blocks: what each register does to
// the display state and the live values. No I/O here; the poll cycle reads a
// block and hands it to the matching function. The decoder keeps the
// configuration the device reported last (operating mode, relay attached,
// sensors enabled), which later blocks depend on.

#include "foundation/device_catalogue.h"
#include "monitor/display_state.h"
#include "station/live_state.h"

#include <array>
#include <cstdint>

class CLanguage;

// The registers of one block as the device answered them, each high byte
// first. Registers the answer did not cover read as 0.
class RegisterBlock
{
public:
    static constexpr uint32_t kBufferSize = 50;

    RegisterBlock(uint32_t first, uint32_t count) : m_first(first), m_count(count) {}

    uint32_t first() const { return m_first; }
    uint32_t count() const { return m_count; }
    uint8_t* data() { return m_bytes.data(); }

    // Register `reg` as signed and as unsigned 16 bits.
    int16_t r(uint32_t reg) const { return int16_t(u(reg)); }
    uint16_t u(uint32_t reg) const
    {
        const uint32_t i = (reg - m_first) * 2;
        if (reg < m_first || i + 1 >= kBufferSize)
            return 0;
        return uint16_t(m_bytes[i] << 8 | m_bytes[i + 1]);
    }

private:
    uint32_t m_first;
    uint32_t m_count;
    std::array<uint8_t, kBufferSize> m_bytes{};
};

// Level of the heat graph for an accumulated heat `heat` (percent) on a graph
// `height` pixels high: 30 pixels from the top at 100 %. A negative register
// value counts as the maximum.
int heatGraphLevel(int height, int32_t heat);

// Upper bound of the current bars: 115 % of the rated current (A) in 0.1 A.
int currentBarBound(int32_t ratedCurrent);

class PollDecoder
{
public:
    PollDecoder(const CLanguage& language, const DeviceCatalogues& catalogues);

    // The configuration starts unknown at every connect.
    void reset();

    bool relayAttached() const { return m_relayAttached; }
    int operatingMode() const { return m_mode; }

    // 100..103: sensor resistances.
    void resistances(const RegisterBlock& b, DisplayState& d, LiveValues& live) const;
    // 106..109: phase currents and the zero-sequence current.
    void currents(const RegisterBlock& b, DisplayState& d, LiveValues& live) const;
    // 110..113: phase voltages and the insulation resistance.
    void voltages(const RegisterBlock& b, DisplayState& d, LiveValues& live) const;
    // 128: accumulated heat.
    void heat(const RegisterBlock& b, int graphHeight, DisplayState& d, LiveValues& live) const;
    // 104: external control inputs.
    void inputs(const RegisterBlock& b, DisplayState& d) const;
    // 240..242: status word. Returns the alarm word to apply (0 when the
    // device reports no fault, which clears every alarm).
    uint32_t status(const RegisterBlock& b, DisplayState& d) const;
    // 105: delay after a dry-run alarm.
    void dryRunDelay(const RegisterBlock& b, DisplayState& d, LiveValues& live) const;
    // 120..123 and 124..127: relay settings.
    void relaySettingsLow(const RegisterBlock& b, DisplayState& d) const;
    void relaySettingsHigh(const RegisterBlock& b, DisplayState& d) const;
    // 150: operating mode.
    void operatingMode(const RegisterBlock& b, DisplayState& d);
    // 152, 153: relay attached, function of the second relay.
    void relayPresence(const RegisterBlock& b, DisplayState& d);
    // 156, 157: alarm-level and dry-run sensors enabled.
    void sensors(const RegisterBlock& b);
    // 129..131: relay state (only 131 is used).
    void relayState(const RegisterBlock& b, DisplayState& d) const;

private:
    const CLanguage& m_language;
    const DeviceCatalogues& m_catalogues;
    int m_mode = -1;
    bool m_relayAttached = false;
    bool m_alarmSensorEnabled = false;
    bool m_dryRunSensorEnabled = false;
};

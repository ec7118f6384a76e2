#include "monitor/poll_decoder.h"

#include "foundation/language.h"
#include "foundation/text_ids.h"
#include "station/register_map.h"

#include <algorithm>

namespace {

// Registers shown with an unsigned format show the register's own 16 bits.
QString unsignedText(int16_t r)
{
    return QString::number(uint16_t(r));
}

QString oneDecimal(double v)
{
    return QString::asprintf("%.1f", v);
}

LampState onOff(bool on)
{
    return on ? LampState::On : LampState::Off;
}

LampState blinkOff(bool on)
{
    return on ? LampState::Blinking : LampState::Off;
}

constexpr int kMarkerTextChars = 63;
constexpr int kNoDelay = 900;              // dry-run delay values from here on do not apply
constexpr int kInsulationLimit = 20000;    // kOhm; shown as "> 20" MOhm above
constexpr uint16_t kResistanceShown = 500; // kOhm; shown as ">500 k" above
// The heat graph: 100 % lies this many pixels below its top; readings are
// plotted up to 1000 %.
constexpr int kHeatGraphTopMargin = 30;
constexpr uint32_t kHeatGraphMaximum = 1000;

// What one level sensor's two-bit field of the status word shows: the
// marker's state and, for some codes, a tank level. The primary level is
// the one the bottom, top and alarm sensors watch, the secondary the
// dry-run sensor's; both start at kLowestLevel on every decoding.
constexpr int kLowestLevel = 5;
enum class Watched { None, Primary, Secondary };
struct SensorCode
{
    MarkerState state;
    Watched level = Watched::None;
    int percent = 0;
};
// The dry-run and alarm-level sensors can be switched off in the device;
// their markers are hidden then.
enum class SensorSwitch { None, DryRun, AlarmLevel };
struct SensorField
{
    int shift;       // of the field in the status word
    unsigned nameId; // the short name on the marker
    SensorSwitch sensorSwitch;
    SensorCode codes[4]; // by the field's value
};

using enum MarkerState;
// In marker order DR, BL, TL, AL: the order of the resistance registers.
constexpr SensorField kSensorFields[4] = {
    {reg::kStatusDryRunShift,
     text_id::kSensorDryRun,
     SensorSwitch::DryRun,
     {{DarkGreen},
      {Red, Watched::Secondary, 20},
      {GreenBlinking, Watched::Secondary, 80},
      {Green, Watched::Secondary, 80}}},
    {reg::kStatusBottomLevelShift,
     text_id::kSensorBottomLevel,
     SensorSwitch::None,
     {{RedBlinking}, {Red}, {GreenBlinking}, {Green, Watched::Primary, 50}}},
    {reg::kStatusTopLevelShift,
     text_id::kSensorTopLevel,
     SensorSwitch::None,
     {{DarkGreen}, {RedBlinking}, {DarkGreen}, {Red, Watched::Primary, 70}}},
    {reg::kStatusAlarmLevelShift,
     text_id::kSensorAlarmLevel,
     SensorSwitch::AlarmLevel,
     {{DarkGreen}, {RedBlinking}, {DarkGreen}, {Red, Watched::Primary, 100}}},
};

} // namespace

int heatGraphLevel(int height, int32_t heat)
{
    const int64_t clamped = std::min<uint32_t>(uint32_t(heat), kHeatGraphMaximum);
    const int64_t product = int64_t(height - kHeatGraphTopMargin) * clamped;
    // Floor division: the product is negative on a graph lower than the margin.
    const int64_t drop = product >= 0 ? product / 100 : -((-product + 99) / 100);
    return int(height - drop);
}

int currentBarBound(int32_t ratedCurrent)
{
    return ratedCurrent * 10 + (ratedCurrent * 150 / 100);
}

PollDecoder::PollDecoder(const CLanguage& language, const DeviceCatalogues& catalogues)
    : m_language(language), m_catalogues(catalogues)
{
}

void PollDecoder::reset()
{
    m_mode = -1;
    m_relayAttached = false;
    m_alarmSensorEnabled = false;
    m_dryRunSensorEnabled = false;
}

void PollDecoder::resistances(const RegisterBlock& b, DisplayState& d, LiveValues& live) const
{
    for (uint32_t k = 0; k < 4; ++k) {
        // A resistance is never negative: the register is read unsigned, so
        // 40000 kOhm is shown as ">500 k" like any other high reading. The
        // live value keeps the register's raw signed reading for the recorder.
        const uint16_t kOhm = b.u(b.first() + k);
        const QByteArray name = m_language.text(kSensorFields[k].nameId).toUtf8();
        const QString text = (kOhm > kResistanceShown)
                                 ? QString::asprintf("%s: >500 k", name.constData())
                                 : QString::asprintf("%s: %u k", name.constData(), unsigned(kOhm));
        d.markers[k].text = text.left(kMarkerTextChars);
        live.store(live_value::kResistanceDryRun + int(k), b.r(b.first() + k));
    }
}

void PollDecoder::currents(const RegisterBlock& b, DisplayState& d, LiveValues& live) const
{
    auto scaled = [&](uint32_t i) {
        // The catalogue entries of the three phases and the zero-sequence
        // current scale them.
        const int32_t divider = m_catalogues.m_arrMeasure.at(live_value::kCurrentL1 + i).m_nDivider;
        return oneDecimal(double(b.r(b.first() + i)) / (divider != 0 ? divider : 1));
    };
    for (uint32_t i = 0; i < 3; ++i) {
        d.phaseCurrents[i] = scaled(i);
        d.currentBars[i] = b.r(b.first() + i);
    }
    d.zeroSequenceCurrent = scaled(3);
    for (uint32_t i = 0; i < 4; ++i)
        live.store(live_value::kCurrentL1 + int(i), b.r(b.first() + i));
}

void PollDecoder::voltages(const RegisterBlock& b, DisplayState& d, LiveValues& live) const
{
    for (uint32_t i = 0; i < 3; ++i) {
        const int16_t r = b.r(b.first() + i);
        d.phaseVoltages[i] = unsignedText(r);
        d.voltageBars[i] = r;
        live.store(live_value::kVoltageL1 + int(i), r);
    }
    const int16_t insulation = b.r(b.first() + 3);
    d.insulation = (insulation > kInsulationLimit)
                       ? QStringLiteral("> 20")
                       : QString::asprintf("%.2f", double(insulation) / 1000.0);
    live.store(live_value::kInsulation, insulation);
}

void PollDecoder::heat(const RegisterBlock& b, int graphHeight, DisplayState& d,
                       LiveValues& live) const
{
    const int16_t r = b.r(b.first());
    d.heating = QString::number(r);
    d.heatLevel = heatGraphLevel(graphHeight, r);
    live.store(live_value::kHeat, r);
}

void PollDecoder::inputs(const RegisterBlock& b, DisplayState& d) const
{
    // A clear bit means the input is active.
    const uint16_t r = b.u(b.first());
    d.externalInput1 = onOff((r & reg::kExternalInput1Bit) == 0);
    d.externalInput2 = onOff((r & reg::kExternalInput2Bit) == 0);
}

uint32_t PollDecoder::status(const RegisterBlock& b, DisplayState& d) const
{
    const uint32_t first = b.first();
    const uint16_t s = b.u(first);

    d.fault = blinkOff(s & reg::kStatusFaultBit);
    d.pumpRelay1 = onOff(s & reg::kStatusPumpRelay1Bit);
    d.secondRelay = onOff(s & reg::kStatusSecondRelayBit);
    d.autoRestart = blinkOff(s & reg::kStatusAutoRestartBit);
    d.hysteresis = blinkOff(s & reg::kStatusHysteresisBit);

    int primary = kLowestLevel;
    int secondary = kLowestLevel;
    for (size_t k = 0; k < std::size(kSensorFields); ++k) {
        const SensorField& field = kSensorFields[k];
        const bool switchedOff =
            (field.sensorSwitch == SensorSwitch::DryRun && !m_dryRunSensorEnabled) ||
            (field.sensorSwitch == SensorSwitch::AlarmLevel && !m_alarmSensorEnabled);
        if (switchedOff) {
            d.markers[k].state = MarkerState::Hidden;
            continue;
        }
        const SensorCode& code = field.codes[(s >> field.shift) & reg::kStatusSensorMask];
        d.markers[k].state = code.state;
        if (code.level == Watched::Primary)
            primary = code.percent;
        else if (code.level == Watched::Secondary)
            secondary = code.percent;
    }

    // Drainage fills one tank from the top; filling and manual mode show the
    // levels the other way round. Until the mode is known the levels stay.
    if (m_mode == reg::kModeDrainage) {
        d.tankLevel1 = primary;
        d.tankLevel2 = secondary;
    } else if (m_mode == reg::kModeManual || m_mode >= reg::kModeFilling) {
        d.tankLevel1 = secondary;
        d.tankLevel2 = primary;
    }

    const uint16_t alarmsLow = b.u(first + 1);
    const uint16_t alarmsHigh = b.u(first + 2);
    if (m_mode == reg::kModeManual) {
        d.pumpAutoEnabled = false;
        d.pumpOffEnabled = false;
    } else {
        const bool automatic = alarmsLow & reg::kAlarmsLowAutomaticBit;
        d.pumpAutoEnabled = automatic;
        d.pumpOffEnabled = !automatic;
    }

    if (!(s & reg::kStatusFaultBit))
        return 0;
    return uint32_t(alarmsHigh) << 16 | alarmsLow;
}

void PollDecoder::dryRunDelay(const RegisterBlock& b, DisplayState& d, LiveValues& live) const
{
    const int16_t r = b.r(b.first());
    if (r >= kNoDelay) {
        d.dryRunDelay = QStringLiteral("N/A");
        live.store(live_value::kDryRunDelay, 0);
    } else {
        d.dryRunDelay = unsignedText(r);
        live.store(live_value::kDryRunDelay, r);
    }
}

void PollDecoder::relaySettingsLow(const RegisterBlock& b, DisplayState& d) const
{
    const uint32_t f = b.first();
    d.relaySettings[0] = unsignedText(b.r(f));
    d.relaySettings[1] = oneDecimal(b.r(f + 1) / 10.0);
    d.relaySettings[2] = oneDecimal(b.r(f + 2) / 10.0);
    d.relaySettings[3] = unsignedText(b.r(f + 3));
}

void PollDecoder::relaySettingsHigh(const RegisterBlock& b, DisplayState& d) const
{
    const uint32_t f = b.first();
    const int16_t rated = b.r(f);
    d.relaySettings[4] = unsignedText(rated);
    d.relaySettings[5] = unsignedText(b.r(f + 1));
    d.relaySettings[6] = oneDecimal(b.r(f + 2) / 10.0);
    d.relaySettings[7] = unsignedText(b.r(f + 3));
    d.currentBarBound = currentBarBound(rated);
}

void PollDecoder::operatingMode(const RegisterBlock& b, DisplayState& d)
{
    const int16_t r = b.r(b.first());
    if (r == m_mode)
        return;
    m_mode = r;
    // Drainage (and anything the device should not report) shows one tank
    // and no dry-run delay.
    const bool single = (r == reg::kModeDrainage || r < 0);
    d.singleTank = single;
    d.dryRunDelayVisible = !single;
}

void PollDecoder::relayPresence(const RegisterBlock& b, DisplayState& d)
{
    const uint32_t f = b.first();
    m_relayAttached = b.r(f) != 0;
    d.windowWidthDu = m_relayAttached ? kWideWindowDu : kNarrowWindowDu;

    const bool secondPump = b.r(f + 1) != 0;
    d.secondRelayPicture = secondPump ? kSecondRelayPump : kSecondRelayBeacon;
    // The caption follows the device's setting also when a reset of the
    // display has put the picture back to the beacon meanwhile.
    d.secondRelayCaptionId = secondPump ? text_id::kGroupPumpRelay2 : text_id::kGroupAlarmRelay;
}

void PollDecoder::sensors(const RegisterBlock& b)
{
    m_alarmSensorEnabled = b.r(b.first()) != 0;
    m_dryRunSensorEnabled = b.r(b.first() + 1) != 0;
}

void PollDecoder::relayState(const RegisterBlock& b, DisplayState& d) const
{
    const uint16_t state = b.u(b.first() + 2) & 0xFF;
    d.relayLocked = blinkOff(state & reg::kRelayLockedBit);
    d.loadRelay = onOff(state & reg::kLoadRelayOnBit);
}

#include "monitor/poll_decoder.h"

#include "foundation/language.h"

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

// Short names of the sensors in marker order DR, BL, TL, AL.
constexpr unsigned kSensorNameIds[4] = {18, 21, 20, 19};
constexpr int kMarkerTextChars = 63;
constexpr int kNoDelay = 900;           // dry-run delay values from here on do not apply
constexpr int kInsulationLimit = 20000; // kOhm; shown as "> 20" MOhm above

} // namespace

int heatGraphLevel(int height, int32_t heat)
{
    const int64_t clamped = std::min<uint32_t>(uint32_t(heat), 1000u);
    const int64_t product = int64_t(height - 30) * clamped;
    // Floor division: the product is negative on a graph lower than 30 pixels.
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
        const QByteArray name = m_language.text(kSensorNameIds[k]).toUtf8();
        const QString text = (kOhm > 500)
                                 ? QString::asprintf("%s: >500 k", name.constData())
                                 : QString::asprintf("%s: %u k", name.constData(), unsigned(kOhm));
        d.markers[k].text = text.left(kMarkerTextChars);
        live.store(int(k), b.r(b.first() + k));
    }
}

void PollDecoder::currents(const RegisterBlock& b, DisplayState& d, LiveValues& live) const
{
    auto scaled = [&](uint32_t i) {
        // Catalogue entries 5 to 8 scale the three phases and the average.
        const int32_t divider = m_catalogues.m_arrMeasure.at(5 + i).m_nDivider;
        return oneDecimal(double(b.r(b.first() + i)) / (divider != 0 ? divider : 1));
    };
    for (uint32_t i = 0; i < 3; ++i) {
        d.phaseCurrents[i] = scaled(i);
        d.currentBars[i] = b.r(b.first() + i);
    }
    d.zeroSequenceCurrent = scaled(3);
    for (uint32_t i = 0; i < 4; ++i)
        live.store(5 + int(i), b.r(b.first() + i));
}

void PollDecoder::voltages(const RegisterBlock& b, DisplayState& d, LiveValues& live) const
{
    for (uint32_t i = 0; i < 3; ++i) {
        const int16_t r = b.r(b.first() + i);
        d.phaseVoltages[i] = unsignedText(r);
        d.voltageBars[i] = r;
        live.store(9 + int(i), r);
    }
    const int16_t insulation = b.r(b.first() + 3);
    d.insulation = (insulation > kInsulationLimit)
                       ? QStringLiteral("> 20")
                       : QString::asprintf("%.2f", double(insulation) / 1000.0);
    live.store(12, insulation);
}

void PollDecoder::heat(const RegisterBlock& b, int graphHeight, DisplayState& d,
                       LiveValues& live) const
{
    const int16_t r = b.r(b.first());
    d.heating = QString::number(r);
    d.heatLevel = heatGraphLevel(graphHeight, r);
    live.store(13, r);
}

void PollDecoder::inputs(const RegisterBlock& b, DisplayState& d) const
{
    // A clear bit means the input is active.
    const uint16_t r = b.u(b.first());
    d.externalInput1 = onOff((r & 0x1) == 0);
    d.externalInput2 = onOff((r & 0x2) == 0);
}

uint32_t PollDecoder::status(const RegisterBlock& b, DisplayState& d) const
{
    const uint32_t first = b.first();
    const uint16_t s = b.u(first);

    d.fault = blinkOff(s & 0x01);
    d.pumpRelay1 = onOff(s & 0x02);
    d.secondRelay = onOff(s & 0x04);
    d.autoRestart = blinkOff(s & 0x08);
    d.hysteresis = blinkOff(s & 0x40);

    int primary = 5;
    int secondary = 5;
    const unsigned dr = (s >> 8) & 3, bl = (s >> 10) & 3, tl = (s >> 12) & 3, al = (s >> 14) & 3;

    int& m0 = d.markers[0].state;
    if (!m_dryRunSensorEnabled)
        m0 = 0;
    else if (dr == 1)
        m0 = 5, secondary = 20;
    else if (dr == 2)
        m0 = 3, secondary = 80;
    else if (dr == 3)
        m0 = 2, secondary = 80;
    else
        m0 = 1;

    int& m1 = d.markers[1].state;
    if (bl == 1)
        m1 = 5;
    else if (bl == 2)
        m1 = 3;
    else if (bl == 3)
        m1 = 2, primary = 50;
    else
        m1 = 6;

    int& m2 = d.markers[2].state;
    if (tl == 1)
        m2 = 6;
    else if (tl == 3)
        m2 = 5, primary = 70;
    else
        m2 = 1;

    int& m3 = d.markers[3].state;
    if (!m_alarmSensorEnabled)
        m3 = 0;
    else if (al == 1)
        m3 = 6;
    else if (al == 3)
        m3 = 5, primary = 100;
    else
        m3 = 1;

    // Drainage fills one tank from the top; filling and manual mode show the
    // levels the other way round. Until the mode is known the levels stay.
    if (m_mode == 1) {
        d.tankLevel1 = primary;
        d.tankLevel2 = secondary;
    } else if (m_mode == 0 || m_mode >= 2) {
        d.tankLevel1 = secondary;
        d.tankLevel2 = primary;
    }

    const uint16_t alarmsLow = b.u(first + 1);
    const uint16_t alarmsHigh = b.u(first + 2);
    if (m_mode == 0) {
        d.pumpAutoEnabled = false;
        d.pumpOffEnabled = false;
    } else {
        const bool automatic = alarmsLow & 0x40;
        d.pumpAutoEnabled = automatic;
        d.pumpOffEnabled = !automatic;
    }

    if (!(s & 0x01))
        return 0;
    return uint32_t(alarmsHigh) << 16 | alarmsLow;
}

void PollDecoder::dryRunDelay(const RegisterBlock& b, DisplayState& d, LiveValues& live) const
{
    const int16_t r = b.r(b.first());
    if (r >= kNoDelay) {
        d.dryRunDelay = QStringLiteral("N/A");
        live.store(4, 0);
    } else {
        d.dryRunDelay = unsignedText(r);
        live.store(4, r);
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
    const bool single = (r == 1 || r < 0);
    d.singleTank = single;
    d.dryRunDelayVisible = !single;
}

void PollDecoder::relayPresence(const RegisterBlock& b, DisplayState& d)
{
    const uint32_t f = b.first();
    m_relayAttached = b.r(f) != 0;
    d.windowWidthDu = m_relayAttached ? kWideWindowDu : kNarrowWindowDu;

    const bool secondPump = b.r(f + 1) != 0;
    d.secondRelayPicture = secondPump ? 1 : 0;
    // The caption follows the device's setting also when a reset of the
    // display has put the picture back to the beacon meanwhile.
    d.secondRelayCaptionId = secondPump ? 35 : 34;
}

void PollDecoder::sensors(const RegisterBlock& b)
{
    m_alarmSensorEnabled = b.r(b.first()) != 0;
    m_dryRunSensorEnabled = b.r(b.first() + 1) != 0;
}

void PollDecoder::relayState(const RegisterBlock& b, DisplayState& d) const
{
    const uint16_t state = b.u(b.first() + 2) & 0xFF;
    d.relayLocked = blinkOff(state & 0x80);
    d.loadRelay = onOff(state & 0x40);
}

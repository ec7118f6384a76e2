/*
 * Builds the window's first look and its disconnected look, and formats the local clock text.
 * initialDisplayState() and ResetDisplay() both use zeroValueTexts(), so they set the same value
 * labels to "0". ResetDisplay() keeps the dry-run delay and the marker texts.
 */
#include "monitor/display_state.h"

#include "foundation/text_ids.h"

#include "foundation/language.h"
#include "monitor/monitor_text.h"

#include <QDateTime>

namespace {

// The measurement and relay-setting labels (the dry-run delay keeps its text).
void zeroValueTexts(DisplayState& d)
{
    const QString zero = QStringLiteral("0");
    d.phaseCurrents.fill(zero);
    d.zeroSequenceCurrent = zero;
    d.phaseVoltages.fill(zero);
    d.insulation = zero;
    d.heating = zero;
    d.relaySettings.fill(zero);
}

} // namespace

DisplayState initialDisplayState(const CLanguage& language)
{
    DisplayState d;
    const QString zero = QStringLiteral("0");
    zeroValueTexts(d);
    d.dryRunDelay = zero;
    d.linkStateText = language.text(text_id::kDisconnected);
    d.speedValue = zero;
    d.speedUnit = speedUnitText(language);
    d.readRate = zero;
    d.connectionTime = formatConnectionTime(0);
    d.connectButtonText = language.text(text_id::kConnect);
    d.windowTitle = formatTableText(language.text(text_id::kTitleFormat), 1, 1);
    return d;
}

void ResetDisplay(DisplayState& d, AlarmFlags& flags)
{
    for (LampState* lamp : {&d.fault, &d.autoRestart, &d.hysteresis, &d.pumpRelay1, &d.secondRelay,
                            &d.externalInput1, &d.externalInput2, &d.relayLocked, &d.loadRelay})
        *lamp = LampState::Off;

    d.alarmRows.clear();
    flags.clearAll();

    d.pumpPicture = 0;
    d.secondRelayPicture = kSecondRelayBeacon;

    zeroValueTexts(d);
    d.voltageBars.fill(0);
    d.currentBars.fill(0);
    // A counter rather than a flag, so every reset changes the state and DisplayChannel::modify()
    // counts it as a change, even when everything else already looked disconnected.
    ++d.heatGraphClears;
    d.heatLevel = 0;

    for (TankMarker& m : d.markers)
        m.state = MarkerState::Hidden;
    d.tankLevel1 = 0;
    d.tankLevel2 = 0;

    d.staleValues = 0;
    d.pumpAutoEnabled = false;
    d.pumpOffEnabled = false;
    // Only shrinks the window: a wide one (567 du) becomes 314 du, and a narrow one stays as it
    // is.
    if (d.windowWidthDu > kNarrowWindowDu)
        d.windowWidthDu = kNarrowWindowDu;
}

QString formatLocalClock(const QDateTime& t)
{
    const QDate date = t.date();
    const QTime time = t.time();
    // Time on the first line and date on the second, each field zero-padded; 9:05:03 gives "09 :
    // 05 : 03". Day and month take two digits, the year four.
    return QString::asprintf("%02d : %02d : %02d\r\n%02d.%02d.%04d", time.hour(), time.minute(),
                             time.second(), date.day(), date.month(), date.year());
}

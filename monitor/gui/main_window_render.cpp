// The main window's rendering: the session's display state onto the
// controls, changing only what changed since the state shown before.

#include "monitor/gui/main_window.h"

#include "foundation/language.h"
#include "foundation/text_ids.h"
#include "widgets/graph.h"
#include "widgets/icon_button.h"
#include "widgets/list_error_ctrl.h"
#include "widgets/panel_group_box.h"
#include "widgets/water_tank.h"
#include "widgets/xicon.h"
#include "widgets/xlabel.h"
#include "widgets/xled.h"
#include "widgets/xprogress_ctrl.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

// Maps the display state's three lamp states onto the lamp widget's states. The trailing return
// covers a value outside the three enumerators, which then shows as off.
int ledState(LampState s)
{
    switch (s) {
    case LampState::Off:
        return CXLed::Off;
    case LampState::On:
        return CXLed::On;
    case LampState::Blinking:
        return CXLed::Blinking;
    }
    return CXLed::Off;
}

// The label's current value is the baseline, not the previous display state, so SetValueText runs
// only when the shown text actually differs.
void setValue(CXLabel* label, const QString& text)
{
    if (label->valueText() != text)
        label->SetValueText(text);
}

// A row that may be longer than its place (a by-id port name): shortened in
// the middle on screen, whole in the tooltip and for screen readers.
void setElided(QLabel* label, const QString& text)
{
    // The accessible name keeps the whole text last set and serves as the record of what is shown;
    // the elided text can't be compared because it depends on the width. An empty text is written
    // again on every call rather than skipped.
    if (label->accessibleName() == text && !text.isEmpty())
        return;
    // The shortening uses the label's width at this moment, so a later change of width keeps this
    // result until the text itself changes.
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->width()));
    label->setToolTip(text);
    label->setAccessibleName(text);
}

void setUnit(CXLabel* label, const QString& text)
{
    if (label->unitText() != text)
        label->SetUnitText(text);
}

} // namespace

// Each mark call gives its widgets the stale word when any of the given group bits is set in
// stale, and an empty mark otherwise, so every listed widget is set or cleared on each call. For
// example, with only kHeat set, m_heating gets the word and all the others lose theirs. The tank
// counts as stale when either the sensor or the status group is.
void CCPL_HL20Dlg::showStale(uint32_t stale)
{
    using namespace stale_group;
    // Looked up once per call and shared by every group below.
    const QString word = m_services.language.text(text_id::kStaleValue);
    const auto mark = [&](uint32_t groups, std::initializer_list<QWidget*> widgets) {
        const QString shown = (stale & groups) != 0 ? word : QString();
        for (QWidget* w : widgets)
            accessibility::setStaleMark(w, shown);
    };
    mark(kSensors | kStatus, {m_tank});
    mark(kExternalInputs, {m_input1, m_input2});
    mark(kDryRunDelay, {m_dryRunDelay});
    mark(kCurrents, {m_currents[0], m_currents[1], m_currents[2], m_zeroSequence, m_currentBars[0],
                     m_currentBars[1], m_currentBars[2]});
    mark(kVoltages, {m_voltages[0], m_voltages[1], m_voltages[2], m_insulation, m_voltageBars[0],
                     m_voltageBars[1], m_voltageBars[2]});
    mark(kRelaySettingsLow,
         {m_relaySettings[0], m_relaySettings[1], m_relaySettings[2], m_relaySettings[3]});
    mark(kRelaySettingsHigh,
         {m_relaySettings[4], m_relaySettings[5], m_relaySettings[6], m_relaySettings[7]});
    mark(kHeat, {m_heating});
    mark(kRelayState, {m_locked, m_loadRelay});
    mark(kStatus, {m_pumpRelay1, m_secondRelay, m_fault, m_autoRestart, m_hysteresis});
}

// The state shown last is the baseline: null on the first call, so every part is written. It is
// replaced only after showState returns, because before points into it.
void CCPL_HL20Dlg::render()
{
    DisplayState d = core().display().take();
    showState(d, m_shown ? &*m_shown : nullptr);
    m_shown = std::move(d);
}

// Some parts compare against before and are skipped when unchanged; others compare against the
// widget's own current value and need no baseline.
void CCPL_HL20Dlg::showState(const DisplayState& d, const DisplayState* before)
{
    const CLanguage& lang = m_services.language;

    // Lamps repaint only when their state changes.
    const std::pair<LampState DisplayState::*, CXLed*> lamps[] = {
        {&DisplayState::pumpRelay1, m_pumpRelay1},   {&DisplayState::secondRelay, m_secondRelay},
        {&DisplayState::externalInput1, m_input1},   {&DisplayState::externalInput2, m_input2},
        {&DisplayState::loadRelay, m_loadRelay},     {&DisplayState::fault, m_fault},
        {&DisplayState::autoRestart, m_autoRestart}, {&DisplayState::hysteresis, m_hysteresis},
        {&DisplayState::relayLocked, m_locked},
    };
    // Each row of the table pairs a display-state field with its lamp, so a new lamp needs only a
    // new row.
    for (const auto& [member, led] : lamps)
        led->SetState(ledState(d.*member));

    // Water tank: starting or stopping the animation resets levels and
    // markers, so they are set afterwards.
    const bool restarted = !before || before->tankAnimation != d.tankAnimation;
    // On the first render or when the animation flag flips, the mode, markers and levels below are
    // all written again, whatever their own comparisons say.
    if (restarted) {
        if (d.tankAnimation)
            m_tank->StartAnimation();
        else
            m_tank->StopAnimation();
    }
    // Mode 0 for a single tank, 1 otherwise.
    if (restarted || before->singleTank != d.singleTank)
        m_tank->SetMode(d.singleTank ? 0 : 1);
    // Markers are matched by position; reading before->markers at the same index requires the
    // earlier state to have at least as many markers.
    for (int i = 0; i < int(d.markers.size()); ++i) {
        const TankMarker& marker = d.markers[size_t(i)];
        if (restarted || before->markers[size_t(i)] != marker) {
            m_tank->SetMarkerText(i, marker.text);
            m_tank->SetMarkerState(i, int(marker.state));
        }
    }
    // Both levels are set together when either one changes.
    if (restarted || before->tankLevel1 != d.tankLevel1 || before->tankLevel2 != d.tankLevel2)
        m_tank->SetLevels(d.tankLevel1, d.tankLevel2);

    // Values.
    setValue(m_dryRunDelay, d.dryRunDelay);
    // Caption and value are hidden together; the value above is still updated while hidden.
    m_dryRunCaption->setVisible(d.dryRunDelayVisible);
    m_dryRunDelay->setVisible(d.dryRunDelayVisible);
    for (size_t i = 0; i < 3; ++i) {
        setValue(m_currents[i], d.phaseCurrents[i]);
        setValue(m_voltages[i], d.phaseVoltages[i]);
    }
    setValue(m_zeroSequence, d.zeroSequenceCurrent);
    setValue(m_insulation, d.insulation);
    setValue(m_heating, d.heating);
    // d.relaySettings must hold at least as many entries as there are setting labels.
    for (size_t i = 0; i < m_relaySettings.size(); ++i)
        setValue(m_relaySettings[i], d.relaySettings[i]);

    // Bars: a new bound first, then the position.
    for (size_t i = 0; i < 3; ++i) {
        // Each bar checks its own maximum and value, so a changed bound is written before the
        // position that is meant against it.
        if (m_voltageBars[i]->maximum() != d.voltageBarBound)
            m_voltageBars[i]->SetRange(d.voltageBarBound);
        if (m_voltageBars[i]->value() != d.voltageBars[i])
            m_voltageBars[i]->SetValue(d.voltageBars[i]);
        if (m_currentBars[i]->maximum() != d.currentBarBound)
            m_currentBars[i]->SetRange(d.currentBarBound);
        if (m_currentBars[i]->value() != d.currentBars[i])
            m_currentBars[i]->SetValue(d.currentBars[i]);
    }

    // Heat graph. A reset empties it; its level row then stays empty until
    // the next heat reading.
    const bool cleared = !before || before->heatGraphClears != d.heatGraphClears;
    // cleared holds on the first render or when heatGraphClears changes. Stopping first means a
    // running graph restarts: with running wanted, isRunning is now false and SetRunning(true)
    // follows.
    if (cleared)
        m_heatGraph->SetRunning(false);
    if (m_heatGraph->isRunning() != d.heatGraphRunning)
        m_heatGraph->SetRunning(d.heatGraphRunning);
    // After a clear a zero level is not written. Without a clear any change is, so a level going
    // from 3 to 0 does call SetLevelRow(0).
    if (cleared ? d.heatLevel != 0 : before->heatLevel != d.heatLevel)
        m_heatGraph->SetLevelRow(d.heatLevel);

    // Pictures and the caption that goes with the second relay.
    m_pumpPicture->SetIconIndex(d.pumpPicture);
    m_secondRelayPicture->SetIconIndex(d.secondRelayPicture);
    m_activity->SetIconIndex(d.activityPicture);
    // The caption id chooses the group's title through the language, so the title follows the
    // second relay's role.
    const QString secondRelayTitle = lang.text(d.secondRelayCaptionId);
    if (m_secondRelayGroup->title() != secondRelayTitle)
        m_secondRelayGroup->setTitle(secondRelayTitle);

    // Link.
    setValue(m_linkState, d.linkStateText);
    setValue(m_speed, d.speedValue);
    setUnit(m_speed, d.speedUnit);
    setValue(m_readRate, d.readRate);
    setValue(m_connectionTime, d.connectionTime);
    setValue(m_localTime, d.localTime);
    // m_brokerState is null when the window has no broker row; while brokerShown is false the row
    // keeps its last text.
    if (m_brokerState && d.brokerShown) {
        setValue(m_brokerState, d.brokerState);
        // Why it is not connected, in a whole sentence, on the pointer and
        // for screen readers.
        if (m_brokerState->toolTip() != d.brokerDetail) {
            // The tooltip doubles as the record of the last detail; the accessible description is
            // written only together with it.
            m_brokerState->setToolTip(d.brokerDetail);
            m_brokerState->setAccessibleDescription(d.brokerDetail);
        }
    }
    setElided(m_linkTarget, d.linkTarget);
    setElided(m_recording, d.recording);

    // Buttons.
    m_connect->setText(d.connectButtonText);
    // Connect stays disabled while a settings window is open, whatever the state allows.
    m_connect->setEnabled(d.connectEnabled && !m_settingsWindow);
    m_pumpAuto->setEnabled(d.pumpAutoEnabled);
    m_pumpOff->setEnabled(d.pumpOffEnabled);
    m_settingsButton->setEnabled(d.settingsEnabled);
    m_alarmLog->setEnabled(d.alarmLogEnabled);
    m_resetAlarms->setEnabled(d.alarmResetEnabled);

    // Alarm list: a new row brings the list back to its top.
    if (!before || before->alarmRows != d.alarmRows) {
        m_alarmList->setRows(QList<AlarmRow>(d.alarmRows.begin(), d.alarmRows.end()));
        // m_newestAlarmRow is the highest sequence ever shown, not only the one in the previous
        // state. With newest 7 and rows 5 and 8, it becomes 8 and the list scrolls; rows 3 and 5
        // alone would change the list without scrolling.
        bool added = false;
        for (const AlarmRow& row : d.alarmRows) {
            if (!m_anyAlarmRow || row.sequence > m_newestAlarmRow) {
                m_newestAlarmRow =
                    m_anyAlarmRow ? std::max(m_newestAlarmRow, row.sequence) : row.sequence;
                m_anyAlarmRow = true;
                added = true;
            }
        }
        if (added)
            m_alarmList->scrollToTop();
    }

    // Stale marks are set again on every render, with no comparison against before.
    showStale(d.staleValues);

    // Window.
    if (windowTitle() != d.windowTitle)
        setWindowTitle(d.windowTitle);
    // The width changes only when it differs from the width last applied.
    if (d.windowWidthDu != m_widthDu)
        setWidthDu(d.windowWidthDu);
}

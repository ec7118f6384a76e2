// The main window's controls: each one created where the layout table puts
// it, named by its dialog-template id (objectName "ctl<id>"), coloured from
// the settings, and given the name a screen reader says in the operator's
// language. What they show is set by the rendering (main_window_render.cpp).

#include "monitor/gui/main_window.h"

#include "foundation/language.h"
#include "foundation/settings_record.h"
#include "foundation/station_text.h"
#include "foundation/text_ids.h"
#include "monitor/gui/main_window_controls.h"
#include "monitor/gui/main_window_layout.h"
#include "widgets/graph.h"
#include "widgets/icon_button.h"
#include "widgets/list_error_ctrl.h"
#include "widgets/panel_group_box.h"
#include "widgets/picture_catalog.h"
#include "widgets/water_tank.h"
#include "widgets/xicon.h"
#include "widgets/xlabel.h"
#include "widgets/xled.h"
#include "widgets/xprogress_ctrl.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <array>

namespace layout = main_window_layout;
using namespace main_window;

namespace {

constexpr int kBoldWeight = 700;
// The value labels' size unless a control says otherwise.
constexpr int kValuePoints = 9;

// The relay-settings group keeps the text of its dialog template, the same in
// both languages.
constexpr char16_t kRelaySettingsTemplateText[] = u"УСТАВКИ";

// Pixel sizes of the pictures.
constexpr QSize kPlainLampSize{20, 20};
// These are pixel sizes: `place` takes only a control's top-left from the dialog-unit layout, so
// the pictures keep their size whatever the font.
constexpr QSize kFaultLampSize{128, 20};
constexpr QSize kShortLampSize{48, 20};
constexpr QSize kLockedLampSize{100, 20};
constexpr QSize kRelayPictureSize{40, 40};
constexpr QSize kActivityPictureSize{60, 40};
constexpr QSize kClockPictureSize{24, 24};
constexpr QSize kPumpButtonSize{64, 26};
constexpr QSize kResetButtonSize{128, 26};
// A picture button is its picture plus room to move one pixel either way.
constexpr QSize kButtonMargin{4, 4};

} // namespace

// Creates every control, keeps the ones the rendering needs in members, and gives each its object
// name through `place`. It must run before nameForScreenReaders and connectCommands, which
// dereference these members. It also sets m_brokerRowDu, which setWidthDu uses for the window's
// height.
void CCPL_HL20Dlg::createControls()
{
    const CLanguage& lang = m_services.language;
    const _tagSTRUCT_SETTINGS& s = m_services.settings;
    const Language language = lang.language();

    // A session that publishes has the broker's row in the communication
    // group; everything below the group moves down to make room.
    m_brokerRowDu = m_session.telemetry() ? layout::kBrokerRowDu : 0;
    // The relay panel runs from its left edge to the wide width and covers the full height, broker
    // row included. The relay-area controls are its children, so setWidthDu hides all of them by
    // hiding the panel when the window is narrower than the wide width.
    m_relayPanel = new QWidget(this);
    m_relayPanel->setObjectName(QStringLiteral("relayPanel"));
    m_relayPanel->setGeometry(m_units.x(layout::kRelayPanelLeftDu), 0,
                              m_units.x(layout::kWideWidthDu - layout::kRelayPanelLeftDu),
                              m_units.y(layout::kHeightDu + m_brokerRowDu));

    // Puts control `id` where the layout says; `pixels` is the size of a
    // control that has its own.
    auto place = [&](QWidget* w, int id, QSize pixels = {}) {
        // Every id passed in must have an entry in the layout table; the assert catches a missing
        // one in debug builds.
        const layout::Place* p = layout::find(id);
        Q_ASSERT(p);
        const bool inWindow = p->area == layout::Area::Window;
        // Only window-area controls at or below the top of the commands move down. With a broker
        // row, a button at kCommandsTopDu lands kBrokerRowDu lower, while relay-panel controls and
        // the controls above the commands keep their places.
        const int down = inWindow && p->y >= layout::kCommandsTopDu ? m_brokerRowDu : 0;
        // The communication group's own frame grows by the row's height, so the broker row sits
        // inside it.
        const int taller = id == kGroupCommunication ? m_brokerRowDu : 0;
        // The parent sets the coordinate origin: a relay-panel control's x is counted from the
        // panel's left edge, which is at kRelayPanelLeftDu in the window.
        w->setParent(inWindow ? this : m_relayPanel);
        // nameForScreenReaders finds unkept controls with findChild by this name.
        w->setObjectName(controlName(id));
        // A pixel size replaces the layout's width and height, so `taller` never applies to such a
        // control; the others take their whole rectangle from dialog units and scale with the
        // font.
        if (pixels.isValid())
            w->setGeometry(QRect(QPoint(m_units.x(p->x), m_units.y(p->y + down)), pixels));
        else
            w->setGeometry(m_units.rect(p->x, p->y + down, p->width, p->height + taller));
        return w;
    };
    auto group = [&](int id, const QString& title) {
        auto* g = new PanelGroupBox(title);
        g->SetColors(s.crBackground, s.crText);
        place(g, id);
        return g;
    };
    auto caption = [&](int id, unsigned textId) {
        auto* l = new QLabel(lang.text(textId));
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        place(l, id);
        return l;
    };
    // A unit id of 0 means the label has no unit text. Every value label is bold, in the settings'
    // value colour, on the window background.
    auto value = [&](int id, unsigned unitId, int points = kValuePoints) {
        auto* l = new CXLabel;
        place(l, id);
        l->SetFontWeight(kBoldWeight);
        l->SetPointSize(points);
        l->SetTextColor(s.crValue);
        l->SetBackgroundColor(s.crBackground);
        if (unitId != 0)
            l->SetUnitText(lang.text(unitId));
        return l;
    };
    // The on and off pictures depend on the operator's language, are drawn at the same size, and
    // that size is also the lamp's box.
    auto lamp = [&](int id, pictures::Lamp kind, QSize size) {
        auto* led = new CXLed;
        const pictures::LampPictures pics = pictures::lampPictures(kind, language);
        led->SetIcons(pics.on, size.width(), size.height(), pics.off, size.width(), size.height());
        place(led, id, size);
        return led;
    };
    // A picture control holds up to three slots; those not given stay empty.
    auto picture = [&](int id, QSize size, CXIcon::Slot first, CXIcon::Slot second = {},
                       CXIcon::Slot third = {}) {
        auto* icon = new CXIcon;
        icon->SetIcons(first, second, third);
        place(icon, id, size);
        return icon;
    };
    // The box is the picture plus kButtonMargin, so a 64 by 26 pump picture gets a 68 by 30
    // button.
    auto pictureButton = [&](int id, pictures::Button kind, QSize size) {
        auto* b = new CIconButton;
        const pictures::ButtonPictures pics = pictures::buttonPictures(kind, language);
        b->SetIcons(pics.normal, size.width(), size.height(), pics.disabled, size.width(),
                    size.height());
        b->SetBackgroundColor(s.crBackground);
        place(b, id, size + kButtonMargin);
        return b;
    };
    auto button = [&](int id, unsigned textId) {
        auto* b = new QPushButton(lang.text(textId));
        // Enter never presses a button of this window.
        b->setAutoDefault(false);
        // In a QDialog a push button normally becomes the default when it has focus and would then
        // take Enter; both settings are turned off for that reason.
        b->setDefault(false);
        place(b, id);
        return b;
    };
    // Pairs a picture id with the pixel size it is drawn at.
    auto slot = [](int id, QSize size) { return CXIcon::Slot{id, size.width(), size.height()}; };

    // Group boxes first: everything inside is stacked above them.
    group(kGroupSensors, lang.text(text_id::kGroupSensors));
    group(kGroupPumpRelay1, lang.text(text_id::kGroupPumpRelay1));
    m_secondRelayGroup = group(kGroupSecondRelay, lang.text(text_id::kGroupAlarmRelay));
    group(kGroupExternalControl, lang.text(text_id::kGroupExternalControl));
    group(kGroupCommunication, lang.text(text_id::kGroupCommunication));
    group(kGroupVoltages, lang.text(text_id::kGroupVoltages));
    group(kGroupCurrents, lang.text(text_id::kGroupCurrents));
    group(kGroupRelaySettings, QString::fromUtf16(kRelaySettingsTemplateText));

    // Sensors.
    m_tank = new CWaterTank(lang);
    // The tank gives its own size hint as its pixel size and loads its pictures once its
    // background colour is set.
    place(m_tank, kTank, m_tank->sizeHint());
    m_tank->SetBackgroundColor(s.crBackground);
    m_tank->LoadPictures();

    // Relays and external inputs.
    m_pumpRelay1 = lamp(kPumpRelayLamp, pictures::Lamp::Plain, kPlainLampSize);
    m_pumpPicture =
        picture(kPumpPicture, kRelayPictureSize, slot(pictures::kPump, kRelayPictureSize));
    m_pumpAuto = pictureButton(kPumpAuto, pictures::Button::Auto, kPumpButtonSize);
    m_pumpOff = pictureButton(kPumpOff, pictures::Button::Off, kPumpButtonSize);
    m_secondRelay = lamp(kSecondRelayLamp, pictures::Lamp::Plain, kPlainLampSize);
    // The slot order (beacon, then pump) must match the texts given later in SetSlotTexts, which
    // name them in that same order.
    m_secondRelayPicture =
        picture(kSecondRelayPicture, kRelayPictureSize, slot(pictures::kBeacon, kRelayPictureSize),
                slot(pictures::kPump, kRelayPictureSize));
    m_input1 = lamp(kInput1Lamp, pictures::Lamp::Plain, kPlainLampSize);
    caption(kInput1Caption, text_id::kExternalInput1);
    m_input2 = lamp(kInput2Lamp, pictures::Lamp::Plain, kPlainLampSize);
    caption(kInput2Caption, text_id::kExternalInput2);

    // Dry-run delay, status lamps, alarms.
    m_dryRunCaption = caption(kDryRunCaption, text_id::kDryRunDelay);
    // The dry-run delay is drawn at 10 points instead of the default 9.
    m_dryRunDelay = value(kDryRunDelay, text_id::kUnitMinute, 10);
    m_fault = lamp(kFaultLamp, pictures::Lamp::Fault, kFaultLampSize);
    m_autoRestart = lamp(kAutoRestartLamp, pictures::Lamp::AutoRestart, kShortLampSize);
    m_hysteresis = lamp(kHysteresisLamp, pictures::Lamp::Hysteresis, kShortLampSize);
    m_resetAlarms = pictureButton(kResetAlarms, pictures::Button::ResetError, kResetButtonSize);
    m_alarmList = new CListErrorCtrl;
    place(m_alarmList, kAlarmList);

    // Communication.
    caption(kActivityCaption, text_id::kActivity);
    // The three slots are, in order, disconnected, no answer and exchanging. nameForScreenReaders
    // gives its slot texts in the same order, so any reordering must be made in both places.
    m_activity = picture(kActivityPicture, kActivityPictureSize,
                         slot(pictures::kActivityDisconnected, kActivityPictureSize),
                         slot(pictures::kActivityNoAnswer, kActivityPictureSize),
                         slot(pictures::kActivityExchanging, kActivityPictureSize));
    caption(kLinkStateCaption, text_id::kLinkState);
    m_linkState = value(kLinkState, 0);
    caption(kSpeedCaption, text_id::kSpeed);
    m_speed = value(kSpeed, 0);
    m_readRate = value(kReadRate, text_id::kUnitReadsPerSecond);
    caption(kConnectionTimeCaption, text_id::kConnectionTime);
    m_connectionTime = value(kConnectionTime, 0);
    // The broker row exists only for a session with telemetry. Otherwise m_brokerState stays null,
    // and nameForScreenReaders checks for that.
    if (m_brokerRowDu > 0) {
        caption(kBrokerCaption, station_text::kBrokerCaption);
        m_brokerState = value(kBrokerState, 0);
    }
    picture(kClockPicture, kClockPictureSize, slot(pictures::kClock, kClockPictureSize));
    m_localTime = value(kLocalTime, 0, 8);
    m_localTime->SetTextColor(0); // black
    // Filled while connected and from the recorder; named by their text.
    m_linkTarget = new QLabel;
    m_linkTarget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(m_linkTarget, kLinkTarget);
    m_recording = new QLabel;
    m_recording->setAlignment(Qt::AlignRight | Qt::AlignTop);
    place(m_recording, kRecording);

    // Commands.
    m_connect = button(kConnect, text_id::kConnect);
    m_database = button(kDatabase, text_id::kDatabase);
    m_settingsButton = button(kSettings, text_id::kSettings);
    m_alarmLog = button(kAlarmLog, text_id::kAlarmLog);
    m_parameters = button(kParameters, text_id::kParameters);
    m_exit = button(kExit, text_id::kExit);

    // The window has no system menu of its own here: the about box opens
    // from this button beside the commands and from the window's context menu.
    if (!lang.text(text_id::kAbout).isEmpty()) {
        // The about button exists only when the language has an about text. Otherwise m_about
        // stays null, and connectCommands, contextMenuEvent and nameForScreenReaders all skip it.
        m_about = new QToolButton(this);
        m_about->setObjectName(QStringLiteral("aboutButton"));
        m_about->setIcon(pictures::windowIcon());
        m_about->setToolTip(lang.text(text_id::kAbout));
        m_about->setAutoRaise(true);
        // The about button has its own layout entry rather than one found by id, and it is moved
        // down by the broker row like the commands.
        const layout::Place& p = layout::kAboutButton;
        const QRect r = m_units.rect(p.x, p.y + m_brokerRowDu, p.width, p.height);
        m_about->setGeometry(r);
        // The icon is square and 8 pixels narrower than the button; a button 30 pixels wide gets a
        // 22 by 22 icon.
        m_about->setIconSize(QSize(r.width() - 8, r.width() - 8));
    }

    // Motor-protection relay.
    CXLabel* relayName = value(kRelayName, 0, 20);
    relayName->SetTextColor(s.crText);
    relayName->SetValueText(lang.text(text_id::kRelayName));
    m_loadRelay = lamp(kLoadRelayLamp, pictures::Lamp::Plain, kPlainLampSize);
    caption(kLoadRelayCaption, text_id::kLoadRelay);
    m_locked = lamp(kLockedLamp, pictures::Lamp::Locked, kLockedLampSize);
    caption(kHeatingCaption, text_id::kHeating);
    m_heating = value(kHeating, text_id::kUnitPercent);
    m_heatGraph = new CGraph;
    place(m_heatGraph, kHeatGraph);

    // The phase text ids follow one another from kPhaseL1. Captions and values for each phase are
    // kPhaseStep ids apart, while the bars are consecutive. For L2 (i = 1) the caption is
    // kVoltageL1Caption + kPhaseStep and the bar is kVoltageBarL1 + 1.
    for (int i = 0; i < 3; ++i) {
        const unsigned phase = text_id::kPhaseL1 + unsigned(i);
        const int row = i * kPhaseStep;
        caption(kVoltageL1Caption + row, phase);
        m_voltageBars[size_t(i)] = new CXProgressCtrl;
        place(m_voltageBars[size_t(i)], kVoltageBarL1 + i);
        m_voltages[size_t(i)] = value(kVoltageL1 + row, text_id::kUnitVolt);
        caption(kCurrentL1Caption + row, phase);
        m_currentBars[size_t(i)] = new CXProgressCtrl;
        place(m_currentBars[size_t(i)], kCurrentBarL1 + i);
        m_currents[size_t(i)] = value(kCurrentL1 + row, text_id::kUnitAmpere);
    }
    caption(kZeroSequenceCaption, text_id::kZeroSequenceCurrent);
    m_zeroSequence = value(kZeroSequence, text_id::kUnitAmpere);
    caption(kInsulationCaption, text_id::kInsulation);
    m_insulation = value(kInsulation, text_id::kUnitMegaOhm);

    // Relay settings: eight captions beside their values.
    constexpr std::array<unsigned, kRelaySettingCount> kSettingUnits{
        text_id::kUnitSecond, text_id::kUnitPercent, text_id::kUnitPercent, text_id::kUnitPercent,
        text_id::kUnitAmpere, text_id::kUnitPercent, text_id::kUnitSecond,  text_id::kUnitSecond};
    // Caption and value ids run in step from their first ids, and kSettingUnits gives the unit of
    // each setting by the same index. The eight units must keep that order.
    for (int i = 0; i < kRelaySettingCount; ++i) {
        caption(kFirstRelaySettingCaption + i, text_id::kFirstRelaySetting + unsigned(i));
        m_relaySettings[size_t(i)] = value(kFirstRelaySetting + i, kSettingUnits[size_t(i)]);
    }

    // Bars: voltages up to 500 V, currents up to 1 A (in 0.1 A) until the
    // rated current is known.
    for (CXProgressCtrl* bar : m_voltageBars)
        bar->SetRange(500);
    for (CXProgressCtrl* bar : m_currentBars)
        bar->SetRange(10);
}

// Gives every kept control the name a screen reader says. Lamps also get one text for each of
// their four states, and the multi-slot pictures get one text per slot. It needs createControls to
// have run first.
void CCPL_HL20Dlg::nameForScreenReaders()
{
    const CLanguage& lang = m_services.language;
    // A caption ends with a colon on screen; a name reads without it.
    auto words = [&](unsigned id) {
        // Line breaks and runs of spaces collapse to single spaces and a trailing colon is
        // dropped, so "Speed:" is read as "Speed".
        QString t = lang.text(id).simplified();
        if (t.endsWith(QLatin1Char(':')))
            t.chop(1);
        return t;
    };
    auto inGroup = [&](unsigned captionId, unsigned groupId) {
        // The caption-in-group text fills %1 with the caption and %2 with the group, both without
        // colons.
        return lang.text(text_id::kCaptionInGroup).arg(words(captionId), words(groupId));
    };
    // Every lamp gets these four texts, in the order off, on, blinking, flashing.
    const std::array<QString, 4> lampStates{
        lang.text(text_id::kLampOff), lang.text(text_id::kLampOn),
        lang.text(text_id::kLampBlinking), lang.text(text_id::kLampFlashing)};
    const Language language = lang.language();

    // Lamps whose picture shows a word are named by the word on their on-picture in the current
    // language; the plain lamps are named by their caption or their group.
    const std::pair<CXLed*, QString> lamps[] = {
        {m_pumpRelay1, words(text_id::kGroupPumpRelay1)},
        {m_secondRelay, words(text_id::kGroupAlarmRelay)},
        {m_input1, words(text_id::kExternalInput1)},
        {m_input2, words(text_id::kExternalInput2)},
        {m_loadRelay, words(text_id::kLoadRelay)},
        {m_fault,
         pictures::pictureWord(pictures::lampPictures(pictures::Lamp::Fault, language).on)},
        {m_autoRestart,
         pictures::pictureWord(pictures::lampPictures(pictures::Lamp::AutoRestart, language).on)},
        {m_hysteresis,
         pictures::pictureWord(pictures::lampPictures(pictures::Lamp::Hysteresis, language).on)},
        {m_locked,
         pictures::pictureWord(pictures::lampPictures(pictures::Lamp::Locked, language).on)},
    };
    for (const auto& [led, name] : lamps) {
        led->setAccessibleName(name);
        led->SetStateTexts(lampStates);
    }

    // Each picture button is named by the word shown on its normal picture.
    const std::pair<CIconButton*, pictures::Button> buttons[] = {
        {m_pumpAuto, pictures::Button::Auto},
        {m_pumpOff, pictures::Button::Off},
        {m_resetAlarms, pictures::Button::ResetError},
    };
    for (const auto& [button, kind] : buttons)
        button->setAccessibleName(
            pictures::pictureWord(pictures::buttonPictures(kind, language).normal));
    if (m_about)
        m_about->setAccessibleName(words(text_id::kAbout));

    m_tank->setAccessibleName(words(text_id::kGroupSensors));
    m_pumpPicture->setAccessibleName(lang.text(text_id::kPumpPicture));
    m_secondRelayPicture->setAccessibleName(words(text_id::kGroupAlarmRelay));
    m_secondRelayPicture->SetSlotTexts(
        {lang.text(text_id::kBeaconPicture), lang.text(text_id::kPumpPicture), QString()});
    m_activity->setAccessibleName(words(text_id::kActivity));
    m_activity->SetSlotTexts({lang.text(text_id::kDisconnected),
                              lang.text(text_id::kActivityNoAnswer),
                              lang.text(text_id::kActivityExchanging)});
    m_heatGraph->setAccessibleName(words(text_id::kHeating));
    m_alarmList->setAccessibleName(lang.text(text_id::kAlarmListName));

    // The read rate and the local time use their text as it stands, without words(), so no colon
    // is removed.
    const std::pair<CXLabel*, QString> values[] = {
        {m_dryRunDelay, words(text_id::kDryRunDelay)},
        {m_linkState, words(text_id::kLinkState)},
        {m_speed, words(text_id::kSpeed)},
        {m_readRate, lang.text(text_id::kReadRate)},
        {m_connectionTime, words(text_id::kConnectionTime)},
        {m_localTime, lang.text(text_id::kLocalTime)},
        {m_heating, words(text_id::kHeating)},
        {m_zeroSequence, words(text_id::kZeroSequenceCurrent)},
        {m_insulation, words(text_id::kInsulation)},
    };
    for (const auto& [label, name] : values)
        label->setAccessibleName(name);
    if (m_brokerState)
        m_brokerState->setAccessibleName(words(station_text::kBrokerCaption));
    // A phase's value label and its bar get the same name: the phase within the voltages group, or
    // within the currents group.
    for (int i = 0; i < 3; ++i) {
        const unsigned phase = text_id::kPhaseL1 + unsigned(i);
        m_voltages[size_t(i)]->setAccessibleName(inGroup(phase, text_id::kGroupVoltages));
        m_voltageBars[size_t(i)]->setAccessibleName(inGroup(phase, text_id::kGroupVoltages));
        m_currents[size_t(i)]->setAccessibleName(inGroup(phase, text_id::kGroupCurrents));
        m_currentBars[size_t(i)]->setAccessibleName(inGroup(phase, text_id::kGroupCurrents));
    }
    for (int i = 0; i < kRelaySettingCount; ++i)
        m_relaySettings[size_t(i)]->setAccessibleName(
            words(text_id::kFirstRelaySetting + unsigned(i)));
    // These two controls were not kept in members, so they are found by the object names `place`
    // gave them. If one is not found, it simply gets no name.
    if (auto* relayName = findChild<CXLabel*>(controlName(kRelayName)))
        relayName->setAccessibleName(words(text_id::kRelayName));
    if (auto* clock = findChild<CXIcon*>(controlName(kClockPicture)))
        clock->setAccessibleName(lang.text(text_id::kLocalTime));
}

#include "monitor/gui/main_window.h"

#include "database/gui/data_dlg.h"
#include "database/gui/export_day_file.h"
#include "database/gui/qt_save_file_chooser.h"
#include "foundation/clock.h"
#include "foundation/device_catalogue.h"
#include "foundation/language.h"
#include "foundation/prompter.h"
#include "foundation/settings_record.h"
#include "foundation/text_ids.h"
#include "monitor/gui/about_box.h"
#include "monitor/gui/alarm_log_command.h"
#include "monitor/gui/main_window_controls.h"
#include "monitor/gui/main_window_layout.h"
#include "params/gui/parameter_editor_start.h"
#include "tools/gui/settings_window.h"
#include "widgets/dialog_color_chooser.h"
#include "widgets/graph.h"
#include "widgets/icon_button.h"
#include "widgets/list_error_ctrl.h"
#include "widgets/panel_group_box.h"
#include "widgets/picture_catalog.h"
#include "widgets/water_tank.h"
#include "widgets/widget_painting.h"
#include "widgets/xicon.h"
#include "widgets/xlabel.h"
#include "widgets/xled.h"
#include "widgets/xprogress_ctrl.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <thread>

namespace layout = main_window_layout;
using namespace main_window;
using namespace std::chrono_literals;

namespace {

constexpr int kTimerPeriodMs = 1000;
constexpr int kBoldWeight = 700;
// The value labels' size unless a control says otherwise.
constexpr int kValuePoints = 9;

// The relay-settings group keeps the text of its dialog template, the same in
// both languages.
constexpr char16_t kRelaySettingsTemplateText[] = u"УСТАВКИ";

// Pixel sizes of the pictures.
constexpr QSize kPlainLampSize{20, 20};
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

void setValue(CXLabel* label, const QString& text)
{
    if (label->valueText() != text)
        label->SetValueText(text);
}

void setUnit(CXLabel* label, const QString& text)
{
    if (label->unitText() != text)
        label->SetUnitText(text);
}

} // namespace

CCPL_HL20Dlg::CCPL_HL20Dlg(const MainWindowServices& services, MainWindowOptions options,
                           QWidget* parent)
    : QDialog(parent), m_services(services), m_units(DialogUnits::forFont(dialogFont())),
      m_session(std::make_unique<PanelSession>(static_cast<const PanelSessionServices&>(services),
                                               std::move(options))),
      m_timer(kTimerPeriodMs, [this] { OnTimer(); })
{
    setObjectName(QStringLiteral("mainWindow"));
    // The notifier may run on the poll thread: it only posts the rendering.
    core().display().setNotifier(
        [this] { QMetaObject::invokeMethod(this, &CCPL_HL20Dlg::render, Qt::QueuedConnection); });
    // The database window exists, hidden, for the whole life of this one.
    m_colorChooser = std::make_unique<DialogColorChooser>(this);
    m_dataDlg = std::make_unique<CDataDlg>(
        DataDlgServices{services.settings, services.language, services.prompter, services.profile,
                        *m_colorChooser, m_session->recorderShared(), services.databaseDir},
        this);
    // Its export button: the day chosen there goes to a workbook.
    connect(m_dataDlg.get(), &CDataDlg::exportRequested, this, [this](const QString& dayFile) {
        QtSaveFileChooser chooser(m_dataDlg.get());
        exportDayFileInteractive(m_dataDlg.get(), dayFile, m_services.prompter, chooser,
                                 m_services.opener, m_services.language);
    });
    OnInitDialog();
}

// A window destroyed without its close routine still stops its threads: the
// session's destructor does it, in order.
CCPL_HL20Dlg::~CCPL_HL20Dlg() = default;

void CCPL_HL20Dlg::OnInitDialog()
{
    const CLanguage& lang = m_services.language;
    setWindowIcon(pictures::windowIcon());
    setFont(dialogFont());
    // The main window always shows the operator's three colours.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, widget_painting::fromColorRef(m_services.settings.crBackground));
    pal.setColor(QPalette::WindowText, widget_painting::fromColorRef(m_services.settings.crText));
    setPalette(pal);
    setAutoFillBackground(true);

    createControls();
    nameForScreenReaders();
    connectCommands();
    core().setHeatGraphHeight(m_heatGraph->height());

    // The local clock shows at once, not only at the first timer tick.
    const QString now = formatLocalClock(m_services.clock.localTime());
    core().display().modify([&](DisplayState& d) { d.localTime = now; });

    m_alarmList->SetUpList(lang);

    // The database button works as long as the recorder does.
    m_database->setEnabled(m_session->ensureRecorder());

    m_timer.start();
    applyTopMost();
    render();
    setWidthDu(kNarrowWindowDu);
    m_autoConnectPending = m_services.settings.bAutoConnect == 1;
}

void CCPL_HL20Dlg::createControls()
{
    const CLanguage& lang = m_services.language;
    const _tagSTRUCT_SETTINGS& s = m_services.settings;
    const int language = lang.language();

    m_relayPanel = new QWidget(this);
    m_relayPanel->setObjectName(QStringLiteral("relayPanel"));
    m_relayPanel->setGeometry(m_units.x(layout::kRelayPanelLeftDu), 0,
                              m_units.x(layout::kWideWidthDu - layout::kRelayPanelLeftDu),
                              m_units.y(layout::kHeightDu));

    // Puts control `id` where the layout says; `pixels` is the size of a
    // control that has its own.
    auto place = [&](QWidget* w, int id, QSize pixels = {}) {
        const layout::Place* p = layout::find(id);
        Q_ASSERT(p);
        w->setParent(p->area == layout::Area::RelayPanel ? m_relayPanel : this);
        w->setObjectName(controlName(id));
        if (pixels.isValid())
            w->setGeometry(QRect(QPoint(m_units.x(p->x), m_units.y(p->y)), pixels));
        else
            w->setGeometry(m_units.rect(p->x, p->y, p->width, p->height));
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
    auto lamp = [&](int id, pictures::Lamp kind, QSize size) {
        auto* led = new CXLed;
        const pictures::LampPictures pics = pictures::lampPictures(kind, language);
        led->SetIcons(pics.on, size.width(), size.height(), pics.off, size.width(), size.height());
        place(led, id, size);
        return led;
    };
    auto picture = [&](int id, QSize size, CXIcon::Slot first, CXIcon::Slot second = {},
                       CXIcon::Slot third = {}) {
        auto* icon = new CXIcon;
        icon->SetIcons(first, second, third);
        place(icon, id, size);
        return icon;
    };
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
        b->setDefault(false);
        place(b, id);
        return b;
    };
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
    m_secondRelayPicture =
        picture(kSecondRelayPicture, kRelayPictureSize, slot(pictures::kBeacon, kRelayPictureSize),
                slot(pictures::kPump, kRelayPictureSize));
    m_input1 = lamp(kInput1Lamp, pictures::Lamp::Plain, kPlainLampSize);
    caption(kInput1Caption, text_id::kExternalInput1);
    m_input2 = lamp(kInput2Lamp, pictures::Lamp::Plain, kPlainLampSize);
    caption(kInput2Caption, text_id::kExternalInput2);

    // Dry-run delay, status lamps, alarms.
    m_dryRunCaption = caption(kDryRunCaption, text_id::kDryRunDelay);
    m_dryRunDelay = value(kDryRunDelay, text_id::kUnitMinute, 10);
    m_fault = lamp(kFaultLamp, pictures::Lamp::Fault, kFaultLampSize);
    m_autoRestart = lamp(kAutoRestartLamp, pictures::Lamp::AutoRestart, kShortLampSize);
    m_hysteresis = lamp(kHysteresisLamp, pictures::Lamp::Hysteresis, kShortLampSize);
    m_resetAlarms = pictureButton(kResetAlarms, pictures::Button::ResetError, kResetButtonSize);
    m_alarmList = new CListErrorCtrl;
    place(m_alarmList, kAlarmList);

    // Communication.
    caption(kActivityCaption, text_id::kActivity);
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
    picture(kClockPicture, kClockPictureSize, slot(pictures::kClock, kClockPictureSize));
    m_localTime = value(kLocalTime, 0, 8);
    m_localTime->SetTextColor(0); // black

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
        m_about = new QToolButton(this);
        m_about->setObjectName(QStringLiteral("aboutButton"));
        m_about->setIcon(pictures::windowIcon());
        m_about->setToolTip(lang.text(text_id::kAbout));
        m_about->setAutoRaise(true);
        const layout::Place& p = layout::kAboutButton;
        const QRect r = m_units.rect(p.x, p.y, p.width, p.height);
        m_about->setGeometry(r);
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

void CCPL_HL20Dlg::nameForScreenReaders()
{
    const CLanguage& lang = m_services.language;
    // A caption ends with a colon on screen; a name reads without it.
    auto words = [&](unsigned id) {
        QString t = lang.text(id).simplified();
        if (t.endsWith(QLatin1Char(':')))
            t.chop(1);
        return t;
    };
    auto inGroup = [&](unsigned captionId, unsigned groupId) {
        return lang.text(text_id::kCaptionInGroup).arg(words(captionId), words(groupId));
    };
    const std::array<QString, 4> lampStates{
        lang.text(text_id::kLampOff), lang.text(text_id::kLampOn),
        lang.text(text_id::kLampBlinking), lang.text(text_id::kLampFlashing)};
    const int language = lang.language();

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
    if (auto* relayName = findChild<CXLabel*>(controlName(kRelayName)))
        relayName->setAccessibleName(words(text_id::kRelayName));
    if (auto* clock = findChild<CXIcon*>(controlName(kClockPicture)))
        clock->setAccessibleName(lang.text(text_id::kLocalTime));
}

void CCPL_HL20Dlg::connectCommands()
{
    connect(m_connect, &QPushButton::clicked, this, &CCPL_HL20Dlg::OnConnect);
    connect(m_pumpAuto, &CIconButton::clicked, this, &CCPL_HL20Dlg::OnPumpAuto);
    connect(m_pumpOff, &CIconButton::clicked, this, &CCPL_HL20Dlg::OnPumpOff);
    connect(m_resetAlarms, &CIconButton::clicked, this, &CCPL_HL20Dlg::OnResetAlarms);
    connect(m_database, &QPushButton::clicked, this, &CCPL_HL20Dlg::OnDatabase);
    connect(m_alarmLog, &QPushButton::clicked, this, &CCPL_HL20Dlg::OnAlarmLog);
    connect(m_exit, &QPushButton::clicked, this, &CCPL_HL20Dlg::OnExit);
    if (m_about)
        connect(m_about, &QToolButton::clicked, this, &CCPL_HL20Dlg::OnAbout);
    connect(m_parameters, &QPushButton::clicked, this, &CCPL_HL20Dlg::OnParameters);
    connect(m_settingsButton, &QPushButton::clicked, this, &CCPL_HL20Dlg::OnSettings);
}

void CCPL_HL20Dlg::OnSettings()
{
    OpenSettingsWindow(this, m_services.settings, m_services.language, m_services.profile,
                       m_services.prompter, m_services.link, m_services.clock);
    applyTopMost();
}

void CCPL_HL20Dlg::applyTopMost()
{
    const bool topMost = m_services.settings.bTopMost == 1;
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == topMost)
        return;
    // Changing the flags of a shown window hides it; show it again in place.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
    if (wasVisible)
        QDialog::show();
}

void CCPL_HL20Dlg::setWidthDu(int du)
{
    m_widthDu = du;
    setFixedSize(m_units.x(du), m_units.y(layout::kHeightDu));
    m_relayPanel->setVisible(du >= layout::kWideWidthDu);
    // A window that grows to the right past the screen's edge moves left
    // as far as needed, so the relay panel is seen whole.
    if (isVisible() && screen()) {
        const QRect available = screen()->availableGeometry();
        const QRect frame = frameGeometry();
        const int overflow = frame.right() - available.right();
        if (overflow > 0)
            move(std::max(available.left(), frame.left() - overflow), frame.top());
    }
}

void CCPL_HL20Dlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_placed && screen()) {
        // The first time: centred on the screen the window starts on, and
        // never above or left of it.
        m_placed = true;
        const QRect available = screen()->availableGeometry();
        QRect frame = frameGeometry();
        frame.moveCenter(available.center());
        move(std::max(frame.left(), available.left()), std::max(frame.top(), available.top()));
    }
    if (m_autoConnectPending) {
        m_autoConnectPending = false;
        // After the window is on screen, so the operator sees what connects.
        QTimer::singleShot(0, this, &CCPL_HL20Dlg::OnConnect);
    }
}

// ---------------------------------------------------------------------------
// Commands

void CCPL_HL20Dlg::OnConnect()
{
    // No connection is made once the window is closing.
    if (m_session->stopping() || m_session->stopped())
        return;
    const ConnectResult result = core().OnConnect();
    render();
    if (result.closeProgram) {
        close();
        return;
    }
    activateWindow();
    setFocus();
}

void CCPL_HL20Dlg::OnPumpAuto()
{
    m_session->pumpAuto();
}

void CCPL_HL20Dlg::OnPumpOff()
{
    m_session->pumpOff();
}

void CCPL_HL20Dlg::OnResetAlarms()
{
    core().OnResetAlarms();
}

void CCPL_HL20Dlg::OnAlarmLog()
{
    QtSaveFileChooser chooser(this);
    const AlarmLogServices services{m_services.settings,
                                    m_services.link,
                                    m_services.clock,
                                    m_services.language,
                                    m_services.catalogues,
                                    m_services.prompter,
                                    chooser,
                                    [this] { return int(linkValues().firmwareVersion.load()); },
                                    [this] { return core().display().peek().alarmRows; },
                                    {},
                                    {}};
    runAlarmLogReport(this, services);
}

void CCPL_HL20Dlg::OnDatabase()
{
    // A recorder that has ended is started again.
    if (!m_session->ensureRecorder()) {
        m_database->setEnabled(false);
        return;
    }
    m_dataDlg->ShowWindow();
}

void CCPL_HL20Dlg::OnExit()
{
    close();
}

void CCPL_HL20Dlg::OnAbout()
{
    CAboutDlg about(m_services.settings, m_services.language, m_services.opener, m_services.help,
                    this);
    about.exec();
}

void CCPL_HL20Dlg::OnTimer()
{
    core().OnTimer();
}

bool CCPL_HL20Dlg::OnClose()
{
    if (!m_session->confirmClose())
        return false;
    stopThreads();
    return true;
}

void CCPL_HL20Dlg::stopThreads()
{
    if (m_session->stopped() || m_session->stopping())
        return;
    m_timer.stop();
    // The recorder may be asking the operator something through the GUI
    // thread: keep the event loop turning while waiting for it.
    m_session->stop([] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(10ms);
    });
    // The database window goes with this one; it is destroyed with it.
    m_dataDlg->hide();
}

void CCPL_HL20Dlg::OnParameters()
{
    if (!m_editorStart) {
        m_paramDialogs = std::make_unique<QtParamFileDialogs>();
        m_editorStart = std::make_unique<ParameterEditorStart>(
            ParameterEditorServices{m_services.settings, m_services.language, m_services.link,
                                    m_services.prompter, m_services.clock, *m_paramDialogs},
            this);
    }
    // The connection state of this moment decides the editor's mode.
    m_editorStart->OnParameters(linkValues().pollRunning.load() == 1,
                                linkValues().firmwareVersion.load());
}

void CCPL_HL20Dlg::done(int result)
{
    // However the dialog ends (its close routine, or accept() and reject()
    // called by code), no thread of it outlives it; an open parameter
    // editor ends with it.
    if (m_editorStart)
        m_editorStart->closeEditor();
    stopThreads();
    QDialog::done(result);
}

// ---------------------------------------------------------------------------
// Events

void CCPL_HL20Dlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape neither press a button nor close the window.
    if (!swallowEnterAndEscape(event))
        QDialog::keyPressEvent(event);
}

void CCPL_HL20Dlg::closeEvent(QCloseEvent* event)
{
    if (!OnClose()) {
        event->ignore();
        return;
    }
    event->accept();
    done(QDialog::Accepted);
}

void CCPL_HL20Dlg::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_about)
        return;
    QMenu menu(this);
    menu.addAction(m_services.language.text(text_id::kAbout), this, &CCPL_HL20Dlg::OnAbout);
    menu.exec(event->globalPos());
}

// ---------------------------------------------------------------------------
// Rendering

void CCPL_HL20Dlg::render()
{
    DisplayState d = core().display().take();
    showState(d, m_shown ? &*m_shown : nullptr);
    m_shown = std::move(d);
}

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
    for (const auto& [member, led] : lamps)
        led->SetState(ledState(d.*member));

    // Water tank: starting or stopping the animation resets levels and
    // markers, so they are set afterwards.
    const bool restarted = !before || before->tankAnimation != d.tankAnimation;
    if (restarted) {
        if (d.tankAnimation)
            m_tank->StartAnimation();
        else
            m_tank->StopAnimation();
    }
    if (restarted || before->singleTank != d.singleTank)
        m_tank->SetMode(d.singleTank ? 0 : 1);
    for (int i = 0; i < int(d.markers.size()); ++i) {
        const TankMarker& marker = d.markers[size_t(i)];
        if (restarted || before->markers[size_t(i)] != marker) {
            m_tank->SetMarkerText(i, marker.text);
            m_tank->SetMarkerState(i, marker.state);
        }
    }
    if (restarted || before->tankLevel1 != d.tankLevel1 || before->tankLevel2 != d.tankLevel2)
        m_tank->SetLevels(d.tankLevel1, d.tankLevel2);

    // Values.
    setValue(m_dryRunDelay, d.dryRunDelay);
    m_dryRunCaption->setVisible(d.dryRunDelayVisible);
    m_dryRunDelay->setVisible(d.dryRunDelayVisible);
    for (size_t i = 0; i < 3; ++i) {
        setValue(m_currents[i], d.phaseCurrents[i]);
        setValue(m_voltages[i], d.phaseVoltages[i]);
    }
    setValue(m_zeroSequence, d.zeroSequenceCurrent);
    setValue(m_insulation, d.insulation);
    setValue(m_heating, d.heating);
    for (size_t i = 0; i < m_relaySettings.size(); ++i)
        setValue(m_relaySettings[i], d.relaySettings[i]);

    // Bars: a new bound first, then the position.
    for (size_t i = 0; i < 3; ++i) {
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
    if (cleared)
        m_heatGraph->SetRunning(false);
    if (m_heatGraph->isRunning() != d.heatGraphRunning)
        m_heatGraph->SetRunning(d.heatGraphRunning);
    if (cleared ? d.heatLevel != 0 : before->heatLevel != d.heatLevel)
        m_heatGraph->SetLevelRow(d.heatLevel);

    // Pictures and the caption that goes with the second relay.
    m_pumpPicture->SetIconIndex(d.pumpPicture);
    m_secondRelayPicture->SetIconIndex(d.secondRelayPicture);
    m_activity->SetIconIndex(d.activityPicture);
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

    // Buttons.
    m_connect->setText(d.connectButtonText);
    m_pumpAuto->setEnabled(d.pumpAutoEnabled);
    m_pumpOff->setEnabled(d.pumpOffEnabled);
    m_settingsButton->setEnabled(d.settingsEnabled);
    m_alarmLog->setEnabled(d.alarmLogEnabled);
    m_resetAlarms->setEnabled(d.alarmResetEnabled);

    // Alarm list: a new row brings the list back to its top.
    if (!before || before->alarmRows != d.alarmRows) {
        m_alarmList->setRows(QList<AlarmRow>(d.alarmRows.begin(), d.alarmRows.end()));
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

    // Window.
    if (windowTitle() != d.windowTitle)
        setWindowTitle(d.windowTitle);
    if (d.windowWidthDu != m_widthDu)
        setWidthDu(d.windowWidthDu);
}

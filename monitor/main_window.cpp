#include "monitor/main_window.h"

#include "app/clock.h"
#include "app/device_catalogue.h"
#include "app/language.h"
#include "app/prompter.h"
#include "app/settings_record.h"
#include "database/gui/qt_save_file_chooser.h"
#include "monitor/about_box.h"
#include "monitor/gui/alarm_log_command.h"
#include "monitor/main_window_layout.h"
#include "monitor/monitor_core.h"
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
using namespace std::chrono_literals;

namespace {

constexpr int kTimerPeriodMs = 1000;
constexpr unsigned kAboutTextId = 11;
constexpr int kBoldWeight = 700;
// The value labels' size unless a control says otherwise.
constexpr int kValuePoints = 9;

// The relay-settings group keeps the text of its dialog template, the same in
// both languages.
constexpr char16_t kRelaySettingsTemplateText[] = u"УСТАВКИ";

// Pixel sizes of the pictures.
constexpr QSize kPlainLamp{20, 20};
constexpr QSize kFaultLamp{128, 20};
constexpr QSize kShortLamp{48, 20};
constexpr QSize kLockedLamp{100, 20};
constexpr QSize kRelayPicture{40, 40};
constexpr QSize kActivityPicture{60, 40};
constexpr QSize kClockPicture{24, 24};
constexpr QSize kPumpButtonPicture{64, 26};
constexpr QSize kResetButtonPicture{128, 26};
// A picture button is its picture plus room to move one pixel either way.
constexpr QSize kButtonMargin{4, 4};

QString controlName(int id)
{
    return QStringLiteral("ctl%1").arg(id);
}

// The dialog font: the panel's sans face at 8 points. Dialog units and every
// caption follow it.
QFont dialogFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("Arial")});
    f.setPointSize(8);
    return f;
}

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
    : QDialog(parent), m_services(services), m_options(std::move(options)),
      m_units(DialogUnits::forFont(dialogFont())), m_recorderShared(m_live),
      m_timer(kTimerPeriodMs, [this] { OnTimer(); })
{
    setObjectName(QStringLiteral("mainWindow"));
    m_recorder = std::make_unique<Recorder>(m_recorderShared, services.clock, services.prompter,
                                            services.profile, services.language,
                                            services.databaseDir, m_linkValues, m_flags);
    if (m_options.recorderLauncher)
        m_recorder->setThreadLauncher(m_options.recorderLauncher);
    m_core = std::make_unique<MonitorCore>(
        services.settings, services.link, services.clock, services.prompter, services.language,
        services.catalogues, m_linkValues, m_live, m_flags, m_options.poll);
    // The notifier may run on the poll thread: it only posts the rendering.
    m_core->display().setNotifier(
        [this] { QMetaObject::invokeMethod(this, &CCPL_HL20Dlg::render, Qt::QueuedConnection); });
    OnInitDialog();
}

CCPL_HL20Dlg::~CCPL_HL20Dlg()
{
    // A window destroyed without its close routine still stops its threads:
    // the core before the recorder, both before the state they share.
    m_core->display().setNotifier({});
    m_core->shutdown();
}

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
    connectCommands();
    m_core->setHeatGraphHeight(m_heatGraph->height());

    // The local clock shows at once, not only at the first timer tick.
    const QString now = formatLocalClock(m_services.clock.localTime());
    m_core->display().modify([&](DisplayState& d) { d.localTime = now; });

    m_alarmList->SetUpList(lang);

    // The database button works as long as the recorder does.
    m_database->setEnabled(startRecorder());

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
    group(1001, lang.text(32));
    group(1002, lang.text(33));
    m_secondRelayGroup = group(1003, lang.text(34));
    group(1004, lang.text(36));
    group(1024, lang.text(40));
    group(1065, lang.text(30));
    group(1064, lang.text(31));
    group(1070, QString::fromUtf16(kRelaySettingsTemplateText));

    // Sensors.
    m_tank = new CWaterTank(lang);
    place(m_tank, 1000, m_tank->sizeHint());
    m_tank->SetBackgroundColor(s.crBackground);
    m_tank->LoadPictures();

    // Relays and external inputs.
    m_pumpRelay1 = lamp(1005, pictures::Lamp::Plain, kPlainLamp);
    m_pumpPicture = picture(1013, kRelayPicture, slot(pictures::kPump, kRelayPicture));
    m_pumpAuto = pictureButton(1009, pictures::Button::Auto, kPumpButtonPicture);
    m_pumpOff = pictureButton(1010, pictures::Button::Off, kPumpButtonPicture);
    m_secondRelay = lamp(1006, pictures::Lamp::Plain, kPlainLamp);
    m_secondRelayPicture = picture(1014, kRelayPicture, slot(pictures::kBeacon, kRelayPicture),
                                   slot(pictures::kPump, kRelayPicture));
    m_input1 = lamp(1007, pictures::Lamp::Plain, kPlainLamp);
    caption(1015, 37);
    m_input2 = lamp(1008, pictures::Lamp::Plain, kPlainLamp);
    caption(1016, 38);

    // Dry-run delay, status lamps, alarms.
    m_dryRunCaption = caption(1017, 39);
    m_dryRunDelay = value(1018, 23, 10);
    m_fault = lamp(1020, pictures::Lamp::Fault, kFaultLamp);
    m_autoRestart = lamp(1021, pictures::Lamp::AutoRestart, kShortLamp);
    m_hysteresis = lamp(1022, pictures::Lamp::Hysteresis, kShortLamp);
    m_resetAlarms = pictureButton(1023, pictures::Button::ResetError, kResetButtonPicture);
    m_alarmList = new CListErrorCtrl;
    place(m_alarmList, 1019);

    // Communication.
    caption(1026, 45);
    m_activity =
        picture(1025, kActivityPicture, slot(pictures::kActivityDisconnected, kActivityPicture),
                slot(pictures::kActivityNoAnswer, kActivityPicture),
                slot(pictures::kActivityExchanging, kActivityPicture));
    caption(1027, 46);
    m_linkState = value(1030, 0);
    caption(1028, 47);
    m_speed = value(1031, 0);
    m_readRate = value(1032, 27);
    caption(1029, 48);
    m_connectionTime = value(1033, 0);
    picture(1040, kClockPicture, slot(pictures::kClock, kClockPicture));
    m_localTime = value(1041, 0, 8);
    m_localTime->SetTextColor(0); // black

    // Commands.
    m_connect = button(1034, 51);
    m_database = button(1035, 53);
    m_settingsButton = button(1036, 54);
    m_alarmLog = button(1037, 56);
    m_parameters = button(1038, 55);
    m_exit = button(1039, 57);

    // The window has no system menu of its own here: the about box opens
    // from this button beside the commands and from the window's context menu.
    if (!lang.text(kAboutTextId).isEmpty()) {
        m_about = new QToolButton(this);
        m_about->setObjectName(QStringLiteral("aboutButton"));
        m_about->setIcon(pictures::windowIcon());
        m_about->setToolTip(lang.text(kAboutTextId));
        m_about->setAutoRaise(true);
        const layout::Place& p = layout::kAboutButton;
        const QRect r = m_units.rect(p.x, p.y, p.width, p.height);
        m_about->setGeometry(r);
        m_about->setIconSize(QSize(r.width() - 8, r.width() - 8));
    }

    // Motor-protection relay.
    CXLabel* relayName = value(1060, 0, 20);
    relayName->SetTextColor(s.crText);
    relayName->SetValueText(lang.text(28));
    m_loadRelay = lamp(1011, pictures::Lamp::Plain, kPlainLamp);
    caption(1088, 98);
    m_locked = lamp(1087, pictures::Lamp::Locked, kLockedLamp);
    caption(1058, 29);
    m_heating = value(1059, 17);
    m_heatGraph = new CGraph;
    place(m_heatGraph, 1069);

    constexpr std::array<int, 3> kPhaseCaptions{41, 42, 43};
    for (size_t i = 0; i < 3; ++i) {
        const int row = int(i) * 2;
        caption(1044 + row, unsigned(kPhaseCaptions[i]));
        m_voltageBars[i] = new CXProgressCtrl;
        place(m_voltageBars[i], 1061 + int(i));
        m_voltages[i] = value(1045 + row, 16);
        caption(1050 + row, unsigned(kPhaseCaptions[i]));
        m_currentBars[i] = new CXProgressCtrl;
        place(m_currentBars[i], 1066 + int(i));
        m_currents[i] = value(1051 + row, 15);
    }
    caption(1056, 44);
    m_zeroSequence = value(1057, 15);
    caption(1042, 89);
    m_insulation = value(1043, 25);

    // Relay settings: captions 1079..1086 (texts 90..97) beside values
    // 1071..1078.
    constexpr std::array<unsigned, 8> kSettingUnits{22, 17, 17, 17, 15, 17, 22, 22};
    for (size_t i = 0; i < kSettingUnits.size(); ++i) {
        caption(1079 + int(i), 90 + unsigned(i));
        m_relaySettings[i] = value(1071 + int(i), kSettingUnits[i]);
    }

    // Bars: voltages up to 500 V, currents up to 1 A (in 0.1 A) until the
    // rated current is known.
    for (CXProgressCtrl* bar : m_voltageBars)
        bar->SetRange(500);
    for (CXProgressCtrl* bar : m_currentBars)
        bar->SetRange(10);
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
    // The settings, parameter and alarm-log windows are not part of the
    // program yet: their buttons show only their enabling rules.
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

bool CCPL_HL20Dlg::startRecorder()
{
    return StartRecorderThread(*m_recorder, m_services.prompter, m_services.language,
                               m_options.recorderStartWait);
}

void CCPL_HL20Dlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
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
    if (m_closing || m_stopped)
        return;
    const ConnectResult result = m_core->OnConnect();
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
    if (m_services.prompter.ask(m_core->pumps().confirmationRequest(PumpCommand::Auto)) ==
        PromptAnswer::Yes)
        m_core->OnPumpAuto();
}

void CCPL_HL20Dlg::OnPumpOff()
{
    if (m_services.prompter.ask(m_core->pumps().confirmationRequest(PumpCommand::Off)) ==
        PromptAnswer::Yes)
        m_core->OnPumpOff();
}

void CCPL_HL20Dlg::OnResetAlarms()
{
    m_core->OnResetAlarms();
}

void CCPL_HL20Dlg::OnAlarmLog()
{
    QtSaveFileChooser chooser(this);
    const AlarmLogServices services{
        m_services.settings, m_services.link, m_services.clock, m_services.language,
        m_services.catalogues, m_services.prompter, chooser,
        [this] { return int(m_linkValues.firmwareVersion.load()); },
        [this] { return m_core->display().peek().alarmRows; }, {}, {}};
    runAlarmLogReport(this, services);
}

void CCPL_HL20Dlg::OnDatabase()
{
    // A recorder that has ended is started again; the database window
    // itself is not part of the program yet.
    if (m_recorder->recorderRunning.load() == 0 && !startRecorder())
        m_database->setEnabled(false);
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
    m_core->OnTimer();
}

bool CCPL_HL20Dlg::OnClose()
{
    if (m_closing)
        return false;
    if (m_stopped)
        return true;
    if (m_linkValues.pollRunning.load() == 1) {
        PromptRequest question;
        question.caption = m_services.language.text(1);
        question.text = m_services.language.text(81);
        question.icon = PromptIcon::Warning;
        question.buttons = PromptButtons::YesNo;
        question.topMost = true;
        if (m_services.prompter.ask(question) != PromptAnswer::Yes)
            return false;
    }
    stopThreads();
    return true;
}

void CCPL_HL20Dlg::stopThreads()
{
    if (m_stopped || m_closing)
        return;
    m_closing = true;
    // The poll thread has left before anything it writes to goes away.
    m_core->shutdown();
    m_timer.stop();
    // The recorder may be asking the operator something through the GUI
    // thread: keep the event loop turning while waiting for it.
    StopRecorderThread(*m_recorder, [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(10ms);
    });
    m_linkValues.pollRunning.store(0);
    m_closing = false;
    m_stopped = true;
}

void CCPL_HL20Dlg::done(int result)
{
    // However the dialog ends (its close routine, or accept() and reject()
    // called by code), no thread of it outlives it.
    stopThreads();
    QDialog::done(result);
}

// ---------------------------------------------------------------------------
// Events

void CCPL_HL20Dlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape neither press a button nor close the window.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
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
    menu.addAction(m_services.language.text(kAboutTextId), this, &CCPL_HL20Dlg::OnAbout);
    menu.exec(event->globalPos());
}

// ---------------------------------------------------------------------------
// Rendering

void CCPL_HL20Dlg::render()
{
    DisplayState d = m_core->display().take();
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

#include "monitor/gui/main_window.h"

#include "database/gui/database_window.h"
#include "database/gui/export_day_file.h"
#include "foundation/clock.h"
#include "foundation/device_catalogue.h"
#include "foundation/gui/dialog_file_chooser.h"
#include "foundation/gui/window_colours.h"
#include "foundation/gui/window_keys.h"
#include "foundation/gui/window_place_keeper.h"
#include "foundation/language.h"
#include "foundation/prompter.h"
#include "foundation/settings_record.h"
#include "foundation/text_ids.h"
#include "foundation/window_place.h"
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
#include "widgets/xicon.h"
#include "widgets/xlabel.h"
#include "widgets/xled.h"
#include "widgets/xprogress_ctrl.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace layout = main_window_layout;
using namespace main_window;

namespace {

constexpr int kTimerPeriodMs = 1000;

} // namespace

CCPL_HL20Dlg::CCPL_HL20Dlg(const MainWindowServices& services, PanelSession& session,
                           QWidget* parent)
    : QDialog(parent), m_services(services), m_units(DialogUnits::forFont(dialogFont())),
      m_session(session), m_timer(kTimerPeriodMs, [this] { OnTimer(); })
{
    setObjectName(QStringLiteral("mainWindow"));
    // The notifier may run on the poll thread: it only posts the rendering.
    core().display().setNotifier(
        [this] { QMetaObject::invokeMethod(this, &CCPL_HL20Dlg::render, Qt::QueuedConnection); });
    m_session.setConnectFinished([this](const ConnectResult& result) { connectFinished(result); });
    // The database window exists, hidden, for the whole life of this one.
    m_colorChooser = std::make_unique<DialogColorChooser>(this);
    m_dataPrompter = std::make_unique<WindowPrompter>(services.prompter);
    m_dataDlg = std::make_unique<CDataDlg>(
        DataDlgServices{services.settings, services.language, *m_dataPrompter, services.profile,
                        *m_colorChooser, m_session.recorderShared(), services.databaseDir},
        this);
    // Its warnings, and those of the exports it starts, stay above it.
    m_dataPrompter->setWindow(m_dataDlg.get());
    // Its colour dialog too: the main window must not come up above it.
    m_colorChooser->setParent(m_dataDlg.get());
    new WindowPlaceKeeper(m_dataDlg.get(), services.profile,
                          QString::fromUtf16(window_place::kDatabaseWindow));
    // Its export button: the day chosen there goes to a workbook.
    connect(m_dataDlg.get(), &CDataDlg::exportRequested, this,
            [this](const QString& dayFile, std::optional<day_export::Span> span) {
                DialogFileChooser chooser(m_dataDlg.get());
                ExportInteractiveOptions options;
                options.span = span;
                exportDayFileInteractive(m_dataDlg.get(), dayFile, *m_dataPrompter, chooser,
                                         m_services.opener, m_services.language, options);
            });
    // Keys: F1 is help in every window of the program; in the database
    // window F5 reads the day list again and Esc closes it.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::ApplicationShortcut);
    connect(help, &QShortcut::activated, this, [this] {
        if (m_services.help)
            m_services.help();
    });
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), m_dataDlg.get());
    connect(refresh, &QShortcut::activated, m_dataDlg.get(), &CDataDlg::RefreshFileList);
    window_keys::closeOnEscape(m_dataDlg.get());
    m_placeKeeper =
        new WindowPlaceKeeper(this, services.profile, QString::fromUtf16(window_place::kMainWindow),
                              WindowPlaceKeeper::Restore::WhenAsked);
    OnInitDialog();
}

// The session outlives the window: it hears nothing more from it. A window
// destroyed without its close routine leaves the threads to the session,
// which stops them when it goes.
CCPL_HL20Dlg::~CCPL_HL20Dlg()
{
    core().display().setNotifier({});
    m_session.setConnectFinished({});
}

void CCPL_HL20Dlg::OnInitDialog()
{
    const CLanguage& lang = m_services.language;
    setWindowIcon(pictures::windowIcon());
    setFont(dialogFont());
    // The main window always shows the operator's three colours.
    window_colours::paint(this, m_services.settings.crBackground, m_services.settings.crText);

    createControls();
    nameForScreenReaders();
    connectCommands();
    core().setHeatGraphHeight(m_heatGraph->height());

    // The local clock shows at once, not only at the first timer tick.
    const QString now = formatLocalClock(m_services.clock.localTime());
    core().display().modify([&](DisplayState& d) { d.localTime = now; });

    m_alarmList->SetUpList(lang);

    // The database button works as long as the recorder does.
    m_database->setEnabled(m_session.ensureRecorder());

    m_timer.start();
    applyTopMost();
    render();
    setWidthDu(kNarrowWindowDu);
    m_autoConnectPending = m_services.settings.bAutoConnect == 1;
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
    const bool opened = !m_settingsWindow;
    CSettingsDlg* window =
        OpenSettingsWindow(this, m_services.settings, m_services.language, m_services.profile,
                           m_services.prompter, m_services.link, m_services.clock, m_services.mqtt);
    m_settingsWindow = window;
    if (opened) {
        connect(window, &QDialog::finished, this, [this] {
            m_settingsWindow = nullptr;
            applyTopMost();
            // Connect works again: the link is free of the window's search.
            m_connect->setEnabled(m_shown ? m_shown->connectEnabled : true);
        });
    }
    // While it is open the link belongs to its search, and the record may
    // change under a connect.
    m_connect->setEnabled(false);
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
    setFixedSize(m_units.x(du), m_units.y(layout::kHeightDu + m_brokerRowDu));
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
        // The first time: where it was last, or centred on the screen the
        // window starts on, and never above or left of it.
        m_placed = true;
        if (!m_placeKeeper->restore())
            centreOnScreen();
    }
    if (m_autoConnectPending) {
        m_autoConnectPending = false;
        // After the window is on screen, so the operator sees what connects.
        QTimer::singleShot(0, this, &CCPL_HL20Dlg::OnConnect);
    }
}

void CCPL_HL20Dlg::centreOnScreen()
{
    const QRect available = screen()->availableGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(available.center());
    move(std::max(frame.left(), available.left()), std::max(frame.top(), available.top()));
}

// ---------------------------------------------------------------------------
// Commands

void CCPL_HL20Dlg::OnConnect()
{
    // Returns at once: the exchanges run on the session's worker while the
    // state label says so, and connectFinished() follows.
    m_session.OnConnect();
    render();
}

void CCPL_HL20Dlg::connectFinished(const ConnectResult& result)
{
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
    m_session.pumpAuto();
}

void CCPL_HL20Dlg::OnPumpOff()
{
    m_session.pumpOff();
}

void CCPL_HL20Dlg::OnResetAlarms()
{
    core().OnResetAlarms();
}

void CCPL_HL20Dlg::OnAlarmLog()
{
    DialogFileChooser chooser(this);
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
    if (!m_session.ensureRecorder()) {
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
    // Modal to nothing: the help it opens must be usable while it is up.
    if (!m_aboutBox) {
        auto* about = new CAboutDlg(m_services.settings, m_services.language, m_services.opener,
                                    m_services.help, this);
        about->setAttribute(Qt::WA_DeleteOnClose);
        m_aboutBox = about;
    }
    m_aboutBox->show();
    m_aboutBox->raise();
    m_aboutBox->activateWindow();
}

void CCPL_HL20Dlg::OnTimer()
{
    m_session.OnTimer();
}

bool CCPL_HL20Dlg::OnClose()
{
    if (!m_session.confirmClose())
        return false;
    stopThreads();
    return true;
}

void CCPL_HL20Dlg::stopThreads()
{
    if (m_session.stopped() || m_session.stopping())
        return;
    m_timer.stop();
    // A question the recorder may be asking is answered by the stop itself.
    m_session.stop();
    // The database window goes with this one; it is destroyed with it.
    m_dataDlg->hide();
}

void CCPL_HL20Dlg::OnParameters()
{
    if (!m_editorStart) {
        m_paramDialogs = std::make_unique<DialogFileChooser>();
        m_paramDialogs->setFolder(m_services.settingsDir);
        m_editorStart = std::make_unique<ParameterEditorStart>(
            ParameterEditorServices{m_services.settings, m_services.language, m_services.link,
                                    m_services.prompter, m_services.clock, *m_paramDialogs},
            this);
        m_editorStart->editorOpened = [this](CSettDevDlg* editor) {
            auto* keeper = new WindowPlaceKeeper(editor, m_services.profile,
                                                 QString::fromUtf16(window_place::kParameterEditor),
                                                 WindowPlaceKeeper::Restore::WhenAsked);
            keeper->restore();
        };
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

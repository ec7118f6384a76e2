#pragma once
// The main window of the panel. Start-up runs it modally; when it closes,
// the program ends.
//
// It shows what the panel session publishes (DisplayState) and forwards the
// operator's clicks to it. The session owns the threads and the state they
// share; start-up builds it and hands it in, and it outlives the window.
// Nothing here waits for the device: the connect and the pump commands run
// on the session's workers.
//
// The window's code is in three files: main_window.cpp (start, commands,
// events), main_window_controls.cpp (creating and naming the controls) and
// main_window_render.cpp (the display state onto the controls).

#include "monitor/display_state.h"
#include "monitor/panel_session.h"
#include "widgets/dialog_units.h"
#include "widgets/state/tick_timer.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class CDataDlg;
class WindowPlaceKeeper;
class WindowPrompter;
class CGraph;
class ParameterEditorStart;
class DialogFileChooser;
class DialogColorChooser;
class CIconButton;
class CLanguage;
class CListErrorCtrl;
class CWaterTank;
class CXIcon;
class CXLabel;
class CXLed;
class CXProgressCtrl;
class Clock;
class DeviceLink;
class FileOpener;
class MonitorCore;
class PanelGroupBox;
class ProfileStore;
class Prompter;
class QLabel;
class QPushButton;
class QToolButton;
struct DeviceCatalogues;
struct _tagSTRUCT_SETTINGS;

// What the main window works with: what its session needs, and the
// window's own two. Every reference must outlive the window.
struct MainWindowServices : PanelSessionServices
{
    // The about box's web link.
    FileOpener& opener;
    // The application's help command.
    std::function<void()> help;
    // The profile's [mqtt] section, for the settings window's MQTT page;
    // null: the window has no such page.
    MqttSettingsStore* mqtt = nullptr;
    // Where the parameter files are kept (hlc_settings/).
    QString settingsDir = {};
};

class CCPL_HL20Dlg : public QDialog
{
    Q_OBJECT
public:
    // Runs the whole initialisation (OnInitDialog) except the auto-connect,
    // which follows as soon as the window is on screen. `session` must
    // outlive the window.
    CCPL_HL20Dlg(const MainWindowServices& services, PanelSession& session,
                 QWidget* parent = nullptr);
    ~CCPL_HL20Dlg() override;

    // Command handlers, as the buttons call them. None of them waits for
    // the device.
    void OnConnect();
    void OnPumpAuto();
    void OnPumpOff();
    void OnResetAlarms();
    void OnDatabase();
    void OnAlarmLog();
    void OnExit();
    // The about box, modal to nothing (the help it opens stays usable).
    void OnAbout();
    // The settings window, modal to nothing (Connect waits while it is
    // open); once it has closed the window is top-most as the
    // record now says.
    void OnSettings();
    // Button 1038: opens the parameter editor, or brings the open one forward.
    void OnParameters();
    ParameterEditorStart* editorStart() const { return m_editorStart.get(); }

    // The one-second timer: local clock, connection clock, read rate,
    // watchdog. Tests switch the timer to manual and call OnTimer themselves.
    void OnTimer();
    void setAutoTimer(bool on) { m_timer.setAutomatic(on); }
    bool isTimerRunning() const { return m_timer.isRunning(); }

    // The close routine: the question while connected, then the orderly stop
    // of the poll thread and of the recorder. False when the operator chose
    // to stay.
    bool OnClose();

    const DialogUnits& dialogUnits() const { return m_units; }
    // The window's width in dialog units as the core last asked for it.
    int widthDu() const { return m_widthDu; }

    PanelSession& session() { return m_session; }
    MonitorCore& core() { return m_session.core(); }
    Recorder& recorder() { return m_session.recorder(); }
    RecorderShared& recorderShared() { return m_session.recorderShared(); }
    // The database window, created hidden with this window.
    CDataDlg* dataDlg() { return m_dataDlg.get(); }
    LinkValues& linkValues() { return m_session.linkValues(); }

    // Pulls the newest display state from the core and shows it.
    void render();

    // Ends the dialog after stopping the poll thread and the recorder.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnInitDialog();
    void connectFinished(const ConnectResult& result);
    void createControls();
    void connectCommands();
    void applyTopMost();
    void setWidthDu(int du);
    void centreOnScreen();
    void nameForScreenReaders();
    void stopThreads();
    void showState(const DisplayState& d, const DisplayState* before);
    // Washes out the values of the stale groups (stale_group) and has a
    // screen reader say so; the others are shown as live.
    void showStale(uint32_t stale);

    MainWindowServices m_services;
    DialogUnits m_units;
    PanelSession& m_session;
    std::unique_ptr<DialogFileChooser> m_paramDialogs;
    std::unique_ptr<ParameterEditorStart> m_editorStart; // after the dialogs it uses
    // The database window renders the session's recorder state: it goes
    // before the session. Closing this window has ended the recorder by then.
    std::unique_ptr<DialogColorChooser> m_colorChooser;
    std::unique_ptr<WindowPrompter> m_dataPrompter; // the database window's boxes
    std::unique_ptr<CDataDlg> m_dataDlg;
    WindowPlaceKeeper* m_placeKeeper = nullptr; // a child of this window
    QPointer<QWidget> m_settingsWindow;
    QPointer<QWidget> m_aboutBox;

    TickTimer m_timer;
    std::optional<DisplayState> m_shown;
    int m_widthDu = 0;
    // Dialog units added below the communication group for the broker row.
    int m_brokerRowDu = 0;
    CXLabel* m_brokerState = nullptr;
    bool m_autoConnectPending = false;
    bool m_placed = false; // centred on its screen at the first show
    uint32_t m_newestAlarmRow = 0;
    bool m_anyAlarmRow = false;

    // Controls.
    QWidget* m_relayPanel = nullptr;
    CWaterTank* m_tank = nullptr;
    PanelGroupBox* m_secondRelayGroup = nullptr;
    CXLed* m_pumpRelay1 = nullptr;
    CXLed* m_secondRelay = nullptr;
    CXLed* m_input1 = nullptr;
    CXLed* m_input2 = nullptr;
    CXLed* m_loadRelay = nullptr;
    CXLed* m_fault = nullptr;
    CXLed* m_autoRestart = nullptr;
    CXLed* m_hysteresis = nullptr;
    CXLed* m_locked = nullptr;
    CXIcon* m_pumpPicture = nullptr;
    CXIcon* m_secondRelayPicture = nullptr;
    CXIcon* m_activity = nullptr;
    CIconButton* m_pumpAuto = nullptr;
    CIconButton* m_pumpOff = nullptr;
    CIconButton* m_resetAlarms = nullptr;
    QLabel* m_dryRunCaption = nullptr;
    CXLabel* m_dryRunDelay = nullptr;
    CListErrorCtrl* m_alarmList = nullptr;
    CXLabel* m_linkState = nullptr;
    QLabel* m_linkTarget = nullptr;
    QLabel* m_recording = nullptr;
    CXLabel* m_speed = nullptr;
    CXLabel* m_readRate = nullptr;
    CXLabel* m_connectionTime = nullptr;
    CXLabel* m_localTime = nullptr;
    CXLabel* m_heating = nullptr;
    CGraph* m_heatGraph = nullptr;
    std::array<CXLabel*, 3> m_voltages{};
    std::array<CXLabel*, 3> m_currents{};
    std::array<CXProgressCtrl*, 3> m_voltageBars{};
    std::array<CXProgressCtrl*, 3> m_currentBars{};
    CXLabel* m_zeroSequence = nullptr;
    CXLabel* m_insulation = nullptr;
    std::array<CXLabel*, 8> m_relaySettings{};
    QPushButton* m_connect = nullptr;
    QPushButton* m_database = nullptr;
    QPushButton* m_settingsButton = nullptr;
    QPushButton* m_alarmLog = nullptr;
    QPushButton* m_parameters = nullptr;
    QPushButton* m_exit = nullptr;
    QToolButton* m_about = nullptr;
};

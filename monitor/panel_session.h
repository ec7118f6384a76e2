#pragma once
// The panel's session: everything the main window shows and commands, built
// and stopped in one place. It owns the state shared between the threads
// (link values, live values, alarm flags, the recorder's control word), the
// monitoring core with its poll thread and the recorder with its thread, and
// it knows the order in which they stop. The main window is handed one and
// only renders it; tests drive a session without any window.
//
// Nothing here waits for the device on the owner's thread: the connect
// sequence and the pump commands run on workers, and their ends come back to
// the owner's thread through its event loop. A question the recorder is
// asking when the session stops is answered Cancel by the stop itself, so
// the stop joins every thread without turning an event loop.
//
// Threads: every member function runs on the owner's (GUI) thread.

#include "database/recorder.h"
#include "foundation/background_job.h"
#include "foundation/interruptible_prompter.h"
#include "foundation/mqtt_settings.h"
#include "monitor/monitor_core.h"
#include "station/live_state.h"
#include "telemetry/telemetry_publisher.h"

#include <chrono>
#include <functional>
#include <memory>

class ProfileStore;

// What a session works with. Every reference must outlive the session.
struct PanelSessionServices
{
    // Read at the moment of use.
    _tagSTRUCT_SETTINGS& settings;
    const CLanguage& language;
    const DeviceCatalogues& catalogues;
    DeviceLink& link;
    Clock& clock;
    Prompter& prompter;
    // The profile the recorder reads its options from, and the day files' folder.
    ProfileStore& profile;
    QString databaseDir;
};

struct PanelSessionOptions
{
    PollOptions poll;
    // Creates the recorder thread; empty: a std::thread.
    Recorder::ThreadLauncher recorderLauncher;
    // How long the start waits for the recorder thread to report.
    std::chrono::milliseconds recorderStartWait{100};
    // The workers of the connect sequence and of the pump commands: how
    // their threads start and how their ends reach this thread (tests queue
    // them, or make the thread fail).
    BackgroundJob::Options jobs;
    // Telemetry to an MQTT broker, when `mqtt.enabled`: it hears of every
    // poll pass and every stored record from the start of the session.
    MqttSettings mqtt;
    TelemetryPublisher::Options telemetry;
};

class PanelSession
{
public:
    explicit PanelSession(const PanelSessionServices& services, PanelSessionOptions options = {});
    // A session destroyed without stop() still ends its threads: the poll
    // thread before the recorder, both before the state they share.
    ~PanelSession();
    PanelSession(const PanelSession&) = delete;
    PanelSession& operator=(const PanelSession&) = delete;

    // Starts the recorder thread unless it runs; asks the operator whether
    // to try again when it cannot start. False when the operator gave up:
    // there is no recorder then (the database button goes grey).
    bool ensureRecorder();
    bool recorderRunning() const { return m_recorder->recorderRunning.load() != 0; }

    // The Connect button: starts the connect sequence on its worker (the
    // window shows "Connecting…"), stops an attempt under way at its next
    // exchange, or disconnects. Returns at once; the end reaches
    // setConnectFinished's function on this thread.
    void OnConnect();
    bool connecting() const { return m_core->connection().connecting(); }
    // Hears how each connect ended (closeProgram: the window closes).
    void setConnectFinished(ConnectionManager::Finished finished)
    {
        m_connectFinished = std::move(finished);
    }

    // The pump buttons: the confirmation question, then the command on a
    // worker; when the device did not confirm it, the operator is told once
    // it has ended. False when nothing was sent: the operator declined, a
    // command is still on its way, or its thread could not start (told).
    bool pumpAuto();
    bool pumpOff();
    // A pump command is on its way.
    bool pumpBusy() const { return m_pumpJob.busy(); }

    // The first half of closing: while connected the operator is asked
    // first (text 81). False when the operator chose to stay.
    bool confirmClose();
    // The orderly stop: a connect attempt and a pump command are ended, the
    // poll thread has ended before the recorder is told to quit, and the
    // recorder has ended before this returns; the telemetry then says
    // "offline" and keeps its position. Safe to call more than once.
    void stop();
    bool stopping() const { return m_stopping; }
    bool stopped() const { return m_stopped; }

    // The one-second timer: the monitoring core's part, then what the
    // recorder does into the communication group.
    void OnTimer();

    MonitorCore& core() { return *m_core; }
    Recorder& recorder() { return *m_recorder; }
    RecorderShared& recorderShared() { return m_recorderShared; }
    LinkValues& linkValues() { return m_linkValues; }
    LiveValues& liveValues() { return m_live; }
    AlarmFlags& alarmFlags() { return m_flags; }
    // Null while telemetry is off.
    TelemetryPublisher* telemetry() { return m_telemetry.get(); }
    const PanelSessionServices& services() const { return m_services; }

private:
    bool pumpCommand(PumpCommand command);
    void showBrokerStatus();

    PanelSessionServices m_services;
    PanelSessionOptions m_options;
    // The recorder's questions: the stop answers them.
    InterruptiblePrompter m_recorderPrompter;

    // Shared with the poll thread and the recorder: declared first, so they
    // are destroyed last.
    LinkValues m_linkValues;
    LiveValues m_live;
    AlarmFlags m_flags;
    RecorderShared m_recorderShared;
    // Before the threads that report to it, so it outlives them.
    std::unique_ptr<TelemetryPublisher> m_telemetry;
    std::unique_ptr<Recorder> m_recorder;
    // Destroyed before the recorder, so no poll thread outlives what it
    // writes to.
    std::unique_ptr<MonitorCore> m_core;
    // Last: the pump command's worker ends before the core it writes through.
    BackgroundJob m_pumpJob;
    PumpCommands::Written m_pumpWritten; // written by the pump worker, read after it
    ConnectionManager::Finished m_connectFinished;

    bool m_stopping = false;
    bool m_stopped = false;
};

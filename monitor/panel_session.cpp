#include "monitor/panel_session.h"

#include "foundation/language.h"
#include "foundation/prompter.h"
#include "foundation/text_ids.h"
#include "monitor/monitor_text.h"

PanelSession::PanelSession(const PanelSessionServices& services, PanelSessionOptions options)
    : m_services(services), m_options(std::move(options)), m_recorderPrompter(services.prompter),
      m_recorderShared(m_live), m_pumpJob(m_options.jobs)
{
    m_recorder = std::make_unique<Recorder>(m_recorderShared, services.clock, m_recorderPrompter,
                                            services.profile, services.language,
                                            services.databaseDir, m_linkValues, m_flags);
    if (m_options.recorderLauncher)
        m_recorder->setThreadLauncher(m_options.recorderLauncher);
    m_core = std::make_unique<MonitorCore>(
        services.settings, services.link, services.clock, services.prompter, services.language,
        services.catalogues, m_linkValues, m_live, m_flags, m_options.poll, m_options.jobs);
    if (m_options.mqtt.enabled || !m_options.telemetry.settingsProblem.isEmpty()) {
        m_telemetry = std::make_unique<TelemetryPublisher>(m_options.mqtt, services.databaseDir,
                                                           services.language, services.clock,
                                                           m_options.telemetry);
        // The broker's state goes where the window looks: the display.
        m_telemetry->setStatusListener([this] { showBrokerStatus(); });
        // Started before the recorder: every record it stores from now on
        // is sent. A publisher that cannot start says why in its status.
        m_telemetry->start();
        showBrokerStatus();
        m_core->poll().setObserver(m_telemetry.get());
        m_recorder->setRecordObserver(m_telemetry.get());
    }
}

void PanelSession::showBrokerStatus()
{
    const BrokerStatus status = m_telemetry->status();
    const QString state = brokerStateText(status.state, m_services.language);
    m_core->display().modify([&](DisplayState& d) {
        d.brokerShown = true;
        d.brokerState = state;
        d.brokerDetail = status.text;
    });
}

PanelSession::~PanelSession()
{
    // The publisher outlives the display it reports to.
    if (m_telemetry)
        m_telemetry->setStatusListener({});
    // The recorder's own destructor tells it to quit and joins it; the poll
    // thread and the pump command go first, and a question of the recorder
    // is answered before anything waits for it.
    m_core->display().setNotifier({});
    m_pumpJob.requestStop();
    m_core->shutdown();
    m_pumpJob.join();
    m_recorderPrompter.interrupt();
}

void PanelSession::OnConnect()
{
    // No connection is made once the session is closing.
    if (m_stopping || m_stopped)
        return;
    // A disconnect also ends a pump command still trying.
    if (m_linkValues.pollRunning.load() != 0)
        m_pumpJob.requestStop();
    m_core->connection().OnConnectAsync([this](const ConnectResult& result) {
        if (m_connectFinished)
            m_connectFinished(result);
    });
}

bool PanelSession::ensureRecorder()
{
    if (m_stopping || m_stopped)
        return false;
    return StartRecorderThread(*m_recorder, m_services.prompter, m_services.language,
                               m_options.recorderStartWait);
}

bool PanelSession::pumpAuto()
{
    return pumpCommand(PumpCommand::Auto);
}

bool PanelSession::pumpOff()
{
    return pumpCommand(PumpCommand::Off);
}

bool PanelSession::pumpCommand(PumpCommand command)
{
    if (m_stopping || m_stopped || m_pumpJob.busy())
        return false;
    PumpCommands& pumps = m_core->pumps();
    if (m_services.prompter.ask(pumps.confirmationRequest(command)) != PromptAnswer::Yes)
        return false;
    const bool started = m_pumpJob.start(
        [this, &pumps, command](const std::atomic<bool>& stop) {
            m_pumpWritten = pumps.write(command, &stop);
        },
        [this, command] {
            // A command ended by a disconnect or the close says nothing.
            if (!m_pumpWritten.confirmed && !m_pumpJob.stopRequested())
                m_services.prompter.ask(
                    m_core->pumps().notConfirmedRequest(command, m_pumpWritten));
        });
    if (started)
        return true;
    PromptRequest failed;
    failed.caption = m_services.language.text(text_id::kErrorCaption);
    failed.text = m_services.language.text(text_id::kPumpThreadFailed);
    failed.icon = PromptIcon::Error;
    m_services.prompter.ask(failed);
    return false;
}

void PanelSession::OnTimer()
{
    m_core->OnTimer();
    const QString recording = recordingText(m_recorderShared.recordControl.load(),
                                            m_recorderShared.recordingFile(), m_services.language);
    m_core->display().modify([&](DisplayState& d) { d.recording = recording; });
}

bool PanelSession::confirmClose()
{
    if (m_stopping)
        return false;
    if (m_stopped || m_linkValues.pollRunning.load() != 1)
        return true;
    PromptRequest question;
    question.caption = m_services.language.text(text_id::kWarningCaption);
    question.text = m_services.language.text(text_id::kCloseWhileConnected);
    question.icon = PromptIcon::Warning;
    question.buttons = PromptButtons::YesNo;
    question.defaultButton = 1; // No: an Enter must not stop the monitoring
    question.topMost = true;
    return m_services.prompter.ask(question) == PromptAnswer::Yes;
}

void PanelSession::stop()
{
    if (m_stopped || m_stopping)
        return;
    m_stopping = true;
    // The poll thread has left before anything it writes to goes away, and
    // before the recorder takes its last sample. Closing the link (in the
    // shutdown) ends a pump command's request on the line at once.
    m_pumpJob.requestStop();
    m_core->shutdown();
    m_pumpJob.join();
    m_recorderPrompter.interrupt();
    StopRecorderThread(*m_recorder);
    m_linkValues.pollRunning.store(0);
    if (m_telemetry)
        m_telemetry->stop();
    m_stopping = false;
    m_stopped = true;
}

#include "monitor/panel_session.h"

#include "foundation/language.h"
#include "foundation/prompter.h"
#include "foundation/text_ids.h"

PanelSession::PanelSession(const PanelSessionServices& services, PanelSessionOptions options)
    : m_services(services), m_options(std::move(options)), m_recorderShared(m_live)
{
    m_recorder = std::make_unique<Recorder>(m_recorderShared, services.clock, services.prompter,
                                            services.profile, services.language,
                                            services.databaseDir, m_linkValues, m_flags);
    if (m_options.recorderLauncher)
        m_recorder->setThreadLauncher(m_options.recorderLauncher);
    m_core = std::make_unique<MonitorCore>(
        services.settings, services.link, services.clock, services.prompter, services.language,
        services.catalogues, m_linkValues, m_live, m_flags, m_options.poll);
}

PanelSession::~PanelSession()
{
    // The recorder's own destructor tells it to quit and joins it; the poll
    // thread goes first.
    m_core->display().setNotifier({});
    m_core->shutdown();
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
    if (m_services.prompter.ask(m_core->pumps().confirmationRequest(command)) != PromptAnswer::Yes)
        return false;
    return command == PumpCommand::Auto ? m_core->OnPumpAuto() : m_core->OnPumpOff();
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
    question.topMost = true;
    return m_services.prompter.ask(question) == PromptAnswer::Yes;
}

void PanelSession::stop(const std::function<void()>& waitStep)
{
    if (m_stopped || m_stopping)
        return;
    m_stopping = true;
    // The poll thread has left before anything it writes to goes away, and
    // before the recorder takes its last sample.
    m_core->shutdown();
    StopRecorderThread(*m_recorder, waitStep);
    m_linkValues.pollRunning.store(0);
    m_stopping = false;
    m_stopped = true;
}

/*
 * Runs the parameter editor's device jobs on a worker thread and sends their reports back to the
 * owner's thread through m_post. There they change the model and reach the window through the
 * Listener. runJob marks the session busy when a job is posted. The posted end step clears busy,
 * runs the job's own end and reports jobEnded, unless stop() has run in the meantime. Local work
 * (reset, files, printout) runs directly on the owner's thread and is refused while a job is busy.
 */
#include "params/param_editor_session.h"

#include "foundation/clock.h"
#include "foundation/file_chooser.h"
#include "foundation/ipv4_text.h"
#include "foundation/language.h"
#include "foundation/prompter.h"
#include "foundation/settings_record.h"
#include "params/param_file.h"
#include "params/param_printout.h"
#include "params/param_texts.h"

#include <QSaveFile>
#include <memory>

// Carries the worker's reports to the owner's thread, where they change the
// model and reach the window. A comparison only collects what the device
// holds: the model stays as it is.
class ParameterEditorSession::Sink final : public IoSink
{
public:
    // A non-null collect turns the sink into a comparison collector: read values are stored
    // instead of applied.
    Sink(ParameterEditorSession& session, std::vector<std::optional<int32_t>>* collect = nullptr)
        : m_session(session), m_collect(collect)
    {
    }
    void progress(int position) override
    {
        // The lambdas capture the session by pointer because they run later, on the owner's
        // thread, through m_post.
        m_session.m_post([s = &m_session, position] {
            if (s->m_listener.progress)
                s->m_listener.progress(position);
        });
    }
    void readValue(int index, int32_t value) override
    {
        // The value is stored from the worker thread without posting. The compare end step reads
        // it only after the job has returned, since that step is posted after the job. The index
        // must be below the vector's size, which compare() sets to itemCount().
        if (m_collect) {
            (*m_collect)[size_t(index)] = value;
            return;
        }
        m_session.m_post([s = &m_session, index, value] {
            s->m_model.applyRead(index, value);
            if (s->m_listener.itemChanged)
                s->m_listener.itemChanged(index);
        });
    }
    void written(int index) override
    {
        m_session.m_post([s = &m_session, index] {
            s->m_model.applyWritten(index);
            if (s->m_listener.itemChanged)
                s->m_listener.itemChanged(index);
        });
    }

private:
    ParameterEditorSession& m_session;
    std::vector<std::optional<int32_t>>* m_collect;
};

// m_io gets the interruptible prompter, not services.prompter, so a question asked on the worker
// can be answered by stop(). m_prompter is declared before m_io and m_options before m_post and
// m_worker, so each exists when it is used here.
ParameterEditorSession::ParameterEditorSession(const ParameterEditorServices& services,
                                               int firmwareVersion, bool online,
                                               ParameterEditorOptions options)
    : m_s(services), m_options(std::move(options)), m_online(online),
      m_model(firmwareVersion, services.language), m_prompter(services.prompter),
      m_io({services.settings, services.language, services.link, m_prompter, services.clock}),
      m_post(m_options.post), m_worker(m_options.worker)
{
}

ParameterEditorSession::~ParameterEditorSession()
{
    stop();
}

bool ParameterEditorSession::start()
{
    return m_worker.start();
}

void ParameterEditorSession::stop()
{
    if (m_stopped)
        return;
    // The flag is set first, so end steps still queued return without showing anything and runJob
    // refuses new work. interrupt() comes before the join because a worker waiting on a question
    // would otherwise keep the join waiting.
    m_stopped = true;
    m_prompter.interrupt();
    m_worker.stop();
}

void ParameterEditorSession::setBusy(bool busy)
{
    m_busy = busy;
    if (m_listener.busyChanged)
        m_listener.busyChanged(busy);
}

void ParameterEditorSession::inform(unsigned textId)
{
    PromptRequest r;
    r.caption = m_s.language.text(param_text::kSettingsCaption);
    r.text = m_s.language.text(textId);
    r.icon = PromptIcon::Information;
    m_s.prompter.ask(r);
}

bool ParameterEditorSession::runJob(std::function<void(const std::atomic<bool>& stop)> job,
                                    std::function<void()> end)
{
    if (m_stopped)
        return false;
    // The job runs on the worker with the worker's stop flag. Only after it returns is the end
    // step posted back, so everything the job wrote is complete when end reads it.
    const bool posted = m_worker.post([this, job = std::move(job), end = std::move(end)] {
        job(m_worker.stopFlag());
        m_post([this, end] {
            // A stopped editor shows nothing more.
            if (m_stopped)
                return;
            setBusy(false);
            if (end)
                end();
            if (m_listener.jobEnded)
                m_listener.jobEnded();
        });
    });
    // Busy is set only when the post succeeded, so a refused job leaves the session idle.
    if (posted)
        setBusy(true);
    return posted;
}

bool ParameterEditorSession::readAll()
{
    if (m_busy || !m_online)
        return false;
    // The job and its end step share the outcome through the pointer. It starts as Completed and
    // the worker overwrites it before the end step is posted.
    auto outcome = std::make_shared<IoOutcome>(IoOutcome::Completed);
    return runJob(
        [this, outcome](const std::atomic<bool>& stop) {
            Sink sink(*this);
            *outcome = m_io.ReadAllParameters(m_model, sink, &stop);
        },
        [this, outcome] {
            inform(*outcome == IoOutcome::Completed ? param_text::kReadDone
                                                    : param_text::kReadCancelled);
        });
}

bool ParameterEditorSession::writeAll(bool onlyChanged)
{
    if (m_busy || !m_online)
        return false;
    // The jobs are taken on the owner's thread and copied into the worker's lambda, so edits made
    // during the write do not change what is sent.
    const std::vector<WriteJob> jobs = m_model.writeJobs(onlyChanged);
    const QStringList refused = m_model.outOfRange(jobs);
    // One out-of-range value refuses the whole write, before anything is posted or marked busy.
    if (!refused.isEmpty()) {
        PromptRequest r;
        r.caption = m_s.language.text(param_text::kError);
        r.text = m_s.language.text(param_text::kOutOfRangeWrite).arg(refused.join(u"\r\n"));
        r.icon = PromptIcon::Error;
        m_s.prompter.ask(r);
        return false;
    }
    const int groups = m_model.groupCount();
    auto outcome = std::make_shared<IoOutcome>(IoOutcome::Completed);
    return runJob(
        [this, jobs, groups, outcome](const std::atomic<bool>& stop) {
            Sink sink(*this);
            *outcome = m_io.WriteAllParameters(jobs, groups, sink, &stop);
        },
        // A cancelled write must not read as a finished one.
        [this, outcome] {
            inform(*outcome == IoOutcome::Completed ? param_text::kWriteDone
                                                    : param_text::kWriteCancelled);
        });
}

bool ParameterEditorSession::compare()
{
    if (m_busy || !m_online)
        return false;
    auto values =
        std::make_shared<std::vector<std::optional<int32_t>>>(size_t(m_model.itemCount()));
    return runJob(
        [this, values](const std::atomic<bool>& stop) {
            Sink sink(*this, values.get());
            // The outcome is ignored. After a cancelled read, the unread slots stay empty and
            // differences() skips them.
            m_io.ReadAllParameters(m_model, sink, &stop);
        },
        [this, values] {
            // No differences is told at once. Otherwise the listener lets the operator choose and
            // later calls applyComparison(); without a differences listener nothing is shown.
            const std::vector<Difference> diffs = m_model.differences(*values);
            if (diffs.empty()) {
                inform(param_text::kCompareSame);
                return;
            }
            if (m_listener.differences)
                m_listener.differences(diffs);
        });
}

void ParameterEditorSession::applyComparison(const std::vector<Difference>& diffs,
                                             const std::vector<bool>& keepDevice)
{
    m_model.applyComparison(diffs, keepDevice);
    if (m_listener.itemChanged)
        m_listener.itemChanged(-1);
}

bool ParameterEditorSession::restart()
{
    // Only restart checks m_stopped before its question. The other jobs rely on runJob's check,
    // which also stops restart's question from leading to a job after a stop.
    if (m_busy || !m_online || m_stopped)
        return false;
    PromptRequest r;
    r.caption = m_s.language.text(param_text::kWarning);
    r.text = m_s.language.text(param_text::kRestartQuestion);
    r.icon = PromptIcon::Warning;
    r.buttons = PromptButtons::YesNo;
    r.defaultButton = 1; // No: an Enter must not restart the controller
    r.topMost = true;
    if (m_s.prompter.ask(r) != PromptAnswer::Yes)
        return false;
    const RestartTiming timing = m_options.restart;
    return runJob(
        [this, timing](const std::atomic<bool>& stop) { m_io.RestartDevice(timing, &stop); }, {});
}

// The reset needs no device, so it works offline, but not while a job could still report into the
// model.
bool ParameterEditorSession::resetToFactory()
{
    if (m_busy)
        return false;
    PromptRequest r;
    r.caption = m_s.language.text(param_text::kWarning);
    r.text = m_s.language.text(param_text::kResetQuestion);
    r.icon = PromptIcon::Warning;
    r.buttons = PromptButtons::YesNo;
    r.defaultButton = 1; // No
    if (m_s.prompter.ask(r) != PromptAnswer::Yes)
        return false;
    m_model.resetToFactory();
    if (m_listener.itemChanged)
        m_listener.itemChanged(-1);
    return true;
}

void ParameterEditorSession::saveFile()
{
    if (m_busy)
        return;
    const FileRequest request{param_file::proposedName(m_s.clock.localTime().date()),
                              param_file::kExtension,
                              {m_s.language.text(param_text::kFileFilter)}};
    // An empty path means the operator cancelled the dialog.
    const QString path = file_filter::chosenPath(request, m_s.dialogs.chooseSave(request));
    if (path.isEmpty())
        return;
    param_file::SaveParameterFile(path, m_model, m_s.prompter);
    if (m_listener.itemChanged)
        m_listener.itemChanged(-1);
}

void ParameterEditorSession::loadFile()
{
    if (m_busy)
        return;
    const auto choice = m_s.dialogs.chooseOpen(
        {{}, param_file::kExtension, {m_s.language.text(param_text::kFileFilter)}});
    // chooseOpen returns nothing on cancel, which yields the same empty path.
    const QString path = choice ? choice->path : QString();
    if (path.isEmpty())
        return;
    param_file::LoadParameterFile(path, m_model, m_s.prompter);
    if (m_listener.itemChanged)
        m_listener.itemChanged(-1);
}

void ParameterEditorSession::printout()
{
    if (m_busy)
        return;
    const QDateTime now = m_s.clock.localTime();
    const FileRequest request{QStringLiteral("hlc20_") + param_file::proposedName(now.date()),
                              QStringLiteral("html"),
                              {m_s.language.text(param_text::kPrintFilter)}};
    const QString path = file_filter::chosenPath(request, m_s.dialogs.chooseSave(request));
    if (path.isEmpty())
        return;
    PrintoutStation station;
    station.online = m_online;
    station.deviceAddress = m_s.settings.nDeviceAddress;
    const uint32_t ip = m_s.settings.dwIpAddress;
    // A TCP link is shown as address:port; otherwise it is shown by its port name.
    if (settings_record::usesTcp(m_s.settings))
        station.link = ipv4::text(ip) + u':' + QString::number(m_s.settings.nTcpPort);
    else
        station.link = settings_record::portName(m_s.settings);
    // A .txt extension in any case gives the text form; every other name gets HTML.
    const bool text = path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
    const QString body = text ? param_printout::text(m_model, station, now)
                              : param_printout::html(m_model, station, now);
    QSaveFile f(path);
    const QByteArray bytes = body.toUtf8();
    // The checks short-circuit. QSaveFile replaces the target only when commit() succeeds, so a
    // failed open, a short write or a failed commit leaves the old file in place.
    const bool ok = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
    PromptRequest r;
    r.caption = m_s.language.text(ok ? param_text::kSettingsCaption : param_text::kError);
    r.text = m_s.language.text(ok ? param_text::kPrintSaved : param_text::kPrintFailed).arg(path);
    r.icon = ok ? PromptIcon::Information : PromptIcon::Error;
    m_s.prompter.ask(r);
}

bool ParameterEditorSession::confirmClose()
{
    // The job ends at its next register; the operator can close then.
    if (m_busy)
        return false;
    // Without changed marks the window closes without a question.
    if (!m_model.HasChangedParameters())
        return true;
    PromptRequest r;
    r.caption = m_s.language.text(param_text::kWarning);
    r.text = m_s.language.text(param_text::kUnsavedChanges);
    r.icon = PromptIcon::Warning;
    r.buttons = PromptButtons::YesNo;
    r.defaultButton = 1; // No
    // Only an explicit Yes closes; No, or a cancelled question, keeps the window open.
    return m_s.prompter.ask(r) == PromptAnswer::Yes;
}

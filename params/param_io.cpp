/*
 * Runs the parameter editor's register traffic over DeviceLink: single-register reads with read03,
 * and writes and the restart command with write06. Reads and writes are retried attempts() times,
 * and the operator is asked only after every attempt has failed. The read and write loops walk the
 * groups in order, report progress once per group and hand each success to the IoSink instead of
 * the model. failed records the result and device error of the last failed request, and
 * withLinkResult appends their text to the failure prompt, so failed has to run before that prompt
 * is built. A stop flag, checked before each request and between pause slices, ends an operation
 * like Cancel.
 */
#include "params/param_io.h"

#include "foundation/clock.h"
#include "foundation/device_link.h"
#include "foundation/language.h"
#include "foundation/link_result_text.h"
#include "foundation/prompter.h"
#include "foundation/settings_record.h"
#include "hl20dll.h"
#include "params/param_texts.h"
#include "station/register_map.h"

#include <algorithm>

namespace {

// A null pointer means no stop can be requested.
bool stopped(const std::atomic<bool>* stop)
{
    return stop && stop->load();
}

// A pause a stop request cuts short, so whoever stops the editor does not
// wait the device's restart out.
constexpr uint32_t kPauseSliceMs = 50;

// Sleeps in slices of kPauseSliceMs and checks the stop flag between them, so a stop waits at most
// one slice. 2000 ms is 40 slices; 120 ms is 50, 50 and 20.
void pause(Clock& clock, uint32_t ms, const std::atomic<bool>* stop)
{
    while (ms > 0 && !stopped(stop)) {
        const uint32_t slice = std::min(ms, kPauseSliceMs);
        clock.sleepMs(slice);
        ms -= slice;
    }
}

} // namespace

int ParameterIo::attempts() const
{
    // An nAttempts of zero or below still gives one attempt.
    return std::max(1, int(m_s.settings.nAttempts));
}

std::optional<int32_t> ParameterIo::ReadParameterRegister(uint32_t reg)
{
    // Each attempt uses a freshly zeroed buffer, and attempts follow each other with no pause.
    for (int i = 0, n = attempts(); i < n; ++i) {
        uint8_t buffer[10] = {};
        const int result =
            m_s.link.read03(uint32_t(m_s.settings.nDeviceAddress), reg, 1, buffer, sizeof buffer);
        // Exactly the one register's two bytes; any other count is an answer
        // of the wrong length.
        if (result == 2)
            return int32_t(int16_t(uint16_t(buffer[0] << 8 | buffer[1])));
        // A non-negative count other than 2 is recorded as HL20_MALFORMED; a negative result is
        // kept as the library's own error.
        failed(result >= 0 ? HL20_MALFORMED : result);
    }
    return std::nullopt;
}

void ParameterIo::failed(int result)
{
    m_lastResult = result;
    // One value for all threads: taken right after our own request.
    m_lastDeviceError = m_s.link.deviceError();
}

QString ParameterIo::withLinkResult(const QString& message) const
{
    return m_s.language.text(param_text::kWithLinkResult)
        .arg(message, ioErrorMessage(m_s.language, m_lastResult, m_lastDeviceError));
}

// Builds the warning from the table text, the register and the name, with the last recorded link
// result appended, then waits for the operator's answer.
PromptAnswer ParameterIo::askFailure(unsigned textId, uint32_t reg, const QString& name)
{
    PromptRequest r;
    r.caption = m_s.language.text(param_text::kWarning);
    r.text = withLinkResult(
        formatTableText(m_s.language.text(textId), int(reg), name.toUtf8().constData()));
    r.icon = PromptIcon::Warning;
    r.buttons = PromptButtons::CancelTryContinue;
    r.buttonTexts = param_text::tryAgainButtonTexts(m_s.language);
    r.defaultButton = 1; // Try Again
    r.topMost = true;
    return m_s.prompter.ask(r);
}

bool ParameterIo::untilDoneOrSkipped(unsigned failTextId, uint32_t reg, const QString& name,
                                     const std::atomic<bool>* stop,
                                     const std::function<bool()>& request)
{
    // The flag is checked before every try, including one after Try Again, so a stop ends the loop
    // without another request or prompt.
    for (;;) {
        if (stopped(stop))
            return false;
        if (request())
            return true;
        const PromptAnswer a = askFailure(failTextId, reg, name);
        if (a == PromptAnswer::TryAgain)
            continue;
        // Any answer other than Try Again or Continue counts as Cancel.
        return a == PromptAnswer::Continue;
    }
}

IoOutcome ParameterIo::ReadAllParameters(const ParameterEditorModel& model, IoSink& sink,
                                         const std::atomic<bool>* stop)
{
    sink.progress(0);
    const int groups = model.groupCount();
    for (int g = 0; g < groups; ++g) {
        // Progress is sent at the start of each group. With 4 groups the positions are 0, 0, 25,
        // 50 and 75, then 0 at the end; 100 is never sent.
        sink.progress(g * 100 / groups);
        for (int i = model.groupBegin(g); i < model.groupEnd(g); ++i) {
            const CValueMinMaxSubProp& it = model.item(i);
            const bool goOn =
                untilDoneOrSkipped(param_text::kReadFailed, it.reg(), it.name(), stop, [&] {
                    // Only a successful read reaches the sink. A skipped item gets no readValue,
                    // so its value and mark stay as they were.
                    const auto v = ReadParameterRegister(it.reg());
                    if (v)
                        sink.readValue(i, *v);
                    return v.has_value();
                });
            if (!goOn) {
                // Progress returns to 0 on Cancel as well, as IoSink expects when an operation
                // ends.
                sink.progress(0);
                return IoOutcome::Cancelled;
            }
        }
    }
    sink.progress(0);
    return IoOutcome::Completed;
}

IoOutcome ParameterIo::WriteAllParameters(const std::vector<WriteJob>& jobs, int groupCount,
                                          IoSink& sink, const std::atomic<bool>* stop)
{
    sink.progress(0);
    for (int g = 0; g < groupCount; ++g) {
        sink.progress(g * 100 / groupCount);
        // Each pass picks the jobs of one group, so jobs are written group by group and keep their
        // vector order within a group. A job whose group lies outside 0..groupCount-1 is never
        // written.
        for (const WriteJob& j : jobs) {
            if (j.group != g)
                continue;
            const bool goOn =
                untilDoneOrSkipped(param_text::kWriteFailed, j.reg, j.name, stop, [&] {
                    bool ok = false;
                    // The attempt loop sits inside the request, so each Try Again starts a fresh
                    // round of attempts(). Any positive result counts as success.
                    for (int a = 0, n = attempts(); a < n && !ok; ++a) {
                        const int result =
                            m_s.link.write06(uint32_t(m_s.settings.nDeviceAddress), j.reg, j.value);
                        ok = result > 0;
                        if (!ok)
                            failed(result);
                    }
                    if (ok)
                        sink.written(j.index);
                    return ok;
                });
            if (!goOn) {
                sink.progress(0);
                return IoOutcome::Cancelled;
            }
        }
    }
    sink.progress(0);
    return IoOutcome::Completed;
}

int ParameterIo::RestartDevice(RestartTiming timing, const std::atomic<bool>* stop)
{
    // A stop during the first pause returns HL20_IO_ERROR without sending the command or
    // prompting.
    pause(m_s.clock, timing.beforeMs, stop);
    if (stopped(stop))
        return HL20_IO_ERROR;
    // Sent once and not retried, whatever nAttempts holds.
    const int result = m_s.link.write06(uint32_t(m_s.settings.nDeviceAddress), reg::kCommand,
                                        reg::kCommandRestart);
    if (result > 0) {
        // The device is silent while it restarts; the editor waits it out.
        pause(m_s.clock, timing.afterMs, stop);
        return result;
    }
    failed(result);
    PromptRequest r;
    r.caption = m_s.language.text(param_text::kError);
    // The raw library result fills the restart-failed text, and the link result text follows it.
    r.text = withLinkResult(m_s.language.text(param_text::kRestartFailed).arg(result));
    r.icon = PromptIcon::Error;
    r.topMost = true;
    m_s.prompter.ask(r);
    return result;
}

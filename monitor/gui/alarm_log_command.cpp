/*
 * Makes the alarm-log report. It asks for a file name, loads the HTML template for the settings'
 * language, and checks that the chosen folder takes a new file. It then reads the device's event
 * log on a worker behind a wait box. Once the log is read, finishReport() builds the page, writes
 * it and offers to view it. The outcome reaches `finished`, which may run after
 * runAlarmLogReport() has returned.
 */
#include "monitor/gui/alarm_log_command.h"

#include "foundation/clock.h"
#include "foundation/file_chooser.h"
#include "foundation/gui/wait_box.h"
#include "foundation/language.h"
#include "foundation/prompter.h"
#include "foundation/settings_record.h"
#include "foundation/whole_file.h"
#include "monitor/alarm_report.h"
#include "monitor/gui/html_dialog.h"
#include "monitor/report_text.h"

#include <memory>

namespace {

// Called from the wait box's end with the device events already in `facts`. When writing fails,
// the operator is told and no viewing is offered.
AlarmLogOutcome finishReport(QWidget* owner, const AlarmLogServices& s, const QString& path,
                             const QByteArray& templ, const alarm_report::ReportFacts& facts)
{
    const CLanguage& language = s.language;
    const QByteArray page = alarm_report::build(templ, facts, s.catalogues, language);
    int error = 0;
    if (!alarm_report::writeReport(path, page, &error)) {
        s.prompter.ask(alarm_report::writeFailedRequest(language, error));
        return AlarmLogOutcome::WriteFailed;
    }
    // Any answer other than Yes leaves the saved file in place and reports Saved.
    if (s.prompter.ask(alarm_report::viewQuestion(language, path)) != PromptAnswer::Yes)
        return AlarmLogOutcome::Saved;
    // A `view` callback, when set, replaces the built-in viewer.
    if (s.view) {
        s.view(path);
    } else {
        // A window of its own above the main window, modal to nothing: the
        // report is read beside the panel, not instead of it.
        auto* viewer = new CHtmlDialog(owner, path, language);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->show();
    }
    return AlarmLogOutcome::Viewed;
}

} // namespace

void runAlarmLogReport(QWidget* owner, const AlarmLogServices& s,
                       std::function<void(AlarmLogOutcome)> finished)
{
    // Captures `finished` by reference, so it is used only before this function returns; an empty
    // callback is skipped.
    const auto end = [&finished](AlarmLogOutcome outcome) {
        if (finished)
            finished(outcome);
    };
    const CLanguage& language = s.language;
    FileRequest request;
    request.defaultName = QStringLiteral("report.html");
    request.defaultSuffix = QStringLiteral("html");
    request.filters = {language.text(report_text::kFilterHtml)};
    const QString path = file_filter::chosenPath(request, s.chooser.chooseSave(request));
    // An empty path means the chooser was left without a name; nothing is shown.
    if (path.isEmpty())
        return end(AlarmLogOutcome::Cancelled);

    // An empty template counts as missing.
    const QByteArray templ = alarm_report::loadTemplate(languageOf(s.settings.nLanguage));
    if (templ.isEmpty()) {
        s.prompter.ask(alarm_report::templateMissingRequest(language));
        return end(AlarmLogOutcome::TemplateMissing);
    }
    // The folder is tried before the device is asked, so a folder without
    // access costs no reads; the chosen name stays untouched until the
    // page is complete.
    if (const int error = whole_file::tryCreatingBeside(path)) {
        s.prompter.ask(alarm_report::writeFailedRequest(language, error));
        return end(AlarmLogOutcome::WriteFailed);
    }

    alarm_report::ReportFacts facts;
    facts.now = s.clock.localTime();
    // Missing callbacks give firmware 0 and an empty alarm list.
    facts.firmwareVersion = s.firmwareVersion ? s.firmwareVersion() : 0;
    facts.deviceAddress = s.settings.nDeviceAddress;
    facts.alarmRows = s.alarmRows ? s.alarmRows() : std::vector<AlarmRow>{};
    const uint32_t slave = uint32_t(s.settings.nDeviceAddress);
    // Reads at least once: a setting of 0 or below gives one attempt.
    const int attempts = std::max(1, int(s.settings.nAttempts));

    // What the worker reads, and what the end needs once the command has
    // returned (the chooser was only needed before).
    auto events = std::make_shared<std::vector<alarm_report::DeviceEvent>>();
    auto* box = new WaitBox(owner, QString(), language.text(report_text::kPleaseWait),
                            language.text(report_text::kCancel));
    DeviceLink& link = s.link;
    // The worker and the end may run after this function returns, so they capture by value. The
    // one exception is `link`, a reference into `s` that has to stay alive until the read ends.
    // The events vector is shared between the two.
    const bool started = runBehindWaitBox(
        box,
        [&link, slave, attempts, events](const std::atomic<bool>& stop) {
            *events = alarm_report::readDeviceLog(link, slave, attempts, &stop);
        },
        [owner, s, path, templ, facts, events, finished](bool cancelled) {
            // A report not made leaves the chosen name as it was.
            if (cancelled) {
                if (finished)
                    finished(AlarmLogOutcome::Cancelled);
                return;
            }
            // The end lambda is not mutable, so its captured facts are const. A copy takes the
            // events, which are moved out of the shared vector.
            alarm_report::ReportFacts complete = facts;
            complete.deviceEvents = std::move(*events);
            const AlarmLogOutcome outcome = finishReport(owner, s, path, templ, complete);
            if (finished)
                finished(outcome);
        },
        s.worker);
    // No worker could start: an error is shown and nothing is read.
    if (!started) {
        PromptRequest failed;
        failed.caption = language.text(report_text::kCaptionError);
        failed.text = language.text(report_text::kThreadFailed);
        failed.icon = PromptIcon::Error;
        s.prompter.ask(failed);
        return end(AlarmLogOutcome::ThreadFailed);
    }
    // The box is passed to `onWaitShown` only when the worker started.
    if (s.onWaitShown)
        s.onWaitShown(box);
}

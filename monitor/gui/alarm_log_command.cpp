#include "monitor/gui/alarm_log_command.h"

#include "database/save_file_chooser.h"
#include "foundation/clock.h"
#include "foundation/gui/wait_box.h"
#include "foundation/language.h"
#include "foundation/outside_file.h"
#include "foundation/prompter.h"
#include "foundation/settings_record.h"
#include "monitor/alarm_report.h"
#include "monitor/gui/html_dialog.h"
#include "monitor/report_text.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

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
    if (s.prompter.ask(alarm_report::viewQuestion(language, path)) != PromptAnswer::Yes)
        return AlarmLogOutcome::Saved;
    if (s.view) {
        s.view(path);
    } else {
        CHtmlDialog viewer(owner, path, language);
        viewer.exec();
    }
    return AlarmLogOutcome::Viewed;
}

} // namespace

void runAlarmLogReport(QWidget* owner, const AlarmLogServices& s,
                       std::function<void(AlarmLogOutcome)> finished)
{
    const auto end = [&finished](AlarmLogOutcome outcome) {
        if (finished)
            finished(outcome);
    };
    const CLanguage& language = s.language;
    SaveFileRequest request;
    request.defaultName = QStringLiteral("report.html");
    request.defaultSuffix = QStringLiteral("html");
    request.filters = {language.text(report_text::kFilterHtml)};
    const std::optional<SaveFileChoice> choice = s.chooser.chooseSave(request);
    if (!choice || choice->path.isEmpty())
        return end(AlarmLogOutcome::Cancelled);
    const QString path = save_file::withSuffix(choice->path, QStringLiteral("html"));

    const QByteArray templ = alarm_report::loadTemplate(s.settings.nLanguage);
    if (templ.isEmpty()) {
        s.prompter.ask(alarm_report::templateMissingRequest(language));
        return end(AlarmLogOutcome::TemplateMissing);
    }
    // The file is created before the device is asked, so a folder without
    // access costs no reads.
    // Without waiting: a pipe chosen as the report would otherwise hold the
    // window until somebody reads it.
    {
        errno = 0;
        const int probe = outside_file::open(path, O_WRONLY | O_CREAT | O_TRUNC);
        if (probe < 0) {
            s.prompter.ask(alarm_report::writeFailedRequest(language, errno));
            return end(AlarmLogOutcome::WriteFailed);
        }
        ::close(probe);
    }

    alarm_report::ReportFacts facts;
    facts.now = s.clock.localTime();
    facts.firmwareVersion = s.firmwareVersion ? s.firmwareVersion() : 0;
    facts.deviceAddress = s.settings.nDeviceAddress;
    facts.alarmRows = s.alarmRows ? s.alarmRows() : std::vector<AlarmRow>{};
    const uint32_t slave = uint32_t(s.settings.nDeviceAddress);
    const int attempts = std::max(1, int(s.settings.nAttempts));

    // What the worker reads, and what the end needs once the command has
    // returned (the chooser was only needed before).
    auto events = std::make_shared<std::vector<alarm_report::DeviceEvent>>();
    auto* box = new WaitBox(owner, QString(), language.text(report_text::kPleaseWait),
                            language.text(report_text::kCancel));
    DeviceLink& link = s.link;
    const bool started = runBehindWaitBox(
        box,
        [&link, slave, attempts, events](const std::atomic<bool>& stop) {
            *events = alarm_report::readDeviceLog(link, slave, attempts, &stop);
        },
        [owner, s, path, templ, facts, events, finished](bool cancelled) {
            if (cancelled) {
                // Nothing is left under the name of a report not made.
                QFile::remove(path);
                if (finished)
                    finished(AlarmLogOutcome::Cancelled);
                return;
            }
            alarm_report::ReportFacts complete = facts;
            complete.deviceEvents = std::move(*events);
            const AlarmLogOutcome outcome = finishReport(owner, s, path, templ, complete);
            if (finished)
                finished(outcome);
        },
        s.worker);
    if (!started) {
        QFile::remove(path);
        PromptRequest failed;
        failed.caption = language.text(report_text::kCaptionError);
        failed.text = language.text(report_text::kThreadFailed);
        failed.icon = PromptIcon::Error;
        s.prompter.ask(failed);
        return end(AlarmLogOutcome::ThreadFailed);
    }
    if (s.onWaitShown)
        s.onWaitShown(box);
}

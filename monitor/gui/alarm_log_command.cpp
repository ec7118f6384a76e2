#include "monitor/gui/alarm_log_command.h"

#include "database/save_file_chooser.h"
#include "foundation/clock.h"
#include "foundation/language.h"
#include "foundation/prompter.h"
#include "foundation/settings_record.h"
#include "foundation/worker_thread.h"
#include "monitor/alarm_report.h"
#include "monitor/gui/html_dialog.h"
#include "monitor/report_text.h"

#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <cerrno>

namespace {

// The wait box: an icon and one line. It closes only when the report is
// read, not on Esc.
class WaitBox final : public QDialog
{
public:
    WaitBox(QWidget* owner, const QString& text) : QDialog(owner)
    {
        setObjectName(QStringLiteral("waitBox"));
        setWindowTitle(QString());
        auto* layout = new QHBoxLayout(this);
        auto* icon = new QLabel(this);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("text"));
        layout->addWidget(icon);
        layout->addWidget(label);
    }
    void finish()
    {
        m_done = true;
        accept();
    }

protected:
    void reject() override
    {
        if (m_done)
            QDialog::reject();
    }

private:
    bool m_done = false;
};

} // namespace

AlarmLogOutcome runAlarmLogReport(QWidget* owner, const AlarmLogServices& s)
{
    const CLanguage& language = s.language;
    SaveFileRequest request;
    request.defaultName = QStringLiteral("report.html");
    request.defaultSuffix = QStringLiteral("html");
    request.filters = {language.text(report_text::kFilterHtml)};
    const std::optional<SaveFileChoice> choice = s.chooser.chooseSave(request);
    if (!choice || choice->path.isEmpty())
        return AlarmLogOutcome::Cancelled;
    const QString path = save_file::withSuffix(choice->path, QStringLiteral("html"));

    const QByteArray templ = alarm_report::loadTemplate(s.settings.nLanguage);
    if (templ.isEmpty()) {
        s.prompter.ask(alarm_report::templateMissingRequest(language));
        return AlarmLogOutcome::TemplateMissing;
    }
    // The file is created before the device is asked, so a folder without
    // access costs no reads.
    {
        QFile probe(path);
        errno = 0;
        if (!probe.open(QIODevice::WriteOnly)) {
            s.prompter.ask(alarm_report::writeFailedRequest(language, errno));
            return AlarmLogOutcome::WriteFailed;
        }
    }

    alarm_report::ReportFacts facts;
    facts.now = s.clock.localTime();
    facts.firmwareVersion = s.firmwareVersion ? s.firmwareVersion() : 0;
    facts.deviceAddress = s.settings.nDeviceAddress;
    facts.alarmRows = s.alarmRows ? s.alarmRows() : std::vector<AlarmRow>{};
    const uint32_t slave = uint32_t(s.settings.nDeviceAddress);
    const int attempts = std::max(1, int(s.settings.nAttempts));

    WaitBox wait(owner, language.text(report_text::kPleaseWait));
    QPointer<WaitBox> guard(&wait);
    std::vector<alarm_report::DeviceEvent> events;
    WorkerThread worker;
    const auto body = [&] {
        events = alarm_report::readDeviceLog(s.link, slave, attempts);
        QMetaObject::invokeMethod(
            &wait,
            [guard] {
                if (guard)
                    guard->finish();
            },
            Qt::QueuedConnection);
    };
    if (worker.start(body)) {
        if (s.onWaitShown)
            QTimer::singleShot(0, &wait, [&] { s.onWaitShown(&wait); });
        wait.exec();
        worker.join();
    } else {
        events = alarm_report::readDeviceLog(s.link, slave, attempts);
    }
    facts.deviceEvents = std::move(events);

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

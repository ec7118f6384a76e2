// The event-log command of the main window: file dialog, wait box while the
// log is read on a worker (its Cancel, a worker that cannot start), the page
// on disk, message 85 when it cannot be written, question 88 and the viewer.

#include "monitor/gui/alarm_log_command.h"

#include "foundation/file_error.h"
#include "monitor/gui/html_dialog.h"
#include "monitor/report_text.h"
#include "station/register_map.h"
#include "support/fake_clock.h"
#include "support/fake_link.h"
#include "support/file_size_limit.h"
#include "support/monitor_parts.h"
#include "support/scripted_file_chooser.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <optional>
#include <system_error>

namespace {

// Runs the command and waits for its end (the reading runs on a worker);
// a command that never ends gives a value no outcome has.
AlarmLogOutcome runToEnd(const AlarmLogServices& services)
{
    std::optional<AlarmLogOutcome> outcome;
    runAlarmLogReport(nullptr, services, [&](AlarmLogOutcome o) { outcome = o; });
    QTest::qWaitFor([&] { return outcome.has_value(); }, 20000);
    return outcome.value_or(AlarmLogOutcome(-1));
}

// Every file in `dir`, hidden ones too, as "name: content".
QStringList filesIn(const QTemporaryDir& dir)
{
    QStringList files;
    for (const QFileInfo& info :
         QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile f(info.filePath());
        files << info.fileName() + QStringLiteral(": ") +
                     (f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll())
                                                  : QStringLiteral("(unreadable)"));
    }
    return files;
}

// The report a folder holds before the command runs: `earlier` decides
// whether there is one. Returns what the folder must hold after a report
// that was not made.
QStringList placeEarlierReport(const QString& path, bool earlier)
{
    if (!earlier)
        return {};
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write("earlier report") != 14)
        return {QStringLiteral("(the earlier report could not be written)")};
    return {QFileInfo(path).fileName() + QStringLiteral(": earlier report")};
}

} // namespace

class AlarmLogCommandTest : public QObject
{
    Q_OBJECT

    struct Rig : MonitorParts
    {
        FakeLink link;
        FakeClock clock{QDateTime(QDate(2024, 3, 7), QTime(10, 15, 0))};
        ScriptedFileChooser chooser;
        QStringList viewed;
        QString waitText;
        AlarmLogServices services{settings,
                                  link,
                                  clock,
                                  language,
                                  catalogues,
                                  prompter,
                                  chooser,
                                  [] { return 7; },
                                  [] {
                                      AlarmRow r;
                                      r.codeText = QStringLiteral("4");
                                      r.name = QStringLiteral("External input control 1");
                                      r.value = QStringLiteral("------");
                                      r.time = QStringLiteral("10:14:00");
                                      r.date = QStringLiteral("07.03.2024");
                                      return std::vector<AlarmRow>{r};
                                  },
                                  {},
                                  {}};
        Rig()
        {
            link.tcpOpen(QStringLiteral("127.0.0.1"), 502);
            link.setRegister(reg::kEventLogIndex, 1);
            link.setRegisters(reg::kEventLogFirst, {3, 0, 0, 90});
            link.setRegisters(reg::kEventLogFirst + 4, {8, 0, 0, 30});
            link.setRegister(reg::kEventLogFirst + 4 * 19, 0xFFFF);
            services.view = [this](const QString& path) { viewed << path; };
            services.onWaitShown = [this](QWidget* box) {
                if (auto* label = box->findChild<QLabel*>(QStringLiteral("text")))
                    waitText = label->text();
            };
        }
    };

private slots:
    void writesThePageAndOffersTheViewer_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("heading");
        QTest::newRow("english") << 1 << QStringLiteral("Event log HLC-20");
        QTest::newRow("russian") << 0 << QStringLiteral("Журнал аварий ХЛК-20");
    }

    void writesThePageAndOffersTheViewer()
    {
        QFETCH(int, language);
        QFETCH(QString, heading);
        Rig rig;
        rig.settings.nLanguage = language;
        rig.language.setLanguage(language);
        QTemporaryDir dir;
        rig.chooser.answer = FileChoice{dir.filePath(QStringLiteral("report")), 0};
        rig.prompter.queue(PromptAnswer::Yes);

        QCOMPARE(runToEnd(rig.services), AlarmLogOutcome::Viewed);
        QCOMPARE(rig.chooser.asked[0].defaultName, QStringLiteral("report.html"));
        QCOMPARE(rig.chooser.asked[0].filters, QStringList{rig.text(report_text::kFilterHtml)});
        QCOMPARE(rig.waitText, rig.text(report_text::kPleaseWait));

        const QString path = dir.filePath(QStringLiteral("report.html"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(f.readAll());
        QVERIFY(page.contains(heading));
        QVERIFY(page.contains(QStringLiteral("08:45:00 / 07.03.2024")));
        QVERIFY(page.contains(QStringLiteral("09:45:00 / 07.03.2024")));
        QVERIFY(page.contains(QStringLiteral("10:14:00 / 07.03.2024")));
        QCOMPARE(page.count(QStringLiteral("#8080FF")), 3);

        QCOMPARE(rig.prompter.count(), size_t(1));
        QCOMPARE(rig.prompter.asked()[0].icon, PromptIcon::Question);
        QVERIFY(rig.prompter.asked()[0].text.contains(path));
        QCOMPARE(rig.viewed, QStringList{path});
    }

    // A folder without access: message 85, and the device is not asked.
    void unwritableFileIsReported()
    {
        Rig rig;
        QTemporaryDir dir;
        rig.chooser.answer = FileChoice{dir.filePath(QStringLiteral("gone/report.html")), 0};
        QCOMPARE(runToEnd(rig.services), AlarmLogOutcome::WriteFailed);
        QCOMPARE(rig.prompter.count(), size_t(1));
        // The maker's guess, then the reason the system gave.
        QCOMPARE(
            rig.prompter.asked()[0].text,
            file_error::withReason(rig.text(report_text::kCantCreateReport), ENOENT, rig.language));
        QCOMPARE(rig.link.readCount(), size_t(0));
    }

    // A disk that fills up while the page is written: no report is
    // announced, the operator reads why, and nothing new stands under the
    // name; a report that was there stays as it was.
    void aFullDiskLeavesNoPartReport_data()
    {
        QTest::addColumn<bool>("earlierReport");
        QTest::newRow("new file") << false;
        QTest::newRow("replacing a report") << true;
    }

    void aFullDiskLeavesNoPartReport()
    {
        QFETCH(bool, earlierReport);
        Rig rig;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.html"));
        const QStringList expected = placeEarlierReport(path, earlierReport);
        rig.chooser.answer = FileChoice{path, 0};
        AlarmLogOutcome outcome;
        {
            // Room for the folder check, not for the page.
            FileSizeLimit fullDisk(256);
            outcome = runToEnd(rig.services);
        }
        QCOMPARE(outcome, AlarmLogOutcome::WriteFailed);
        QCOMPARE(rig.prompter.count(), size_t(1));
        QCOMPARE(
            rig.prompter.asked()[0].text,
            file_error::withReason(rig.text(report_text::kCantCreateReport), EFBIG, rig.language));
        QCOMPARE(rig.prompter.asked()[0].icon, PromptIcon::Error);
        QCOMPARE(filesIn(dir), expected);
    }

    void cancelledDialogDoesNothing()
    {
        Rig rig;
        QCOMPARE(runToEnd(rig.services), AlarmLogOutcome::Cancelled);
        QCOMPARE(rig.prompter.count(), size_t(0));
        QCOMPARE(rig.link.readCount(), size_t(0));
    }

    // Cancel in the wait box ends the reading at its next request; no
    // report is left under the name, and a report that was there stays.
    void cancelInTheWaitBoxStopsTheReading_data()
    {
        QTest::addColumn<bool>("earlierReport");
        QTest::newRow("new file") << false;
        QTest::newRow("replacing a report") << true;
    }

    void cancelInTheWaitBoxStopsTheReading()
    {
        QFETCH(bool, earlierReport);
        Rig rig;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.html"));
        const QStringList expected = placeEarlierReport(path, earlierReport);
        rig.chooser.answer = FileChoice{path, 0};
        rig.link.holdReads(true);
        rig.services.onWaitShown = [&](QWidget* box) {
            QVERIFY(rig.link.waitForHeldReads(1));
            auto* cancel = box->findChild<QPushButton*>(QStringLiteral("cancel"));
            QVERIFY(cancel);
            QCOMPARE(cancel->text(), rig.text(report_text::kCancel));
            QTest::mouseClick(cancel, Qt::LeftButton);
            rig.link.holdReads(false);
        };
        QCOMPARE(runToEnd(rig.services), AlarmLogOutcome::Cancelled);
        QCOMPARE(rig.link.readCount(), size_t(1));
        QCOMPARE(rig.prompter.count(), size_t(0));
        QCOMPARE(filesIn(dir), expected);
    }

    // No thread for the reading: the operator is told, the device is not
    // asked, and nothing is left under the name.
    void aWorkerThatCannotStartIsReported()
    {
        Rig rig;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.html"));
        rig.chooser.answer = FileChoice{path, 0};
        rig.services.worker.launcher = [](std::function<void()>) -> std::thread {
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        };
        QCOMPARE(runToEnd(rig.services), AlarmLogOutcome::ThreadFailed);
        QCOMPARE(rig.link.readCount(), size_t(0));
        QCOMPARE(rig.prompter.count(), size_t(1));
        QCOMPARE(rig.prompter.asked()[0].text, rig.text(report_text::kThreadFailed));
        QCOMPARE(rig.prompter.asked()[0].caption, rig.text(report_text::kCaptionError));
        QCOMPARE(rig.prompter.asked()[0].icon, PromptIcon::Error);
        QVERIFY(!QFile::exists(path));
    }

    void viewerShowsTheReport()
    {
        Rig rig;
        rig.settings.nLanguage = 1;
        QTemporaryDir dir;
        rig.chooser.answer = FileChoice{dir.filePath(QStringLiteral("r.html")), 0};
        rig.prompter.queue(PromptAnswer::No);
        QCOMPARE(runToEnd(rig.services), AlarmLogOutcome::Saved);
        const QString path = dir.filePath(QStringLiteral("r.html"));
        CHtmlDialog viewer(nullptr, path, rig.language);
        QCOMPARE(viewer.windowTitle(), QStringLiteral("View alarm history [ %1 ]").arg(path));
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        const QString text = viewer.browser()->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("Event list in device.")),
                 qPrintable(text.left(300)));
        QVERIFY(text.contains(QStringLiteral("Sensor failure level DR")));
        // The view follows the window's size.
        viewer.resize(700, 500);
        QTRY_COMPARE(viewer.browser()->size(), viewer.size());
    }
};

QTEST_MAIN(AlarmLogCommandTest)
#include "alarm_log_command_test.moc"

// Pictures for the documentation, in Russian and English: the export's
// progress dialog and the alarm-log report in its viewer; also writes a
// sample workbook of each language (Table_07032024_<lang>.xls) for a
// spreadsheet program to show. export_screenshots <folder>; not a test.

#include "database/day_export.h"
#include "database/gui/export_progress_dialog.h"
#include "export_fixture.h"
#include "foundation/device_catalogue.h"
#include "foundation/language.h"
#include "monitor/alarm_report.h"
#include "monitor/gui/html_dialog.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Processes events 20 times, up to 10 ms each, so layout and painting after show() are finished
// before the widget is grabbed.
void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Renders the widget into a pixmap, saves it, and prints whether it succeeded.
bool save(QWidget& w, const QString& path)
{
    settle();
    const bool ok = w.grab().save(path);
    QTextStream(stdout) << (ok ? "wrote " : "FAILED ") << path << '\n';
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: export_screenshots <folder>\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir tmp;
    // The alarm list is filled from the catalogue's entries; the report build reads it.
    DeviceCatalogues catalogues;
    const auto alarms = device_catalogue::alarmEntries();
    catalogues.m_arrError.assign(alarms.begin(), alarms.end());
    bool ok = true;
    for (int language : {0, 1}) {
        // Language 0 gives the "ru" pictures and language 1 the "en" ones.
        const QString suffix = language == 1 ? QStringLiteral("en") : QStringLiteral("ru");
        CLanguage lang;
        lang.setLanguage(language);

        ExportProgressDialog progress(lang);
        // A part-way count out of 86400 shows the bar half filled.
        progress.setProgress(41230, 86400);
        progress.show();
        // save runs before && ok, so every picture is still attempted after an earlier failure.
        ok =
            save(progress, folder.filePath(QStringLiteral("export_progress_%1.png").arg(suffix))) &&
            ok;

        alarm_report::ReportFacts facts;
        facts.now = QDateTime(QDate(2024, 3, 7), QTime(10, 15, 42));
        facts.firmwareVersion = 7;
        facts.deviceAddress = 1;
        facts.deviceEvents = {{5, 3, 0, 90}, {4, 16, 0, 600}, {3, 0, 0, alarm_report::kUnknownAge}};
        AlarmRow row;
        row.codeText = QStringLiteral("4");
        row.name = device_catalogue::namePart(lang.GetString(255));
        row.value = QStringLiteral("------");
        row.time = QStringLiteral("10:14:03");
        row.date = QStringLiteral("07.03.2024");
        facts.alarmRows = {row};
        const QString page = tmp.filePath(QStringLiteral("report_%1.html").arg(suffix));
        alarm_report::writeReport(
            page, alarm_report::build(alarm_report::loadTemplate(languageOf(language)), facts,
                                      catalogues, lang));
        CHtmlDialog viewer(nullptr, page, lang);
        viewer.resize(760, 560);
        viewer.show();
        ok =
            save(viewer, folder.filePath(QStringLiteral("report_viewer_%1.png").arg(suffix))) && ok;

        // The same temporary day file is rewritten in each pass with 40 records.
        const QString day = tmp.filePath(QStringLiteral("07032024.db"));
        export_fixture::writeDayFile(day, 40);
        const QString book = folder.filePath(QStringLiteral("Table_07032024_%1.xls").arg(suffix));
        // The export runs directly here, with no worker or dialogs, and counts only if it ends as
        // Written.
        ok = day_export::run({day, book, WorkbookFormat::Xls, day_export::headerTexts(lang), {}})
                     .status == day_export::Status::Written &&
             ok;
    }
    // 0 only when every picture and both workbooks were written.
    return ok ? 0 : 1;
}

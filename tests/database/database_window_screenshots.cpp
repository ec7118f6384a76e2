// Pictures of the database window for the documentation, in Russian and
// English: a full fixture day with three series, once in cursor mode over
// the whole day and once zoomed to an afternoon hour with its event.
// database_window_screenshots <folder>; not a test.

#include "database/gui/database_window.h"
#include "database/gui/plot_widget.h"
#include "database/recorder.h"
#include "day_fixture.h"
#include "foundation/language.h"
#include "foundation/settings_record.h"
#include "memory_profile_store.h"
#include "support/scripted_colour_chooser.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Builds one database window over a temporary folder of three day files, loads the newest, picks
// three series and saves two grabs whose names carry a language suffix. Returns false as soon as a
// day file cannot be written or a picture cannot be saved. Language 0 gives the _ru suffix; any
// other value gives _en.
bool shoot(const QString& folder, int language)
{
    QTemporaryDir dir;
    // Only the 12 December file holds the full fixture day; the other two hold one record each, so
    // the list has more than one row to show.
    if (!writeDayFile(dir.filePath("12122026.db"), {12, 12, 2026}, fullDayRecords()) ||
        !writeDayFile(dir.filePath("11122026.db"), {11, 12, 2026}, {dayRecord(6, 0, 0)}) ||
        !writeDayFile(dir.filePath("10122026.db"), {10, 12, 2026}, {dayRecord(0, 0, 1)}))
        return false;
    _tagSTRUCT_SETTINGS settings{};
    LoadDefaultSettings(settings);
    CLanguage lang;
    lang.setLanguage(language);
    ScriptedPrompter prompter;
    MemoryProfileStore profile;
    ScriptedColourChooser colors;
    LiveValues live;
    RecorderShared shared(live);
    // Recording is marked as on, so the record buttons appear in their recording state in the
    // pictures.
    shared.recordControl.store(record_control::kRecord);
    CDataDlg dlg(DataDlgServices{settings, lang, prompter, profile, colors, shared, dir.path()});
    dlg.show();
    // The folder is read on a worker, so the events are pumped for up to 20 s until the list is
    // filled before row 0 is selected.
    QDeadlineTimer listed(20000);
    while (dlg.isRefreshing() && !listed.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    auto* files = dlg.findChild<QTableWidget*>(QStringLiteral("ctl%1").arg(CDataDlg::kFileList));
    files->selectRow(0);
    dlg.LoadDayFile();
    QDeadlineTimer deadline(20000);
    while (dlg.isLoading() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Series indices. Each combo shows series k at index k + 1 because entry 0 stands for no
    // series.
    const int series[] = {5, 6, 9};
    for (int k = 0; k < 3; ++k)
        dlg.findChild<QComboBox*>(QStringLiteral("ctl%1").arg(CDataDlg::kSeriesList1 + k))
            ->setCurrentIndex(series[k] + 1);
    PlotView& v = dlg.plot()->view();
    v.plotMode = PlotMode::Cursor;
    // Cursor placed 23 time divisions to the right of the plot's left edge, at height 150.
    v.cursorPoint = QPoint(v.plotLeft() + 23 * v.pixelsPerTimeDivision(), 150);
    QCoreApplication::processEvents();
    const QString suffix = language == 0 ? QStringLiteral("_ru") : QStringLiteral("_en");
    if (!dlg.content()->grab().save(folder + "/database_cursor" + suffix + ".png"))
        return false;

    auto* events = dlg.findChild<QTableWidget*>(QStringLiteral("ctl%1").arg(CDataDlg::kEventList));
    events->selectRow(1);
    // Zooms to 16:00 to 17:30 by turning seconds of the day into pixels. The cursor at 61000 s is
    // 16:56:40, inside that span.
    v.ZoomToRange(v.timeToX(16 * 3600), v.timeToX(17 * 3600 + 1800));
    v.plotMode = PlotMode::Cursor;
    v.cursorPoint = QPoint(v.timeToX(61000), 110);
    // After the view is changed directly, the background and the series are redrawn by hand before
    // the grab.
    dlg.plot()->DrawBackground();
    dlg.plot()->RedrawSeries();
    QCoreApplication::processEvents();
    return dlg.content()->grab().save(folder + "/database_zoom" + suffix + ".png");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The output folder is the first argument, or the current folder when none is given, and it is
    // created if it is missing.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    // Russian first, then English. The first failure ends the program with exit code 1.
    for (const int language : {0, 1}) {
        if (!shoot(folder, language)) {
            QTextStream(stderr) << "could not make the pictures\n";
            return 1;
        }
    }
    return 0;
}

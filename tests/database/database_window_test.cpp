// The database window offscreen: a fixture day loaded and plotted, series
// choices and maximum edits, zoom by buttons and wheel, an event centring
// the plot, the recording options, the record buttons against a recorder on
// a fake clock, deletion while recording and the remembered view.

#include "database/data_view_prefs.h"
#include "database/database_options.h"
#include "database/database_text.h"
#include "database/gui/database_window.h"
#include "database/gui/plot_widget.h"
#include "database/recorder.h"
#include "day_fixture.h"
#include "foundation/language.h"
#include "foundation/settings_record.h"
#include "memory_profile_store.h"
#include "support/fake_clock.h"
#include "support/scripted_colour_chooser.h"
#include "support/scripted_prompter.h"
#include "widgets/icon_button.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <thread>

namespace {

using namespace database_text;

// A profile store on which every read finds nothing and every write fails. It drives the window's
// failed-save message.
class FailingProfile final : public ProfileStore
{
public:
    std::optional<QByteArray> readBinary(const QString&, const QString&) override { return {}; }
    bool writeBinary(const QString&, const QString&, const QByteArray&) override { return false; }
};

// Series indices used throughout the tests. A series combo shows series k at index k + 1, and
// index 0 clears the choice.
constexpr int kCurrentL1 = 5;
constexpr int kVoltageL1 = 9;

// One window over a fresh folder, recording on a fake clock.
struct Rig
{
    // language goes to the language object as it is: 1 gives the English texts the tests compare
    // against, and 0 gives the Russian ones. A non-null profileOverride replaces the in-memory
    // store for the window, and the caller keeps it alive for as long as the rig.
    explicit Rig(int language = 1, ProfileStore* profileOverride = nullptr)
    {
        LoadDefaultSettings(settings);
        lang.setLanguage(language);
        profilePtr = profileOverride ? profileOverride : &profile;
    }
    // Builds the window from the rig's members, so the settings, language and day files must be
    // ready beforehand. It waits up to 10 s for the first folder read, so files() is filled on
    // return.
    CDataDlg& build()
    {
        const DataDlgServices services{settings, lang,   prompter,  *profilePtr,
                                       colors,   shared, dir.path()};
        dlg = std::make_unique<CDataDlg>(services);
        // The folder is read on the loader's worker.
        QTest::qWaitFor([this] { return !dlg->isRefreshing(); }, 10000);
        return *dlg;
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Every control is found by the object name "ctl" followed by its id, the same scheme the
    // other database tests use.
    template <class T> T* control(int id) const
    {
        return dlg->findChild<T*>(QStringLiteral("ctl%1").arg(id));
    }
    QTableWidget* files() const { return control<QTableWidget>(CDataDlg::kFileList); }
    QTableWidget* events() const { return control<QTableWidget>(CDataDlg::kEventList); }
    PlotView& view() const { return dlg->plot()->view(); }
    // Selects the row, starts the load and waits up to 10 s for the worker. Returns false when
    // LoadDayFile refuses or the wait runs out; a corrupt file still returns true and shows up
    // only as a prompt.
    bool load(int row)
    {
        files()->selectRow(row);
        if (!dlg->LoadDayFile())
            return false;
        return QTest::qWaitFor([this] { return !dlg->isLoading(); }, 10000);
    }
    void click(int id) const { QTest::mouseClick(control<QWidget>(id), Qt::LeftButton); }
    // The enabled state of Record, Pause and Stop, in that order.
    RecordButtons buttons() const
    {
        return {control<CIconButton>(CDataDlg::kRecord)->isEnabled(),
                control<CIconButton>(CDataDlg::kPause)->isEnabled(),
                control<CIconButton>(CDataDlg::kStop)->isEnabled()};
    }

    QTemporaryDir dir;
    _tagSTRUCT_SETTINGS settings{};
    CLanguage lang;
    ScriptedPrompter prompter;
    MemoryProfileStore profile;
    // Points at profile or at the override; it is set in the constructor and is not null
    // afterwards.
    ProfileStore* profilePtr = nullptr;
    ScriptedColourChooser colors;
    LiveValues live;
    // Shared by the window and by any recorder a test builds; it holds the record control bits and
    // the interval.
    RecorderShared shared{live};
    // Resetting it destroys the window, which is how a test sees what the window writes when it
    // goes away.
    std::unique_ptr<CDataDlg> dlg;
};

} // namespace

class DataDlgTest : public QObject
{
    Q_OBJECT
private slots:
    void loadsADayAndPlotsTwoSeries();
    void zoomsWithButtonsAndWheel();
    void eventDoubleClickCentresThePlot();
    void maximumEditsHighlightTypedMaxima();
    void intervalEditClampsAndRejectsText_data();
    void intervalEditClampsAndRejectsText();
    void saveWritesOptionsOrSaysItFailed();
    void recordButtonsDriveTheRecorder();
    void recorderThreadUpdatesTheButtons();
    void deleteAllWhileRecordingReportsTodayOnce();
    void remembersSeriesChoicesAcrossOpenings();
    void closeOnlyHides();
    void everyControlTellsAScreenReaderWhatItIs();
    void staysUsableBesideAModalOwner();
    void scrollsWhenSmallerThanItsDesign();
    void calendarMarksDaysWithFilesAndLoadsOne();
    void listIsReadWhileTheWindowGoesOn();
    void showsStoredOptionsBeforeTheRecorderReadsThem();
    void followsADayWhileItIsRecorded();
    void readsOutEachSeriesAtTheCursorsTime();
    void exportsTheVisibleSpan();
    void aFileClaimingMoreThanADayLoadsADayAndSaysSo();
};

void DataDlgTest::loadsADayAndPlotsTwoSeries()
{
    Rig rig;
    const auto day = fullDayRecords();
    // Day 12 holds the full fixture day and day 11 only a header. The list shows 12122026.db in
    // row 0.
    QVERIFY(writeDayFile(rig.path("12122026.db"), {12, 12, 2026}, day));
    QVERIFY(writeDayFile(rig.path("11122026.db"), {11, 12, 2026}));
    CDataDlg& dlg = rig.build();
    QCOMPARE(rig.files()->rowCount(), 2);
    QCOMPARE(rig.files()->item(0, 0)->text(), QStringLiteral("12122026.db"));
    // Delete stays off until a row is chosen; choosing one turns on both Delete and Export.
    QVERIFY(!rig.control<QPushButton>(CDataDlg::kDelete)->isEnabled());
    rig.files()->selectRow(0);
    QVERIFY(rig.control<QPushButton>(CDataDlg::kDelete)->isEnabled());
    QVERIFY(rig.control<QPushButton>(CDataDlg::kExport)->isEnabled());

    QVERIFY(rig.load(0));
    QCOMPARE(rig.view().caption, QStringLiteral("File: 12122026.db"));
    QCOMPARE(rig.events()->rowCount(), 2);
    QCOMPARE(rig.events()->item(0, 1)->text(), QStringLiteral("08:20:00"));
    // Nothing was chosen: the day opens with the phase currents, their
    // average and the tank's bottom-level sensor, drawn.
    for (int k = 0; k < CDataDlg::kSeriesCount; ++k)
        QCOMPARE(rig.control<QComboBox>(CDataDlg::kSeriesList1 + k)->currentIndex(),
                 data_view_prefs::kFirstView[size_t(k)] + 1);
    QVERIFY(dlg.plot()->linesDrawn() > 0);
    QCOMPARE(rig.view().dayDate, std::optional<DayDate>(DayDate{12, 12, 2026}));

    // Clears series 3 onwards, so only the two chosen below are drawn.
    for (int k = 2; k < CDataDlg::kSeriesCount; ++k)
        rig.control<QComboBox>(CDataDlg::kSeriesList1 + k)->setCurrentIndex(0);
    rig.control<QComboBox>(CDataDlg::kSeriesList1)->setCurrentIndex(kCurrentL1 + 1);
    rig.control<QComboBox>(CDataDlg::kSeriesList1 + 1)->setCurrentIndex(kVoltageL1 + 1);
    QVERIFY(rig.control<QLineEdit>(CDataDlg::kMaxEdit1)->isEnabled());
    QVERIFY(!rig.control<QLineEdit>(CDataDlg::kMaxEdit1 + 2)->isEnabled());
    // The current's maximum is shown divided by its divisor of 10, so 336 appears as 33.6. The
    // voltage maximum of 233 is compared raw.
    QCOMPARE(rig.control<QLineEdit>(CDataDlg::kMaxEdit1)->text(), QStringLiteral("33.6"));
    QCOMPARE(rig.view().seriesDivisor[0], 10);
    QCOMPARE(rig.view().seriesMax[1], 233);
    // Two series, a line per pixel column at most, not 86,400 segments each.
    QVERIFY(dlg.plot()->naiveSegments() > 170000);
    QVERIFY(dlg.plot()->linesDrawn() < 5000);

    // A file that turned bad since it was listed: the operator is told, the
    // plot keeps the day it shows.
    QFile::resize(rig.path("11122026.db"), 20);
    // The load itself still returns true; the failure shows only as the single prompt, and the
    // plot keeps 12122026.db.
    QVERIFY(rig.load(1));
    QCOMPARE(rig.prompter.count(), size_t(1));
    QCOMPARE(rig.prompter.asked()[0].text, QStringLiteral("File \"11122026.db\" is corrupt."));
    QCOMPARE(rig.view().caption, QStringLiteral("File: 12122026.db"));
    QVERIFY(dlg.plot()->linesDrawn() > 0);
    // Written again as a header-only day for the next load.
    QVERIFY(writeDayFile(rig.path("11122026.db"), {11, 12, 2026}));

    // The header-only day: no records, no events, no scale.
    QVERIFY(rig.load(1));
    QCOMPARE(rig.events()->rowCount(), 0);
    // With no records, the scale maximum is 0 and no line is drawn.
    QCOMPARE(rig.view().seriesMax[0], 0);
    QCOMPARE(dlg.plot()->linesDrawn(), uint64_t(0));
}

void DataDlgTest::zoomsWithButtonsAndWheel()
{
    Rig rig;
    QVERIFY(writeDayFile(rig.path("12122026.db"), {12, 12, 2026}, fullDayRecords()));
    rig.build();
    QVERIFY(rig.load(0));
    PlotView& v = rig.view();
    QCOMPARE(v.plotMode, PlotMode::Zoom);

    // A left click on the plot zooms in at the point.
    CGraphMix* plot = rig.dlg->plot();
    // A click halfway along the first 60 time divisions, inside the plot. In Zoom mode it narrows
    // the 86400 s day by plot::kZoomFactor.
    QTest::mouseClick(plot, Qt::LeftButton, {},
                      QPoint(v.plotLeft() + 60 * v.pixelsPerTimeDivision() / 2, 50));
    // The span is a double, so it is compared with a tolerance.
    QVERIFY(qAbs(v.viewEnd() - v.viewStart() - 86400 / plot::kZoomFactor) < 1e-6);

    rig.click(CDataDlg::kWholeDay);
    QCOMPARE(v.viewEnd() - v.viewStart(), 86400.0);

    // Ctrl + wheel away from the user zooms in, towards zooms out; the
    // bare wheel scrolls.
    auto wheel = [&](int delta, Qt::KeyboardModifiers keys) {
        const QPointF at(v.plotLeft() + 10, 60);
        QWheelEvent e(at, plot->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, keys,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(plot, &e);
    };
    wheel(120, Qt::ControlModifier);
    wheel(120, Qt::ControlModifier);
    const double zoomed = v.viewEnd() - v.viewStart();
    QVERIFY(qAbs(zoomed - 86400 / (plot::kZoomFactor * plot::kZoomFactor)) < 1e-6);
    // A bare notch towards the user scrolls to later times, so the start leaves 0. Back then moves
    // it earlier, and Forward later again.
    wheel(-120, Qt::NoModifier);
    QVERIFY(v.viewStart() > 0);
    const double start = v.viewStart();
    rig.click(CDataDlg::kBack);
    QVERIFY(v.viewStart() < start);
    rig.click(CDataDlg::kForward);
    QVERIFY(v.viewStart() > start);
    wheel(-120, Qt::ControlModifier);
    QVERIFY(v.viewEnd() - v.viewStart() > zoomed);
    // Shift with a turn away is not taken as a zoom in: the span stays wider than zoomed.
    wheel(120, Qt::ShiftModifier);
    QVERIFY(v.viewEnd() - v.viewStart() > zoomed);

    // The mode buttons.
    rig.click(CDataDlg::kCursor);
    QCOMPARE(v.plotMode, PlotMode::Cursor);
    // Switching to Cursor mode puts the cursor at (100, 100).
    QCOMPARE(v.cursorPoint, QPoint(100, 100));
    rig.click(CDataDlg::kBoxZoom);
    QCOMPARE(v.plotMode, PlotMode::BoxZoom);
}

void DataDlgTest::eventDoubleClickCentresThePlot()
{
    Rig rig;
    // Only the 07:30 record carries alarm 4, so exactly one event row is listed.
    QVERIFY(
        writeDayFile(rig.path("12122026.db"), {12, 12, 2026},
                     {dayRecord(7, 0, 0), dayRecord(7, 30, 0, true, {}, {4}), dayRecord(8, 0, 0)}));
    rig.build();
    QVERIFY(rig.load(0));
    QCOMPARE(rig.events()->rowCount(), 1);
    QCOMPARE(rig.events()->item(0, 1)->text(), QStringLiteral("07:30:00"));
    QTableWidget* events = rig.events();
    // A ten-minute window: one pixel is less than a second.
    rig.view().setView(40000, 40600);
    emit events->cellDoubleClicked(0, 1);
    // 07:30 is 27000 s; the 600 s view centred on it starts 300 s earlier, at 26700.
    QCOMPARE(rig.view().viewStart(), 27000.0 - 300);
    QCOMPARE(rig.view().plotMode, PlotMode::Cursor);
    QCOMPARE(rig.view().cursorTimeText(), QStringLiteral("07:30:00"));

    // A text that is no time does nothing.
    const double start = rig.view().viewStart();
    // 25:00:00 is past the end of a day, so it is not read as a time and the view stays where it
    // was.
    events->item(0, 1)->setText(QStringLiteral("25:00:00"));
    emit events->cellDoubleClicked(0, 1);
    QCOMPARE(rig.view().viewStart(), start);
}

void DataDlgTest::maximumEditsHighlightTypedMaxima()
{
    Rig rig;
    // Two records for current L1, raw 120 and 157. With a divisor of 10, the edit shows 15.7.
    QVERIFY(writeDayFile(rig.path("12122026.db"), {12, 12, 2026},
                         {dayRecord(9, 0, 0, true, {{kCurrentL1, 120}}),
                          dayRecord(9, 0, 1, true, {{kCurrentL1, 157}})}));
    rig.build();
    QVERIFY(rig.load(0));
    rig.control<QComboBox>(CDataDlg::kSeriesList1)->setCurrentIndex(kCurrentL1 + 1);
    QLineEdit* edit = rig.control<QLineEdit>(CDataDlg::kMaxEdit1);
    QCOMPARE(edit->text(), QStringLiteral("15.7"));

    auto type = [&](const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    // Typing 20 sets the raw maximum to 200 and highlights the edit, because the value differs
    // from the data's maximum. Typing 15.7 again restores 157 and clears the highlight.
    type(QStringLiteral("20"));
    QCOMPARE(rig.view().seriesMax[0], 200);
    QVERIFY(edit->property("highlighted").toBool());
    QCOMPARE(edit->palette().color(QPalette::Base), QColor(0xFF, 0x78, 0x2D));
    type(QStringLiteral("15.7"));
    QCOMPARE(rig.view().seriesMax[0], 157);
    QVERIFY(!edit->property("highlighted").toBool());

    // What cannot be a number is not taken as it is typed.
    type(QStringLiteral("x"));
    QCOMPARE(edit->text(), QStringLiteral("15.7"));
    QCOMPARE(rig.prompter.count(), size_t(0));
    // A sign alone may still become one: nothing said until the field is
    // left, then once, in the operator's language, the value kept.
    type(QStringLiteral("-"));
    QCOMPARE(edit->text(), QStringLiteral("-"));
    QCOMPARE(rig.prompter.count(), size_t(0));
    QCOMPARE(rig.view().seriesMax[0], 157);
    // Leaving the field twice must still give a single prompt. The edit then shows the kept 15.7
    // again and the maximum stays 157.
    for (int leave = 0; leave < 2; ++leave) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &out);
    }
    QCOMPARE(rig.prompter.count(), size_t(1));
    QCOMPARE(rig.prompter.asked()[0].text, QStringLiteral("Enter a number."));
    QCOMPARE(rig.view().seriesMax[0], 157);
    QCOMPARE(edit->text(), QStringLiteral("15.7"));
}

void DataDlgTest::intervalEditClampsAndRejectsText_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("typed"); // "" empties the field
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("message");
    // Each row holds the language, the text typed over the selected 1, what the field shows after
    // it is left, and the expected prompt, which is empty for none. 0 is raised to 1 and 90000 is
    // lowered to 86400, the seconds in a day.
    QTest::addRow("zero") << 1 << "0"
                          << "1"
                          << "";
    QTest::addRow("beyond a day") << 1 << "90000"
                                  << "86400"
                                  << "";
    QTest::addRow("minute") << 1 << "60"
                            << "60"
                            << "";
    // Letters cannot be typed at all.
    QTest::addRow("letters") << 1 << "x"
                             << "1"
                             << "";
    // The letter is dropped as it is typed, leaving the digits 15.
    QTest::addRow("digits among letters") << 1 << "1x5"
                                          << "15"
                                          << "";
    // An emptied field is reported once, when it is left.
    QTest::addRow("emptied, English") << 1 << ""
                                      << "1"
                                      << "Enter a positive whole number.";
    QTest::addRow("emptied, Russian")
        << 0 << ""
        << "1" << QStringLiteral("Введите положительное целое число.");
}

void DataDlgTest::intervalEditClampsAndRejectsText()
{
    QFETCH(int, language);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    Rig rig(language);
    rig.build();
    QLineEdit* edit = rig.control<QLineEdit>(CDataDlg::kInterval);
    QCOMPARE(edit->text(), QStringLiteral("1"));
    edit->selectAll();
    if (typed.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, typed);
    // Nothing is said while typing.
    QCOMPARE(rig.prompter.count(), size_t(0));
    // Save turns on for every row except the emptied field and x, the two that leave no new value
    // in the field; 0 and 90000 are taken before they are clamped.
    const bool taken = !typed.isEmpty() && typed != "x";
    QCOMPARE(rig.control<QPushButton>(CDataDlg::kSave)->isEnabled(), taken);
    // Two focus-outs: the clamp or the prompt must happen on the first and not again on the
    // second.
    for (int leave = 0; leave < 2; ++leave) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &out);
    }
    QCOMPARE(edit->text(), shown);
    QCOMPARE(rig.prompter.count(), size_t(message.isEmpty() ? 0 : 1));
    if (!message.isEmpty())
        QCOMPARE(rig.prompter.asked()[0].text, message);
}

void DataDlgTest::saveWritesOptionsOrSaysItFailed()
{
    {
        Rig rig;
        rig.build();
        QLineEdit* edit = rig.control<QLineEdit>(CDataDlg::kInterval);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("30"));
        // The colour chooser will answer 0x00112233 when the third swatch is clicked.
        rig.colors.answers = {0x00112233};
        rig.click(CDataDlg::kSwatch1 + 2);
        rig.control<QCheckBox>(CDataDlg::kAutoRecord)->click();
        rig.click(CDataDlg::kSave);
        // Save turns itself off once the options are written, until the next change.
        QVERIFY(!rig.control<QPushButton>(CDataDlg::kSave)->isEnabled());
        DatabaseOptions saved = database_options::load(rig.profile);
        QCOMPARE(saved.interval, 30u);
        QCOMPARE(saved.autoRecord, 1u);
        QCOMPARE(saved.seriesColors[2], 0x00112233u);
        // The recorder's shared interval takes the saved 30 at once, without waiting for a
        // recorder to read the profile.
        QCOMPARE(rig.shared.interval(), 30u);
    }
    {
        // An emptied interval is not saved: told once, the last interval
        // shown again, nothing written.
        Rig rig;
        rig.build();
        // Auto-record is toggled so that Save has a change to write; then the interval is emptied,
        // which must stop the save.
        rig.control<QCheckBox>(CDataDlg::kAutoRecord)->click();
        QLineEdit* edit = rig.control<QLineEdit>(CDataDlg::kInterval);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        rig.click(CDataDlg::kSave);
        QCOMPARE(rig.prompter.count(), size_t(1));
        QCOMPARE(rig.prompter.asked()[0].text, QStringLiteral("Enter a positive whole number."));
        QCOMPARE(edit->text(), QStringLiteral("1"));
        // No write: the check on the interval stops Save before the profile is touched, and Save
        // stays enabled.
        QCOMPARE(rig.profile.writes(), 0);
        QVERIFY(rig.control<QPushButton>(CDataDlg::kSave)->isEnabled());
    }
    // With a profile whose writes fail, Save shows the failure message and stays enabled so it can
    // be tried again.
    FailingProfile failing;
    Rig rig(1, &failing);
    rig.build();
    rig.control<QCheckBox>(CDataDlg::kAutoRecord)->click();
    rig.click(CDataDlg::kSave);
    QCOMPARE(rig.prompter.count(), size_t(1));
    QCOMPARE(rig.prompter.asked()[0].text, QStringLiteral("The failed save."));
    QVERIFY(rig.control<QPushButton>(CDataDlg::kSave)->isEnabled());
}

void DataDlgTest::recordButtonsDriveTheRecorder()
{
    Rig rig;
    FakeClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)));
    LinkValues link;
    AlarmFlags alarms;
    // A recorder on a fake clock at 10:00 on 12 December 2026, sharing the record control and the
    // profile with the window.
    Recorder recorder(rig.shared, clock, rig.prompter, rig.profile, rig.lang, rig.dir.path(), link,
                      alarms, DayFileWriter::Durability::NoFlush);
    CDataDlg& dlg = rig.build();
    // Not recording: only Record is enabled.
    QCOMPARE(rig.buttons(), (RecordButtons{true, false, false}));

    rig.click(CDataDlg::kRecord);
    QCOMPARE(rig.buttons(), (RecordButtons{false, true, true}));
    // While recording, the list timer runs with the record delay so that the day file the recorder
    // creates gets listed.
    QCOMPARE(dlg.listTimer()->interval(), CDataDlg::kRecordListDelayMs);
    QVERIFY(dlg.listTimer()->isActive());
    // The recorder's next pass creates today's file; the timer lists it.
    for (int i = 0; i < 3; ++i)
        QVERIFY(recorder.runPass());
    QVERIFY(recorder.hasOpenFile());
    QCOMPARE(rig.files()->rowCount(), 0);
    // The timer's timeout is invoked directly instead of being waited for; the folder is then read
    // on the worker, hence QTRY.
    QMetaObject::invokeMethod(dlg.listTimer(), "timeout", Qt::DirectConnection);
    QTRY_COMPARE(rig.files()->rowCount(), 1);
    QCOMPARE(rig.files()->item(0, 0)->text(), QStringLiteral("12122026.db"));

    rig.click(CDataDlg::kPause);
    // Paused: Record and Stop are off and Pause stays on to resume. The control holds both bits,
    // and the list timer goes back to the normal delay.
    QCOMPARE(rig.buttons(), (RecordButtons{false, true, false}));
    QCOMPARE(rig.shared.recordControl.load(), record_control::kRecord | record_control::kPause);
    QCOMPARE(dlg.listTimer()->interval(), CDataDlg::kListDelayMs);
    rig.click(CDataDlg::kPause);
    QCOMPARE(rig.buttons(), (RecordButtons{false, true, true}));
    rig.click(CDataDlg::kStop);
    QCOMPARE(rig.buttons(), (RecordButtons{true, false, false}));
    QCOMPARE(rig.shared.recordControl.load(), 0u);
    // After Stop, the next pass closes the open file.
    QVERIFY(recorder.runPass());
    QVERIFY(!recorder.hasOpenFile());
}

void DataDlgTest::recorderThreadUpdatesTheButtons()
{
    Rig rig;
    rig.shared.recordControl.store(record_control::kRecord);
    rig.build();
    QCOMPARE(rig.buttons(), (RecordButtons{false, true, true}));
    // The recorder switches off after an error, on its own thread.
    std::thread recorder([&] {
        rig.shared.recordControl.store(0);
        rig.shared.UpdateRecordButtons();
    });
    recorder.join();
    QTRY_COMPARE(rig.buttons(), (RecordButtons{true, false, false}));
}

void DataDlgTest::deleteAllWhileRecordingReportsTodayOnce()
{
    Rig rig;
    // Days 1 to 3 with one record each; the names come from day_file::fileName.
    for (int d = 1; d <= 3; ++d)
        QVERIFY(writeDayFile(rig.path(day_file::fileName({uint16_t(d), 12, 2026})),
                             {uint16_t(d), 12, 2026}, {dayRecord(1, 0, 0)}));
    // Today's file is kept open by a writer, and the window refuses to delete it as the file being
    // recorded.
    DayFileWriter today(DayFileWriter::Durability::NoFlush);
    QCOMPARE(today.open(rig.path("12122026.db"), {12, 12, 2026}),
             DayFileWriter::OpenResult::Created);
    rig.build();
    // Four rows; row 1 is 03122026.db, whose day is loaded before the delete.
    QCOMPARE(rig.files()->rowCount(), 4);
    QVERIFY(rig.load(1));
    // Yes answers the delete-all question, which is the first prompt. The second prompt is the
    // single refusal for today's file.
    rig.prompter.queue(PromptAnswer::Yes);
    rig.click(CDataDlg::kDeleteAll);
    QCOMPARE(rig.files()->rowCount(), 1);
    QCOMPARE(rig.files()->item(0, 0)->text(), QStringLiteral("12122026.db"));
    const auto asked = rig.prompter.asked();
    QCOMPARE(asked.size(), size_t(2));
    QCOMPARE(asked[1].text,
             QStringLiteral("Cant delete file 12122026.db.\r\nReason: this file is being recorded "
                            "now. Stop the recording with the Stop button, then delete the file."));
    // The loaded day stays on the plot.
    QCOMPARE(rig.view().caption, QStringLiteral("File: 03122026.db"));
}

void DataDlgTest::remembersSeriesChoicesAcrossOpenings()
{
    Rig rig;
    rig.build();
    rig.control<QComboBox>(CDataDlg::kSeriesList1 + 1)->setCurrentIndex(kVoltageL1 + 1);
    rig.click(CDataDlg::kVisible1 + 1);
    rig.control<QSlider>(CDataDlg::kLineWidth)->setValue(3);
    rig.colors.answers = {0x00445566};
    rig.click(CDataDlg::kSwatch1 + 4);
    // Four changes, no write yet: the view is written after a pause ...
    QCOMPARE(rig.profile.writes(), 0);
    QVERIFY(rig.dlg->viewSaveTimer()->isActive());
    QCOMPARE(rig.dlg->viewSaveTimer()->interval(), CDataDlg::kViewSaveDelayMs);
    QMetaObject::invokeMethod(rig.dlg->viewSaveTimer(), "timeout", Qt::DirectConnection);
    QCOMPARE(rig.profile.writes(), 1);
    // ... or when the window is hidden, once, and only when it changed.
    rig.dlg->ShowWindow();
    rig.click(CDataDlg::kVisible1 + 1);
    rig.click(CDataDlg::kVisible1 + 1);
    QCOMPARE(rig.profile.writes(), 1);
    rig.click(CDataDlg::kClose);
    QCOMPARE(rig.profile.writes(), 2);
    rig.dlg->ShowWindow();
    rig.dlg->hide();
    QCOMPARE(rig.profile.writes(), 2);
    rig.control<QSlider>(CDataDlg::kLineWidth)->setValue(4);
    rig.control<QSlider>(CDataDlg::kLineWidth)->setValue(3);
    // Destroying the window writes the pending view as well.
    rig.dlg.reset();
    QCOMPARE(rig.profile.writes(), 3);

    // A new window over the same profile brings back all four choices, and the scale takes the
    // voltage series for slot 2.
    rig.build();
    QCOMPARE(rig.control<QComboBox>(CDataDlg::kSeriesList1 + 1)->currentIndex(), kVoltageL1 + 1);
    QVERIFY(!rig.control<QCheckBox>(CDataDlg::kVisible1 + 1)->isChecked());
    QVERIFY(!rig.view().seriesVisible[1]);
    QCOMPARE(rig.view().lineWidth, 3);
    QCOMPARE(rig.view().seriesColor[4], 0x00445566u);
    QCOMPARE(rig.dlg->scale().selection[1], kVoltageL1);
}

void DataDlgTest::closeOnlyHides()
{
    Rig rig;
    CDataDlg& dlg = rig.build();
    dlg.ShowWindow();
    QVERIFY(dlg.isVisible());
    // close() may return false or simply hide; either way the window ends up hidden and can still
    // be used afterwards.
    QVERIFY(dlg.close() == false || !dlg.isVisible());
    QVERIFY(!dlg.isVisible());
    rig.click(CDataDlg::kClose); // on a hidden window: stays hidden
    dlg.ShowWindow();
    QVERIFY(dlg.isVisible());
    rig.click(CDataDlg::kClose);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Data base HLC-20"));
}

namespace {
// Counts the blocks a modal window puts on the watched one.
class BlockWatch : public QObject
{
public:
    // Counts WindowBlocked events and passes every event on unchanged.
    int blocked = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::WindowBlocked)
            ++blocked;
        return false;
    }
};
} // namespace

// Every control a screen reader can land on says what it is, in the
// window's language. A list's name is read from its chosen item on Linux,
// so its description says which list it is.
void DataDlgTest::everyControlTellsAScreenReaderWhatItIs()
{
    // Runs for both languages, 0 then 1, so that every name is checked in each.
    for (int language : {0, 1}) {
        Rig rig(language);
        CDataDlg& dlg = rig.build();
        dlg.ShowWindow();
        for (QWidget* w : dlg.findChildren<QWidget*>()) {
            // Hidden widgets and table headers are skipped.
            if (!w->isVisible() || qobject_cast<QHeaderView*>(w))
                continue;
            const bool control = qobject_cast<QAbstractButton*>(w) ||
                                 qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
                                 qobject_cast<QSlider*>(w) ||
                                 qobject_cast<QAbstractItemView*>(w);
            // Widgets inside a combo box, such as its popup list, are skipped because the combo
            // itself is checked.
            if (!control || qobject_cast<QComboBox*>(w->parentWidget()))
                continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            QVERIFY2(a && !a->text(QAccessible::Name).isEmpty(),
                     qPrintable(QStringLiteral("%1 %2 in %3")
                                    .arg(QString::fromLatin1(w->metaObject()->className()),
                                         w->objectName(), w->parentWidget()->objectName())));
            // For a combo, the description must equal its accessible name, so a screen reader can
            // tell which list it is on.
            if (auto* list = qobject_cast<QComboBox*>(w))
                QCOMPARE(a->text(QAccessible::Description), list->accessibleName());
        }
    }
}

void DataDlgTest::staysUsableBesideAModalOwner()
{
    // The main window runs modally; its database window is still usable.
    QDialog owner;
    owner.setWindowModality(Qt::ApplicationModal);
    owner.show();
    Rig rig;
    LoadDefaultSettings(rig.settings);
    const DataDlgServices services{rig.settings, rig.lang,   rig.prompter,  rig.profile,
                                   rig.colors,   rig.shared, rig.dir.path()};
    // With the modal dialog as its owner, the database window is not blocked and is not made a
    // child of the owner.
    CDataDlg dlg(services, &owner);
    BlockWatch watch;
    dlg.installEventFilter(&watch);
    dlg.ShowWindow();
    QCoreApplication::processEvents();
    QVERIFY(dlg.isVisible());
    QCOMPARE(watch.blocked, 0);
    QVERIFY(!owner.findChild<CDataDlg*>());

    // Without its owner it would be blocked: the watch sees it.
    CDataDlg stray(services);
    BlockWatch strayWatch;
    stray.installEventFilter(&strayWatch);
    stray.ShowWindow();
    QCoreApplication::processEvents();
    QCOMPARE(strayWatch.blocked, 1);
}

void DataDlgTest::scrollsWhenSmallerThanItsDesign()
{
    Rig rig;
    CDataDlg& dlg = rig.build();
    dlg.ShowWindow();
    auto* area = dlg.findChild<QScrollArea*>();
    QVERIFY(area);
    // The content's size at build time serves as its design size.
    const QSize design = dlg.content()->size();
    // Smaller: the bars cover exactly what does not fit; scrolled to the
    // end, the content's far corner is at the viewport's far corner.
    dlg.resize(design.width() / 2, design.height() / 2);
    QTRY_VERIFY(area->horizontalScrollBar()->maximum() > 0);
    QCOMPARE(area->horizontalScrollBar()->maximum(), design.width() - area->viewport()->width());
    QCOMPARE(area->verticalScrollBar()->maximum(), design.height() - area->viewport()->height());
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    // At the maximum scroll, the content's bottom-right pixel sits at the viewport's last pixel;
    // for a 200 px wide viewport, that is x = 199.
    QCOMPARE(dlg.content()->geometry().bottomRight(),
             QPoint(area->viewport()->width() - 1, area->viewport()->height() - 1));
    // Large again: no bars, the content back at the origin.
    dlg.resize(design + QSize(40, 40));
    QTRY_COMPARE(area->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(area->verticalScrollBar()->maximum(), 0);
    QCOMPARE(dlg.content()->pos(), QPoint(0, 0));
}

void DataDlgTest::calendarMarksDaysWithFilesAndLoadsOne()
{
    Rig rig;
    // The file names are not dates here, so the calendar has to take each day from the file
    // itself.
    QVERIFY(writeDayFile(rig.path("a.db"), {3, 12, 2026}, {dayRecord(5, 0, 0)}));
    QVERIFY(writeDayFile(rig.path("b.db"), {9, 12, 2026}, {dayRecord(6, 0, 0)}));
    CDataDlg& dlg = rig.build();
    dlg.ShowWindow();
    // The calendar dialog is modal, so its checks and the choice are queued with a zero-delay
    // timer that runs once the dialog is open. The click on Calendar returns after the choice is
    // made.
    auto pick = [&](QDate date) {
        bool marked = false, markedOther = false;
        QTimer::singleShot(0, [&] {
            auto* calendar = QApplication::activeModalWidget()->findChild<QCalendarWidget*>();
            QVERIFY(calendar);
            // Only 3 December is bold; 4 December has no file and must not be marked.
            marked = calendar->dateTextFormat(QDate(2026, 12, 3)).fontWeight() == QFont::Bold;
            markedOther = calendar->dateTextFormat(QDate(2026, 12, 4)).fontWeight() == QFont::Bold;
            calendar->setSelectedDate(date);
            emit calendar->activated(date);
        });
        rig.click(CDataDlg::kCalendar);
        QVERIFY(marked);
        QVERIFY(!markedOther);
    };
    pick(QDate(2026, 12, 3));
    QTRY_VERIFY(!dlg.isLoading());
    QCOMPARE(rig.view().caption, QStringLiteral("File: a.db"));
    QCOMPARE(rig.files()->currentRow(), 1);

    // No file for 4 December: one prompt naming the date, and the loaded a.db stays on the plot.
    pick(QDate(2026, 12, 4));
    QCOMPARE(rig.prompter.count(), size_t(1));
    QCOMPARE(rig.prompter.asked()[0].text,
             QStringLiteral("There is no data base file for 04.12.2026."));
    QCOMPARE(rig.view().caption, QStringLiteral("File: a.db"));
}

void DataDlgTest::listIsReadWhileTheWindowGoesOn()
{
    Rig rig;
    QVERIFY(writeDayFile(rig.path("12122026.db"), {12, 12, 2026}, {dayRecord(8, 0, 0)}));
    CDataDlg& dlg = rig.build();
    QCOMPARE(rig.files()->rowCount(), 1);
    QVERIFY(writeDayFile(rig.path("13122026.db"), {13, 12, 2026}, {dayRecord(9, 0, 0)}));
    // The last argument 2 makes this a file of another version, which the list does not show and
    // asks about removing.
    QVERIFY(writeDayFile(rig.path("14122026.db"), {14, 12, 2026}, {}, 2));
    // Refresh returns at once; the list keeps what it showed until the
    // folder has been read, and the question about the file of another
    // version comes then, on the window's thread.
    rig.click(CDataDlg::kRefresh);
    QVERIFY(dlg.isRefreshing());
    QCOMPARE(rig.files()->rowCount(), 1);
    QCOMPARE(rig.prompter.count(), size_t(0));
    // Only 13122026.db is added beside 12122026.db; 14122026.db brings the single question instead
    // of a row.
    QTRY_COMPARE(rig.files()->rowCount(), 2);
    QCOMPARE(rig.files()->item(0, 0)->text(), QStringLiteral("13122026.db"));
    QCOMPARE(rig.prompter.count(), size_t(1));
    QCOMPARE(rig.prompter.asked()[0].text,
             QStringLiteral("File \"14122026.db\" is failing the current version of the program. "
                            "Remove?"));
}

void DataDlgTest::showsStoredOptionsBeforeTheRecorderReadsThem()
{
    // Auto-record on, interval 2, saved; then the program restarts: the
    // window is built before the recorder thread reads the options.
    MemoryProfileStore profile;
    {
        Rig first(1, &profile);
        first.build();
        first.control<QCheckBox>(CDataDlg::kAutoRecord)->click();
        QLineEdit* edit = first.control<QLineEdit>(CDataDlg::kInterval);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("2"));
        first.click(CDataDlg::kSave);
    }
    Rig restarted(1, &profile);
    QCOMPARE(restarted.shared.interval(), 1u); // the recorder has not read them yet
    restarted.build();
    // The window reads the options from the profile itself when it is built, not from the shared
    // state.
    QVERIFY(restarted.control<QCheckBox>(CDataDlg::kAutoRecord)->isChecked());
    QCOMPARE(restarted.control<QLineEdit>(CDataDlg::kInterval)->text(), QStringLiteral("2"));
    // A Save of another change keeps them.
    restarted.colors.answers = {0x00102030};
    restarted.click(CDataDlg::kSwatch1);
    restarted.click(CDataDlg::kSave);
    const DatabaseOptions saved = database_options::load(profile);
    QCOMPARE(saved.autoRecord, 1u);
    QCOMPARE(saved.interval, 2u);
    QCOMPARE(saved.seriesColors[0], 0x00102030u);
    // And the recorder of the next start records every 2 s again.
    FakeClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)));
    LinkValues link;
    AlarmFlags alarms;
    Recorder recorder(restarted.shared, clock, restarted.prompter, profile, restarted.lang,
                      restarted.dir.path(), link, alarms, DayFileWriter::Durability::NoFlush);
    // loadOptions switches recording on because autoRecord was saved as 1, and it sets the
    // interval to the saved 2.
    recorder.loadOptions();
    QCOMPARE(restarted.shared.recordControl.load(), record_control::kRecord);
    QCOMPARE(restarted.shared.interval(), 2u);
}

void DataDlgTest::followsADayWhileItIsRecorded()
{
    Rig rig;
    std::vector<_tagSTRUCT_DATA> records;
    // Fifty one-second records from 10:00:00, with currents 100 to 149.
    for (int s = 0; s < 50; ++s)
        records.push_back(dayRecord(10, 0, s, true, {{kCurrentL1, 100 + s}}));
    const QString path = rig.path("12122026.db");
    QVERIFY(writeDayFile(path, {12, 12, 2026}, records));
    CDataDlg& dlg = rig.build();
    dlg.ShowWindow();
    QVERIFY(dlg.followTimer()->isActive());
    QCOMPARE(dlg.followTimer()->interval(), CDataDlg::kFollowIntervalMs);
    QVERIFY(rig.load(0));
    // The plot shows the ten minutes up to the newest record.
    rig.view().setView(9 * 3600 + 50 * 60 + 49, 10 * 3600 + 49);
    rig.dlg->plot()->DrawBackground();
    rig.dlg->plot()->RedrawSeries();
    const int eventsBefore = rig.events()->rowCount();

    // The recorder appends ten records, one with an alarm and a larger
    // current; the first record on disk is changed meanwhile, which only a
    // reader of the whole file would see.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Overwrites record 0, just past the header, with a current of 999, then appends ten records;
    // the one at s == 55 has current 400 and alarm 7.
    file.seek(day_file::kHeaderSize);
    file.write(encodeDayRecord(dayRecord(10, 0, 0, true, {{kCurrentL1, 999}})));
    file.seek(file.size());
    for (int s = 50; s < 60; ++s)
        file.write(encodeDayRecord(
            dayRecord(10, 0, s, true, {{kCurrentL1, s == 55 ? 400 : 100}},
                      s == 55 ? std::initializer_list<int>{7} : std::initializer_list<int>{})));
    file.close();
    // One follow pass reads only what was appended since the last read, and isFollowing clears
    // when it is done.
    QMetaObject::invokeMethod(dlg.followTimer(), "timeout", Qt::DirectConnection);
    QTRY_COMPARE(dlg.plot()->records()->size(), size_t(60));
    QVERIFY(!dlg.isFollowing());
    // Record 0 keeps 100, because the bytes rewritten before the old end are not read again.
    QCOMPARE(dlg.plot()->records()->front().values[kCurrentL1], 100); // not read again
    QCOMPARE(dlg.plot()->records()->back().second, uint16_t(59));
    // The new onset is listed, the scale takes the new maximum, the window
    // scrolled with the records.
    QCOMPARE(rig.events()->rowCount(), eventsBefore + 1);
    QCOMPARE(rig.events()->item(eventsBefore, 1)->text(), QStringLiteral("10:00:55"));
    QCOMPARE(rig.view().seriesMax[0], 400);
    // The view keeps its 600 s width and now ends at the newest record, 10:00:59 or 36059 s.
    QCOMPARE(rig.view().viewEnd(), double(10 * 3600 + 59));
    QCOMPARE(rig.view().viewEnd() - rig.view().viewStart(), 600.0);

    // Nothing new: nothing changes. A file replaced by a shorter one is
    // read again whole.
    QMetaObject::invokeMethod(dlg.followTimer(), "timeout", Qt::DirectConnection);
    QTRY_VERIFY(!dlg.isFollowing());
    QCOMPARE(dlg.plot()->records()->size(), size_t(60));
    // Five records make the file shorter than what was read, so the next pass reads it again from
    // the start.
    QVERIFY(writeDayFile(path, {12, 12, 2026},
                         std::vector<_tagSTRUCT_DATA>(records.begin(), records.begin() + 5)));
    QMetaObject::invokeMethod(dlg.followTimer(), "timeout", Qt::DirectConnection);
    QTRY_COMPARE(dlg.plot()->records()->size(), size_t(5));
    // A hidden window does not follow.
    dlg.hide();
    QVERIFY(!dlg.followTimer()->isActive());
}

void DataDlgTest::readsOutEachSeriesAtTheCursorsTime()
{
    Rig rig;
    // The record at 08:00:01 has no link, and its readout says so for each series.
    QVERIFY(writeDayFile(rig.path("12122026.db"), {12, 12, 2026},
                         {dayRecord(8, 0, 0, true, {{kCurrentL1, 157}, {kVoltageL1, 231}}),
                          dayRecord(8, 0, 1, false),
                          dayRecord(8, 0, 2, true, {{kCurrentL1, 160}, {kVoltageL1, 229}})}));
    CDataDlg& dlg = rig.build();
    rig.control<QComboBox>(CDataDlg::kSeriesList1)->setCurrentIndex(kCurrentL1 + 1);
    rig.control<QComboBox>(CDataDlg::kSeriesList1 + 1)->setCurrentIndex(kVoltageL1 + 1);
    QVERIFY(rig.load(0));
    rig.click(CDataDlg::kCursor);
    PlotView& v = rig.view();
    v.setView(8 * 3600 - 100, 8 * 3600 + 500);
    CGraphMix* plot = dlg.plot();
    plot->DrawBackground();
    plot->RedrawSeries();
    // Each visible series with a value axis: the plot area starts right of them.
    QVERIFY(v.plotLeft() > plot::kLeftInset + 20);
    auto at = [&](int second) {
        // A pixel is more than a second: the one right of the second's start.
        const int x = v.timeToX(8 * 3600 + second) + 1;
        QTest::mouseClick(plot, Qt::LeftButton, {}, QPoint(x, 60));
        return plot->readoutLines();
    };
    QCOMPARE(at(0), (QStringList{"08:00:00", "Current in phase L1: 15.7 A",
                                 "Voltage in phase L1: 231 V"}));
    QCOMPARE(at(1), (QStringList{"08:00:01", "Current in phase L1: no link",
                                 "Voltage in phase L1: no link"}));
    // A screen reader reads the same.
    QVERIFY(plot->accessibleDescription().contains(QStringLiteral("Voltage in phase L1: no link")));
    // Hiding series 2 drops its line from the readout.
    rig.click(CDataDlg::kVisible1 + 1);
    QCOMPARE(at(2), (QStringList{"08:00:02", "Current in phase L1: 16.0 A"}));
    rig.click(CDataDlg::kZoom);
    // Back in Zoom mode, there is no readout.
    QVERIFY(plot->readoutLines().isEmpty());

    // Partial wheel notches add up to one step.
    const double span = v.viewEnd() - v.viewStart();
    // Two deltas of 60: the first leaves the span alone, and the second completes 120 and zooms in
    // once.
    for (int i = 0; i < 2; ++i) {
        const QPointF p(v.plotLeft() + 100, 60);
        QWheelEvent e(p, plot->mapToGlobal(p), QPoint(), QPoint(0, 60), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(plot, &e);
        QCOMPARE(v.viewEnd() - v.viewStart(), i == 0 ? span : span / plot::kZoomFactor);
    }
}

void DataDlgTest::exportsTheVisibleSpan()
{
    Rig rig;
    QVERIFY(writeDayFile(rig.path("12122026.db"), {12, 12, 2026}, fullDayRecords()));
    QVERIFY(writeDayFile(rig.path("11122026.db"), {11, 12, 2026}, {dayRecord(6, 0, 0)}));
    CDataDlg& dlg = rig.build();
    dlg.ShowWindow();
    std::vector<std::pair<QString, std::optional<day_export::Span>>> asked;
    // Records the file name and the span of each request; an empty span means the whole day.
    connect(&dlg, &CDataDlg::exportRequested, &dlg,
            [&](const QString& path, std::optional<day_export::Span> span) {
                asked.emplace_back(QFileInfo(path).fileName(), span);
            });
    // The whole day on the plot: Export exports it, no question.
    QVERIFY(rig.load(0));
    rig.click(CDataDlg::kExport);
    QCOMPARE(asked.size(), size_t(1));
    QCOMPARE(asked[0].first, QStringLiteral("12122026.db"));
    QVERIFY(!asked[0].second);

    // Zoomed: Export offers the whole day or the part the plot shows.
    rig.view().setView(10 * 3600, 11 * 3600 + 0.5);
    rig.click(CDataDlg::kWholeDay);
    rig.view().setView(10 * 3600, 11 * 3600 + 0.5);
    emit rig.dlg->plot()->viewChanged();
    QString offered;
    // The popup menu runs its own loop, so a zero-delay timer reads the second action's text and
    // chooses it.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        offered = menu->actions().at(1)->text();
        menu->setActiveAction(menu->actions().at(1));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    rig.click(CDataDlg::kExport);
    QCOMPARE(offered, QStringLiteral("Export the visible span to Excel (10:00:00 - 11:00:01)"));
    QCOMPARE(asked.size(), size_t(2));
    // The end of 39600.5 s comes out as 39601, shown as 11:00:01.
    QCOMPARE(asked[1].second, std::optional<day_export::Span>(day_export::Span{36000, 39601}));

    // Another day selected: its whole day, no question.
    rig.files()->selectRow(1);
    rig.click(CDataDlg::kExport);
    QCOMPARE(asked.size(), size_t(3));
    QCOMPARE(asked[2].first, QStringLiteral("11122026.db"));
    QVERIFY(!asked[2].second);
}

void DataDlgTest::aFileClaimingMoreThanADayLoadsADayAndSaysSo()
{
    Rig rig;
    const QString path = rig.path("12122026.db");
    QVERIFY(writeDayFile(path, {12, 12, 2026}, {dayRecord(8, 0, 0)}));
    // Sparse: a size that claims 1.5 billion records, no room on disk.
    const int64_t size = int64_t(100) << 30;
    QVERIFY(QFile::resize(path, size));
    CDataDlg& dlg = rig.build();
    QVERIFY(rig.load(0));
    QCOMPARE(dlg.plot()->records()->size(), size_t(day_file::kMaxRecords));
    // The ignored count is the claimed records minus the kMaxRecords kept, as the message must
    // state.
    const uint64_t ignored =
        uint64_t(size - day_file::kHeaderSize) / day_file::kRecordSize - day_file::kMaxRecords;
    const auto asked = rig.prompter.asked();
    QCOMPARE(asked.size(), size_t(1));
    QCOMPARE(asked[0].text,
             QStringLiteral("File \"12122026.db\" holds more records than a day can: "
                            "the first 86400 are shown, %1 were ignored.")
                 .arg(ignored));
    QCOMPARE(asked[0].icon, PromptIcon::Warning);
    // The loader goes on with the next day.
    QVERIFY(rig.load(0));
}

QTEST_MAIN(DataDlgTest)
#include "database_window_test.moc"

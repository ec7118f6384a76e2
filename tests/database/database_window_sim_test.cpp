// End to end: the panel's monitoring core on the real HL20DLL, connected to
// a running hlc20-sim, the recorder at interval 1 switched on by the
// database window's record button; the window then lists today's file and
// plots what the simulator produced. The poll thread runs on real time; the
// recorder's clock is accelerated.

#include "database/database_options.h"
#include "database/gui/database_window.h"
#include "database/gui/plot_widget.h"
#include "database/recorder.h"
#include "day_file_records.h"
#include "foundation/settings_record.h"
#include "memory_profile_store.h"
#include "support/accelerated_clock.h"
#include "support/fake_clock.h"
#include "support/scripted_colour_chooser.h"
#include "support/sim_monitor_rig.h"

#include <QComboBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int kCurrentL1 = 5;

} // namespace

class DataDlgSimTest : public QObject
{
    Q_OBJECT
private slots:
    void recordsFromTheSimulatorAndPlotsIt();
};

void DataDlgSimTest::recordsFromTheSimulatorAndPlotsIt()
{
    SimProcess sim;
    std::string error;
    QVERIFY2(sim.start(SimProcess::Transport::Tcp, {}, &error), error.c_str());
    SimMonitorRig rig;
    pointSettingsAtSim(rig.settings, sim, SimProcess::Transport::Tcp);
    rig.settings.nTimeout = kAnsweringTimeoutMs;
    // Current L1 at 12.3 A and a fault with alarms 0 and 7.
    const int reg = rig.catalogues.m_arrMeasure[kCurrentL1].m_nRegister;
    QVERIFY(sim.command("set " + std::to_string(reg) + " 123"));
    QVERIFY(attachRelayWithFault(sim));

    QTemporaryDir dir;
    AcceleratedClock clock(QDateTime(QDate(2026, 12, 12), QTime(9, 0, 0)));
    MemoryProfileStore profile;
    RecorderShared shared(rig.live);
    Recorder recorder(shared, clock, rig.prompter, profile, rig.language, dir.path(), rig.values,
                      rig.flags);
    QVERIFY(StartRecorderThread(recorder, rig.prompter, rig.language, 5s));
    ScriptedColourChooser colors;
    CDataDlg dlg(DataDlgServices{rig.settings, rig.language, rig.prompter, profile, colors, shared,
                                 dir.path()});
    dlg.ShowWindow();

    QVERIFY(rig.core().OnConnect().connected);
    QTRY_VERIFY_WITH_TIMEOUT(rig.live.snapshot()[kCurrentL1] == 123 && rig.flags.isSet(0), 20000);
    QTest::mouseClick(dlg.findChild<QWidget*>(QStringLiteral("ctl%1").arg(CDataDlg::kRecord)),
                      Qt::LeftButton);
    const QString path = recorder.dayFilePath({12, 12, 2026});
    QTRY_VERIFY_WITH_TIMEOUT(recordsOf(path).size() >= 5, 20000);
    QVERIFY(dlg.listTimer()->isActive());
    QMetaObject::invokeMethod(dlg.listTimer(), "timeout", Qt::DirectConnection);

    auto* files = dlg.findChild<QTableWidget*>(QStringLiteral("ctl%1").arg(CDataDlg::kFileList));
    QTRY_COMPARE(files->rowCount(), 1);
    QCOMPARE(files->item(0, 0)->text(), QStringLiteral("12122026.db"));
    QCOMPARE(files->item(0, 1)->text(), QStringLiteral("12.12.2026"));
    // The first record's time; the accelerated clock ran on while idle.
    QVERIFY(files->item(0, 2)->text().startsWith(QStringLiteral("09:0")));
    files->selectRow(0);
    // Today's file is read while the recorder goes on appending to it.
    QVERIFY(dlg.LoadDayFile());
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.isLoading(), 10000);
    dlg.findChild<QComboBox*>(QStringLiteral("ctl%1").arg(CDataDlg::kSeriesList1))
        ->setCurrentIndex(kCurrentL1 + 1);
    QCOMPARE(dlg.plot()->view().seriesMax[0], 123);
    QCOMPARE(dlg.plot()->view().seriesDivisor[0], 10);
    QVERIFY(dlg.plot()->linesDrawn() > 0);
    auto* events = dlg.findChild<QTableWidget*>(QStringLiteral("ctl%1").arg(CDataDlg::kEventList));
    QVERIFY(events->rowCount() >= 1);
    QCOMPARE(events->item(0, 1)->text(), files->item(0, 2)->text());

    QTest::mouseClick(dlg.findChild<QWidget*>(QStringLiteral("ctl%1").arg(CDataDlg::kStop)),
                      Qt::LeftButton);
    rig.core().OnConnect(); // disconnect
    StopRecorderThread(recorder);
    QCOMPARE(rig.prompter.count(), size_t(0));
}

QTEST_MAIN(DataDlgSimTest)
#include "database_window_sim_test.moc"

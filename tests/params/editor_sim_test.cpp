// The parameter editor end to end: the real HL20DLL to hlc20-sim over
// Modbus/TCP and over a pseudo-terminal in RTU, with the monitoring core's
// poll cycle running on the same link. The simulator's request log (its
// --verbose output) shows every request it heard, so a test can prove that
// nothing was written beyond what the engineer changed.

#include "editor_rig.h"
#include "params/gui/param_grid_model.h"
#include "support/sim_monitor_rig.h"
#include "widgets/dialog_units.h"

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <fcntl.h>
#include <set>
#include <unistd.h>

Q_DECLARE_METATYPE(SimProcess::Transport)

namespace {

constexpr int kWait = 30000; // ms: generous on a loaded machine

// Starts the simulator with its standard error going to `logPath`: the
// child inherits the descriptor, the test's own standard error is restored.
bool startLogged(SimProcess& sim, SimProcess::Transport t, const QString& logPath,
                 std::string* error)
{
    const int log = ::open(QFile::encodeName(logPath).constData(),
                           O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log < 0)
        return false;
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(log, STDERR_FILENO);
    // The restart lasts long enough that a loaded machine still finds the
    // device silent when it looks right after the command.
    const bool ok = sim.start(t, {"--verbose", "--restart-ms", "5000"}, error);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(log);
    return ok;
}

// Registers of the write requests (function 6) in the log, in order.
std::vector<int> writesInLog(const QString& logPath)
{
    QFile f(logPath);
    std::vector<int> regs;
    if (!f.open(QIODevice::ReadOnly))
        return regs;
    static const QRegularExpression re(QStringLiteral("fn 6 reg (\\d+) "));
    for (const QByteArray& line : f.readAll().split('\n')) {
        const auto m = re.match(QString::fromLatin1(line));
        if (m.hasMatch())
            regs.push_back(m.captured(1).toInt());
    }
    return regs;
}

} // namespace

class EditorSimTest : public QObject
{
    Q_OBJECT

private slots:
    void editsReachTheDeviceAndNothingElse_data();
    void editsReachTheDeviceAndNothingElse();
};

void EditorSimTest::editsReachTheDeviceAndNothingElse_data()
{
    QTest::addColumn<SimProcess::Transport>("transport");
    QTest::addRow("tcp") << SimProcess::Transport::Tcp;
    QTest::addRow("rtu") << SimProcess::Transport::PtyRtu;
}

void EditorSimTest::editsReachTheDeviceAndNothingElse()
{
    QFETCH(SimProcess::Transport, transport);
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("sim.log"));
    SimProcess sim;
    std::string error;
    QVERIFY2(startLogged(sim, transport, logPath, &error), error.c_str());

    // The monitoring core connects and polls, as the main window would.
    SimMonitorRig monitor;
    pointSettingsAtSim(monitor.settings, sim, transport);
    monitor.settings.nTimeout = kAnsweringTimeoutMs;
    QVERIFY(monitor.core().OnConnect().connected);
    QVERIFY(QTest::qWaitFor([&] { return monitor.link.answeredReads.load() > 20; }, kWait));

    // The editor shares the library's link but counts its own requests.
    CountingLink editorLink(monitor.library);
    EditorRig rig(1, &editorLink);
    rig.settings = monitor.settings;
    CSettDevDlg dlg(rig.session(monitor.values.firmwareVersion.load(), true));
    QSignalSpy done(&dlg, &CSettDevDlg::ioFinished);
    // Each answer a little late, so the read takes long enough for the poll
    // cycle to be seen going on beside it.
    QVERIFY(sim.command("delay 15"));
    const int polledBefore = monitor.link.answeredReads.load();
    dlg.show();
    QVERIFY(QTest::qWaitFor([&] { return done.count() == 1; }, kWait));
    QVERIFY(monitor.link.answeredReads.load() > polledBefore + 2);
    QVERIFY(sim.command("delay 0"));
    QCOMPARE(editorLink.answeredReads.load(), 29);

    // The grid shows what the simulator holds.
    auto* model = static_cast<ParamGridModel*>(dlg.grid()->model());
    for (int i = 0; i < dlg.model().itemCount(); ++i) {
        const int reg = int(dlg.model().item(i).reg());
        QCOMPARE(model->data(model->indexOfItem(i), Qt::DisplayRole).toString(),
                 QString::number(int16_t(*sim.holdingRegister(reg))));
    }

    // Three edits; a read-only entry marked by hand must still stay unsent.
    const int tAP = dlg.model().indexOfRegister(154);
    const int tdr = dlg.model().indexOfRegister(160);
    const int ind = dlg.model().indexOfRegister(176);
    const int newTap = dlg.model().item(tAP).registerValue() == 45 ? 46 : 45;
    const int newTdr = dlg.model().item(tdr).registerValue() == 5 ? 6 : 5;
    const int newInd = dlg.model().item(ind).registerValue() == 1 ? 2 : 1;
    QVERIFY(model->setData(model->indexOfItem(tAP), QString::number(newTap), Qt::EditRole));
    QVERIFY(model->setData(model->indexOfItem(tdr), QString::number(newTdr), Qt::EditRole));
    QVERIFY(model->setData(model->indexOfItem(ind), QString::number(newInd), Qt::EditRole));
    CValueMinMaxSubProp& tbU = dlg.model().item(dlg.model().indexOfRegister(171));
    tbU.setRegisterValue(tbU.registerValue() + 1);
    tbU.setChanged(true);
    const int tbUOnDevice = *sim.holdingRegister(171);

    dlg.findChild<QPushButton*>(controlName(CSettDevDlg::kWriteButton))->click();
    QVERIFY(QTest::qWaitFor([&] { return done.count() == 2; }, kWait));
    QCOMPARE(sim.holdingRegister(154), newTap);
    QCOMPARE(sim.holdingRegister(160), newTdr);
    QCOMPARE(sim.holdingRegister(176), newInd);
    QCOMPARE(sim.holdingRegister(171), tbUOnDevice);
    QCOMPARE(writesInLog(logPath), (std::vector<int>{154, 160, 176}));
    QVERIFY(!dlg.model().item(tAP).IsChanged());
    QVERIFY(tbU.IsChanged());

    // Restart: the command 88, the wait box meanwhile, then the device is
    // silent for its restart time and answers again.
    const int failedBefore = monitor.link.failedReads.load();
    rig.prompter.queue(PromptAnswer::Yes);
    dlg.findChild<QPushButton*>(controlName(CSettDevDlg::kRestartButton))->click();
    QVERIFY(dlg.findChild<QWidget*>(QStringLiteral("waitBox")));
    QVERIFY(QTest::qWaitFor([&] { return done.count() == 3; }, kWait));
    QCOMPARE(writesInLog(logPath), (std::vector<int>{154, 160, 176, 237}));
    uint8_t buffer[10] = {};
    const auto read150 = [&] {
        return editorLink.read03(uint32_t(rig.settings.nDeviceAddress), 150, 1, buffer, 10);
    };
    // The device is silent: the simulator says so, and the poll cycle's
    // requests go unanswered; then it answers again.
    std::string status;
    QVERIFY(sim.command("status", &status));
    QVERIFY2(status.find("answering=no") != std::string::npos, status.c_str());
    QVERIFY(QTest::qWaitFor([&] { return monitor.link.failedReads.load() > failedBefore; }, kWait));
    QVERIFY(QTest::qWaitFor([&] { return read150() > 0; }, kWait));
    for (const PromptRequest& r : rig.prompter.asked())
        QVERIFY2(!r.text.contains(u"did not accept"), qPrintable(r.text));

    monitor.core().shutdown();
}

QTEST_MAIN(EditorSimTest)
#include "editor_sim_test.moc"

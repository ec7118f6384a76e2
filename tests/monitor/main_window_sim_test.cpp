// The main window end to end: the real HL20DLL over Modbus/TCP to hlc20-sim.
// What the window shows is compared with what the simulator's registers hold,
// and against a silent simulator the window keeps answering while it
// connects or sends a command.

#include "foundation/device_link.h"
#include "foundation/link_result_text.h"
#include "foundation/ipv4_text.h"
#include "foundation/text_ids.h"
#include "main_window_fixture.h"
#include "monitor/gui/main_window_controls.h"
#include "monitor/link_text_ids.h"
#include "support/counting_link.h"
#include "support/sim_monitor_rig.h"
#include "support/sim_process.h"
#include "widgets/icon_button.h"
#include "widgets/list_error_ctrl.h"
#include "widgets/picture_catalog.h"
#include "widgets/water_tank.h"
#include "widgets/xicon.h"
#include "widgets/xlabel.h"
#include "widgets/xled.h"
#include "widgets/xprogress_ctrl.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

constexpr int kWait = 30000; // ms: generous on a loaded machine

using namespace main_window;

// What a label shows for a register value, as the poll cycle decodes it.
using Format = QString (*)(int);
QString plain(int v)
{
    return QString::number(v);
}
QString tenths(int v)
{
    return QString::asprintf("%.1f", v / 10.0);
}
QString megaOhm(int v)
{
    return v > 20000 ? QStringLiteral("> 20") : QString::asprintf("%.2f", v / 1000.0);
}

struct Shown
{
    int reg;
    int id;
    Format format;
    const char* unit;
};

// Registers of the running simulator and the labels that show them. The
// addresses are the simulator's, written out: the panel's register map is
// what this test checks, so it does not lean on it.
constexpr Shown kShown[] = {
    {106, kCurrentL1, tenths, " A"},
    {107, kCurrentL1 + kPhaseStep, tenths, " A"},
    {108, kCurrentL1 + 2 * kPhaseStep, tenths, " A"},
    {109, kZeroSequence, tenths, " A"},
    {110, kVoltageL1, plain, " V"},
    {111, kVoltageL1 + kPhaseStep, plain, " V"},
    {112, kVoltageL1 + 2 * kPhaseStep, plain, " V"},
    {113, kInsulation, megaOhm, " MOhm"},
    {128, kHeating, plain, " %"},
    {120, kFirstRelaySetting, plain, " sec"},
    {121, kFirstRelaySetting + 1, tenths, " %"},
    {122, kFirstRelaySetting + 2, tenths, " %"},
    {123, kFirstRelaySetting + 3, plain, " %"},
    {124, kFirstRelaySetting + 4, plain, " A"},
    {125, kFirstRelaySetting + 5, plain, " %"},
    {126, kFirstRelaySetting + 6, tenths, " sec"},
    {127, kFirstRelaySetting + 7, plain, " sec"},
};

class SimWindow : public WindowFixture
{
public:
    // The window goes before the link and the simulator it talks to.
    ~SimWindow() { closeWindow(); }

    // Starts the simulator with `args` and points the settings at it.
    bool startSimulator(const std::vector<std::string>& args)
    {
        std::string error;
        if (!sim.start(SimProcess::Transport::Tcp, args, &error)) {
            qWarning("hlc20-sim did not start: %s", error.c_str());
            return false;
        }
        pointSettingsAtSim(settings, sim, SimProcess::Transport::Tcp);
        settings.nTimeout = 300;
        settings.nUpdateRate = 0;
        deviceLink = &dll;
        windowClock = &SystemClock::instance();
        return true;
    }

    // A register of the simulator, by the simulator's own address: written
    // out in these tests, so that the panel's register map is checked
    // rather than trusted.
    int reg(int r) { return sim.holdingRegister(r).value_or(-99999); }
    bool command(const std::string& line) { return sim.command(line); }

    // The device does not answer; every request takes the whole time-out.
    bool startSilentSimulator(int timeoutMs, int attempts)
    {
        if (!startSimulator({}) || !command("silent on"))
            return false;
        settings.nTimeout = timeoutMs;
        settings.nAttempts = attempts;
        deviceLink = &counting;
        return true;
    }

    Hl20DllLink dll;
    CountingLink counting{dll};
    SimProcess sim;
};

// The longest time the GUI thread's event loop did not turn: a timer that
// should fire every few milliseconds notes how long each firing came after
// the one before. A window that blocks its thread shows as one long gap.
class LoopWatch
{
public:
    LoopWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const auto now = std::chrono::steady_clock::now();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_last = std::chrono::steady_clock::now();
        m_longest = {};
        m_timer.start();
    }
    std::chrono::milliseconds stop()
    {
        m_timer.stop();
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_longest);
    }

private:
    QTimer m_timer;
    std::chrono::steady_clock::time_point m_last;
    std::chrono::steady_clock::duration m_longest{};
};

// Longer than this without a turn of the event loop, and the operator (or a
// screen reader) sees a window that does not answer.
constexpr std::chrono::milliseconds kLongestGap{200};

QList<int> activeAlarms(CListErrorCtrl* list)
{
    QList<int> codes;
    for (const AlarmRow& r : list->rows())
        if (r.active)
            codes.append(r.code);
    std::sort(codes.begin(), codes.end());
    return codes;
}

} // namespace

class MainWindowSimTest : public QObject
{
    Q_OBJECT

private slots:
    void demonstrationStationMatchesTheSimulator();
    void relayComesAndGoesWithTheParameter();
    void pumpCommandsReachTheDevice();
    void silentDeviceIsDeclaredLostAndComesBack();
    void connectingToASilentDeviceKeepsTheWindowAnswering();
    void disconnectEndsTheAttemptWithinOneExchange();
    void pumpCommandToASilentDeviceKeepsTheWindowAnswering();
};

void MainWindowSimTest::demonstrationStationMatchesTheSimulator()
{
    SimWindow f;
    QVERIFY(f.startSimulator({}));
    // Hold the moving readings still so that window and simulator are
    // compared at the same values; the fault bit lets the alarms show.
    for (const char* line :
         {"set 100 77", "set 101 88", "set 102 99", "set 103 600", "set 106 125", "set 107 118",
          "set 108 131", "set 109 4", "set 110 231", "set 111 229", "set 112 233", "set 113 1500",
          "set 128 45", "set 131 64", "set 240 3075", "alarm 3 on", "alarm 16 on"})
        QVERIFY2(f.command(line), line);

    CCPL_HL20Dlg& w = f.build();
    w.show();
    w.OnConnect();
    QTRY_COMPARE_WITH_TIMEOUT(w.linkValues().pollRunning.load(), 1, kWait);
    QCOMPARE(w.windowTitle(),
             QStringLiteral("Control panel HLC-20 v1.1 - device [%1]").arg(f.reg(1)));

    // The relay is attached: the window is at its full width.
    QTRY_COMPARE_WITH_TIMEOUT(w.widthDu(), 567, kWait);
    QCOMPARE(w.width(), w.dialogUnits().x(567));
    for (const Shown& s : kShown)
        QTRY_COMPARE_WITH_TIMEOUT(f.control<CXLabel>(s.id)->shownText(),
                                  s.format(f.reg(s.reg)) + QLatin1String(s.unit), kWait);
    QCOMPARE(f.control<CXProgressCtrl>(kVoltageBarL1)->value(), f.reg(110));
    QCOMPARE(f.control<CXProgressCtrl>(kCurrentBarL1 + 2)->value(), f.reg(108));
    const int rated = f.reg(124);
    QCOMPARE(f.control<CXProgressCtrl>(kCurrentBarL1)->maximum(), rated * 10 + rated * 150 / 100);

    // Status 3075: fault, pump relay 1 on, BL wet and confirmed (state 2).
    QTRY_COMPARE_WITH_TIMEOUT(f.control<CXLed>(kFaultLamp)->state(), int(CXLed::Blinking), kWait);
    QCOMPARE(f.control<CXLed>(kPumpRelayLamp)->state(), int(CXLed::On));
    QCOMPARE(f.control<CXLed>(kLoadRelayLamp)->state(), int(CXLed::On)); // r[131] bit 6
    const WaterTankState& tank = f.control<CWaterTank>(kTank)->state();
    QCOMPARE(tank.mode(), f.reg(150) == 1 ? 0 : 1);
    QCOMPARE(tank.markers()[1].text, QStringLiteral("BL: 88 k"));
    QCOMPARE(tank.markers()[3].text, QStringLiteral("AL: >500 k"));
    QCOMPARE(tank.markers()[1].state, 2);

    // The alarm list holds what registers 241 and 242 report.
    auto* list = f.control<CListErrorCtrl>(kAlarmList);
    const uint32_t word = uint32_t(f.reg(242)) << 16 | uint32_t(f.reg(241));
    QList<int> expected;
    for (int bit = 0; bit < 32; ++bit)
        if (word & (1u << bit))
            expected.append(bit);
    QVERIFY(expected.contains(3) && expected.contains(16));
    QTRY_COMPARE_WITH_TIMEOUT(activeAlarms(list), expected, kWait);

    // It asks whether to leave the connection; No is the default.
    f.prompter.queue(PromptAnswer::Yes);
    QVERIFY(w.close());
    QCOMPARE(f.prompter.count(), size_t(1));
}

void MainWindowSimTest::relayComesAndGoesWithTheParameter()
{
    SimWindow f;
    QVERIFY(f.startSimulator({"--factory"}));
    QCOMPARE(f.reg(152), 0);
    CCPL_HL20Dlg& w = f.build();
    w.show();
    w.OnConnect();
    QTRY_COMPARE_WITH_TIMEOUT(w.linkValues().pollRunning.load(), 1, kWait);

    // Without the relay: narrow. Manual mode: neither pump command.
    auto* delay = f.control<CXLabel>(kDryRunDelay);
    const int r105 = f.reg(105);
    QTRY_COMPARE_WITH_TIMEOUT(delay->valueText(),
                              r105 >= 900 ? QStringLiteral("N/A") : QString::number(r105), kWait);
    QCOMPARE(w.widthDu(), 314);
    QVERIFY(!w.findChild<QWidget*>(QStringLiteral("relayPanel"))->isVisible());
    QCOMPARE(f.reg(150), 0);
    // The first status read may come before the mode is known; the buttons
    // follow the mode once it is read, later in the same pass.
    QTRY_VERIFY_WITH_TIMEOUT(!f.control<CIconButton>(kPumpAuto)->isEnabled(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!f.control<CIconButton>(kPumpOff)->isEnabled(), kWait);

    QVERIFY(f.command("set 152 1"));
    QTRY_COMPARE_WITH_TIMEOUT(w.width(), w.dialogUnits().x(567), kWait);
    QVERIFY(w.findChild<QWidget*>(QStringLiteral("relayPanel"))->isVisible());
    QVERIFY(f.command("set 152 0"));
    QTRY_COMPARE_WITH_TIMEOUT(w.width(), w.dialogUnits().x(314), kWait);
}

void MainWindowSimTest::pumpCommandsReachTheDevice()
{
    SimWindow f;
    QVERIFY(f.startSimulator({}));
    CCPL_HL20Dlg& w = f.build();
    w.show();
    w.OnConnect();
    auto* autoButton = f.control<CIconButton>(kPumpAuto);
    auto* offButton = f.control<CIconButton>(kPumpOff);
    QTRY_VERIFY_WITH_TIMEOUT(offButton->isEnabled(), kWait);
    QVERIFY(!autoButton->isEnabled());

    // OFF, confirmed: the device latches its remote-off alarm (bit 6), which
    // also offers AUTO instead of OFF.
    f.prompter.queue(PromptAnswer::Yes);
    QTest::mouseClick(offButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(f.reg(241) & 0x40, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(autoButton->isEnabled() && !offButton->isEnabled(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(activeAlarms(f.control<CListErrorCtrl>(kAlarmList)).contains(6),
                             kWait);

    // AUTO, declined: nothing changes; confirmed: the latch is released.
    f.prompter.queue(PromptAnswer::No);
    QTest::mouseClick(autoButton, Qt::LeftButton);
    QVERIFY(f.reg(241) & 0x40);
    f.prompter.queue(PromptAnswer::Yes);
    QTest::mouseClick(autoButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!(f.reg(241) & 0x40), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(offButton->isEnabled(), kWait);
    QCOMPARE(f.prompter.count(), size_t(3)); // the three questions, no error
}

void MainWindowSimTest::silentDeviceIsDeclaredLostAndComesBack()
{
    SimWindow f;
    QVERIFY(f.startSimulator({}));
    CCPL_HL20Dlg& w = f.build();
    w.show();
    w.OnConnect();
    QTRY_COMPARE_WITH_TIMEOUT(w.widthDu(), 567, kWait);
    auto* list = f.control<CListErrorCtrl>(kAlarmList);
    auto* state = f.control<CXLabel>(kLinkState);
    const QString connected = f.language.text(text_id::kConnected);
    const QString noAnswer = f.language.text(text_id::kLinkNoAnswer);
    QTRY_COMPARE_WITH_TIMEOUT(state->valueText(), connected, kWait);
    // What the link is open to, on screen and for a screen reader.
    auto* target = f.control<QLabel>(kLinkTarget);
    // Modbus/TCP: the address and port, not the record's port name.
    const QString expectedTarget =
        f.language.text(text_id::kLinkTarget)
            .arg(QStringLiteral("%1:%2")
                     .arg(ipv4::text(f.settings.dwIpAddress))
                     .arg(f.settings.nTcpPort))
            .arg(f.settings.nDeviceAddress);
    QCOMPARE(target->accessibleName(), expectedTarget);
    QCOMPARE(target->toolTip(), expectedTarget);

    // The cable is pulled: the state says so at once, the picture with it;
    // ten silent seconds later the device is lost.
    QVERIFY(f.command("silent on"));
    QTRY_COMPARE_WITH_TIMEOUT(w.linkValues().linkState.load(), LinkState::NoAnswer, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(state->valueText(), noAnswer, kWait);
    QCOMPARE(f.control<CXIcon>(kActivityPicture)->currentIconId(),
             int(pictures::kActivityNoAnswer));
    QCOMPARE(QAccessible::queryAccessibleInterface(state)->text(QAccessible::Value), noAnswer);
    for (int second = 0; second <= 10; ++second)
        w.OnTimer();
    QTRY_COMPARE_WITH_TIMEOUT(activeAlarms(list), QList<int>{31}, kWait);
    QCOMPARE(f.control<CXLed>(kFaultLamp)->state(), int(CXLed::Blinking));
    QCOMPARE(f.control<CXIcon>(kActivityPicture)->currentIconId(), 162); // no answer
    QCOMPARE(f.control<CXLabel>(kVoltageL1)->valueText(), QStringLiteral("0"));
    QCOMPARE(state->valueText(), noAnswer); // the alarm and the state agree

    // Plugged back in: everything returns without reconnecting.
    QVERIFY(f.command("silent off"));
    QTRY_VERIFY_WITH_TIMEOUT(!activeAlarms(list).contains(31), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(f.control<CXLabel>(kVoltageL1)->valueText(),
                              QString::number(f.reg(110)), kWait);
    w.OnTimer();
    QTRY_COMPARE_WITH_TIMEOUT(f.control<CXIcon>(kActivityPicture)->currentIconId(),
                              int(pictures::kActivityExchanging), kWait);
    QCOMPARE(state->valueText(), connected);
}

// Connect against a device that never answers, with a time-out of 2 s and
// three attempts: the identification takes three whole time-outs, and all
// the while the window paints and answers; then the time-out's message.
void MainWindowSimTest::connectingToASilentDeviceKeepsTheWindowAnswering()
{
    SimWindow f;
    QVERIFY(f.startSilentSimulator(2000, 3));
    CCPL_HL20Dlg& w = f.build();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* state = f.control<CXLabel>(kLinkState);

    LoopWatch watch;
    watch.start();
    QElapsedTimer took;
    took.start();
    QTest::mouseClick(f.control<QPushButton>(kConnect), Qt::LeftButton);
    QCOMPARE(state->valueText(), f.language.text(text_id::kConnecting));
    QCOMPARE(f.control<QPushButton>(kConnect)->text(), f.language.text(text_id::kDisconnect));
    QVERIFY(!f.control<QPushButton>(kSettings)->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(f.prompter.count(), size_t(1), kWait);
    const std::chrono::milliseconds gap = watch.stop();
    qInfo("longest time between two turns of the event loop: %lld ms",
          static_cast<long long>(gap.count()));
    QVERIFY2(gap < kLongestGap,
             qPrintable(QStringLiteral("the window stood still for %1 ms").arg(gap.count())));
    QVERIFY2(took.elapsed() >= 3 * 2000 - 100, "three whole time-outs");
    QCOMPARE(f.counting.started.load(), 3);
    // The time-out, then what was asked of which address.
    QVERIFY(f.prompter.asked()[0].text.startsWith(f.language.text(text_id::kTimeoutError) +
                                                  QStringLiteral("\r\n\r\nRequest: reading "
                                                                 "registers 0 and the next")));
    QTRY_COMPARE_WITH_TIMEOUT(state->valueText(), f.language.text(text_id::kDisconnected), kWait);
    QCOMPARE(w.linkValues().pollRunning.load(), 0);
}

// Disconnect while the identification waits for a silent device: the
// request on the line ends at once, no other follows, nothing is told.
void MainWindowSimTest::disconnectEndsTheAttemptWithinOneExchange()
{
    SimWindow f;
    QVERIFY(f.startSilentSimulator(2000, 3));
    CCPL_HL20Dlg& w = f.build();
    w.show();
    auto* button = f.control<QPushButton>(kConnect);
    auto* state = f.control<CXLabel>(kLinkState);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(f.counting.inFlight.load(), 1, kWait);

    QElapsedTimer took;
    took.start();
    QTest::mouseClick(button, Qt::LeftButton); // "Disconnect"
    QTRY_COMPARE_WITH_TIMEOUT(state->valueText(), f.language.text(text_id::kDisconnected), kWait);
    QVERIFY2(took.elapsed() < 2000, "within one exchange");
    QCOMPARE(f.counting.started.load(), 1);
    QCOMPARE(f.counting.inFlight.load(), 0);
    QCOMPARE(f.prompter.count(), size_t(0));
    QCOMPARE(button->text(), f.language.text(text_id::kConnect));
    QVERIFY(button->isEnabled());
    QVERIFY(f.control<QPushButton>(kSettings)->isEnabled());
}

// A pump command to a device that has gone silent: every attempt waits for
// the bus and its whole time-out, and the window goes on answering until the
// operator is told the command was not confirmed.
void MainWindowSimTest::pumpCommandToASilentDeviceKeepsTheWindowAnswering()
{
    SimWindow f;
    QVERIFY(f.startSimulator({}));
    f.settings.nTimeout = 2000;
    f.settings.nAttempts = 3;
    CCPL_HL20Dlg& w = f.build();
    w.show();
    w.OnConnect();
    auto* offButton = f.control<CIconButton>(kPumpOff);
    QTRY_VERIFY_WITH_TIMEOUT(offButton->isEnabled(), kWait);
    QVERIFY(f.command("silent on"));

    LoopWatch watch;
    watch.start();
    f.prompter.queue(PromptAnswer::Yes);
    QTest::mouseClick(offButton, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(f.prompter.count(), size_t(2), 3 * kWait);
    const std::chrono::milliseconds gap = watch.stop();
    qInfo("longest time between two turns of the event loop: %lld ms",
          static_cast<long long>(gap.count()));
    QVERIFY2(gap < kLongestGap,
             qPrintable(QStringLiteral("the window stood still for %1 ms").arg(gap.count())));
    QCOMPARE(f.prompter.asked()[1].text, f.language.text(text_id::kPumpOffNotConfirmed)
                                             .arg(ioErrorMessage(f.language, HL20_TIMEOUT, 0)));
    QVERIFY2(!(f.reg(241) & 0x40), "the device never heard the command");
}

QTEST_MAIN(MainWindowSimTest)
#include "main_window_sim_test.moc"

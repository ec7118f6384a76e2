// The main window against a fake device: what it shows after connecting, how
// it widens for the motor-protection relay, the pump commands with their
// questions, the close routine, the recorder's life and the keys it ignores.

#include "main_window_fixture.h"
#include "monitor/gui/main_window_layout.h"
#include "widgets/graph.h"
#include "widgets/icon_button.h"
#include "widgets/list_error_ctrl.h"
#include "widgets/panel_group_box.h"
#include "widgets/water_tank.h"
#include "widgets/xicon.h"
#include "widgets/xlabel.h"
#include "widgets/xled.h"
#include "widgets/xprogress_ctrl.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <system_error>

using namespace std::chrono_literals;

namespace {

constexpr int kWait = 20000; // ms: generous on a loaded machine

// Connects the window to the fake device and waits until the poll cycle has
// read everything once (the configuration pass and the status after it).
void connectAndSettle(WindowFixture& f, CCPL_HL20Dlg& w)
{
    w.OnConnect();
    QVERIFY(f.link.isOpen());
    QCOMPARE(f.window().linkValues().pollRunning.load(), 1);
    // Two full cycles of four passes after the first status read.
    const size_t reads = f.link.readCount();
    QTRY_VERIFY_WITH_TIMEOUT(f.link.readCount() > reads + 40, kWait);
    QCoreApplication::processEvents();
}

PromptRequest lastQuestion(const ScriptedPrompter& prompter)
{
    const auto asked = prompter.asked();
    return asked.empty() ? PromptRequest{} : asked.back();
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initialLookAndCaptions_data();
    void initialLookAndCaptions();
    void valuesMatchTheRegisters_data();
    void valuesMatchTheRegisters();
    void lampsAndMarkersFollowTheStatus_data();
    void lampsAndMarkersFollowTheStatus();
    void alarmRowsFollowTheAlarmWordAndTheResetButton();
    void relayWidensTheWindow_data();
    void relayWidensTheWindow();
    void pumpCommandsAskFirst_data();
    void pumpCommandsAskFirst();
    void silentDeviceGetsThreeWritesThenError();
    void pollThreadThatCannotStartClosesTheWindow();
    void closeWhileConnected_data();
    void closeWhileConnected();
    void endingTheDialogByCodeStopsItsThreads();
    void enterAndEscapeAreIgnored();
    void recorderRunsFromOpeningToClosing();
    void recorderThatCannotStart_data();
    void recorderThatCannotStart();
    void timerShowsTheClocks();
    void topMostAndAutoConnectFollowTheSettings_data();
    void topMostAndAutoConnectFollowTheSettings();
    void groupBoxesShowNoPatches();
    void nothingClippedOrOverlapping_data();
    void nothingClippedOrOverlapping();
    void aboutBoxOpensFromTheWindow();
};

// ---------------------------------------------------------------------------

void MainWindowTest::initialLookAndCaptions_data()
{
    QTest::addColumn<int>("language");
    QTest::addRow("Russian") << 0;
    QTest::addRow("English") << 1;
}

void MainWindowTest::initialLookAndCaptions()
{
    QFETCH(int, language);
    WindowFixture f;
    f.language.setLanguage(language);
    CCPL_HL20Dlg& w = f.build();
    const CLanguage& lang = f.language;

    QCOMPARE(w.windowTitle(), QString::asprintf(lang.text(6).toUtf8().constData(), 1, 1));
    // Captions, group titles and buttons from the string table.
    const std::pair<int, unsigned> texts[] = {
        {1001, 32}, {1002, 33}, {1003, 34}, {1004, 36}, {1024, 40}, {1065, 30}, {1064, 31},
        {1015, 37}, {1016, 38}, {1017, 39}, {1026, 45}, {1027, 46}, {1028, 47}, {1029, 48},
        {1088, 98}, {1058, 29}, {1044, 41}, {1046, 42}, {1048, 43}, {1050, 41}, {1052, 42},
        {1054, 43}, {1056, 44}, {1042, 89}, {1079, 90}, {1086, 97}, {1034, 51}, {1035, 53},
        {1036, 54}, {1037, 56}, {1038, 55}, {1039, 57},
    };
    for (const auto& [id, textId] : texts) {
        QWidget* c = f.control<QWidget>(id);
        QVERIFY2(c, qPrintable(QString::number(id)));
        QString shown;
        if (auto* g = qobject_cast<QGroupBox*>(c))
            shown = g->title();
        else if (auto* l = qobject_cast<QLabel*>(c))
            shown = l->text();
        else if (auto* b = qobject_cast<QPushButton*>(c))
            shown = b->text();
        QCOMPARE(shown, lang.text(textId));
    }
    QCOMPARE(f.control<QGroupBox>(1070)->title(), QStringLiteral("УСТАВКИ"));
    QCOMPARE(f.control<CXLabel>(1060)->shownText(), lang.text(28));

    // Disconnected: narrow, relay panel hidden, commands that need a device off.
    QCOMPARE(w.width(), w.dialogUnits().x(kNarrowWindowDu));
    QCOMPARE(w.height(), w.dialogUnits().y(386));
    QVERIFY(!w.findChild<QWidget*>(QStringLiteral("relayPanel"))->isVisibleTo(&w));
    QCOMPARE(f.control<CXLabel>(1030)->shownText(), lang.text(63));
    QCOMPARE(f.control<CXLabel>(1033)->shownText(), QStringLiteral("00 : 00 : 00"));
    QCOMPARE(f.control<CXLabel>(1031)->shownText(), QStringLiteral("0") + lang.text(26));
    QCOMPARE(f.control<CXIcon>(1025)->currentIconId(), 163);
    QVERIFY(f.control<QPushButton>(1036)->isEnabled());
    QVERIFY(!f.control<QPushButton>(1037)->isEnabled());
    QVERIFY(!f.control<CIconButton>(1009)->isEnabled());
    QVERIFY(!f.control<CIconButton>(1010)->isEnabled());
    QVERIFY(!f.control<CIconButton>(1023)->isEnabled());
    QCOMPARE(f.control<CXProgressCtrl>(1061)->maximum(), 500);
    QCOMPARE(f.control<CXProgressCtrl>(1066)->maximum(), 10);
    QVERIFY(w.isTimerRunning());
}

// ---------------------------------------------------------------------------

void MainWindowTest::valuesMatchTheRegisters_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("shown");
    // loadStation's registers, in English.
    QTest::addRow("dry-run delay 15") << 1018 << "15 min";
    QTest::addRow("current L1 125") << 1051 << "12.5 A";
    QTest::addRow("current L3 131") << 1055 << "13.1 A";
    QTest::addRow("zero sequence 4") << 1057 << "0.4 A";
    QTest::addRow("voltage L2 229") << 1047 << "229 V";
    QTest::addRow("insulation 1500 kOhm") << 1043 << "1.50 MOhm";
    QTest::addRow("heating 45") << 1059 << "45 %";
    QTest::addRow("double overload 10 s") << 1071 << "10 sec";
    QTest::addRow("imbalance 50") << 1072 << "5.0 %";
    QTest::addRow("rated current 15") << 1075 << "15 A";
    QTest::addRow("on time 30") << 1077 << "3.0 sec";
    QTest::addRow("off time 10") << 1078 << "10 sec";
    QTest::addRow("state") << 1030 << "Connected";
    QTest::addRow("speed") << 1031 << "9600  baud";
}

void MainWindowTest::valuesMatchTheRegisters()
{
    QFETCH(int, id);
    QFETCH(QString, shown);
    WindowFixture f;
    loadStation(f.link, true);
    CCPL_HL20Dlg& w = f.build();
    connectAndSettle(f, w);
    QTRY_COMPARE_WITH_TIMEOUT(f.control<CXLabel>(id)->shownText(), shown, kWait);

    // The bars and the graph go with the values.
    QCOMPARE(f.control<CXProgressCtrl>(1062)->value(), 229);
    QCOMPARE(f.control<CXProgressCtrl>(1067)->value(), 118);
    // Rated current 15 A: 115 % in 0.1 A.
    QCOMPARE(f.control<CXProgressCtrl>(1068)->maximum(), 15 * 10 + 15 * 150 / 100);
    auto* graph = f.control<CGraph>(1069);
    QVERIFY(graph->isRunning());
    QCOMPARE(graph->chart().levelRow(), graph->height() - (graph->height() - 30) * 45 / 100);
    // Connected: the commands that need a device are available.
    QCOMPARE(f.control<QPushButton>(1034)->text(), QStringLiteral("Disconnect"));
    QVERIFY(!f.control<QPushButton>(1036)->isEnabled());
    QVERIFY(f.control<QPushButton>(1037)->isEnabled());
    QVERIFY(f.control<CIconButton>(1023)->isEnabled());
    QCOMPARE(w.windowTitle(), QStringLiteral("Control panel HLC-20 v1.1 - device [3]"));
}

// ---------------------------------------------------------------------------

void MainWindowTest::lampsAndMarkersFollowTheStatus_data()
{
    QTest::addColumn<int>("status");     // r[240]
    QTest::addColumn<int>("inputs");     // r[104]
    QTest::addColumn<int>("relayState"); // r[131]
    // Lamps 1020 fault, 1005, 1006, 1021 AR, 1022 hyst., 1007, 1008, 1011, 1087.
    QTest::addColumn<QList<int>>("lamps");
    QTest::addColumn<QList<int>>("markers"); // tank markers DR, BL, TL, AL
    QTest::addColumn<QList<int>>("levels");  // tank levels 1 and 2 (filling)

    const int off = CXLed::Off, on = CXLed::On, blink = CXLed::Blinking;
    QTest::addRow("quiet") << 0 << 0b11 << 0
                           << QList<int>{off, off, off, off, off, off, off, off, off}
                           << QList<int>{1, 6, 1, 1} << QList<int>{5, 5};
    QTest::addRow("pump running, input 1") << ((1 << 1) | (3 << 10)) << 0b10 << 0x40
                                           << QList<int>{off, on, off, off, off, on, off, on, off}
                                           << QList<int>{1, 2, 1, 1} << QList<int>{5, 50};
    QTest::addRow("fault, AR, hysteresis, both relays, relay locked")
        << ((1 << 0) | (1 << 1) | (1 << 2) | (1 << 3) | (1 << 6)) << 0b01 << 0x80
        << QList<int>{blink, on, on, blink, blink, off, on, off, blink} << QList<int>{1, 6, 1, 1}
        << QList<int>{5, 5};
    QTest::addRow("dry run, top and alarm level reached")
        << ((1 << 8) | (3 << 10) | (3 << 12) | (3 << 14)) << 0b11 << 0
        << QList<int>{off, off, off, off, off, off, off, off, off} << QList<int>{5, 2, 5, 5}
        << QList<int>{20, 100};
}

void MainWindowTest::lampsAndMarkersFollowTheStatus()
{
    QFETCH(int, status);
    QFETCH(int, inputs);
    QFETCH(int, relayState);
    QFETCH(QList<int>, lamps);
    QFETCH(QList<int>, markers);
    QFETCH(QList<int>, levels);

    WindowFixture f;
    loadStation(f.link, true);
    f.link.setRegisters(240, {status, 0, 0});
    f.link.setRegister(104, inputs);
    f.link.setRegister(131, relayState);
    CCPL_HL20Dlg& w = f.build();
    connectAndSettle(f, w);

    const int ids[] = {1020, 1005, 1006, 1021, 1022, 1007, 1008, 1011, 1087};
    for (int i = 0; i < lamps.size(); ++i)
        QTRY_COMPARE_WITH_TIMEOUT(f.control<CXLed>(ids[i])->state(), lamps[i], kWait);

    const WaterTankState& tank = f.control<CWaterTank>(1000)->state();
    QCOMPARE(tank.mode(), 1); // filling: two reservoirs
    for (int i = 0; i < markers.size(); ++i)
        QCOMPARE(tank.markers()[size_t(i)].state, markers[i]);
    QCOMPARE(tank.targetLevel(0), levels[0]);
    QCOMPARE(tank.targetLevel(1), levels[1]);
    QCOMPARE(tank.markers()[0].text, QStringLiteral("DR: 120 k"));
    QCOMPARE(tank.markers()[3].text, QStringLiteral("AL: >500 k"));
    QVERIFY(f.control<CWaterTank>(1000)->isAnimated());
}

// ---------------------------------------------------------------------------

void MainWindowTest::alarmRowsFollowTheAlarmWordAndTheResetButton()
{
    WindowFixture f;
    loadStation(f.link, false);
    // Fault with alarms 0 and 5 (word 241) and 16 (word 242).
    f.link.setRegisters(240, {1, 0x0021, 0x0001});
    CCPL_HL20Dlg& w = f.build();
    connectAndSettle(f, w);

    auto* list = f.control<CListErrorCtrl>(1019);
    auto codes = [&] {
        QList<int> c;
        for (const AlarmRow& r : list->rows())
            c.append(r.active ? r.code : -r.code - 100);
        return c;
    };
    // Newest first among the active ones: raised in bit order 0, 5, 16.
    QTRY_COMPARE_WITH_TIMEOUT(codes(), (QList<int>{16, 5, 0}), kWait);
    QCOMPARE(list->rows()[1].name, QStringLiteral("External input control 2"));

    // Alarm 5 clears: its row stays below the active ones, without icon.
    f.link.setRegisters(240, {1, 0x0001, 0x0001});
    QTRY_COMPARE_WITH_TIMEOUT(codes(), (QList<int>{16, 0, -105}), kWait);

    // The reset button empties the list; alarms still active come back.
    f.link.holdReads(true);
    QVERIFY(f.link.waitForHeldReads(1));
    QTest::mouseClick(f.control<CIconButton>(1023), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(list->rows().isEmpty(), kWait);
    QCOMPARE(f.control<CXLed>(1020)->state(), int(CXLed::Off));
    QCOMPARE(f.link.writes().size(), size_t(0));
    f.link.holdReads(false);
    QTRY_COMPARE_WITH_TIMEOUT(codes(), (QList<int>{16, 0}), kWait);
}

// ---------------------------------------------------------------------------

void MainWindowTest::relayWidensTheWindow_data()
{
    QTest::addColumn<int>("relay"); // r[152]
    QTest::addColumn<int>("widthDu");
    QTest::addRow("relay attached") << 1 << 567;
    QTest::addRow("no relay") << 0 << 314;
}

void MainWindowTest::relayWidensTheWindow()
{
    QFETCH(int, relay);
    QFETCH(int, widthDu);
    WindowFixture f;
    loadStation(f.link, relay != 0);
    CCPL_HL20Dlg& w = f.build();
    w.show();
    connectAndSettle(f, w);

    auto* panel = w.findChild<QWidget*>(QStringLiteral("relayPanel"));
    QTRY_COMPARE_WITH_TIMEOUT(w.width(), w.dialogUnits().x(widthDu), kWait);
    QCOMPARE(w.widthDu(), widthDu);
    QCOMPARE(panel->isVisible(), relay != 0);
    QCOMPARE(f.control<CXLabel>(1059)->isVisible(), relay != 0);
    // The relay panel starts where the narrow window ends.
    QCOMPARE(panel->x(), w.dialogUnits().x(311));

    // The relay goes away (or comes) while connected: the width follows.
    f.link.setRegister(152, relay ? 0 : 1);
    const int other = relay ? 314 : 567;
    QTRY_COMPARE_WITH_TIMEOUT(w.width(), w.dialogUnits().x(other), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(panel->isVisible(), relay == 0, kWait);

    // Disconnecting resets the display and narrows the window.
    w.OnConnect();
    QTRY_COMPARE_WITH_TIMEOUT(w.width(), w.dialogUnits().x(314), kWait);
    QCOMPARE(f.control<CXLabel>(1051)->valueText(), QStringLiteral("0"));
    QCOMPARE(f.control<CXLed>(1005)->state(), int(CXLed::Off));
    QCOMPARE(f.control<CXProgressCtrl>(1061)->value(), 0);
    QCOMPARE(f.control<CXLabel>(1030)->valueText(), QStringLiteral("Disconnected"));
    QVERIFY(!f.control<CWaterTank>(1000)->isAnimated());
    QVERIFY(!f.control<CGraph>(1069)->isRunning());
}

// ---------------------------------------------------------------------------

void MainWindowTest::pumpCommandsAskFirst_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("question");
    QTest::addColumn<int>("answer");  // PromptAnswer
    QTest::addColumn<int>("written"); // value written to register 237, 0 for none
    QTest::addColumn<int>("mode241"); // r[241] bit 6 selects the enabled button
    QTest::addRow("OFF, No") << 1010 << 50 << int(PromptAnswer::No) << 0 << 0x0000;
    QTest::addRow("OFF, Yes") << 1010 << 50 << int(PromptAnswer::Yes) << 1 << 0x0000;
    QTest::addRow("AUTO, No") << 1009 << 49 << int(PromptAnswer::No) << 0 << 0x0040;
    QTest::addRow("AUTO, Yes") << 1009 << 49 << int(PromptAnswer::Yes) << 2 << 0x0040;
}

void MainWindowTest::pumpCommandsAskFirst()
{
    QFETCH(int, button);
    QFETCH(int, question);
    QFETCH(int, answer);
    QFETCH(int, written);
    QFETCH(int, mode241);
    WindowFixture f;
    loadStation(f.link, false);
    f.link.setRegisters(240, {0, mode241, 0});
    CCPL_HL20Dlg& w = f.build();
    w.show();
    connectAndSettle(f, w);

    auto* b = f.control<CIconButton>(button);
    QTRY_VERIFY_WITH_TIMEOUT(b->isEnabled(), kWait);
    f.prompter.queue(PromptAnswer(answer));
    QTest::mouseClick(b, Qt::LeftButton);

    const PromptRequest asked = lastQuestion(f.prompter);
    QCOMPARE(asked.text, f.language.text(unsigned(question)));
    QCOMPARE(asked.caption, f.language.text(1));
    QCOMPARE(asked.icon, PromptIcon::Warning);
    QCOMPARE(asked.buttons, PromptButtons::YesNo);
    QCOMPARE(defaultAnswer(asked), PromptAnswer::No);
    const auto writes = f.link.writes();
    if (written == 0) {
        QCOMPARE(writes.size(), size_t(0));
    } else {
        QCOMPARE(writes.size(), size_t(1));
        QCOMPARE(writes[0], (FakeLink::Request{1, 237, uint32_t(written)}));
    }
    QCOMPARE(f.prompter.count(), size_t(1));
}

void MainWindowTest::silentDeviceGetsThreeWritesThenError()
{
    WindowFixture f;
    loadStation(f.link, false);
    f.link.setRegisters(240, {0, 0, 0}); // OFF is the command the pump accepts now
    CCPL_HL20Dlg& w = f.build();
    w.show();
    connectAndSettle(f, w);
    QTRY_VERIFY_WITH_TIMEOUT(f.control<CIconButton>(1010)->isEnabled(), kWait);

    // The device stops answering.
    f.link.setReadResult(-102);
    f.link.setWriteResult(-102);
    f.prompter.queue(PromptAnswer::Yes);
    QTest::mouseClick(f.control<CIconButton>(1010), Qt::LeftButton);

    const auto writes = f.link.writes();
    QCOMPARE(writes.size(), size_t(3));
    for (const auto& write : writes)
        QCOMPARE(write, (FakeLink::Request{1, 237, 1}));
    const PromptRequest error = lastQuestion(f.prompter);
    QCOMPARE(error.text, f.language.text(70));
    QCOMPARE(error.caption, f.language.text(2));
    QCOMPARE(error.icon, PromptIcon::Error);
}

void MainWindowTest::pollThreadThatCannotStartClosesTheWindow()
{
    WindowFixture f;
    loadStation(f.link, false);
    MainWindowOptions options;
    options.poll.launcher = [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    CCPL_HL20Dlg& w = f.build(std::move(options));
    w.show();
    QTest::mouseClick(f.control<QPushButton>(1034), Qt::LeftButton);

    // The operator is told (id 80) and the program closes without asking
    // whether to leave the connection.
    QCOMPARE(f.prompter.count(), size_t(1));
    QCOMPARE(lastQuestion(f.prompter).text, f.language.text(80));
    QVERIFY(!w.isVisible());
    QCOMPARE(w.recorder().recorderRunning.load(), 0);
}

// ---------------------------------------------------------------------------

void MainWindowTest::closeWhileConnected_data()
{
    QTest::addColumn<int>("answer");
    QTest::addRow("No keeps the connection") << int(PromptAnswer::No);
    QTest::addRow("Yes closes") << int(PromptAnswer::Yes);
}

void MainWindowTest::closeWhileConnected()
{
    QFETCH(int, answer);
    const bool yes = PromptAnswer(answer) == PromptAnswer::Yes;
    WindowFixture f;
    loadStation(f.link, false);
    CCPL_HL20Dlg& w = f.build();
    w.show();
    connectAndSettle(f, w);

    f.prompter.queue(PromptAnswer(answer));
    QTest::mouseClick(f.control<QPushButton>(1039), Qt::LeftButton);

    QCOMPARE(f.prompter.count(), size_t(1));
    const PromptRequest asked = lastQuestion(f.prompter);
    QCOMPARE(asked.text, f.language.text(81));
    QCOMPARE(asked.caption, f.language.text(1));
    QCOMPARE(asked.icon, PromptIcon::Warning);
    QCOMPARE(asked.buttons, PromptButtons::YesNo);
    QVERIFY(asked.topMost);

    QCOMPARE(w.isVisible(), !yes);
    QCOMPARE(w.linkValues().pollRunning.load(), yes ? 0 : 1);
    QCOMPARE(w.core().poll().hasThread(), !yes);
    QCOMPARE(w.recorder().recorderRunning.load(), yes ? 0 : 1);
    QCOMPARE(w.isTimerRunning(), !yes);
    if (!yes) {
        // Still polling.
        const size_t reads = f.link.readCount();
        QTRY_VERIFY_WITH_TIMEOUT(f.link.readCount() > reads + 5, kWait);
    }
}

void MainWindowTest::endingTheDialogByCodeStopsItsThreads()
{
    WindowFixture f;
    loadStation(f.link, false);
    CCPL_HL20Dlg& w = f.build();
    w.show();
    connectAndSettle(f, w);
    w.accept();
    QVERIFY(!w.isVisible());
    QCOMPARE(f.prompter.count(), size_t(0));
    QVERIFY(!w.core().poll().hasThread());
    QCOMPARE(w.recorder().recorderRunning.load(), 0);
    QVERIFY(!w.isTimerRunning());
}

void MainWindowTest::enterAndEscapeAreIgnored()
{
    WindowFixture f;
    CCPL_HL20Dlg& w = f.build();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* connectButton = f.control<QPushButton>(1034);

    for (QWidget* target : {static_cast<QWidget*>(&w), static_cast<QWidget*>(connectButton)}) {
        target->setFocus();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(target, key);
    }
    QCoreApplication::processEvents();
    QVERIFY(w.isVisible());
    QCOMPARE(w.result(), 0);
    QVERIFY(!f.link.isOpen());
    QVERIFY(f.link.calls().empty());
    QCOMPARE(f.prompter.count(), size_t(0));
}

// ---------------------------------------------------------------------------

void MainWindowTest::recorderRunsFromOpeningToClosing()
{
    WindowFixture f;
    CCPL_HL20Dlg& w = f.build();
    QCOMPARE(w.recorder().recorderRunning.load(), 1);
    QVERIFY(f.control<QPushButton>(1035)->isEnabled());

    // Recording while the window closes: the recorder stops first. Today's
    // day file gets its header and records.
    const QString day = f.dir.path() + "/hlc_db/12122026.db";
    w.recorderShared().pressRecord();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(day).size() >= 48 + 68, kWait);
    QCOMPARE(w.recorderShared().recorderBusy.load(), 1);
    QVERIFY(w.close());
    QCOMPARE(w.recorder().recorderRunning.load(), 0);
    QCOMPARE(w.recorderShared().recorderBusy.load(), 0);
    QCOMPARE(w.recorderShared().recordControl.load(), 0u);
    QCOMPARE(f.prompter.count(), size_t(0)); // nothing to ask while disconnected
    // Nothing is written after the close.
    const qint64 size = QFileInfo(day).size();
    QTest::qWait(30);
    QCOMPARE(QFileInfo(day).size(), size);
}

void MainWindowTest::recorderThatCannotStart_data()
{
    QTest::addColumn<int>("failures"); // thread creations that fail
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("databaseEnabled");
    QTest::addRow("No gives up") << 1 << QList<int>{int(PromptAnswer::No)} << false;
    QTest::addRow("Yes tries again") << 1 << QList<int>{int(PromptAnswer::Yes)} << true;
}

void MainWindowTest::recorderThatCannotStart()
{
    QFETCH(int, failures);
    QFETCH(QList<int>, answers);
    QFETCH(bool, databaseEnabled);
    WindowFixture f;
    for (int a : answers)
        f.prompter.queue(PromptAnswer(a));
    auto left = std::make_shared<int>(failures);
    MainWindowOptions options;
    options.recorderLauncher = [left](std::function<void()> body) {
        if ((*left)-- > 0)
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::move(body));
    };
    CCPL_HL20Dlg& w = f.build(std::move(options));

    QCOMPARE(f.prompter.count(), size_t(answers.size()));
    const PromptRequest asked = lastQuestion(f.prompter);
    QCOMPARE(asked.text, f.language.text(58));
    QCOMPARE(asked.caption, f.language.text(2));
    QCOMPARE(asked.icon, PromptIcon::Error);
    QCOMPARE(asked.buttons, PromptButtons::YesNo);
    QCOMPARE(f.control<QPushButton>(1035)->isEnabled(), databaseEnabled);
    QCOMPARE(w.recorder().recorderRunning.load(), databaseEnabled ? 1 : 0);
    QVERIFY(w.close());
}

// ---------------------------------------------------------------------------

void MainWindowTest::timerShowsTheClocks()
{
    WindowFixture f;
    loadStation(f.link, false);
    f.clock.setLocalTime(QDateTime(QDate(2027, 3, 7), QTime(9, 5, 3)));
    CCPL_HL20Dlg& w = f.build();
    auto* now = f.control<CXLabel>(1041);
    QCOMPARE(now->shownText(), QStringLiteral("09 : 05 : 03\r\n07.03.2027"));

    f.clock.setLocalTime(QDateTime(QDate(2027, 3, 7), QTime(23, 59, 59)));
    w.OnTimer();
    QTRY_COMPARE_WITH_TIMEOUT(now->shownText(), QStringLiteral("23 : 59 : 59\r\n07.03.2027"),
                              kWait);

    // The connection clock runs only while connected.
    connectAndSettle(f, w);
    for (int i = 0; i < 3; ++i) {
        const size_t reads = f.link.readCount();
        QTRY_VERIFY_WITH_TIMEOUT(f.link.readCount() > reads, kWait); // the watchdog is fed
        w.OnTimer();
    }
    w.OnTimer(); // shows the three seconds counted before it
    QTRY_COMPARE_WITH_TIMEOUT(f.control<CXLabel>(1033)->shownText(), QStringLiteral("00 : 00 : 03"),
                              kWait);
    QTRY_COMPARE_WITH_TIMEOUT(f.control<CXIcon>(1025)->currentIconId(), 164, kWait);
    // The read rate of the registers the poll thread reads.
    auto* rate = f.control<CXLabel>(1032);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            w.OnTimer();
            QCoreApplication::processEvents();
            return rate->valueText().toDouble() > 0;
        }(),
        kWait);
}

void MainWindowTest::topMostAndAutoConnectFollowTheSettings_data()
{
    QTest::addColumn<int>("topMost");
    QTest::addColumn<int>("autoConnect");
    QTest::addRow("ordinary, by hand") << 0 << 0;
    QTest::addRow("topmost, auto-connect") << 1 << 1;
    QTest::addRow("other values count as off") << 2 << 2;
}

void MainWindowTest::topMostAndAutoConnectFollowTheSettings()
{
    QFETCH(int, topMost);
    QFETCH(int, autoConnect);
    WindowFixture f;
    loadStation(f.link, false);
    f.settings.bTopMost = topMost;
    f.settings.bAutoConnect = autoConnect;
    CCPL_HL20Dlg& w = f.build();
    QCOMPARE(bool(w.windowFlags() & Qt::WindowStaysOnTopHint), topMost == 1);
    // The auto-connect follows once the window is on screen.
    QVERIFY(f.link.calls().empty());
    w.show();
    if (autoConnect == 1) {
        QTRY_COMPARE_WITH_TIMEOUT(w.linkValues().pollRunning.load(), 1, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(f.control<QPushButton>(1034)->text(),
                                  QStringLiteral("Disconnect"), kWait);
    } else {
        QTest::qWait(50); // a queued auto-connect would have run by now
        QCOMPARE(w.linkValues().pollRunning.load(), 0);
        QVERIFY(f.link.calls().empty());
    }
}

// ---------------------------------------------------------------------------

void MainWindowTest::groupBoxesShowNoPatches()
{
    WindowFixture f;
    f.settings.crBackground = 0x00A89486;
    f.settings.crValue = 0x00FF0000;
    loadStation(f.link, true);
    CCPL_HL20Dlg& w = f.build();
    w.show();
    connectAndSettle(f, w);
    QTRY_COMPARE_WITH_TIMEOUT(w.widthDu(), 567, kWait);

    const QColor background(0x86, 0x94, 0xA8);
    QCOMPARE(w.palette().color(QPalette::Window), background);
    QCOMPARE(f.control<CXLabel>(1045)->backgroundColor(), 0x00A89486u);
    QCOMPARE(f.control<CXLabel>(1045)->textColor(), 0x00FF0000u);
    QCOMPARE(f.control<PanelGroupBox>(1065)->backgroundColor(), 0x00A89486u);

    // Inside a group box, beside a value label (which fills its own box),
    // the screen shows exactly the background colour on both sides of the
    // label's edge.
    const QImage shot = w.grab().toImage();
    for (int id : {1045, 1030, 1071}) {
        auto* label = f.control<CXLabel>(id);
        const QPoint inLabel = label->mapTo(&w, QPoint(1, label->height() - 2));
        const QPoint besideLabel = label->mapTo(&w, QPoint(-2, label->height() - 2));
        const qreal dpr = shot.devicePixelRatio();
        QCOMPARE(shot.pixelColor(inLabel * dpr), background);
        QCOMPARE(shot.pixelColor(besideLabel * dpr), background);
    }
}

void MainWindowTest::nothingClippedOrOverlapping_data()
{
    QTest::addColumn<int>("language");
    QTest::addRow("Russian") << 0;
    QTest::addRow("English") << 1;
}

void MainWindowTest::nothingClippedOrOverlapping()
{
    QFETCH(int, language);
    WindowFixture f;
    f.language.setLanguage(language);
    loadStation(f.link, true);
    // The widest values a station shows.
    f.settings.nBaudRate = 1;
    f.link.setRegisters(106, {9999, 9999, 9999, 9999});
    f.link.setRegisters(110, {999, 999, 999});
    f.link.setRegister(128, 1000);
    f.link.setRegister(113, 19999);
    f.link.setRegisters(120, {9999, 9999, 9999, 999, 999, 999, 9999, 9999});
    f.link.setRegister(105, 899);
    CCPL_HL20Dlg& w = f.build();
    w.show();
    connectAndSettle(f, w);
    QTRY_COMPARE_WITH_TIMEOUT(w.widthDu(), 567, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(f.control<CXLabel>(1078)->valueText(), QStringLiteral("9999"), kWait);
    w.linkValues().connectedSeconds.store(99 * 3600 + 59 * 60 + 59);
    w.OnTimer();
    QCoreApplication::processEvents();

    // Every text fits its control.
    for (QLabel* l : w.findChildren<QLabel*>()) {
        const int need = l->fontMetrics().horizontalAdvance(l->text());
        QVERIFY2(need <= l->width(), qPrintable(l->objectName() + ": " + l->text()));
        QVERIFY2(l->fontMetrics().height() <= l->height(), qPrintable(l->objectName()));
    }
    for (CXLabel* l : w.findChildren<CXLabel*>()) {
        const QSize need = l->sizeHint();
        QVERIFY2(need.width() <= l->width() && need.height() <= l->height(),
                 qPrintable(QStringLiteral("%1: %2 needs %3x%4 in %5x%6")
                                .arg(l->objectName(), l->shownText())
                                .arg(need.width())
                                .arg(need.height())
                                .arg(l->width())
                                .arg(l->height())));
    }
    for (QPushButton* b : w.findChildren<QPushButton*>())
        QVERIFY2(b->sizeHint().width() <= b->width(), qPrintable(b->objectName()));
    for (PanelGroupBox* g : w.findChildren<PanelGroupBox*>()) {
        QFont bold = g->font();
        bold.setBold(true);
        QVERIFY2(QFontMetrics(bold).horizontalAdvance(g->title()) + 24 <= g->width(),
                 qPrintable(g->objectName()));
    }

    // No two controls overlap, except a group box with what it holds, and
    // every control lies inside the window, or inside the panel it is on.
    QList<QWidget*> controls;
    for (QWidget* c : w.findChildren<QWidget*>())
        if (c->objectName().startsWith(QLatin1String("ctl")) && c->isVisibleTo(&w))
            controls.append(c);
    QVERIFY(controls.size() > 80);
    auto inWindow = [&](QWidget* c) { return QRect(c->mapTo(&w, QPoint(0, 0)), c->size()); };
    for (QWidget* c : controls) {
        QVERIFY2(w.rect().contains(inWindow(c)), qPrintable(c->objectName()));
        QVERIFY2(c->parentWidget()->rect().contains(c->geometry()), qPrintable(c->objectName()));
    }
    for (int i = 0; i < controls.size(); ++i) {
        for (int j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            auto* ga = qobject_cast<PanelGroupBox*>(a);
            auto* gb = qobject_cast<PanelGroupBox*>(b);
            const QRect ra = inWindow(a), rb = inWindow(b);
            if (!ga && !gb) {
                QVERIFY2(!ra.intersects(rb), qPrintable(a->objectName() + " / " + b->objectName()));
            } else if (ga && gb) {
                QVERIFY2(!ra.intersects(rb), qPrintable(a->objectName() + " / " + b->objectName()));
            } else {
                // A control is either inside the group's frame or apart from it.
                const QRect group = ga ? ra : rb;
                const QRect other = ga ? rb : ra;
                const int top = (ga ? ga : gb)->frameTop();
                const QRect inside = group.adjusted(2, top + 2, -2, -2);
                QVERIFY2(!group.intersects(other) || inside.contains(other),
                         qPrintable(a->objectName() + " / " + b->objectName()));
            }
        }
    }
}

void MainWindowTest::aboutBoxOpensFromTheWindow()
{
    WindowFixture f;
    CCPL_HL20Dlg& w = f.build();
    w.show();
    auto* about = w.findChild<QToolButton*>(QStringLiteral("aboutButton"));
    QVERIFY(about);
    QCOMPARE(about->toolTip(), f.language.text(11));

    QString title;
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            title = box->windowTitle();
            box->close();
        }
    });
    QTest::mouseClick(about, Qt::LeftButton);
    QCOMPARE(title, f.language.text(11));
    QVERIFY(w.isVisible());
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"

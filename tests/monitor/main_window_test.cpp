// The main window against a fake device: what it shows after connecting, how
// it widens for the motor-protection relay, the pump commands with their
// questions, the close routine, the recorder's life and the keys it ignores.

#include "database/day_file.h"
#include "database/gui/database_window.h"
#include "foundation/text_ids.h"
#include "foundation/window_place.h"
#include "main_window_fixture.h"
#include "monitor/gui/about_box.h"
#include "monitor/gui/main_window_controls.h"
#include "monitor/gui/main_window_layout.h"
#include "station/register_map.h"
#include "widgets/graph.h"
#include "widgets/icon_button.h"
#include "widgets/list_error_ctrl.h"
#include "widgets/panel_group_box.h"
#include "widgets/picture_catalog.h"
#include "widgets/water_tank.h"
#include "widgets/xicon.h"
#include "widgets/xlabel.h"
#include "widgets/xled.h"
#include "widgets/xprogress_ctrl.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <system_error>

using namespace std::chrono_literals;
using namespace main_window;

namespace {

// Drives the main dialog CCPL_HL20Dlg through a WindowFixture, whose fake link, scripted prompter,
// clock, settings and profile replace the device, the operator and the disk. Each test builds a
// fresh fixture, often preloads the link with loadStation, and builds the window with f.build().
// Where a device is needed, the test connects with connectAndSettle and then checks controls it
// looks up by id through f.control. Register values are changed on the link while the poll runs,
// and the QTRY macros with the kWait timeout wait for the window to catch up, because exchanges
// run on worker threads. Answers must be queued on the prompter before the click that asks, and
// the prompter keeps every request so it can be inspected afterwards.
constexpr int kWait = 20000; // ms: generous on a loaded machine

// Connects the window to the fake device and waits until the poll cycle has
// read everything once (the configuration pass and the status after it).
void connectAndSettle(WindowFixture& f, CCPL_HL20Dlg& w)
{
    // The exchanges of the connect run on the session's worker.
    w.OnConnect();
    // OnConnect returns before the exchanges finish, so the test polls the atomic pollRunning
    // flag, for up to kWait, until the poll loop reports that it is running.
    QTRY_COMPARE_WITH_TIMEOUT(f.window().linkValues().pollRunning.load(), 1, kWait);
    QVERIFY(f.link.isOpen());
    // Two full cycles of four passes after the first status read.
    const size_t reads = f.link.readCount();
    // The count is taken from the reads done so far rather than from zero, so the wait does not
    // depend on how many reads the connect itself used.
    QTRY_VERIFY_WITH_TIMEOUT(f.link.readCount() > reads + 40, kWait);
    // Runs the posted events once, so that updates queued from the worker reach the controls
    // before the caller inspects them.
    QCoreApplication::processEvents();
}

// Returns the newest request the prompter recorded, or a default-constructed PromptRequest when
// nothing was asked. A test that expected a question then fails on the fields it compares rather
// than on an empty access.
PromptRequest lastQuestion(const ScriptedPrompter& prompter)
{
    // auto without & makes a local copy of whatever asked() returns, so back() reads that copy.
    const auto asked = prompter.asked();
    return asked.empty() ? PromptRequest{} : asked.back();
}

} // namespace

// Each private slot is a Qt Test function, and QTest runs them in declaration order. A slot with a
// _data companion runs once for every row that the companion adds.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initialLookAndCaptions_data();
    void initialLookAndCaptions();
    void valuesMatchTheRegisters();
    void lampsAndMarkersFollowTheStatus();
    void alarmRowsFollowTheAlarmWordAndTheResetButton();
    void relayWidensTheWindow_data();
    void relayWidensTheWindow();
    void pumpCommandsAskFirst_data();
    void pumpCommandsAskFirst();
    void silentDeviceGetsThreeWritesThenError();
    void pollThreadThatCannotStartClosesTheWindow();
    void connectingIsShownAndDisconnectStopsIt_data();
    void connectingIsShownAndDisconnectStopsIt();
    void closeWhileConnected_data();
    void closeWhileConnected();
    void endingTheDialogByCodeStopsItsThreads();
    void enterAndEscapeAreIgnored();
    void keysOfTheMainAndDatabaseWindows();
    void windowPlacesAreRememberedOnAScreenThatExists();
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

// Builds the window without connecting. Checks that every caption, group title and button text
// comes from the string table of the chosen language, then checks the disconnected size and
// states.
void MainWindowTest::initialLookAndCaptions()
{
    QFETCH(int, language);
    WindowFixture f;
    // The language is set before build(), because the checks follow the build directly with no
    // step that would reload the texts.
    f.language.setLanguage(language);
    CCPL_HL20Dlg& w = f.build();
    const CLanguage& lang = f.language;

    // asprintf fills the table's printf-style format with 1 and 1; a format such as "v%d.%d" would
    // give v1.1.
    QCOMPARE(w.windowTitle(),
             QString::asprintf(lang.text(text_id::kTitleFormat).toUtf8().constData(), 1, 1));
    // Captions, group titles and buttons from the string table.
    const std::pair<int, unsigned> texts[] = {
        {kGroupSensors, text_id::kGroupSensors},
        {kGroupPumpRelay1, text_id::kGroupPumpRelay1},
        {kGroupSecondRelay, text_id::kGroupAlarmRelay},
        {kGroupExternalControl, text_id::kGroupExternalControl},
        {kGroupCommunication, text_id::kGroupCommunication},
        {kGroupVoltages, text_id::kGroupVoltages},
        {kGroupCurrents, text_id::kGroupCurrents},
        {kInput1Caption, text_id::kExternalInput1},
        {kInput2Caption, text_id::kExternalInput2},
        {kDryRunCaption, text_id::kDryRunDelay},
        {kActivityCaption, text_id::kActivity},
        {kLinkStateCaption, text_id::kLinkState},
        {kSpeedCaption, text_id::kSpeed},
        {kConnectionTimeCaption, text_id::kConnectionTime},
        {kLoadRelayCaption, text_id::kLoadRelay},
        {kHeatingCaption, text_id::kHeating},
        {kVoltageL1Caption, text_id::kPhaseL1},
        {kVoltageL1Caption + kPhaseStep, text_id::kPhaseL1 + 1},
        {kVoltageL1Caption + 2 * kPhaseStep, text_id::kPhaseL1 + 2},
        {kCurrentL1Caption, text_id::kPhaseL1},
        {kCurrentL1Caption + kPhaseStep, text_id::kPhaseL1 + 1},
        {kCurrentL1Caption + 2 * kPhaseStep, text_id::kPhaseL1 + 2},
        {kZeroSequenceCaption, text_id::kZeroSequenceCurrent},
        {kInsulationCaption, text_id::kInsulation},
        {kFirstRelaySettingCaption, text_id::kFirstRelaySetting},
        {kFirstRelaySettingCaption + 7, text_id::kFirstRelaySetting + 7},
        {kConnect, text_id::kConnect},
        {kDatabase, text_id::kDatabase},
        {kSettings, text_id::kSettings},
        {kAlarmLog, text_id::kAlarmLog},
        {kParameters, text_id::kParameters},
        {kExit, text_id::kExit},
    };
    // Each pair is a control id and a string id. The voltage and current captions share kPhaseL1
    // to kPhaseL1 + 2, while the controls for later phases sit kPhaseStep ids apart.
    // kFirstRelaySettingCaption + 7 is the eighth relay setting caption.
    for (const auto& [id, textId] : texts) {
        QWidget* c = f.control<QWidget>(id);
        // The failure message prints the id, so a missing control names itself.
        QVERIFY2(c, qPrintable(QString::number(id)));
        QString shown;
        // Only group boxes, labels and push buttons are read. A control of any other type leaves
        // shown empty and fails the comparison unless its string is empty too.
        if (auto* g = qobject_cast<QGroupBox*>(c))
            shown = g->title();
        else if (auto* l = qobject_cast<QLabel*>(c))
            shown = l->text();
        else if (auto* b = qobject_cast<QPushButton*>(c))
            shown = b->text();
        QCOMPARE(shown, lang.text(textId));
    }
    // This title is a fixed literal, not a table entry, so both language rows expect the same
    // text.
    QCOMPARE(f.control<QGroupBox>(kGroupRelaySettings)->title(), QStringLiteral("УСТАВКИ"));
    QCOMPARE(f.control<CXLabel>(kRelayName)->shownText(), lang.text(text_id::kRelayName));

    // Disconnected: narrow, relay panel hidden, commands that need a device off.
    QCOMPARE(w.width(), w.dialogUnits().x(kNarrowWindowDu));
    QCOMPARE(w.height(), w.dialogUnits().y(386));
    // isVisibleTo(&w) is used because the window is never shown here; it tells whether the panel
    // would be visible once w is shown.
    QVERIFY(!w.findChild<QWidget*>(QStringLiteral("relayPanel"))->isVisibleTo(&w));
    QCOMPARE(f.control<CXLabel>(kLinkState)->shownText(), lang.text(text_id::kDisconnected));
    QCOMPARE(f.control<CXLabel>(kConnectionTime)->shownText(), QStringLiteral("00 : 00 : 00"));
    // The speed shows 0 followed by the unit string with its surrounding spaces trimmed.
    QCOMPARE(f.control<CXLabel>(kSpeed)->shownText(),
             QStringLiteral("0 ") + lang.text(text_id::kUnitBaud).trimmed());
    QCOMPARE(f.control<CXIcon>(kActivityPicture)->currentIconId(),
             int(pictures::kActivityDisconnected));
    // Settings is enabled only while disconnected; valuesMatchTheRegisters sees it disabled once
    // connected.
    QVERIFY(f.control<QPushButton>(kSettings)->isEnabled());
    QVERIFY(!f.control<QPushButton>(kAlarmLog)->isEnabled());
    QVERIFY(!f.control<CIconButton>(kPumpAuto)->isEnabled());
    QVERIFY(!f.control<CIconButton>(kPumpOff)->isEnabled());
    QVERIFY(!f.control<CIconButton>(kResetAlarms)->isEnabled());
    // These are the bar ranges before any device data. valuesMatchTheRegisters shows that the
    // current range is recomputed from the rated current once connected.
    QCOMPARE(f.control<CXProgressCtrl>(kVoltageBarL1)->maximum(), 500);
    QCOMPARE(f.control<CXProgressCtrl>(kCurrentBarL1)->maximum(), 10);
    // The clock timer runs from construction, with no connection needed.
    QVERIFY(w.isTimerRunning());
}

// ---------------------------------------------------------------------------

void MainWindowTest::valuesMatchTheRegisters()
{
    // The decoding itself is the poll decoder's; here each value reaches its
    // own control, with the unit the window adds. loadStation's registers,
    // in English.
    const std::pair<int, QString> values[] = {
        {kDryRunDelay, "15 min"},
        {kCurrentL1, "12.5 A"},
        {kCurrentL1 + 2 * kPhaseStep, "13.1 A"},
        {kZeroSequence, "0.4 A"},
        {kVoltageL1 + kPhaseStep, "229 V"},
        {kInsulation, "1.50 MOhm"},
        {kHeating, "45 %"},
        {kFirstRelaySetting, "10 sec"},      // double overload 10 s
        {kFirstRelaySetting + 1, "5.0 %"},   // imbalance 50
        {kFirstRelaySetting + 4, "15 A"},    // rated current 15
        {kFirstRelaySetting + 6, "3.0 sec"}, // on time 30
        {kFirstRelaySetting + 7, "10 sec"},  // off time 10
        {kLinkState, "Connected"},
        {kSpeed, "9600 baud"},
    };
    WindowFixture f;
    // The second argument to loadStation says whether the relay is attached, as
    // relayWidensTheWindow passes relay != 0.
    loadStation(f.link, true);
    CCPL_HL20Dlg& w = f.build();
    connectAndSettle(f, w);
    // Each value is awaited on its own, since the poll passes may fill the labels at different
    // moments.
    for (const auto& [id, shown] : values)
        QTRY_COMPARE_WITH_TIMEOUT(f.control<CXLabel>(id)->shownText(), shown, kWait);

    // The bars and the graph go with the values.
    QCOMPARE(f.control<CXProgressCtrl>(kVoltageBarL1 + 1)->value(), 229);
    // The current bars count tenths of an ampere, so 118 is 11.8 A on phase L2. The L3 maximum
    // below is 15 * 10 + 15 * 150 / 100 = 150 + 22 = 172, with the integer division dropping the
    // half.
    QCOMPARE(f.control<CXProgressCtrl>(kCurrentBarL1 + 1)->value(), 118);
    // Rated current 15 A: 115 % in 0.1 A.
    QCOMPARE(f.control<CXProgressCtrl>(kCurrentBarL1 + 2)->maximum(), 15 * 10 + 15 * 150 / 100);
    auto* graph = f.control<CGraph>(kHeatGraph);
    QVERIFY(graph->isRunning());
    // The level row is measured from the top, with 30 pixels kept out of the scale. For a
    // 130-pixel graph: 130 - (100 * 45 / 100) = 130 - 45 = 85.
    QCOMPARE(graph->chart().levelRow(), graph->height() - (graph->height() - 30) * 45 / 100);
    // Connected: the commands that need a device are available.
    QCOMPARE(f.control<QPushButton>(kConnect)->text(), QStringLiteral("Disconnect"));
    QVERIFY(!f.control<QPushButton>(kSettings)->isEnabled());
    QVERIFY(f.control<QPushButton>(kAlarmLog)->isEnabled());
    QVERIFY(f.control<CIconButton>(kResetAlarms)->isEnabled());
    // Once connected, the title also carries the device part filled in from the station.
    QCOMPARE(w.windowTitle(), QStringLiteral("Control panel HLC-20 v1.1 - device [3]"));
}

// ---------------------------------------------------------------------------

void MainWindowTest::lampsAndMarkersFollowTheStatus()
{
    // The decoding of each bit is the poll decoder's; here each lamp, marker
    // and level reaches its own control. The rows are chosen so that every
    // lamp, marker and level differs between two of them, and they run one
    // after the other on one connected window.
    const int off = CXLed::Off, on = CXLed::On, blink = CXLed::Blinking;
    // One step of the scenario: the three register values written to the link, and what the window
    // must show afterwards.
    struct Row
    {
        const char* name;
        int status, inputs, relayState; // status word, inputs, relay state
        // Lamps fault, pump relay, second relay, AR, hysteresis, input 1,
        // input 2, load relay, locked.
        QList<int> lamps;
        QList<int> markers; // tank markers DR, BL, TL, AL
        QList<int> levels;  // tank levels 1 and 2 (filling)
    };
    // The inputs lamps light on a cleared bit. 0b11 leaves both off, 0b10 lights input 1 and 0b01
    // lights input 2. A relay state of 0x40 lights the load relay lamp, and 0x80 leaves it off
    // while the locked lamp blinks.
    const Row rows[] = {
        {"quiet", 0, 0b11, 0, {off, off, off, off, off, off, off, off, off}, {1, 6, 1, 1}, {5, 5}},
        {"pump running, input 1",
         (1 << 1) | (3 << 10),
         0b10,
         0x40,
         {off, on, off, off, off, on, off, on, off},
         {1, 2, 1, 1},
         {5, 50}},
        {"fault, AR, hysteresis, both relays, relay locked",
         (1 << 0) | (1 << 1) | (1 << 2) | (1 << 3) | (1 << 6),
         0b01,
         0x80,
         {blink, on, on, blink, blink, off, on, off, blink},
         {1, 6, 1, 1},
         {5, 5}},
        {"dry run, top and alarm level reached",
         (1 << 8) | (3 << 10) | (3 << 12) | (3 << 14),
         0b11,
         0,
         {off, off, off, off, off, off, off, off, off},
         {5, 2, 5, 5},
         {20, 100}},
    };
    // Listed in the same order as Row::lamps, so lamps[i] is checked against ids[i].
    const int ids[] = {kFaultLamp,       kPumpRelayLamp,  kSecondRelayLamp,
                       kAutoRestartLamp, kHysteresisLamp, kInput1Lamp,
                       kInput2Lamp,      kLoadRelayLamp,  kLockedLamp};

    WindowFixture f;
    loadStation(f.link, true);
    CCPL_HL20Dlg& w = f.build();
    connectAndSettle(f, w);
    auto* tankControl = f.control<CWaterTank>(kTank);
    const WaterTankState& tank = tankControl->state();
    // The lambdas read tank at each call, so the QTRY waits below see the new marker states and
    // levels as the poll updates them.
    auto markerStates = [&] {
        QList<int> states;
        for (const auto& marker : tank.markers())
            states.append(marker.state);
        return states;
    };
    auto levels = [&] { return QList<int>{tank.targetLevel(0), tank.targetLevel(1)}; };

    for (const Row& row : rows) {
        // Status is written as three registers from reg::kStatus, with the second and third at
        // zero. alarmRowsFollowTheAlarmWordAndTheResetButton uses those two as the low and high
        // alarm words.
        f.link.setRegisters(reg::kStatus, {row.status, 0, 0});
        f.link.setRegister(reg::kExternalInputs, row.inputs);
        f.link.setRegister(reg::kLoadRelayState, row.relayState);
        // The message names the row, the lamp index and the state actually shown, so a timeout
        // says which lamp lagged.
        for (int i = 0; i < row.lamps.size(); ++i)
            QTRY_VERIFY2_WITH_TIMEOUT(f.control<CXLed>(ids[i])->state() == row.lamps[i],
                                      qPrintable(QStringLiteral("%1: lamp %2 shows %3")
                                                     .arg(row.name)
                                                     .arg(i)
                                                     .arg(f.control<CXLed>(ids[i])->state())),
                                      kWait);
        QTRY_VERIFY2_WITH_TIMEOUT(markerStates() == row.markers, row.name, kWait);
        QTRY_VERIFY2_WITH_TIMEOUT(levels() == row.levels, row.name, kWait);
    }

    // Checked once after the last row, on the state the final row left behind.
    QCOMPARE(tank.mode(), 1); // filling: two reservoirs
    // The marker texts carry values read from the station; the alarm marker's value starts with >.
    QCOMPARE(tank.markers()[0].text, QStringLiteral("DR: 120 k"));
    QCOMPARE(tank.markers()[3].text, QStringLiteral("AL: >500 k"));
    // The tank animates while connected; relayWidensTheWindow shows that it stops on disconnect.
    QVERIFY(tankControl->isAnimated());
}

// ---------------------------------------------------------------------------

void MainWindowTest::alarmRowsFollowTheAlarmWordAndTheResetButton()
{
    WindowFixture f;
    loadStation(f.link, false);
    // Fault with alarms 0 and 5 (low word) and 16 (high word).
    f.link.setRegisters(reg::kStatus, {1, 0x0021, 0x0001});
    CCPL_HL20Dlg& w = f.build();
    connectAndSettle(f, w);

    auto* list = f.control<CListErrorCtrl>(kAlarmList);
    // Active rows give their code, and inactive rows map to -code - 100. A cleared alarm 5
    // therefore shows as -105, distinct from every active code, including 0.
    auto codes = [&] {
        QList<int> c;
        for (const AlarmRow& r : list->rows())
            c.append(r.active ? r.code : -r.code - 100);
        return c;
    };
    // Newest first among the active ones: raised in bit order 0, 5, 16.
    QTRY_COMPARE_WITH_TIMEOUT(codes(), (QList<int>{16, 5, 0}), kWait);
    // rows()[1] is alarm 5 in the order just checked, so this compares the name given to code 5.
    QCOMPARE(list->rows()[1].name, QStringLiteral("External input control 2"));

    // Alarm 5 clears: its row stays below the active ones, without icon.
    f.link.setRegisters(reg::kStatus, {1, 0x0001, 0x0001});
    QTRY_COMPARE_WITH_TIMEOUT(codes(), (QList<int>{16, 0, -105}), kWait);

    // The reset button empties the list; alarms still active come back.
    f.link.holdReads(true);
    QVERIFY(f.link.waitForHeldReads(1));
    QTest::mouseClick(f.control<CIconButton>(kResetAlarms), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(list->rows().isEmpty(), kWait);
    QCOMPARE(f.control<CXLed>(kFaultLamp)->state(), int(CXLed::Off));
    // The reset acts on the window only and sends nothing to the device.
    QCOMPARE(f.link.writes().size(), size_t(0));
    // Releasing the reads lets the poll bring back the still-active alarms 16 and 0. The cleared
    // alarm 5 row does not return.
    f.link.holdReads(false);
    QTRY_COMPARE_WITH_TIMEOUT(codes(), (QList<int>{16, 0}), kWait);
}

// ---------------------------------------------------------------------------

void MainWindowTest::relayWidensTheWindow_data()
{
    QTest::addColumn<int>("relay"); // relay-presence register
    QTest::addColumn<int>("widthDu");
    // The widths are in dialog units, with and without the relay panel.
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
    // The window is shown because isVisible is checked below, and it is false for every child of a
    // hidden window.
    w.show();
    connectAndSettle(f, w);

    auto* panel = w.findChild<QWidget*>(QStringLiteral("relayPanel"));
    // Awaited, because the width changes only after the poll has read the relay-presence register.
    QTRY_COMPARE_WITH_TIMEOUT(w.width(), w.dialogUnits().x(widthDu), kWait);
    QCOMPARE(w.widthDu(), widthDu);
    QCOMPARE(panel->isVisible(), relay != 0);
    // The heating label belongs to the relay display and follows the same visibility.
    QCOMPARE(f.control<CXLabel>(kHeating)->isVisible(), relay != 0);
    // The relay panel starts where the narrow window ends.
    QCOMPARE(panel->x(), w.dialogUnits().x(311));

    // The relay goes away (or comes) while connected: the width follows.
    f.link.setRegister(reg::kRelayPresence, relay ? 0 : 1);
    // Flipping the relay register while connected must resize the window without a reconnect;
    // other is the width for the flipped state.
    const int other = relay ? 314 : 567;
    QTRY_COMPARE_WITH_TIMEOUT(w.width(), w.dialogUnits().x(other), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(panel->isVisible(), relay == 0, kWait);

    // Disconnecting resets the display and narrows the window.
    w.OnConnect();
    // OnConnect on a connected window disconnects, and the window returns to the narrow width
    // whatever the relay state.
    QTRY_COMPARE_WITH_TIMEOUT(w.width(), w.dialogUnits().x(314), kWait);
    // Every kind of display goes back to idle: value text 0, lamp off, bar 0, state text
    // Disconnected, and the tank and graph stopped.
    QCOMPARE(f.control<CXLabel>(kCurrentL1)->valueText(), QStringLiteral("0"));
    QCOMPARE(f.control<CXLed>(kPumpRelayLamp)->state(), int(CXLed::Off));
    QCOMPARE(f.control<CXProgressCtrl>(kVoltageBarL1)->value(), 0);
    QCOMPARE(f.control<CXLabel>(kLinkState)->valueText(), QStringLiteral("Disconnected"));
    QVERIFY(!f.control<CWaterTank>(kTank)->isAnimated());
    QVERIFY(!f.control<CGraph>(kHeatGraph)->isRunning());
}

// ---------------------------------------------------------------------------

void MainWindowTest::pumpCommandsAskFirst_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("question");
    QTest::addColumn<int>("answer");  // PromptAnswer
    QTest::addColumn<int>("written"); // value written to the command register, 0 for none
    QTest::addColumn<int>("mode241"); // alarm word bit 6 selects the enabled button
    // A No answer writes nothing, while Yes writes 1 for OFF and 2 for AUTO. mode241 0x0040
    // enables AUTO, and 0 enables OFF.
    QTest::addRow("OFF, No") << int(kPumpOff) << int(text_id::kConfirmPumpOff)
                             << int(PromptAnswer::No) << 0 << 0x0000;
    QTest::addRow("OFF, Yes") << int(kPumpOff) << int(text_id::kConfirmPumpOff)
                              << int(PromptAnswer::Yes) << 1 << 0x0000;
    QTest::addRow("AUTO, No") << int(kPumpAuto) << int(text_id::kConfirmPumpAuto)
                              << int(PromptAnswer::No) << 0 << 0x0040;
    QTest::addRow("AUTO, Yes") << int(kPumpAuto) << int(text_id::kConfirmPumpAuto)
                               << int(PromptAnswer::Yes) << 2 << 0x0040;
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
    // mode241 goes into the second status register, the one read as the low alarm word.
    f.link.setRegisters(reg::kStatus, {0, mode241, 0});
    CCPL_HL20Dlg& w = f.build();
    w.show();
    connectAndSettle(f, w);

    auto* b = f.control<CIconButton>(button);
    // The button is enabled only after the poll has read the mode, so the test waits for it before
    // clicking.
    QTRY_VERIFY_WITH_TIMEOUT(b->isEnabled(), kWait);
    // The answer is queued before the click, because the question is asked while the click is
    // handled.
    f.prompter.queue(PromptAnswer(answer));
    QTest::mouseClick(b, Qt::LeftButton);
    // The command is sent on the session's worker.
    QTRY_VERIFY_WITH_TIMEOUT(!w.session().pumpBusy(), kWait);

    const PromptRequest asked = lastQuestion(f.prompter);
    QCOMPARE(asked.text, f.language.text(unsigned(question)));
    QCOMPARE(asked.caption, f.language.text(text_id::kWarningCaption));
    QCOMPARE(asked.icon, PromptIcon::Warning);
    QCOMPARE(asked.buttons, PromptButtons::YesNo);
    // No must be the preselected answer of the question.
    QCOMPARE(defaultAnswer(asked), PromptAnswer::No);
    const auto writes = f.link.writes();
    if (written == 0) {
        QCOMPARE(writes.size(), size_t(0));
    } else {
        QCOMPARE(writes.size(), size_t(1));
        // The write goes to the command register with the value from the row; the first field is 1
        // in every write these tests expect.
        QCOMPARE(writes[0], (FakeLink::Request{1, reg::kCommand, uint32_t(written)}));
    }
    // Exactly one prompt, so no error message followed the command.
    QCOMPARE(f.prompter.count(), size_t(1));
}

void MainWindowTest::silentDeviceGetsThreeWritesThenError()
{
    WindowFixture f;
    loadStation(f.link, false);
    f.link.setRegisters(reg::kStatus, {0, 0, 0}); // OFF is the command the pump accepts now
    CCPL_HL20Dlg& w = f.build();
    w.show();
    connectAndSettle(f, w);
    QTRY_VERIFY_WITH_TIMEOUT(f.control<CIconButton>(kPumpOff)->isEnabled(), kWait);

    // The device stops answering.
    f.link.setReadResult(-102);
    f.link.setWriteResult(-102);
    // Only the confirmation is queued; the error message that follows becomes the prompter's
    // second request.
    f.prompter.queue(PromptAnswer::Yes);
    QTest::mouseClick(f.control<CIconButton>(kPumpOff), Qt::LeftButton);
    // The operator is told once the last attempt has failed.
    QTRY_COMPARE_WITH_TIMEOUT(f.prompter.count(), size_t(2), kWait);

    const auto writes = f.link.writes();
    // Three attempts in all, each the same OFF command with value 1.
    QCOMPARE(writes.size(), size_t(3));
    for (const auto& write : writes)
        QCOMPARE(write, (FakeLink::Request{1, reg::kCommand, 1}));
    const PromptRequest error = lastQuestion(f.prompter);
    // The error text is the not-confirmed format with the timeout text filled into its
    // placeholder.
    QCOMPARE(error.text, f.language.text(text_id::kPumpOffNotConfirmed)
                             .arg(f.language.text(text_id::kTimeoutError)));
    QCOMPARE(error.caption, f.language.text(text_id::kErrorCaption));
    QCOMPARE(error.icon, PromptIcon::Error);
}

void MainWindowTest::pollThreadThatCannotStartClosesTheWindow()
{
    WindowFixture f;
    loadStation(f.link, false);
    PanelSessionOptions options;
    // The launcher throws the error std::thread raises when the system cannot create a thread, so
    // the failure path runs without exhausting anything.
    options.poll.launcher = [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    CCPL_HL20Dlg& w = f.build(std::move(options));
    w.show();
    QTest::mouseClick(f.control<QPushButton>(kConnect), Qt::LeftButton);

    // The operator is told (id 80) and the program closes without asking
    // whether to leave the connection.
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), kWait);
    // Only the one error message is shown; the close that follows asks no question.
    QCOMPARE(f.prompter.count(), size_t(1));
    QCOMPARE(lastQuestion(f.prompter).text, f.language.text(text_id::kPollCannotStart));
    // The recorder thread is stopped as part of that close.
    QCOMPARE(w.recorder().recorderRunning.load(), 0);
}

void MainWindowTest::connectingIsShownAndDisconnectStopsIt_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("connecting");
    QTest::addRow("english") << 1 << QStringLiteral("Connecting…");
    QTest::addRow("russian") << 0 << QStringLiteral("Подключение…");
}

// While the identification waits for the device, the window says so and
// offers Disconnect; pressing it ends the attempt at once, without a
// message, and no further request is made.
void MainWindowTest::connectingIsShownAndDisconnectStopsIt()
{
    QFETCH(int, language);
    QFETCH(QString, connecting);
    WindowFixture f;
    f.language.setLanguage(language);
    loadStation(f.link, false);
    CCPL_HL20Dlg& w = f.build();
    w.show();
    auto* button = f.control<QPushButton>(kConnect);
    auto* state = f.control<CXLabel>(kLinkState);
    // Reads are held before the click, so the identification stays pending and the window stays in
    // its connecting state for the checks.
    f.link.holdReads(true);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(f.link.waitForHeldReads(1));
    QCOMPARE(state->valueText(), connecting);
    QCOMPARE(button->text(), f.language.text(text_id::kDisconnect));
    QVERIFY(button->isEnabled());
    QVERIFY(!f.control<QPushButton>(kSettings)->isEnabled());
    QVERIFY(w.session().connecting());

    // A second click on the same button, now labelled Disconnect, while the first read is still
    // held.
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(state->valueText(), f.language.text(text_id::kDisconnected), kWait);
    // Reads are released only after the window shows Disconnected, so the held read cannot
    // complete the identification first.
    f.link.holdReads(false);
    QVERIFY(!w.session().connecting());
    // Only the held read reached the link; the attempt made no further request.
    QCOMPARE(f.link.readCount(), size_t(1));
    QCOMPARE(f.prompter.count(), size_t(0));
    QCOMPARE(button->text(), f.language.text(text_id::kConnect));
    QVERIFY(button->isEnabled());
    QVERIFY(f.control<QPushButton>(kSettings)->isEnabled());
    QVERIFY(!f.link.isOpen());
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

    // Queued before the click, because the question is asked during the Exit click.
    f.prompter.queue(PromptAnswer(answer));
    QTest::mouseClick(f.control<QPushButton>(kExit), Qt::LeftButton);

    QCOMPARE(f.prompter.count(), size_t(1));
    const PromptRequest asked = lastQuestion(f.prompter);
    QCOMPARE(asked.text, f.language.text(text_id::kCloseWhileConnected));
    QCOMPARE(asked.caption, f.language.text(text_id::kWarningCaption));
    QCOMPARE(asked.icon, PromptIcon::Warning);
    QCOMPARE(asked.buttons, PromptButtons::YesNo);
    QCOMPARE(defaultAnswer(asked), PromptAnswer::No);
    QVERIFY(asked.topMost);

    // Yes closes the window and stops the poll, its thread, the recorder and the timer, while No
    // leaves all of them running.
    QCOMPARE(w.isVisible(), !yes);
    QCOMPARE(w.linkValues().pollRunning.load(), yes ? 0 : 1);
    QCOMPARE(w.core().poll().hasThread(), !yes);
    QCOMPARE(w.recorder().recorderRunning.load(), yes ? 0 : 1);
    QCOMPARE(w.isTimerRunning(), !yes);
    if (!yes) {
        // Still polling.
        const size_t reads = f.link.readCount();
        // More than five further reads show that the poll kept going after the No.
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
    // accept() ends the dialog by code instead of the Exit button. No question is asked even while
    // connected, yet the poll, recorder and timer stop all the same.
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
    // Key events are sent only after the window is exposed, so they reach a live window.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* connectButton = f.control<QPushButton>(kConnect);

    // The keys go to the dialog itself and to the focused Connect button. QDialog normally accepts
    // on Return through a default button and rejects on Escape.
    for (QWidget* target : {static_cast<QWidget*>(&w), static_cast<QWidget*>(connectButton)}) {
        target->setFocus();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(target, key);
    }
    QCoreApplication::processEvents();
    QVERIFY(w.isVisible());
    QCOMPARE(w.result(), 0);
    QVERIFY(!f.link.isOpen());
    // No call reached the link, so Return and Enter did not press Connect.
    QVERIFY(f.link.calls().empty());
    QCOMPARE(f.prompter.count(), size_t(0));
}

void MainWindowTest::keysOfTheMainAndDatabaseWindows()
{
    WindowFixture f;
    CCPL_HL20Dlg& w = f.build();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // F1 is help wherever the operator is.
    QTest::keyClick(&w, Qt::Key_F1);
    // helpCalls counts the help requests the fixture received.
    QCOMPARE(f.helpCalls, 1);
    w.OnDatabase();
    CDataDlg* data = w.dataDlg();
    QVERIFY(QTest::qWaitForWindowExposed(data));
    QTest::keyClick(data, Qt::Key_F1);
    QCOMPARE(f.helpCalls, 2);
    // F5 reads the day list again: a file put into the folder appears.
    auto* files = data->findChild<QTableWidget*>(QStringLiteral("ctl%1").arg(CDataDlg::kFileList));
    QVERIFY(files);
    const int before = files->rowCount();
    {
        // The writer is scoped, so it is destroyed before F5 rereads the folder.
        DayFileWriter writer;
        QCOMPARE(writer.open(f.dir.path() + "/hlc_db/07032024.db", DayDate{7, 3, 2024}),
                 DayFileWriter::OpenResult::Created);
    }
    QTest::keyClick(data, Qt::Key_F5);
    // The folder is read on a worker.
    QTRY_COMPARE(files->rowCount(), before + 1);
    // Esc closes the database window, and only it.
    QTest::keyClick(data, Qt::Key_Escape);
    QVERIFY(!data->isVisible());
    QVERIFY(w.isVisible());
}

void MainWindowTest::windowPlacesAreRememberedOnAScreenThatExists()
{
    WindowFixture f;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        CCPL_HL20Dlg& w = f.build();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.move(screen.topLeft() + QPoint(40, 30));
        w.OnDatabase();
        w.dataDlg()->setGeometry(QRect(screen.topLeft() + QPoint(100, 80), QSize(400, 300)));
        // The database window is hidden before the close, and its geometry is still expected to be
        // saved.
        w.dataDlg()->hide();
        f.closeWindow();
    }
    // load returns an optional rectangle per window key, and both must be present after the close.
    const auto main = window_place::load(f.profile, QString::fromUtf16(window_place::kMainWindow));
    const auto data =
        window_place::load(f.profile, QString::fromUtf16(window_place::kDatabaseWindow));
    QVERIFY(main && data);
    QCOMPARE(*data, QRect(screen.topLeft() + QPoint(100, 80), QSize(400, 300)));

    // The next start puts both back (the main window as far as the screen
    // lets a window of its size stand there).
    CCPL_HL20Dlg& again = f.build();
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    // The expected place is where placeOnScreens puts a rectangle of the new window's size at the
    // saved corner, since the saved spot may not fit the whole window.
    const auto expected =
        window_place::placeOnScreens(QRect(main->topLeft(), again.size()), {screen});
    QVERIFY(expected);
    QCOMPARE(again.geometry(), *expected);
    again.OnDatabase();
    // The database window comes back at exactly the saved rectangle.
    QCOMPARE(again.dataDlg()->geometry(), *data);
    f.closeWindow();

    // A place on a screen that is gone is not used: the window is centred.
    window_place::save(f.profile, QString::fromUtf16(window_place::kMainWindow),
                       QRect(screen.right() + 5000, 100, 600, 400));
    CCPL_HL20Dlg& third = f.build();
    third.show();
    QVERIFY(QTest::qWaitForWindowExposed(&third));
    // Only the corner is checked to be on the screen, since centring depends on the window's size.
    QVERIFY(screen.contains(third.geometry().topLeft()));
}

// ---------------------------------------------------------------------------

void MainWindowTest::recorderRunsFromOpeningToClosing()
{
    WindowFixture f;
    CCPL_HL20Dlg& w = f.build();
    // The recorder thread starts with the window, before any connection.
    QCOMPARE(w.recorder().recorderRunning.load(), 1);
    QVERIFY(f.control<QPushButton>(kDatabase)->isEnabled());

    // Recording while the window closes: the recorder stops first. Today's
    // day file gets its header and records.
    const QString day = f.dir.path() + "/hlc_db/12122026.db";
    w.recorderShared().pressRecord();
    // The file size is polled because the recorder writes on its own thread.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(day).size() >= 48 + 68, kWait);
    QCOMPARE(w.recorderShared().recorderBusy.load(), 1);
    // close() succeeds at once with no question, because the window is not connected.
    QVERIFY(w.close());
    QCOMPARE(w.recorder().recorderRunning.load(), 0);
    QCOMPARE(w.recorderShared().recorderBusy.load(), 0);
    QCOMPARE(w.recorderShared().recordControl.load(), 0u);
    QCOMPARE(f.prompter.count(), size_t(0)); // nothing to ask while disconnected
    // Nothing is written after the close.
    const qint64 size = QFileInfo(day).size();
    // A 30 ms pause gives a still-running recorder the chance to write; the size must not change.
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
    // The countdown is shared, so the copy of the lambda stored in the options sees the same
    // value. Each launch decrements it.
    auto left = std::make_shared<int>(failures);
    PanelSessionOptions options;
    options.recorderLauncher = [left](std::function<void()> body) {
        // With failures 1, the first launch sees 1 > 0, throws and leaves 0. A retry sees 0 and
        // starts a real thread.
        if ((*left)-- > 0)
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::move(body));
    };
    CCPL_HL20Dlg& w = f.build(std::move(options));

    // One question per failed start; answers.size() equals failures in both rows.
    QCOMPARE(f.prompter.count(), size_t(answers.size()));
    const PromptRequest asked = lastQuestion(f.prompter);
    QCOMPARE(asked.text, f.language.text(text_id::kRecorderCannotStart));
    QCOMPARE(asked.caption, f.language.text(text_id::kErrorCaption));
    QCOMPARE(asked.icon, PromptIcon::Error);
    QCOMPARE(asked.buttons, PromptButtons::YesNo);
    // Yes retries, and the second launch succeeds and enables the database button. No leaves the
    // recorder stopped and the button off.
    QCOMPARE(f.control<QPushButton>(kDatabase)->isEnabled(), databaseEnabled);
    QCOMPARE(w.recorder().recorderRunning.load(), databaseEnabled ? 1 : 0);
    // The window closes without a question in both rows, since it is not connected.
    QVERIFY(w.close());
}

// ---------------------------------------------------------------------------

void MainWindowTest::timerShowsTheClocks()
{
    WindowFixture f;
    loadStation(f.link, false);
    // The fixture clock is set before build(), and the window shows it from construction.
    f.clock.setLocalTime(QDateTime(QDate(2027, 3, 7), QTime(9, 5, 3)));
    CCPL_HL20Dlg& w = f.build();
    auto* now = f.control<CXLabel>(kLocalTime);
    // Time as hh : mm : ss, then CR LF, then day.month.year.
    QCOMPARE(now->shownText(), QStringLiteral("09 : 05 : 03\r\n07.03.2027"));

    f.clock.setLocalTime(QDateTime(QDate(2027, 3, 7), QTime(23, 59, 59)));
    // OnTimer is called directly instead of waiting for the real timer, so the tick happens just
    // after the clock is changed.
    w.OnTimer();
    QTRY_COMPARE_WITH_TIMEOUT(now->shownText(), QStringLiteral("23 : 59 : 59\r\n07.03.2027"),
                              kWait);

    // The connection clock runs only while connected.
    connectAndSettle(f, w);
    // Each pass waits for a new read before ticking, so the link counts as alive. After three
    // ticks the connection clock has counted three seconds.
    for (int i = 0; i < 3; ++i) {
        const size_t reads = f.link.readCount();
        QTRY_VERIFY_WITH_TIMEOUT(f.link.readCount() > reads, kWait); // the watchdog is fed
        w.OnTimer();
    }
    w.OnTimer(); // shows the three seconds counted before it
    QTRY_COMPARE_WITH_TIMEOUT(f.control<CXLabel>(kConnectionTime)->shownText(),
                              QStringLiteral("00 : 00 : 03"), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(f.control<CXIcon>(kActivityPicture)->currentIconId(),
                              int(pictures::kActivityExchanging), kWait);
    // The read rate of the registers the poll thread reads.
    auto* rate = f.control<CXLabel>(kReadRate);
    // The lambda runs again on every QTRY attempt. Each try ticks the timer and flushes events, so
    // the rate shown is recomputed until it turns positive.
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
    // Neither setting treats 2 as on; only 1 counts.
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
    // Checked straight after build, before the window is shown.
    QCOMPARE(bool(w.windowFlags() & Qt::WindowStaysOnTopHint), topMost == 1);
    // The auto-connect follows once the window is on screen.
    QVERIFY(f.link.calls().empty());
    w.show();
    if (autoConnect == 1) {
        QTRY_COMPARE_WITH_TIMEOUT(w.linkValues().pollRunning.load(), 1, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(f.control<QPushButton>(kConnect)->text(),
                                  QStringLiteral("Disconnect"), kWait);
    } else {
        // With auto-connect off, 50 ms must pass without the poll starting or any call to the
        // link.
        QTest::qWait(50); // a queued auto-connect would have run by now
        QCOMPARE(w.linkValues().pollRunning.load(), 0);
        QVERIFY(f.link.calls().empty());
    }
}

// ---------------------------------------------------------------------------

void MainWindowTest::groupBoxesShowNoPatches()
{
    WindowFixture f;
    // The settings colour holds the red component in its low byte, as the QColor built from 0x86,
    // 0x94 and 0xA8 for the same background shows.
    f.settings.crBackground = 0x00A89486;
    f.settings.crValue = 0x00FF0000;
    loadStation(f.link, true);
    CCPL_HL20Dlg& w = f.build();
    w.show();
    connectAndSettle(f, w);
    QTRY_COMPARE_WITH_TIMEOUT(w.widthDu(), 567, kWait);

    const QColor background(0x86, 0x94, 0xA8);
    QCOMPARE(w.palette().color(QPalette::Window), background);
    // The controls keep the raw settings values, not converted colours.
    QCOMPARE(f.control<CXLabel>(kVoltageL1)->backgroundColor(), 0x00A89486u);
    QCOMPARE(f.control<CXLabel>(kVoltageL1)->textColor(), 0x00FF0000u);
    QCOMPARE(f.control<PanelGroupBox>(kGroupVoltages)->backgroundColor(), 0x00A89486u);

    // Inside a group box, beside a value label (which fills its own box),
    // the screen shows exactly the background colour on both sides of the
    // label's edge.
    const QImage shot = w.grab().toImage();
    // Three labels in different groups are probed.
    for (int id : {kVoltageL1, kLinkState, kFirstRelaySetting}) {
        auto* label = f.control<CXLabel>(id);
        // One pixel inside the label's left edge and two pixels left of it, both near the bottom,
        // so a patch drawn around the label would show on one side or the other.
        const QPoint inLabel = label->mapTo(&w, QPoint(1, label->height() - 2));
        const QPoint besideLabel = label->mapTo(&w, QPoint(-2, label->height() - 2));
        // grab() returns an image at the device pixel ratio, so logical points are scaled before
        // pixels are read.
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
    // The largest register values set here produce the widest texts each control has to hold.
    f.link.setRegisters(reg::kPhaseCurrents, {9999, 9999, 9999, 9999});
    f.link.setRegisters(reg::kPhaseVoltages, {999, 999, 999});
    f.link.setRegister(reg::kHeat, 1000);
    f.link.setRegister(reg::kInsulation, 19999);
    f.link.setRegisters(reg::kRelaySettingsLow, {9999, 9999, 9999, 999, 999, 999, 9999, 9999});
    f.link.setRegister(reg::kDryRunDelay, 899);
    CCPL_HL20Dlg& w = f.build();
    w.show();
    connectAndSettle(f, w);
    QTRY_COMPARE_WITH_TIMEOUT(w.widthDu(), 567, kWait);
    // Waiting for the last relay setting to read 9999 ensures that the settings pass has been read
    // before anything is measured.
    QTRY_COMPARE_WITH_TIMEOUT(f.control<CXLabel>(kFirstRelaySetting + 7)->valueText(),
                              QStringLiteral("9999"), kWait);
    // 99 * 3600 + 59 * 60 + 59 = 359999 seconds, which shows as 99 : 59 : 59, the widest time with
    // two-digit hours.
    w.linkValues().connectedSeconds.store(99 * 3600 + 59 * 60 + 59);
    w.OnTimer();
    QCoreApplication::processEvents();

    // Every text fits its control.
    for (QLabel* l : w.findChildren<QLabel*>()) {
        // The label's text must fit its width in the label's own font.
        const int need = l->fontMetrics().horizontalAdvance(l->text());
        QVERIFY2(need <= l->width(), qPrintable(l->objectName() + ": " + l->text()));
        QVERIFY2(l->fontMetrics().height() <= l->height(), qPrintable(l->objectName()));
    }
    // For value labels the measure is sizeHint, which covers both width and height.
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
    // The group title is measured in bold and must fit the box with 24 pixels to spare.
    for (PanelGroupBox* g : w.findChildren<PanelGroupBox*>()) {
        QFont bold = g->font();
        bold.setBold(true);
        QVERIFY2(QFontMetrics(bold).horizontalAdvance(g->title()) + 24 <= g->width(),
                 qPrintable(g->objectName()));
    }

    // No two controls overlap, except a group box with what it holds, and
    // every control lies inside the window, or inside the panel it is on.
    QList<QWidget*> controls;
    // Only controls named ctl… that are visible in the window take part.
    for (QWidget* c : w.findChildren<QWidget*>())
        if (c->objectName().startsWith(QLatin1String("ctl")) && c->isVisibleTo(&w))
            controls.append(c);
    // Requiring more than 80 controls keeps the checks below from passing on an empty or shrunken
    // list.
    QVERIFY(controls.size() > 80);
    // Maps a control's rectangle into window coordinates, so controls with different parents can
    // be compared.
    auto inWindow = [&](QWidget* c) { return QRect(c->mapTo(&w, QPoint(0, 0)), c->size()); };
    for (QWidget* c : controls) {
        QVERIFY2(w.rect().contains(inWindow(c)), qPrintable(c->objectName()));
        // Each control must also lie within the widget that holds it, not only within the window.
        QVERIFY2(c->parentWidget()->rect().contains(c->geometry()), qPrintable(c->objectName()));
    }
    for (int i = 0; i < controls.size(); ++i) {
        for (int j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            auto* ga = qobject_cast<PanelGroupBox*>(a);
            auto* gb = qobject_cast<PanelGroupBox*>(b);
            const QRect ra = inWindow(a), rb = inWindow(b);
            // Two plain controls must not overlap, and neither may two group boxes.
            if (!ga && !gb) {
                QVERIFY2(!ra.intersects(rb), qPrintable(a->objectName() + " / " + b->objectName()));
            } else if (ga && gb) {
                QVERIFY2(!ra.intersects(rb), qPrintable(a->objectName() + " / " + b->objectName()));
            } else {
                // A control is either inside the group's frame or apart from it.
                const QRect group = ga ? ra : rb;
                const QRect other = ga ? rb : ra;
                const int top = (ga ? ga : gb)->frameTop();
                // The group rectangle is shrunk by 2 pixels on three sides and by frameTop + 2 at
                // the top. With frameTop 10, a group spanning 0..199 by 0..99 leaves 2..197 by
                // 12..97, so a control touching the frame or the title counts as overlapping.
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
    // The about button has no numeric id and is found by its object name.
    auto* about = w.findChild<QToolButton*>(QStringLiteral("aboutButton"));
    QVERIFY(about);
    QCOMPARE(about->toolTip(), f.language.text(text_id::kAbout));

    QTest::mouseClick(about, Qt::LeftButton);
    // Above the main window and modal to nothing: the help it opens stays
    // usable.
    auto* box = w.findChild<CAboutDlg*>();
    QVERIFY(box && box->isVisible());
    // No modal widget is active, so the box leaves the main window and the help it opens usable.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(box->windowTitle(), f.language.text(text_id::kAbout));
    box->close();
    // Closing the box leaves the main window open.
    QVERIFY(w.isVisible());
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"

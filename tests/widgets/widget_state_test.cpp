// The rules of the display widgets, driven tick by tick without a widget:
// lamp timing, tank levels, waves and markers, the heat chart.

#include "foundation/colorref.h"
#include "foundation/text_ids.h"
#include "widgets/state/led_blinker.h"
#include "widgets/state/strip_chart.h"
#include "widgets/state/tick_timer.h"
#include "widgets/state/water_tank_state.h"

#include <QTest>

#include <vector>

namespace {

// The lengths, in milliseconds, of the runs of picture A and of picture B
// shown by a lamp over `ticks` timer periods; the first and the last run are
// left out because they may be cut.
struct Runs
{
    // Each entry is the length of one whole run, so both lists hold only multiples of
    // LedBlinker::kTickMs.
    std::vector<int> a, b;
};

// Ticks the lamp first and reads the picture after each tick, merging equal neighbours into runs.
// For example, the shown sequence A A B B A gives the runs A 2 ticks, B 2 ticks, A 1 tick, and
// only the middle B run is kept.
Runs runsOf(LedBlinker& led, int ticks)
{
    // Pairs of (picture, milliseconds so far), one per run, in the order they were shown.
    std::vector<std::pair<LedBlinker::Picture, int>> runs;
    for (int i = 0; i < ticks; ++i) {
        led.tick();
        const auto shown = led.picture();
        // A run starts on the first tick and whenever the picture differs from the previous
        // tick's.
        if (runs.empty() || runs.back().first != shown)
            runs.push_back({shown, 0});
        // Every tick adds one whole timer period to the run it belongs to.
        runs.back().second += LedBlinker::kTickMs;
    }
    Runs r;
    // Starting at 1 and stopping before the last drops both edge runs. With fewer than three runs,
    // both lists stay empty.
    for (size_t i = 1; i + 1 < runs.size(); ++i)
        (runs[i].first == LedBlinker::Picture::A ? r.a : r.b).push_back(runs[i].second);
    return r;
}

// One letter per tick, taken after that tick, so the first letter is already the picture after one
// step.
QString pictures(LedBlinker& led, int ticks)
{
    QString s;
    for (int i = 0; i < ticks; ++i) {
        led.tick();
        s += led.picture() == LedBlinker::Picture::A ? QLatin1Char('A') : QLatin1Char('B');
    }
    return s;
}

} // namespace

// Each slot with a _data partner runs once per row that the partner adds, and QFETCH reads that
// row's columns by name.
class WidgetStateTest : public QObject
{
    Q_OBJECT
private slots:
    void lampTiming_data();
    void lampTiming();
    void lampSteadyStates_data();
    void lampSteadyStates();
    void lampOffFreezesTheTimer();

    void tankLevelsClamp_data();
    void tankLevelsClamp();
    void tankLevelTakesOneTickPerPercent_data();
    void tankLevelTakesOneTickPerPercent();
    void tankMarkerColours_data();
    void tankMarkerColours();
    void tankMarkerIndexAndText();
    void tankResetHidesAndEmpties();
    void tankWave();
    void tankMarkerTop_data();
    void tankMarkerTop();

    void chartRows_data();
    void chartRows();
    void chartColumnColours_data();
    void chartColumnColours();
    void chartDrawsTheLevelColumn();
    void chartTimeMarks_data();
    void chartTimeMarks();
    void chartStopLeavesItEmpty();

    void tickTimerFiresOnlyWhenAutomatic();
};

void WidgetStateTest::lampTiming_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("msA");
    QTest::addColumn<int>("msB");
    // The state goes in as an int because setState takes an int.
    QTest::newRow("blinking: 400 ms each") << int(LedBlinker::Blinking) << 400 << 400;
    QTest::newRow("flashing: B 800 ms, A 200 ms") << int(LedBlinker::Flashing) << 200 << 800;
}

void WidgetStateTest::lampTiming()
{
    QFETCH(int, state);
    QFETCH(int, msA);
    QFETCH(int, msB);
    LedBlinker led;
    led.setState(state);
    // 50 periods give several whole runs of each picture in both rows.
    const Runs r = runsOf(led, 50); // ten seconds
    // Requiring at least four interior runs keeps the loops below from passing on empty lists.
    QVERIFY(r.a.size() >= 4);
    QVERIFY(r.b.size() >= 4);
    // Every interior run must match exactly, so one stretched or shortened run fails the row.
    for (int ms : r.a)
        QCOMPARE(ms, msA);
    for (int ms : r.b)
        QCOMPARE(ms, msB);
}

void WidgetStateTest::lampSteadyStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("shown");
    // 0 and 1 are written as plain numbers. 7 and -1 lie outside the named states and must look
    // like off.
    QTest::newRow("off shows B") << 0 << "BBBBBBBBBB";
    QTest::newRow("on shows A") << 1 << "AAAAAAAAAA";
    QTest::newRow("unknown state shows B") << 7 << "BBBBBBBBBB";
    QTest::newRow("negative state shows B") << -1 << "BBBBBBBBBB";
}

void WidgetStateTest::lampSteadyStates()
{
    QFETCH(int, state);
    QFETCH(QString, shown);
    LedBlinker led;
    led.setState(state);
    // Ten ticks, one letter each, compared as a whole string.
    QCOMPARE(pictures(led, 10), shown);
}

void WidgetStateTest::lampOffFreezesTheTimer()
{
    LedBlinker led;
    // setState reports whether the state changed. A new lamp starts off, so asking for off again
    // returns false.
    QVERIFY(!led.setState(LedBlinker::Off)); // the same state: no repaint
    QVERIFY(led.setState(LedBlinker::Blinking));
    // B has now been shown for two ticks when the lamp is switched off.
    QCOMPARE(pictures(led, 3), QStringLiteral("ABB"));
    led.setState(LedBlinker::Off);
    // While off, tick() returns false each time and the blink position does not advance.
    for (int i = 0; i < 5; ++i)
        QVERIFY(!led.tick()); // nothing moves, nothing to repaint
    led.setState(LedBlinker::Blinking);
    // Continues where it stopped: B has had its 400 ms, so A for 400 ms.
    QCOMPARE(pictures(led, 3), QStringLiteral("AAB"));
}

void WidgetStateTest::tankLevelsClamp_data()
{
    QTest::addColumn<int>("in1");
    QTest::addColumn<int>("in2");
    QTest::addColumn<int>("out1");
    QTest::addColumn<int>("out2");
    // Targets are clamped to 0..100: 150 and 101 become 100, and -5 and -1 become 0.
    QTest::newRow("above and below") << 150 << -5 << 100 << 0;
    QTest::newRow("inside") << 0 << 100 << 0 << 100;
    QTest::newRow("just outside") << 101 << -1 << 100 << 0;
}

void WidgetStateTest::tankLevelsClamp()
{
    QFETCH(int, in1);
    QFETCH(int, in2);
    QFETCH(int, out1);
    QFETCH(int, out2);
    // The state takes a language, which it reads its marker texts from.
    CLanguage lang;
    WaterTankState t(lang);
    t.setLevels(in1, in2);
    // targetLevel is the clamped target, available at once without any tick.
    QCOMPARE(t.targetLevel(0), out1);
    QCOMPARE(t.targetLevel(1), out2);
}

void WidgetStateTest::tankLevelTakesOneTickPerPercent_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("level 1 rises 0 to 80 in 80 ticks") << 0 << 0 << 80;
    QTest::newRow("level 2 falls 100 to 5 in 95 ticks") << 1 << 100 << 5;
    QTest::newRow("already there") << 0 << 40 << 40;
}

void WidgetStateTest::tankLevelTakesOneTickPerPercent()
{
    QFETCH(int, index);
    QFETCH(int, from);
    QFETCH(int, to);
    CLanguage lang;
    WaterTankState t(lang);
    // Sets only the level under test. The other level is held at 0.
    auto set = [&](int level) { t.setLevels(index == 0 ? level : 0, index == 1 ? level : 0); };
    set(from);
    // 100 ticks are enough to reach any level from 0 at one percent per tick.
    for (int i = 0; i < 100; ++i)
        t.tick();
    QCOMPARE(t.displayedLevel(index), from);
    set(to);
    // For example, falling from 100 to 5 takes 95 ticks, showing 99, 98, … down to 5.
    const int steps = std::abs(to - from);
    for (int i = 1; i <= steps; ++i) {
        t.tick();
        QCOMPARE(t.displayedLevel(index), from + (to > from ? i : -i));
    }
    // One extra tick must not overshoot. For "already there" the loop is skipped and only this
    // check runs.
    t.tick();
    QCOMPARE(t.displayedLevel(index), to);
    QCOMPARE(t.displayedLevel(1 - index), 0); // the other level stays put
}

void WidgetStateTest::tankMarkerColours_data()
{
    // Marker colours 1..4 of the constructor: dark green, green, dark red, red.
    const uint32_t c1 = colorref::rgb(0, 64, 0), c2 = colorref::rgb(0, 180, 0);
    const uint32_t c3 = colorref::rgb(134, 0, 0), c4 = colorref::rgb(255, 0, 0);
    QTest::addColumn<int>("state");
    QTest::addColumn<uint>("first");
    QTest::addColumn<uint>("second");
    // The first firstTicks ticks of each period show the first colour and the rest show the
    // second. 8 means steady.
    QTest::addColumn<int>("firstTicks"); // of every 8
    QTest::newRow("1 steady colour 1") << 1 << uint(c1) << uint(c1) << 8;
    QTest::newRow("2 steady colour 2") << 2 << uint(c2) << uint(c2) << 8;
    QTest::newRow("3 blinks 6 ticks colour 1, 2 ticks colour 2") << 3 << uint(c1) << uint(c2) << 6;
    QTest::newRow("4 steady colour 3") << 4 << uint(c3) << uint(c3) << 8;
    QTest::newRow("5 steady colour 4") << 5 << uint(c4) << uint(c4) << 8;
    QTest::newRow("6 blinks 6 ticks colour 3, 2 ticks colour 4") << 6 << uint(c3) << uint(c4) << 6;
}

void WidgetStateTest::tankMarkerColours()
{
    QFETCH(int, state);
    QFETCH(uint, first);
    QFETCH(uint, second);
    QFETCH(int, firstTicks);
    CLanguage lang;
    WaterTankState t(lang);
    // Marker 2 is a valid index, so setMarkerState returns true.
    QVERIFY(t.setMarkerState(2, state));
    // Three full 800 ms periods from the start of the animation.
    for (int period = 0; period < 3; ++period) {
        for (int i = 0; i < WaterTankState::kBlinkPeriod; ++i) {
            // An empty optional means the marker is hidden.
            const std::optional<uint32_t> fill = t.markerFill(2);
            QVERIFY(fill.has_value());
            // Read before the tick, so i is the position within the period. With state 3, i from 0
            // to 5 gives c1, and 6 and 7 give c2.
            QCOMPARE(uint(*fill), i < firstTicks ? first : second);
            t.tick();
        }
    }
}

void WidgetStateTest::tankMarkerIndexAndText()
{
    CLanguage lang;
    WaterTankState t(lang);
    // Exactly four markers, indexed 0..3.
    QCOMPARE(int(t.markers().size()), 4);
    // Texts start from the sensors' short names: dry run, bottom, top, alarm level.
    const unsigned ids[] = {text_id::kSensorDryRun, text_id::kSensorBottomLevel,
                            text_id::kSensorTopLevel, text_id::kSensorAlarmLevel};
    const int levels[] = {50, 20, 60, 80};
    for (int i = 0; i < 4; ++i) {
        // Each text is the sensor's language text followed by ": 0 k".
        QCOMPARE(t.markers()[size_t(i)].text, lang.text(ids[i]) + QStringLiteral(": 0 k"));
        QCOMPARE(t.markers()[size_t(i)].level, levels[i]);
        QCOMPARE(t.markerFill(i), std::nullopt); // hidden at start
    }
    // Indices 4 and -1 are rejected for both state and text, with false.
    QVERIFY(!t.setMarkerState(4, 1));
    QVERIFY(!t.setMarkerState(-1, 1));
    QVERIFY(!t.setMarkerText(4, QStringLiteral("x")));
    // State 9 is kept, but markerFill treats it as hidden.
    t.setMarkerState(1, 9); // no such state: stored but not drawn
    QCOMPARE(t.markerFill(1), std::nullopt);
    // Accepted, but cut to kMarkerTextMax characters.
    QVERIFY(t.setMarkerText(0, QString(100, QLatin1Char('x'))));
    QCOMPARE(t.markers()[0].text.size(), WaterTankState::kMarkerTextMax);
}

void WidgetStateTest::tankResetHidesAndEmpties()
{
    CLanguage lang;
    WaterTankState t(lang);
    t.setLevels(70, 30);
    for (int i = 0; i < 4; ++i)
        t.setMarkerState(i, 5);
    // 50 ticks move the displayed level, the wave phase and the blink counter away from zero, so
    // reset has something to undo.
    for (int i = 0; i < 50; ++i)
        t.tick();
    QVERIFY(t.displayedLevel(0) > 0 && t.wavePhase() != 0 && t.blinkCounter() != 0);
    t.reset();
    QCOMPARE(t.targetLevel(0), 0);
    QCOMPARE(t.targetLevel(1), 0);
    QCOMPARE(t.displayedLevel(0), 0);
    QCOMPARE(t.displayedLevel(1), 0);
    QCOMPARE(t.wavePhase(), 0);
    QCOMPARE(t.blinkCounter(), 0);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(t.markers()[size_t(i)].state, 0);
    // An empty reservoir keeps its water below the floor of the picture.
    for (int mode : {0, 1})
        for (const auto& r : WaterTankState::reservoirs(mode))
            for (int top : t.surface(r))
                QVERIFY2(top >= r.top + r.height - 3, qPrintable(QString::number(top)));
}

void WidgetStateTest::tankWave()
{
    CLanguage lang;
    WaterTankState t(lang);
    // 35 degrees per tick, wrapping above 360.
    const int phases[] = {35, 70, 105, 140, 175, 210, 245, 280, 315, 350, 25, 60};
    // The phase adds 35 each tick and wraps past 360: 350 + 35 = 385 becomes 25.
    for (int expected : phases) {
        t.tick();
        QCOMPARE(t.wavePhase(), expected);
    }
    // A surface 3 pixels either side of the level, 5 degrees per column.
    t.setLevels(50, 50);
    // 60 ticks are more than the 50 needed to reach level 50.
    for (int i = 0; i < 60; ++i)
        t.tick();
    for (int mode : {0, 1}) {
        for (const auto& r : WaterTankState::reservoirs(mode)) {
            const std::vector<int> tops = t.surface(r);
            // One surface top per column, both ends included.
            QCOMPARE(int(tops.size()), r.lastColumn - r.firstColumn + 1);
            // Integer division. For example, top 20 and height 181 give 20 + 9050 / 100 = 110.
            const int level = r.top + 50 * r.height / 100;
            const auto [lo, hi] = std::minmax_element(tops.begin(), tops.end());
            QCOMPARE(*lo, level - 3);
            QCOMPARE(*hi, level + 3);
        }
    }
}

void WidgetStateTest::tankMarkerTop_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("top");
    QTest::newRow("alarm level in one reservoir") << 0 << 0 << 80 << 43;
    QTest::newRow("dry run in the lower reservoir") << 1 << 0 << 50 << 182;
    QTest::newRow("bottom level in the upper tank") << 1 << 1 << 20 << 107;
    // Level 100 puts the marker above the scale's 100 % row.
    QTest::newRow("level 100 reaches over the bar top") << 0 << 0 << 100 << 3;
}

void WidgetStateTest::tankMarkerTop()
{
    QFETCH(int, mode);
    QFETCH(int, scale);
    QFETCH(int, level);
    QFETCH(int, top);
    const auto scales = WaterTankState::scales(mode);
    // markerTop takes only the level and the chosen scale's labels, and not the mode.
    QCOMPARE(WaterTankState::markerTop(level, scales[size_t(scale)].labels), top);
}

void WidgetStateTest::chartRows_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("row66");
    QTest::addColumn<int>("row100percent");
    QTest::addColumn<int>("row66percent");
    QTest::addColumn<int>("row0percent");
    // All three rows follow height − (height − 30) × percent / 100, truncated. For 100 pixels: 100
    // − 70 × 66 / 100 = 100 − 46 = 54. For 200 pixels: 200 − 170 × 66 / 100 = 88.
    QTest::newRow("100 pixels") << 100 << 54 << 30 << 54 << 100;
    QTest::newRow("200 pixels") << 200 << 88 << 30 << 88 << 200;
    // With 31 pixels there is one row between the 100 % line and the bottom, so 66 % truncates to
    // nothing and stays at 31.
    QTest::newRow("31 pixels") << 31 << 31 << 30 << 31 << 31;
}

void WidgetStateTest::chartRows()
{
    QFETCH(int, height);
    QFETCH(int, row66);
    QFETCH(int, row100percent);
    QFETCH(int, row66percent);
    QFETCH(int, row0percent);
    QCOMPARE(StripChart::row66For(height), row66);
    QCOMPARE(StripChart::levelRowForPercent(height, 100), row100percent);
    QCOMPARE(StripChart::levelRowForPercent(height, 66), row66percent);
    QCOMPARE(StripChart::levelRowForPercent(height, 0), row0percent);
    // Beyond 1000 % and negative register values count as 1000 %.
    const int row1000 = height - (height - 30) * 10;
    QCOMPARE(StripChart::levelRowForPercent(height, 1000), row1000);
    QCOMPARE(StripChart::levelRowForPercent(height, 5000), row1000);
    QCOMPARE(StripChart::levelRowForPercent(height, -1), row1000);
}

void WidgetStateTest::chartColumnColours_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<uint>("colour");
    QTest::newRow("top: red") << 0 << uint(colorref::rgb(255, 0, 0));
    QTest::newRow("just above 100 %") << 29 << uint(colorref::rgb(255, 99, 0));
    QTest::newRow("100 % line: orange") << 30 << uint(colorref::rgb(255, 103, 0));
    QTest::newRow("half way down") << 65 << uint(colorref::rgb(131, 100, 91));
    QTest::newRow("bottom: blue") << 99 << uint(colorref::rgb(11, 98, 180));
}

void WidgetStateTest::chartColumnColours()
{
    QFETCH(int, row);
    QFETCH(uint, colour);
    // The colour depends only on the row and the chart height. It runs from red at the top,
    // through orange at the 100 % line, to blue at the bottom.
    QCOMPARE(uint(StripChart::columnColour(row, 100)), colour);
}

void WidgetStateTest::chartDrawsTheLevelColumn()
{
    StripChart c(80, 100);
    // The level row is where the column starts. It runs from there to the bottom.
    c.setLevelRow(c.row66());
    // One column per tick, so three ticks fill x 76, 77 and 78.
    for (int i = 0; i < 3; ++i)
        c.tick();
    // Three columns, ending one pixel in from the right edge (the time mark
    // of the first tick is at 74 by now).
    for (int x : {76, 77, 78}) {
        QCOMPARE(c.pixel(x, c.row66() - 1), StripChart::kBackground);
        for (int y = c.row66(); y < 100; ++y)
            QCOMPARE(c.pixel(x, y), StripChart::columnColour(y, 100));
    }
    // Only the time mark sits in column 74. Column 75 and the last column, 79, stay background.
    QCOMPARE(c.pixel(74, 99), StripChart::kTimeMarkColour);
    QCOMPARE(c.pixel(75, 99), StripChart::kBackground);
    QCOMPARE(c.pixel(79, 99), StripChart::kBackground);
    // No level: the newest column is empty.
    c.setLevelRow(100);
    c.tick();
    // The older column has scrolled one pixel left to 77.
    QCOMPARE(c.pixel(78, 99), StripChart::kBackground);
    QCOMPARE(c.pixel(77, 99), StripChart::columnColour(99, 100));
}

void WidgetStateTest::chartTimeMarks_data()
{
    // Width 40: a mark every 37 ticks, drawn at x = 37 and scrolled at once.
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QList<int>>("marks");
    // After 37 ticks, the mark drawn on the first tick has reached x 0. One tick later it is gone
    // and the next mark appears at 36. By tick 75 that mark has also scrolled off, and only the
    // newest one remains.
    QTest::newRow("first tick marks the start") << 1 << QList<int>{36};
    QTest::newRow("it scrolls left") << 11 << QList<int>{26};
    QTest::newRow("reaches the left edge") << 37 << QList<int>{0};
    QTest::newRow("next mark as the first leaves") << 38 << QList<int>{36};
    QTest::newRow("two periods") << 75 << QList<int>{36};
}

void WidgetStateTest::chartTimeMarks()
{
    QFETCH(int, ticks);
    QFETCH(QList<int>, marks);
    StripChart c(40, 60);
    for (int i = 0; i < ticks; ++i)
        c.tick();
    QList<int> found;
    // A column counts as a mark only if both its top and bottom rows have the mark colour, so
    // level columns are not mistaken for marks.
    for (int x = 0; x < c.width(); ++x)
        if (c.pixel(x, 0) == StripChart::kTimeMarkColour &&
            c.pixel(x, 59) == StripChart::kTimeMarkColour)
            found.append(x);
    QCOMPARE(found, marks);
}

void WidgetStateTest::chartStopLeavesItEmpty()
{
    StripChart c(50, 100);
    c.setLevelRow(40);
    for (int i = 0; i < 20; ++i)
        c.tick();
    c.stop();
    // stop sets the level row back to the height, which means no column.
    QCOMPARE(c.levelRow(), 100);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            QCOMPARE(c.pixel(x, y), StripChart::kBackground);
    // Running again marks the new start at once.
    c.tick();
    // The first tick after a start draws the mark at width − 4, as at 36 for width 40 and 76 for
    // width 80.
    QCOMPARE(c.pixel(46, 0), StripChart::kTimeMarkColour);
}

void WidgetStateTest::tickTimerFiresOnlyWhenAutomatic()
{
    int steps = 0;
    // The callback counts how often the timer fires.
    TickTimer timer(1, [&] { ++steps; });
    timer.setAutomatic(false);
    timer.start();
    QVERIFY(timer.isRunning());
    // The event loop runs during the wait, so a timer that fires would be counted.
    QTest::qWait(20); // manual: nothing may fire however long we wait
    QCOMPARE(steps, 0);
    timer.setAutomatic(true);
    // Polls until the count reaches 3 or the default timeout fails the test.
    QTRY_VERIFY(steps >= 3);
    timer.stop();
    QVERIFY(!timer.isRunning());
    const int stopped = steps;
    QTest::qWait(20);
    // After stop, the count must not grow.
    QCOMPARE(steps, stopped);
}

// No QApplication is needed, because these tests use no widgets.
QTEST_GUILESS_MAIN(WidgetStateTest)
#include "widget_state_test.moc"

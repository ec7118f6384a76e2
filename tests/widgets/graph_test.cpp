// The heat graph (CGraph): reference lines, stop, the heat column.
// Timers are switched off and driven by hand; what counts is what the
// widget paints (grab()) and how it answers its owner.

#include "foundation/colorref.h"
#include "widget_shots.h"
#include "widgets/graph.h"
#include "widgets/state/strip_chart.h"

#include <QTest>

using namespace widget_shots;

class GraphTest : public QObject
{
    Q_OBJECT
private slots:
    void graphReferenceLines();
    void graphStoppedIsEmpty();
    void graphHeatColumn();
};

void GraphTest::graphReferenceLines()
{
    CGraph graph;
    graph.setAutoTick(false);
    graph.resize(100, 100);
    graph.SetRunning(false);
    QCOMPARE(graph.row66(), 54);
    const QImage img = shot(graph);
    const QRgb full = rgbOf(StripChart::kFullLineColour), line66 = rgbOf(StripChart::kLine66Colour);
    for (int x : {0, 60, 99}) {
        QCOMPARE(img.pixel(x, 30), full);
        QCOMPARE(img.pixel(x, 54), line66);
    }
    // The texts sit above their lines, in the line colours.
    QVERIFY(countColour(img, full, QRect(0, 15, 50, 15)) > 5);
    QVERIFY(countColour(img, line66, QRect(0, 39, 50, 15)) > 5);
}
void GraphTest::graphStoppedIsEmpty()
{
    CGraph graph;
    graph.setAutoTick(false);
    graph.resize(120, 100);
    graph.SetRunning(true);
    graph.SetHeatPercent(90);
    for (int i = 0; i < 50; ++i)
        graph.tick();
    const QRgb bg = rgbOf(StripChart::kBackground);
    QVERIFY(countColour(shot(graph), bg, QRect(60, 70, 60, 30)) < 60 * 30);
    graph.SetRunning(false);
    QVERIFY(!graph.isRunning());
    const QImage img = shot(graph);
    // Everything but the lines and their texts is background.
    for (int y = 0; y < 100; ++y) {
        if (y == 30 || y == 31 || y == 54 || y == 55)
            continue;
        for (int x = (y < 56 ? 50 : 0); x < 120; ++x)
            QCOMPARE(img.pixel(x, y), bg);
    }
}
void GraphTest::graphHeatColumn()
{
    CGraph graph;
    graph.setAutoTick(false);
    graph.resize(100, 100);
    graph.SetRunning(true);
    graph.SetHeatPercent(66);
    for (int i = 0; i < 5; ++i)
        graph.tick();
    const QImage img = shot(graph);
    // The column begins on the 66 % line and runs to the bottom.
    QCOMPARE(img.pixel(97, 53), rgbOf(StripChart::kBackground));
    QCOMPARE(img.pixel(97, 80), rgbOf(StripChart::columnColour(80, 100)));
    QCOMPARE(img.pixel(97, 99), rgbOf(StripChart::columnColour(99, 100)));
}

QTEST_MAIN(GraphTest)
#include "graph_test.moc"

// The water tank (CWaterTank): markers, water, the scale bar.
// Timers are switched off and driven by hand; what counts is what the
// widget paints (grab()) and how it answers its owner.

#include "foundation/language.h"
#include "widget_shots.h"
#include "widgets/water_tank.h"

#include <QTest>

using namespace widget_shots;

class WaterTankTest : public QObject
{
    Q_OBJECT
private slots:
    void tankMarkerPosition();
    void tankMarkerZeroOnlyWithTwoReservoirs_data();
    void tankMarkerZeroOnlyWithTwoReservoirs();
    void tankWaterRisesAndEmpties();
    void tankScaleBarXor();
};

void WaterTankTest::tankMarkerPosition()
{
    CLanguage lang;
    CWaterTank tank(lang);
    tank.setAutoTick(false);
    tank.resize(200, 220);
    QCOMPARE(tank.LoadPictures(), 1);
    tank.SetMode(0);
    tank.StartAnimation();
    tank.SetMarkerState(3, 5); // alarm level, red, level 80
    const QImage img = shot(tank);
    const QRgb red = qRgb(255, 0, 0);
    // Top edge at row 43, 15 rows high, in the label area 24..84.
    QCOMPARE(img.pixel(60, 42) == red, false);
    QCOMPARE(img.pixel(60, 43), qRgb(0, 0, 0));
    QCOMPARE(img.pixel(80, 45), red);
    QCOMPARE(img.pixel(80, 56), red);
    QCOMPARE(img.pixel(60, 57), qRgb(0, 0, 0));
    QVERIFY(img.pixel(60, 58) != red);
    QCOMPARE(tank.SetMarkerState(4, 1), 0);
}
void WaterTankTest::tankMarkerZeroOnlyWithTwoReservoirs_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("shown");
    QTest::newRow("one reservoir: never") << 0 << false;
    QTest::newRow("two reservoirs: in the lower one") << 1 << true;
}
void WaterTankTest::tankMarkerZeroOnlyWithTwoReservoirs()
{
    QFETCH(int, mode);
    QFETCH(bool, shown);
    CLanguage lang;
    CWaterTank tank(lang);
    tank.setAutoTick(false);
    tank.resize(200, 220);
    tank.LoadPictures();
    tank.SetMode(mode);
    tank.StartAnimation();
    for (int state = 1; state <= 6; ++state) {
        tank.SetMarkerState(0, state);
        const QImage img = shot(tank);
        const int green = countColour(img, qRgb(0, 180, 0)) + countColour(img, qRgb(0, 64, 0));
        const int red = countColour(img, qRgb(255, 0, 0)) + countColour(img, qRgb(134, 0, 0));
        QCOMPARE(green + red > 100, shown);
    }
}
void WaterTankTest::tankWaterRisesAndEmpties()
{
    CLanguage lang;
    CWaterTank tank(lang);
    tank.setAutoTick(false);
    tank.resize(200, 220);
    tank.LoadPictures();
    tank.StartAnimation();
    tank.SetLevels(80, 0);
    const QRgb water = qRgb(72, 167, 245);
    // Column 100 of the single reservoir; 80 % puts the surface near row 59.
    for (int i = 0; i < 79; ++i)
        tank.tick();
    QCOMPARE(tank.state().displayedLevel(0), 79);
    tank.tick();
    QCOMPARE(tank.state().displayedLevel(0), 80);
    QImage img = shot(tank);
    QCOMPARE(img.pixel(100, 70), water);
    QCOMPARE(img.pixel(100, 200), water);
    QVERIFY(img.pixel(100, 50) != water);
    tank.StopAnimation();
    QVERIFY(!tank.isAnimated());
    img = shot(tank);
    QCOMPARE(countColour(img, water), 0);
}
void WaterTankTest::tankScaleBarXor()
{
    // Over the background the bar shows background ^ bar = (242, 255, 44);
    // over the water it shows water ^ background ^ (242, 255, 44).
    CLanguage lang;
    CWaterTank tank(lang);
    tank.setAutoTick(false);
    tank.resize(200, 220);
    tank.SetBackgroundColor(colorref::rgb(134, 148, 168));
    tank.LoadPictures();
    tank.StartAnimation();
    tank.SetLevels(50, 0);
    for (int i = 0; i < 50; ++i)
        tank.tick();
    const QImage img = shot(tank);
    QCOMPARE(img.pixel(20, 30), qRgb(242, 255, 44));
    QCOMPARE(img.pixel(20, 180), qRgb(72 ^ 134 ^ 242, 167 ^ 148 ^ 255, 245 ^ 168 ^ 44));
    QCOMPARE(img.pixel(17, 100), qRgb(0, 0, 0)); // the outline
}

QTEST_MAIN(WaterTankTest)
#include "water_tank_test.moc"

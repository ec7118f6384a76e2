// The bar (CXProgressCtrl): its fill, its width, its shading.
// Timers are switched off and driven by hand; what counts is what the
// widget paints (grab()) and how it answers its owner.

#include "foundation/colorref.h"
#include "widget_shots.h"
#include "widgets/xprogress_ctrl.h"

#include <QTest>

using namespace widget_shots;

class XProgressCtrlTest : public QObject
{
    Q_OBJECT
private slots:
    void progressFill_data();
    void progressFill();
    void progressFollowsItsWidth();
    void progressShading();
};

void XProgressCtrlTest::progressFill_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("pixels");
    QTest::newRow("250 of 500 on 100 pixels") << 500 << 250 << 100 << 50;
    QTest::newRow("full") << 500 << 500 << 100 << 100;
    QTest::newRow("above the maximum is clipped") << 10 << 23 << 100 << 100;
    QTest::newRow("a third rounds down") << 3 << 1 << 100 << 33;
    QTest::newRow("negative value") << 100 << -5 << 100 << 0;
    QTest::newRow("maximum 0 draws nothing") << 0 << 10 << 100 << 0;
    QTest::newRow("230 V of 500 on 137") << 500 << 230 << 137 << 63;
}
void XProgressCtrlTest::progressFill()
{
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(int, width);
    QFETCH(int, pixels);
    CXProgressCtrl bar;
    bar.resize(width, 14);
    bar.SetRange(maximum);
    bar.SetValue(value);
    QCOMPARE(bar.fillWidth(), pixels);
    // The middle row in the picture: the bar colour up to the fill, the
    // background after it (inside the two-pixel edge).
    const QImage img = shot(bar);
    const int mid = 14 / 2;
    const QRgb barColour = rgbOf(CXProgressCtrl::shade(colorref::rgb(89, 219, 75), mid, 14));
    const QRgb background = rgbOf(colorref::rgb(208, 209, 193));
    for (int x = 2; x < width - 2; ++x)
        QCOMPARE(img.pixel(x, mid) == barColour ? 1 : (img.pixel(x, mid) == background ? 0 : -1),
                 x < pixels ? 1 : 0);
}
void XProgressCtrlTest::progressFollowsItsWidth()
{
    // The default range is 100; setting it again must not leave a stale scale.
    CXProgressCtrl bar;
    bar.resize(200, 14);
    bar.SetRange(100);
    bar.SetValue(50);
    QCOMPARE(bar.fillWidth(), 100);
    bar.resize(300, 14);
    QCOMPARE(bar.fillWidth(), 150);
}
void XProgressCtrlTest::progressShading()
{
    const uint32_t c = colorref::rgb(89, 219, 75);
    // Edges at 66 % of each component, the middle row in full.
    QCOMPARE(CXProgressCtrl::shade(c, 0, 15), colorref::rgb(58, 144, 49));
    QCOMPARE(CXProgressCtrl::shade(c, 14, 15), colorref::rgb(58, 144, 49));
    QCOMPARE(CXProgressCtrl::shade(c, 7, 15), c);
    const uint32_t quarter = CXProgressCtrl::shade(c, 3, 15);
    QVERIFY(colorref::green(quarter) > 144 && colorref::green(quarter) < 219);
}

QTEST_MAIN(XProgressCtrlTest)
#include "xprogress_ctrl_test.moc"

// The colour swatch (CColorRect): picking a colour and painting it.
// Timers are switched off and driven by hand; what counts is what the
// widget paints (grab()) and how it answers its owner.

#include "foundation/colorref.h"
#include "support/scripted_colour_chooser.h"
#include "widget_shots.h"
#include "widgets/color_rect.h"

#include <QTest>

using namespace widget_shots;

class ColorRectTest : public QObject
{
    Q_OBJECT
private slots:
    void colorRectPick();
};

void ColorRectTest::colorRectPick()
{
    CColorRect swatch;
    swatch.resize(26, 18);
    swatch.SetColor(colorref::rgb(10, 20, 30));
    ScriptedColourChooser cancel;
    QVERIFY(!swatch.PickColor(cancel));
    QCOMPARE(cancel.offered, std::vector<uint32_t>{colorref::rgb(10, 20, 30)});
    QCOMPARE(swatch.color(), colorref::rgb(10, 20, 30));
    ScriptedColourChooser ok{colorref::rgb(255, 128, 0)};
    QVERIFY(swatch.PickColor(ok));
    QCOMPARE(swatch.color(), colorref::rgb(255, 128, 0));
    const QImage img = shot(swatch);
    QCOMPARE(img.pixel(13, 9), qRgb(255, 128, 0)); // inside the sunken edge
    QVERIFY(img.pixel(0, 0) != qRgb(255, 128, 0));
}

QTEST_MAIN(ColorRectTest)
#include "color_rect_test.moc"

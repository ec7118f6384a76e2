// The value label (CXLabel): value and unit where they belong.
// Timers are switched off and driven by hand; what counts is what the
// widget paints (grab()) and how it answers its owner.

#include "widget_shots.h"
#include "widgets/xlabel.h"

#include <QTest>

using namespace widget_shots;

class XLabelTest : public QObject
{
    Q_OBJECT
private slots:
    void labelPaintsValueAndUnit();
};

void XLabelTest::labelPaintsValueAndUnit()
{
    CXLabel label(QStringLiteral("231"));
    label.resize(120, 40);
    label.SetUnitText(QStringLiteral(" V"));
    label.SetFontWeight(700);
    label.SetPointSize(9);
    label.SetTextColor(colorref::rgb(0, 0, 255));
    label.SetBackgroundColor(colorref::rgb(134, 148, 168));
    QCOMPARE(label.shownText(), QStringLiteral("231 V"));
    const QImage one = shot(label);
    QCOMPARE(one.pixel(0, 39), qRgb(134, 148, 168));
    // Text in the value colour, centred, from the top.
    const QRect ink = inkBox(one, qRgb(134, 148, 168));
    QVERIFY(countColour(one, qRgb(0, 0, 255)) > 10);
    QVERIFY(std::abs((ink.left() + ink.right()) / 2 - 60) <= 2);
    QVERIFY(ink.top() < 8);
    // A line break of the text is a line break on screen.
    label.SetValueText(QStringLiteral("12 : 00 : 00\r\n12.12.2026"));
    label.SetUnitText({});
    const QRect two = inkBox(shot(label), qRgb(134, 148, 168));
    QVERIFY(two.height() > 2 * ink.height() - 4);
}

QTEST_MAIN(XLabelTest)
#include "xlabel_test.moc"

// Dialog units to pixels: the rounding of the dialog manager, rectangles that
// stay adjacent, and the bases taken from a font.

#include "widgets/dialog_units.h"

#include <QFont>
#include <QFontMetrics>
#include <QTest>

// Each private slot runs as its own test case; a slot ending in _data supplies the rows for the
// slot of the same name without the suffix, which QTest runs once per row.
class DialogUnitsTest : public QObject
{
    Q_OBJECT

private slots:
    void convert_data();
    void convert();
    void neighboursStayAdjacent();
    void basesComeFromTheFont();
};

// In every row, x equals units × baseX / 4 and y equals units × baseY / 8, with halves rounded
// away from zero. For example, 567 × 6 / 4 = 850.5 gives 851, and 567 × 13 / 8 = 921.375 gives
// 921. With bases 6 and 12, one unit is exactly 1.5 on both axes, so it gives 2, and minus one
// unit gives −2.
void DialogUnitsTest::convert_data()
{
    QTest::addColumn<int>("baseX");
    QTest::addColumn<int>("baseY");
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // The classic 8-point dialog font: 6 x 13.
    QTest::addRow("full width, classic") << 6 << 13 << 567 << 851 << 921;
    QTest::addRow("narrow width, classic") << 6 << 13 << 314 << 471 << 510;
    QTest::addRow("height, classic") << 6 << 13 << 386 << 579 << 627;
    QTest::addRow("panel edge, wider font") << 7 << 13 << 311 << 544 << 505;
    QTest::addRow("full width, wider font") << 7 << 13 << 567 << 992 << 921;
    QTest::addRow("a half rounds away from zero") << 6 << 12 << 1 << 2 << 2;
    QTest::addRow("negative") << 6 << 12 << -1 << -2 << -2;
    QTest::addRow("zero") << 7 << 13 << 0 << 0 << 0;
}

void DialogUnitsTest::convert()
{
    QFETCH(int, baseX);
    QFETCH(int, baseY);
    QFETCH(int, units);
    QFETCH(int, x);
    QFETCH(int, y);
    const DialogUnits du(baseX, baseY);
    QCOMPARE(du.x(units), x);
    QCOMPARE(du.y(units), y);
}

// Rectangle a covers columns left..left+4 and rows 3..9 in dialog units, so b begins exactly where
// a ends on both axes. At every left from 0 to 39, the converted edges must touch with neither a
// gap nor an overlap, whatever the rounding does.
void DialogUnitsTest::neighboursStayAdjacent()
{
    const DialogUnits du(7, 13);
    for (int left = 0; left < 40; ++left) {
        const QRect a = du.rect(left, 3, 5, 7);
        const QRect b = du.rect(left + 5, 10, 9, 2);
        QCOMPARE(b.left(), a.right() + 1);
        QCOMPARE(b.top(), a.bottom() + 1);
    }
}

// The vertical base must be the font's line height. The horizontal base must lie within a pixel of
// the average advance of the 52 letters, and it must grow with the font.
void DialogUnitsTest::basesComeFromTheFont()
{
    QFont small;
    small.setPixelSize(10);
    QFont large = small;
    large.setPixelSize(30);
    const DialogUnits s = DialogUnits::forFont(small);
    const DialogUnits l = DialogUnits::forFont(large);
    QCOMPARE(s.baseY(), QFontMetrics(small).height());
    QCOMPARE(l.baseY(), QFontMetrics(large).height());
    const QFontMetricsF fm(large);
    const qreal average = fm.horizontalAdvance(QStringLiteral(
                              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                          52;
    QVERIFY(qAbs(l.baseX() - average) <= 1.0);
    QVERIFY(l.baseX() > s.baseX());
}

QTEST_MAIN(DialogUnitsTest)
#include "dialog_units_test.moc"

// The alarm list (CListErrorCtrl): columns, rows, icons, repainting.
// Timers are switched off and driven by hand; what counts is what the
// widget paints (grab()) and how it answers its owner.

#include "foundation/language.h"
#include "foundation/text_ids.h"
#include "station/alarm_row.h"
#include "widgets/list_error_ctrl.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>

namespace {

// Collects the areas the viewport paints.
class PaintRecorder final : public QObject
{
public:
    // Union of every region the viewport was asked to paint since the last reset.
    QRegion painted;

protected:
    // The filter only observes: returning false lets each paint event reach the viewport as usual.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted |= static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

// Builds a row whose texts come from the code. Seconds are code % 60, padded to two digits, so
// code 3 gives "12:00:03". Two rows with the same code but a different active flag can be told
// apart only by their icon.
AlarmRow row(int code, bool active)
{
    AlarmRow r;
    r.code = code;
    r.active = active;
    r.codeText = QString::number(code);
    r.name = QStringLiteral("Alarm %1").arg(code);
    r.value = QStringLiteral("------");
    r.time = QStringLiteral("12:00:%1").arg(code % 60, 2, 10, QLatin1Char('0'));
    r.date = QStringLiteral("12.12.2026");
    return r;
}

} // namespace

class ListErrorCtrlTest : public QObject
{
    Q_OBJECT
private slots:
    void alarmColumnWidths_data();
    void alarmColumnWidths();
    void alarmListSetUp();
    void alarmWidthsFollowTheListUntilDragged();
    void alarmIconOnActiveRows();
    void alarmListRepaintsWholeOnScroll();
};

// The value and date columns are always 0 wide. In each row, the time column takes what is left
// after code and name: 437 − 43 − 305 = 89, not 20 % of 437 (87). At 50 pixels, the code keeps its
// minimum of 40, the name gets 0, and the time gets the remaining 10, even below its minimum of
// 70.
void ListErrorCtrlTest::alarmColumnWidths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("minCode");
    QTest::addColumn<int>("minTime");
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("1000 pixels") << 1000 << 0 << 0 << QList<int>{100, 700, 0, 200, 0};
    QTest::newRow("437 pixels, integer division") << 437 << 0 << 0 << QList<int>{43, 305, 0, 89, 0};
    QTest::newRow("narrow: code and time take from the name")
        << 300 << 40 << 70 << QList<int>{40, 172, 0, 88, 0};
    QTest::newRow("wide enough: percentages stand")
        << 600 << 40 << 70 << QList<int>{60, 420, 0, 120, 0};
    QTest::newRow("nothing left of the name") << 50 << 40 << 70 << QList<int>{40, 0, 0, 10, 0};
}
void ListErrorCtrlTest::alarmColumnWidths()
{
    QFETCH(int, width);
    QFETCH(int, minCode);
    QFETCH(int, minTime);
    QFETCH(QList<int>, widths);
    // columnWidths is static, so the split is checked without a widget.
    const auto got = CListErrorCtrl::columnWidths(width, minCode, minTime);
    QCOMPARE(QList<int>(got.begin(), got.end()), widths);
}
// Set up after showing, so the widths are computed from the real viewport width with the default
// minimums.
void ListErrorCtrlTest::alarmListSetUp()
{
    CLanguage lang;
    lang.setLanguage(1);
    CListErrorCtrl list;
    list.resize(640, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.SetUpList(lang);
    const auto expected = CListErrorCtrl::columnWidths(list.viewport()->width());
    QCOMPARE(list.columnWidth(CListErrorCtrl::CodeColumn), expected[0]);
    QCOMPARE(list.columnWidth(CListErrorCtrl::NameColumn), expected[1]);
    QCOMPARE(list.columnWidth(CListErrorCtrl::ValueColumn), 0);
    QCOMPARE(list.columnWidth(CListErrorCtrl::TimeColumn), expected[3]);
    QCOMPARE(list.columnWidth(CListErrorCtrl::DateColumn), 0);
    // Header texts are consecutive text ids starting at kColumnCode, one per column.
    for (int c = 0; c < CListErrorCtrl::ColumnCount; ++c)
        QCOMPARE(list.model()->headerData(c, Qt::Horizontal).toString(),
                 lang.text(text_id::kColumnCode + unsigned(c)));
    QCOMPARE(list.selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(list.showGrid());
}
// Widths follow the list's size until the operator resizes a section; after that, later resizes
// leave them alone.
void ListErrorCtrlTest::alarmWidthsFollowTheListUntilDragged()
{
    CLanguage lang;
    CListErrorCtrl list;
    // Set up while hidden and before the window gives it its final size.
    list.resize(600, 100);
    list.SetUpList(lang);
    // Before the list is shown, the client width is taken as the widget width minus both frame
    // edges.
    const int client = list.width() - 2 * list.frameWidth();
    QCOMPARE(list.columnWidth(CListErrorCtrl::NameColumn), client * 70 / 100);
    list.resize(700, 150);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(list.columnWidth(CListErrorCtrl::NameColumn), list.viewport()->width() * 70 / 100);
    const int viewport = list.viewport()->width();
    // Here too, the time column takes the remainder after code and name.
    QCOMPARE(list.columnWidth(CListErrorCtrl::TimeColumn),
             viewport - list.columnWidth(CListErrorCtrl::CodeColumn) - viewport * 70 / 100);
    // The operator widens the hidden value column: from now on the widths
    // are the operator's.
    list.horizontalHeader()->resizeSection(CListErrorCtrl::ValueColumn, 80);
    // Shrinking after the manual resize must keep the widths computed at 700 pixels.
    list.resize(500, 150);
    QCOMPARE(list.columnWidth(CListErrorCtrl::ValueColumn), 80);
    QCOMPARE(list.columnWidth(CListErrorCtrl::NameColumn),
             (700 - 2 * list.frameWidth()) * 70 / 100);
}
// Only active rows, here the first two, carry a decoration, and only in the code column; inactive
// rows with the same code 3 have none.
void ListErrorCtrlTest::alarmIconOnActiveRows()
{
    CLanguage lang;
    CListErrorCtrl list;
    list.resize(500, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.SetUpList(lang);
    list.setRows({row(3, true), row(17, true), row(3, false), row(5, false)});
    QCOMPARE(list.model()->rowCount(), 4);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < CListErrorCtrl::ColumnCount; ++c) {
            const bool icon = !list.model()->index(r, c).data(Qt::DecorationRole).isNull();
            QCOMPARE(icon, c == CListErrorCtrl::CodeColumn && r < 2);
        }
    }
    QCOMPARE(list.model()->index(1, CListErrorCtrl::CodeColumn).data().toString(),
             QStringLiteral("17"));
    QCOMPARE(list.model()->index(2, CListErrorCtrl::NameColumn).data().toString(),
             QStringLiteral("Alarm 3"));
    // On screen: the icon's red at the left of the first two rows only.
    const QImage img = list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Counts strongly red pixels in the leftmost 24 pixels of a row's code cell, where the icon is
    // drawn.
    auto reddish = [&](int r) {
        const QRect cell = list.visualRect(list.model()->index(r, 0));
        int n = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x < cell.left() + 24; ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.red() > 150 && c.green() < 100 && c.blue() < 100;
            }
        return n;
    };
    QVERIFY(reddish(0) > 20);
    QVERIFY(reddish(1) > 20);
    QCOMPARE(reddish(2), 0);
    QCOMPARE(reddish(3), 0);
}
// Scrolling by one row must repaint the whole viewport, not only the strip that scrolled into
// view.
void ListErrorCtrlTest::alarmListRepaintsWholeOnScroll()
{
    CLanguage lang;
    CListErrorCtrl list;
    list.resize(400, 160);
    QList<AlarmRow> rows;
    for (int i = 0; i < 100; ++i)
        rows.append(row(i % 32, i < 5));
    list.setRows(rows);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.SetUpList(lang);
    PaintRecorder recorder;
    list.viewport()->installEventFilter(&recorder);
    // Paint what is pending now, so only the scroll's painting is counted.
    QTRY_VERIFY(!recorder.painted.isEmpty());
    list.viewport()->repaint();
    QCoreApplication::processEvents();
    recorder.painted = QRegion();
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->value() + 1);
    // Not only the strip that scrolled in: the whole list, tiles included.
    QTRY_COMPARE(recorder.painted.boundingRect(), list.viewport()->rect());
    // Equal regions, not just equal bounding boxes, so no part of the viewport is left unpainted.
    QCOMPARE(recorder.painted, QRegion(list.viewport()->rect()));
}

QTEST_MAIN(ListErrorCtrlTest)
#include "list_error_ctrl_test.moc"

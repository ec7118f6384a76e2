// The plot's arithmetic: labels, zoom, scroll, box zoom, centring, the
// cursor read-out, value scaling and the lines drawn for a series.

#include "database/plot_view.h"
#include "day_fixture.h"
#include "foundation/language.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// 600 pixels of time axis (10 per division) and 230 of value axis.
constexpr QSize kClient(630, 260);

uint32_t at(int h, int m, int s)
{
    return uint32_t(h * 3600 + m * 60 + s);
}

CLanguage russian()
{
    CLanguage l;
    l.setLanguage(0);
    return l;
}

TEST(PlotView, WholeDayHasFourHourLabelsAndDivisionsOf1440Seconds)
{
    PlotView v(kClient);
    EXPECT_FLOAT_EQ(v.secondsPerDivision(), 1440.0f);
    std::vector<QString> texts;
    for (const auto& l : v.timeLabels(russian()))
        texts.push_back(l.text);
    EXPECT_EQ(texts, (std::vector<QString>{"00:00час", "04:00час", "08:00час", "12:00час",
                                           "16:00час", "20:00час", "24:00час"}));
    // Labels stay inside the control, also at both ends of the axis.
    for (const auto& l : v.timeLabels(russian()))
        EXPECT_TRUE(QRect(QPoint(0, 0), kClient).contains(l.rect)) << l.text.toStdString();
}

TEST(PlotView, ZoomingInAtTheCentreStopsAt78Seconds)
{
    PlotView v(kClient);
    v.cursorPoint = QPoint(v.plotLeft() + 300, 100);
    double previous = v.viewEnd() - v.viewStart();
    int steps = 0;
    while (steps < 200) {
        v.ZoomIn();
        const double span = v.viewEnd() - v.viewStart();
        if (span == previous)
            break;
        // The anchor's time stays put: the centre of the day.
        EXPECT_NEAR((v.viewStart() + v.viewEnd()) / 2, 43200.0, 1e-6);
        previous = span;
        ++steps;
    }
    EXPECT_LE(previous, 78.0);
    EXPECT_GT(previous * 1.3, 78.0);
    EXPECT_LT(steps, 200);
    const auto labels = v.timeLabels(russian());
    EXPECT_TRUE(labels.front().text.endsWith(QStringLiteral("мин")));
    // Minutes and seconds of 11:59:2x; the hour is not shown.
    EXPECT_TRUE(labels.front().text.startsWith(QStringLiteral("59:")));
}

TEST(PlotView, ZoomingOutNeverLeavesTheDay)
{
    for (const int anchor : {-50, 0, 17, 300, 599, 900}) {
        PlotView v(kClient);
        v.setView(at(23, 50, 0), at(23, 55, 0));
        double span = v.viewEnd() - v.viewStart();
        for (int i = 0; i < 60; ++i) {
            v.cursorPoint = QPoint(v.plotLeft() + anchor, 50);
            v.ZoomOut();
            ASSERT_GE(v.viewStart(), 0.0);
            ASSERT_LE(v.viewEnd(), 86400.0);
            // Every step widens a window narrower than the day.
            const double grown = v.viewEnd() - v.viewStart();
            ASSERT_TRUE(grown > span || grown == 86400.0) << anchor << " step " << i;
            span = grown;
        }
    }
    // In mid-day the anchor's share of the growth
    // goes to each side; against the end of the day the end is cut.
    PlotView v(kClient);
    v.setView(43200, 43800);
    v.cursorPoint = QPoint(v.plotLeft() + 150, 50); // 25 %
    v.ZoomOut();
    EXPECT_DOUBLE_EQ(v.viewStart(), 43200 - 0.25 * 180);
    EXPECT_DOUBLE_EQ(v.viewEnd(), 43800 + 0.75 * 180);
    v.setView(85900, 86350);
    v.cursorPoint = QPoint(v.plotLeft() + 300, 50); // 50 %
    v.ZoomOut();
    EXPECT_DOUBLE_EQ(v.viewStart(), 85900 - 0.5 * 135);
    EXPECT_DOUBLE_EQ(v.viewEnd(), 86400);
    // Anchored at the left edge of a window touching the day's end: the
    // window still grows, to the left.
    v.setView(85800, 86400);
    v.cursorPoint = QPoint(0, 50);
    v.ZoomOut();
    EXPECT_DOUBLE_EQ(v.viewStart(), 85800 - 180);
    EXPECT_DOUBLE_EQ(v.viewEnd(), 86400);
    // A window covering the day is left as it is.
    v.ShowWholeDay();
    v.ZoomOut();
    EXPECT_EQ(v.viewEnd() - v.viewStart(), 86400.0);
}

struct BoxCase
{
    const char* name;
    double viewStart;
    int x1, x2; // offsets from plot left; 1 pixel = 1 second in a 600 s view
    double start, end;
};

class BoxZoom : public testing::TestWithParam<BoxCase>
{
};

TEST_P(BoxZoom, NarrowBoxesWidenToAMinute)
{
    const BoxCase& c = GetParam();
    PlotView v(kClient);
    v.setView(c.viewStart, c.viewStart + 600);
    v.ZoomToRange(v.plotLeft() + c.x1, v.plotLeft() + c.x2);
    EXPECT_EQ(v.viewStart(), c.start);
    EXPECT_EQ(v.viewEnd(), c.end);
}

INSTANTIATE_TEST_SUITE_P(PlotView, BoxZoom,
                         testing::Values(BoxCase{"midday", 43200, 300, 310, 43475, 43535},
                                         BoxCase{"midnight", 0, 0, 10, 0, 35},
                                         BoxCase{"end_of_day", 85800, 590, 600, 86365, 86400},
                                         BoxCase{"wide", 43200, 100, 400, 43300, 43600},
                                         BoxCase{"left_of_axis", 43200, -40, 10, 43175, 43235}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlotView, ScrollingStaysInsideTheDay)
{
    PlotView v(kClient);
    v.setView(0.5, 600.5); // a zoom can leave fractional ends
    v.ScrollBack();
    EXPECT_EQ(v.viewStart(), 0.0);
    EXPECT_EQ(v.viewEnd(), 600.0);
    v.ScrollBack(); // already at the start
    EXPECT_EQ(v.viewStart(), 0.0);

    v.ScrollForward(); // a division of 10 s
    EXPECT_EQ(v.viewStart(), 10.0);
    v.setView(85795.5, 86395.5);
    v.ScrollForward(); // less than three divisions left: one second
    EXPECT_EQ(v.viewEnd(), 86396.5);
    for (int i = 0; i < 10; ++i)
        v.ScrollForward();
    EXPECT_EQ(v.viewEnd(), 86400.0);
    EXPECT_EQ(v.viewEnd() - v.viewStart(), 600.0);
}

TEST(PlotView, CenterOnPutsTheCursorOnTheTime)
{
    PlotView v(kClient);
    v.setView(at(12, 0, 0), at(12, 10, 0));
    ASSERT_EQ(v.CenterOn(7, 30, 0), 0);
    EXPECT_EQ(v.plotMode, PlotMode::Cursor);
    EXPECT_EQ(v.viewStart(), at(7, 25, 0));
    EXPECT_EQ(v.viewEnd(), at(7, 35, 0));
    EXPECT_EQ(v.cursorTimeText(), QStringLiteral("07:30:00"));
    EXPECT_EQ(v.cursorPoint.y(), (v.plotBottom() - v.plotTop()) / 2);

    // Near midnight the window is cut at the day's start.
    ASSERT_EQ(v.CenterOn(0, 1, 0), 0);
    EXPECT_EQ(v.viewStart(), 0.0);
    EXPECT_EQ(v.cursorTimeText(), QStringLiteral("00:01:00"));

    EXPECT_EQ(v.CenterOn(24, 0, 1), -1);
    EXPECT_EQ(v.CenterOn(0, 0, -1), -1);
    EXPECT_EQ(v.viewStart(), 0.0);
}

TEST(PlotView, CursorTime)
{
    PlotView v(kClient);
    v.cursorPoint = QPoint(v.plotLeft() - 15, 50);
    EXPECT_EQ(v.cursorTimeText(), QStringLiteral("00:00:00"));
    v.cursorPoint = QPoint(kClient.width() + 100, 50);
    EXPECT_EQ(v.cursorTimeText(), QStringLiteral("24:00:00"));
    v.setView(at(12, 0, 0), at(12, 10, 0));
    v.cursorPoint = QPoint(v.plotLeft(), 50);
    EXPECT_EQ(v.cursorTimeText(), QStringLiteral("12:00:00"));
    v.cursorPoint = QPoint(v.plotLeft() + 125, 50);
    EXPECT_EQ(v.cursorTimeText(), QStringLiteral("12:02:05"));
    // Near the right edge the text goes to the left of the cursor line.
    v.cursorPoint = QPoint(kClient.width() - 20, 50);
    EXPECT_LT(v.cursorTimeRect().right(), v.cursorPoint.x());
    EXPECT_GE(v.cursorTimeRect().left(), 0);
}

TEST(PlotView, ValueToYWithANegativeMinimum)
{
    PlotView v(kClient);
    ASSERT_EQ(v.pixelsPerValueDivision() * 10, 230);
    v.seriesMax[0] = 200;
    v.seriesMin[0] = -50;
    EXPECT_EQ(v.valueToY(0, -50), v.plotBottom());
    EXPECT_EQ(v.valueToY(0, 0), v.plotBottom() - 46);
    EXPECT_EQ(v.valueToY(0, 200), v.plotBottom() - 230);
    EXPECT_EQ(v.valueToY(0, 200), v.plotTop());
}

TEST(PlotView, ReadoutBelowZeroHasTwoDecimals)
{
    PlotView v(kClient);
    v.seriesMax[0] = 200;
    v.seriesMin[0] = -50;
    v.seriesMax[2] = 157; // a current in 0.1 A
    v.seriesDivisor[2] = 10;
    v.cursorPoint = QPoint(300, v.plotBottom() - 23); // one division up
    const auto labels = v.cursorReadout();
    ASSERT_EQ(labels.size(), 2u);
    // Labels go above the cursor, series 5..1.
    EXPECT_EQ(labels[0].series, 2);
    EXPECT_EQ(labels[0].text, QStringLiteral("1.6")); // 157 / 10 / 10 = 1.57
    EXPECT_EQ(labels[1].series, 0);
    EXPECT_EQ(labels[1].text, QStringLiteral("-25.00"));
    EXPECT_LT(labels[1].rect.top(), labels[0].rect.top());

    // Near the top they go below, series 1..5.
    v.cursorPoint = QPoint(300, 40);
    const auto below = v.cursorReadout();
    ASSERT_EQ(below.size(), 2u);
    EXPECT_EQ(below[0].series, 0);
    EXPECT_GT(below[0].rect.top(), 40);
    EXPECT_EQ(below[0].text, QStringLiteral("167.4"));
}

std::vector<QLine> linesOf(const PlotView& v, const std::vector<_tagSTRUCT_DATA>& records)
{
    return buildSeriesLines(v, 0, 5, records).lines;
}

TEST(PlotView, LinesBreakAtRecordsWithoutLink)
{
    PlotView v(kClient);
    v.seriesMax[0] = 100;
    v.setView(at(7, 59, 50), at(8, 9, 50)); // one pixel per second
    const std::vector<_tagSTRUCT_DATA> records = {
        dayRecord(8, 0, 0, true, {{5, 10}}), dayRecord(8, 0, 1, true, {{5, 50}}),
        dayRecord(8, 0, 2, false, {{5, 70}}), dayRecord(8, 0, 3, true, {{5, 100}})};
    const int x0 = v.timeToX(at(8, 0, 0));
    const int b = v.plotBottom();
    EXPECT_EQ(linesOf(v, records),
              (std::vector<QLine>{QLine(x0, b, x0 + 1, v.valueToY(0, 50)),
                                  QLine(x0 + 2, b, x0 + 3, v.valueToY(0, 100))}));

    // A window opening after a gap: the line rises from the left edge.
    v.setView(at(12, 0, 0), at(12, 10, 0));
    const std::vector<_tagSTRUCT_DATA> later = {dayRecord(11, 0, 0, false),
                                                dayRecord(12, 5, 0, true, {{5, 100}})};
    EXPECT_EQ(linesOf(v, later),
              (std::vector<QLine>{QLine(v.plotLeft(), b, v.timeToX(at(12, 5, 0)), v.plotTop())}));

    // No scale, no line.
    v.seriesMax[0] = 0;
    EXPECT_TRUE(linesOf(v, records).empty());
}

// Square caps: both ends of every line are painted, whatever its direction.
QImage render(const std::vector<QLine>& lines, int width)
{
    QImage image(kClient, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::SquareCap));
    p.drawLines(lines.data(), int(lines.size()));
    return image;
}

TEST(PlotView, PerPixelColumnsDrawWhatEverySegmentWouldDraw)
{
    const auto day = fullDayRecords();
    PlotView v(kClient);
    v.seriesMax[0] = 300;

    // The record-by-record drawing the columns stand for.
    std::vector<QLine> naive;
    QPoint last;
    for (size_t i = 0; i < day.size(); ++i) {
        const auto& r = day[i];
        const uint32_t t = at(r.hour, r.minute, r.second);
        if (i == 0 || !r.link) {
            last = QPoint(v.timeToX(t), v.plotBottom());
            continue;
        }
        const QPoint p(v.timeToX(t), v.valueToY(0, r.values[5]));
        if (v.plotLeft() < p.x() && p.x() < v.plotRight())
            naive.emplace_back(last, p);
        last = p;
    }
    const SeriesLines columns = buildSeriesLines(v, 0, 5, day);
    EXPECT_EQ(columns.naiveSegments, naive.size());
    EXPECT_LT(columns.lines.size(), 3u * 600u);
    const QImage a = render(columns.lines, 1), b = render(naive, 1);
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differ += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differ, 0);

    // Every spike reaches its height.
    const int spikeY = v.valueToY(0, day[4500].values[5]);
    bool reached = false;
    for (const QLine& l : columns.lines)
        reached = reached || std::min(l.y1(), l.y2()) == spikeY;
    EXPECT_TRUE(reached);
}

TEST(PlotView, MouseInTheModes)
{
    PlotView v(kClient);
    // Zoom mode: left click zooms in at the point, right click zooms out.
    EXPECT_EQ(v.leftUp(QPoint(v.plotLeft() + 300, 100)), PlotView::Action::Redraw);
    EXPECT_NEAR(v.viewEnd() - v.viewStart(), 86400 / 1.3, 1e-6);
    EXPECT_EQ(v.rightUp(QPoint(v.plotLeft() + 300, 100)), PlotView::Action::Redraw);
    EXPECT_NEAR(v.viewEnd() - v.viewStart(), 86400, 1e-6);

    // Box zoom: a drag selects, leaving the plot cancels, a release zooms.
    v.plotMode = PlotMode::BoxZoom;
    v.setView(43200, 43800);
    v.leftDown(QPoint(v.plotLeft() + 100, 50));
    v.mouseMove(QPoint(v.plotLeft() + 100, 50), true);
    v.mouseMove(QPoint(v.plotLeft() + 40, 120), true);
    EXPECT_EQ(v.selectionRect,
              QRect(QPoint(v.plotLeft() + 40, 50), QPoint(v.plotLeft() + 100, 120)));
    EXPECT_EQ(v.mouseLeave(), PlotView::Action::Repaint);
    EXPECT_TRUE(v.selectionRect.isNull());
    EXPECT_EQ(v.leftUp(QPoint(v.plotLeft() + 40, 120)), PlotView::Action::None);

    v.mouseMove(QPoint(v.plotLeft() + 100, 50), true);
    v.mouseMove(QPoint(v.plotLeft() + 400, 120), true);
    EXPECT_EQ(v.leftUp(QPoint(v.plotLeft() + 400, 120)), PlotView::Action::Redraw);
    EXPECT_EQ(v.viewStart(), 43300.0);
    EXPECT_EQ(v.viewEnd(), 43600.0);

    // Cursor: moves with the held button only.
    v.plotMode = PlotMode::Cursor;
    EXPECT_EQ(v.mouseMove(QPoint(200, 60), false), PlotView::Action::None);
    EXPECT_EQ(v.mouseMove(QPoint(200, 60), true), PlotView::Action::Repaint);
    EXPECT_EQ(v.cursorPoint, QPoint(200, 60));

    // Wheel: scrolls without keys, zooms with Ctrl, nothing with others.
    const double start = v.viewStart();
    v.wheel(QPoint(300, 60), true, false, true);
    EXPECT_EQ(v.viewStart(), start - 5);
    v.wheel(QPoint(300, 60), false, true, false);
    EXPECT_NEAR(v.viewEnd() - v.viewStart(), 300 * 1.3, 1e-6);
    EXPECT_EQ(v.wheel(QPoint(300, 60), true, false, false), PlotView::Action::None);
}

} // namespace

// The plot's arithmetic: labels, zoom, scroll, drag, box zoom, centring,
// the cursor read-outs, the value axes, value scaling, following a live day
// and the lines drawn for a series.

#include "database/day_loader.h"
#include "database/plot_view.h"
#include "database/series_scale.h"
#include "day_fixture.h"
#include "foundation/language.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <climits>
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
    EXPECT_GT(previous * plot::kZoomFactor, 78.0);
    // Each step halves the window.
    EXPECT_EQ(steps, 11);
    const auto labels = v.timeLabels(russian());
    // Under an hour the labels keep the hour: 11:59:38, not 59:38мин.
    EXPECT_EQ(labels.front().text, QStringLiteral("11:59:38"));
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
    const double grows = plot::kZoomFactor - 1;
    PlotView v(kClient);
    v.setView(43200, 43800);
    v.cursorPoint = QPoint(v.plotLeft() + 150, 50); // 25 %
    v.ZoomOut();
    EXPECT_DOUBLE_EQ(v.viewStart(), 43200 - 0.25 * 600 * grows);
    EXPECT_DOUBLE_EQ(v.viewEnd(), 43800 + 0.75 * 600 * grows);
    v.setView(85900, 86350);
    v.cursorPoint = QPoint(v.plotLeft() + 300, 50); // 50 %
    v.ZoomOut();
    EXPECT_DOUBLE_EQ(v.viewStart(), 85900 - 0.5 * 450 * grows);
    EXPECT_DOUBLE_EQ(v.viewEnd(), 86400);
    // Anchored at the left edge of a window touching the day's end: the
    // window still grows, to the left.
    v.setView(85800, 86400);
    v.cursorPoint = QPoint(0, 50);
    v.ZoomOut();
    EXPECT_DOUBLE_EQ(v.viewStart(), 85800 - 600 * grows);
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
    EXPECT_NEAR(v.viewEnd() - v.viewStart(), 86400 / plot::kZoomFactor, 1e-6);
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
    EXPECT_NEAR(v.viewEnd() - v.viewStart(), 300 * plot::kZoomFactor, 1e-6);
    EXPECT_EQ(v.wheel(QPoint(300, 60), true, false, false), PlotView::Action::None);
}

// A day made for the read-out: current L1 (0.1 A) and voltage L1 (V) at
// known seconds from 08:00:00, one second a gap.
std::vector<_tagSTRUCT_DATA> readoutDay()
{
    return {dayRecord(8, 0, 0, true, {{5, 100}, {9, 230}}),
            dayRecord(8, 0, 1, true, {{5, 157}, {9, 231}}),
            dayRecord(8, 0, 2, false, {{5, 0}, {9, 0}}),
            dayRecord(8, 0, 3, true, {{5, 200}, {9, 229}}),
            dayRecord(8, 0, 4, true, {{5, 185}, {9, 230}})};
}

TEST(PlotView, ValueAxisTicksAndReadoutOfAFixtureDay)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("12122026.db"));
    ASSERT_TRUE(writeDayFile(path, {12, 12, 2026}, readoutDay()));
    const LoadedDay day = loadDayFile(path);
    ASSERT_EQ(day.status, LoadedDay::Status::Ok);
    SeriesScale scale;
    scale.selection = {5, 9, -1, -1, -1};
    scale.recompute(day.records);
    PlotView v(kClient);
    v.seriesMax = scale.plotMax();
    v.seriesMin = scale.plotMin();
    v.seriesDivisor = scale.plotDivisor();
    v.setView(at(7, 59, 58), at(8, 9, 58)); // one pixel per second

    // Current: 0..20.0 A in round steps, the top tick at the top of the plot.
    std::vector<QString> texts;
    for (const ValueTick& t : v.valueTicks(0, 1))
        texts.push_back(t.text);
    EXPECT_EQ(texts, (std::vector<QString>{"0", "5", "10", "15", "20"}));
    const auto current = v.valueTicks(0, 1);
    EXPECT_EQ(current.front().y, v.plotBottom());
    EXPECT_EQ(current.back().y, v.valueToY(0, 200));
    EXPECT_EQ(current.back().y, v.plotTop());
    // Voltage: 0..231 V; no tick above the scale, at most six of them.
    texts.clear();
    for (const ValueTick& t : v.valueTicks(1, 0))
        texts.push_back(t.text);
    EXPECT_EQ(texts, (std::vector<QString>{"0", "50", "100", "150", "200"}));
    EXPECT_TRUE(v.valueTicks(2, 0).empty()); // no scale

    // The read-out at the cursor's time names each visible series.
    CLanguage english;
    english.setLanguage(1);
    const std::array<int, plot::kSeriesCount> selections{5, 9, -1, -1, -1};
    const auto readAt = [&](uint32_t t) {
        v.cursorPoint = QPoint(v.timeToX(t), 100);
        std::vector<QString> lines;
        for (const CursorValue& c : v.cursorValues(day.records, selections))
            lines.push_back(cursorValueText(c, english));
        return lines;
    };
    EXPECT_EQ(readAt(at(8, 0, 1)),
              (std::vector<QString>{"Current in phase L1: 15.7 A", "Voltage in phase L1: 231 V"}));
    EXPECT_EQ(v.cursorTimeText(), QStringLiteral("08:00:01"));
    EXPECT_EQ(readAt(at(8, 0, 2)), (std::vector<QString>{"Current in phase L1: no link",
                                                         "Voltage in phase L1: no link"}));
    EXPECT_EQ(readAt(at(8, 0, 3))[0], QStringLiteral("Current in phase L1: 20.0 A"));
    EXPECT_EQ(readAt(at(7, 59, 59))[0], QStringLiteral("Current in phase L1: no record"));
    EXPECT_EQ(readAt(at(8, 0, 5))[1], QStringLiteral("Voltage in phase L1: no record"));
    // A hidden series is not read out.
    v.seriesVisible[1] = false;
    EXPECT_EQ(readAt(at(8, 0, 4)), (std::vector<QString>{"Current in phase L1: 18.5 A"}));
    CLanguage russianText = russian();
    v.cursorPoint = QPoint(v.timeToX(at(8, 0, 2)), 100);
    EXPECT_EQ(cursorValueText(v.cursorValues(day.records, selections)[0], russianText),
              QStringLiteral("Ток по фазе L1: нет связи"));
}

TEST(PlotView, ValueTicksStayRoundAndFew)
{
    const struct
    {
        const char* name;
        int32_t max, min, divisor;
        int decimals;
        std::vector<QString> texts;
    } rows[] = {
        {"tenths", 3, 0, 10, 1, {"0.0", "0.1", "0.2", "0.3"}},
        {"negative", 200, -50, 1, 0, {"-50", "0", "50", "100", "150", "200"}},
        {"large", 32767, 0, 1, 0, {"0", "10000", "20000", "30000"}},
        {"one value", 1, 0, 1, 0, {"0", "1"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PlotView v(kClient);
        v.seriesMax[0] = row.max;
        v.seriesMin[0] = row.min;
        v.seriesDivisor[0] = row.divisor;
        std::vector<QString> texts;
        int lastY = INT_MAX;
        for (const ValueTick& t : v.valueTicks(0, row.decimals)) {
            texts.push_back(t.text);
            EXPECT_LT(t.y, lastY); // bottom to top
            lastY = t.y;
            EXPECT_GE(t.y, v.plotTop());
            EXPECT_LE(t.y, v.plotBottom());
        }
        EXPECT_EQ(texts, row.texts);
    }
}

TEST(PlotView, ReadoutBoxStaysInsideThePlot)
{
    PlotView v(kClient);
    for (const QSize box : {QSize(120, 50), QSize(300, 120)}) {
        for (const QPoint c : {QPoint(25, 15), QPoint(615, 15), QPoint(25, 235), QPoint(615, 235),
                               QPoint(320, 130), QPoint(-50, 400)}) {
            v.cursorPoint = c;
            const QRect r = v.readoutBoxRect(box);
            EXPECT_EQ(r.size(), box);
            EXPECT_TRUE(v.plotRect().contains(r)) << c.x() << "," << c.y();
            // Beside the vertical hair line, not across it, where there is room.
            if (c.x() >= v.plotLeft() && c.x() <= v.plotRight()) {
                EXPECT_FALSE(r.left() < c.x() && c.x() < r.right()) << c.x() << "," << c.y();
            }
        }
    }
}

TEST(PlotView, TimeLabelsAlwaysShowTheHourAndTheDateAtMidnight)
{
    CLanguage english;
    english.setLanguage(1);
    PlotView v(kClient);
    v.setView(at(11, 18, 0), at(11, 28, 0));
    std::vector<QString> texts;
    for (const auto& l : v.timeLabels(english))
        texts.push_back(l.text);
    EXPECT_EQ(texts, (std::vector<QString>{"11:18:00", "11:19:40", "11:21:20", "11:23:00",
                                           "11:24:40", "11:26:20", "11:28:00"}));
    v.dayDate = DayDate{12, 12, 2026};
    v.ShowWholeDay();
    const auto day = v.timeLabels(english);
    EXPECT_EQ(day.front().text, QStringLiteral("12.12.2026 00:00hr"));
    EXPECT_EQ(day.front().alignment, Qt::AlignLeft);
    EXPECT_EQ(day[1].text, QStringLiteral("04:00hr"));
    EXPECT_EQ(day.back().text, QStringLiteral("24:00hr"));
    for (const auto& l : day)
        EXPECT_TRUE(QRect(QPoint(0, 0), kClient).contains(l.rect)) << l.text.toStdString();
}

TEST(PlotView, DragPansAndWheelZoomKeepsTheTimeUnderThePointer)
{
    PlotView v(kClient);
    v.setView(at(12, 0, 0), at(12, 10, 0)); // one pixel per second
    const int x = v.plotLeft() + 300;
    // Zoom mode: a press that moves drags the window; its release does not
    // zoom in. The time under the pointer stays under it.
    v.leftDown(QPoint(x, 100));
    EXPECT_EQ(v.mouseMove(QPoint(x + 2, 100), true), PlotView::Action::None); // not yet a drag
    EXPECT_EQ(v.mouseMove(QPoint(x + 60, 100), true), PlotView::Action::Redraw);
    EXPECT_TRUE(v.panning());
    EXPECT_EQ(v.viewStart(), at(11, 59, 0));
    EXPECT_EQ(v.leftUp(QPoint(x + 60, 100)), PlotView::Action::None);
    EXPECT_EQ(v.viewEnd() - v.viewStart(), 600.0);
    // A click still zooms in, by half.
    EXPECT_EQ(v.leftUp(QPoint(x, 100)), PlotView::Action::Redraw);
    EXPECT_EQ(v.viewEnd() - v.viewStart(), 300.0);

    // The middle button drags in every mode, never out of the day.
    v.plotMode = PlotMode::Cursor;
    v.setView(at(0, 5, 0), at(0, 15, 0));
    v.middleDown(QPoint(x, 100));
    EXPECT_EQ(v.middleMove(QPoint(x + 500, 100)), PlotView::Action::Redraw);
    EXPECT_EQ(v.viewStart(), 0.0);
    EXPECT_EQ(v.viewEnd(), 600.0);
    v.middleUp();
    EXPECT_EQ(v.middleMove(QPoint(x, 100)), PlotView::Action::None);

    // Ctrl + wheel: the time under the pointer stays where it is.
    v.setView(at(12, 0, 0), at(12, 10, 0));
    for (const bool in : {true, true, false, false, false}) {
        const double before = at(12, 0, 0) + 300 * 1.0;
        v.wheel(QPoint(x, 100), in, true, false);
        const double under = v.viewStart() + (x - v.plotLeft()) * v.secondsPerPixel();
        EXPECT_NEAR(under, before, 1e-6);
    }
    EXPECT_EQ(v.viewEnd() - v.viewStart(), 1200.0);
}

TEST(PlotView, AWindowAtTheEndFollowsTheRecordsOfALiveDay)
{
    PlotView v(kClient);
    v.setView(at(10, 0, 0), at(10, 10, 0));
    EXPECT_FALSE(v.follow(at(10, 5, 0), at(10, 8, 0))); // still inside
    EXPECT_TRUE(v.follow(at(10, 9, 59), at(10, 10, 5)));
    EXPECT_EQ(v.viewStart(), at(10, 0, 5));
    EXPECT_EQ(v.viewEnd(), at(10, 10, 5));
    // A window the operator moved back stays.
    v.setView(at(9, 0, 0), at(9, 10, 0));
    EXPECT_FALSE(v.follow(at(10, 10, 5), at(10, 10, 6)));
    EXPECT_EQ(v.viewStart(), at(9, 0, 0));
    v.ShowWholeDay();
    EXPECT_FALSE(v.follow(at(10, 10, 5), at(10, 10, 6)));
}

TEST(PlotView, LinesOfAppendedRecordsContinueTheDrawnDay)
{
    const auto day = fullDayRecords();
    PlotView v(kClient);
    v.seriesMax[0] = 300;
    const std::vector<int> xs = recordXs(v, day);
    // Split inside a link gap, at its end and in the middle of a column.
    for (const size_t split : {size_t(11000), size_t(11400), size_t(43203)}) {
        SCOPED_TRACE(split);
        const std::vector<_tagSTRUCT_DATA> first(day.begin(), day.begin() + long(split));
        std::vector<QLine> both = buildSeriesLines(v, 0, 5, first).lines;
        const auto rest = buildSeriesLines(v, 0, 5, day, xs, split).lines;
        both.insert(both.end(), rest.begin(), rest.end());
        const QImage whole = render(buildSeriesLines(v, 0, 5, day).lines, 2);
        const QImage pieces = render(both, 2);
        EXPECT_TRUE(whole == pieces);
    }
}

} // namespace

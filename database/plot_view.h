#pragma once
// The arithmetic of the day plot: which part of the day is shown, where a
// time and a value land on the control, the zoom and scroll steps, the axis
// labels and the cursor read-out, and what the mouse does in each mode. The
// plot widget only paints what this class computes.
//
// Coordinates are pixels relative to the control's top-left corner. The data
// range is the whole day, 0..86400 s; the shown window (viewStart, viewEnd)
// never leaves it.

#include "database/day_file.h"

#include <QLine>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class CLanguage;

namespace plot {
constexpr int kSeriesCount = 5;
constexpr int kTimeDivisions = 60;
constexpr int kValueDivisions = 10;
constexpr uint32_t kDayStart = 0;
constexpr uint32_t kDayEnd = 86400;
// Zooming in stops once the window is this narrow.
constexpr double kMinZoomSpan = 78.0;
constexpr double kZoomFactor = 1.3;
// A box zoom shows at least this many seconds.
constexpr uint32_t kMinBoxSpan = 60;
// The text widths of labels and read-outs: pixels per character.
constexpr int kCharWidth = 10;
// Background of the plot (ivory) and its axes, 0x00BBGGRR.
constexpr uint32_t kBackgroundColor = 0x00F0FFFF;
constexpr uint32_t kAxisColor = 0x00000000;
constexpr uint32_t kCursorColor = 0x00FF0000;
// String ids of the time-label suffixes.
constexpr unsigned kTextHours = 297;
constexpr unsigned kTextMinutes = 298;
} // namespace plot

enum class PlotMode : int { Cursor = 1, Zoom = 2, BoxZoom = 4 };

// One label of the time axis: its text and where it is drawn.
struct TimeLabel
{
    QString text;
    QRect rect;
};

// One value of the cursor read-out.
struct ReadoutLabel
{
    int series = 0;
    QString text;
    QRect rect;
};

class PlotView
{
public:
    // What the owner has to do after a mouse or wheel event.
    enum class Action { None, Repaint, Redraw };

    explicit PlotView(QSize client = QSize(1000, 400));

    // Client size of the control; derives the plot area and the pixels per
    // division. The time window is kept.
    void setClientSize(QSize client);
    QSize clientSize() const { return m_client; }
    const QRect& plotRect() const { return m_plot; }
    int plotLeft() const { return m_plot.left(); }
    int plotTop() const { return m_plot.top(); }
    int plotRight() const { return m_plotRight; }
    int plotBottom() const { return m_plotBottom; }
    int pixelsPerTimeDivision() const { return m_pixelsPerTimeDivision; }
    int pixelsPerValueDivision() const { return m_pixelsPerValueDivision; }
    // The right end of the time axis: plot left + 60 divisions.
    int axisRight() const { return plotLeft() + plot::kTimeDivisions * m_pixelsPerTimeDivision; }

    double viewStart() const { return m_viewStart; }
    double viewEnd() const { return m_viewEnd; }
    float secondsPerDivision() const { return m_secondsPerDivision; }
    // Shows [start, end] of the day (clamped to it; end >= start).
    void setView(double start, double end);

    // Time of day (seconds) to x; times before the window land on the left
    // edge of the plot area.
    int timeToX(uint32_t t) const;
    // Raw value of series k to y, with the series' scale.
    int valueToY(int k, int32_t v) const;
    // False when series k has no scale (nothing is drawn for it).
    bool hasSpan(int k) const;

    // The window operations; each recomputes the seconds per division.
    void ZoomIn();  // anchor: cursorPoint
    void ZoomOut(); // anchor: cursorPoint
    void ShowWholeDay();
    void ZoomToRange(int x1, int x2);
    void ScrollBack();
    void ScrollForward();
    // 0, or -1 (nothing changed) for a time outside the day.
    int CenterOn(int hour, int minute, int second);

    // Labels of the time axis at divisions 0, 10, ..., 60.
    std::vector<TimeLabel> timeLabels(const CLanguage& language) const;
    // The time under the cursor, "HH:MM:SS", and where it is drawn.
    QString cursorTimeText() const;
    QRect cursorTimeRect() const;
    // The value read-out, in drawing order.
    std::vector<ReadoutLabel> cursorReadout() const;
    // The value of series k at height y (engineering units).
    float valueAt(int k, int y) const;

    // Per-series scale, colours and visibility.
    std::array<int32_t, plot::kSeriesCount> seriesMax{};
    std::array<int32_t, plot::kSeriesCount> seriesMin{};
    std::array<int32_t, plot::kSeriesCount> seriesDivisor{1, 1, 1, 1, 1};
    std::array<uint32_t, plot::kSeriesCount> seriesColor{};
    std::array<bool, plot::kSeriesCount> seriesVisible{true, true, true, true, true};
    int lineWidth = 1;
    QString caption;

    PlotMode plotMode = PlotMode::Zoom;
    QPoint cursorPoint{100, 100};
    QRect selectionRect;

    // The mouse on the control (points relative to it). `leftOnly`: the left
    // button alone is held, no other button or key.
    Action leftDown(QPoint p);
    Action mouseMove(QPoint p, bool leftOnly);
    Action mouseLeave();
    Action leftUp(QPoint p);
    Action rightUp(QPoint p);
    // A wheel turn: `away` is rotation away from the user.
    Action wheel(QPoint p, bool away, bool ctrlOnly, bool noKeys);
    bool dragStarted() const { return m_dragStarted; }
    bool mouseInside() const { return m_mouseInside; }

private:
    void updateSecondsPerDivision();
    int anchorPercent();

    QSize m_client;
    QRect m_plot;
    int m_plotRight = 0;
    int m_plotBottom = 0;
    int m_pixelsPerTimeDivision = 1;
    int m_pixelsPerValueDivision = 1;
    double m_viewStart = plot::kDayStart;
    double m_viewEnd = plot::kDayEnd;
    float m_secondsPerDivision = 1440.0f;
    bool m_dragStarted = false;
    bool m_mouseInside = false;
    QPoint m_dragAnchor;
};

// The lines that draw one series of a day: what the plot layer of series k
// paints. Records follow the plot's rules: the first record of the file and
// every record without link break the line at the bottom edge; a linked
// record extends it to its value when its x lies strictly inside the plot
// area. Where several records fall into one pixel column, the column gets
// one vertical line from their lowest to their highest point instead of a
// segment per record: the same pixels, no spike lost, at most a few lines
// per column.
struct SeriesLines
{
    std::vector<QLine> lines;
    // Segments a record-by-record drawing would have drawn.
    uint64_t naiveSegments = 0;
};
// `measure` is the measurement position of series k (negative: none).
SeriesLines buildSeriesLines(const PlotView& view, int k, int measure,
                             const std::vector<_tagSTRUCT_DATA>& records);
// The same with the x of every record computed once for all five series
// (recordXs of the same view and records).
SeriesLines buildSeriesLines(const PlotView& view, int k, int measure,
                             const std::vector<_tagSTRUCT_DATA>& records,
                             const std::vector<int>& xs);
// Time to x of every record, in file order.
std::vector<int> recordXs(const PlotView& view, const std::vector<_tagSTRUCT_DATA>& records);

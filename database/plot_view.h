#pragma once
// The arithmetic of the day plot: which part of the day is shown, where a
// time and a value land on the control, the zoom and scroll steps, the axis
// labels and the cursor read-out, and what the mouse does in each mode. The
// plot widget only paints what this class computes.
//
// Coordinates are pixels relative to the control's top-left corner. The data
// range is the whole day, 0..86400 s; the shown window (viewStart, viewEnd)
// never leaves it. Besides the classic read-out at the hair line, it gives
// each series' value at the cursor's time and the ticks of the value axes.

#include "database/day_file.h"

#include <QLine>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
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
// Each zoom step halves or doubles the window.
constexpr double kZoomFactor = 2.0;
// The least room around the plot area: left of it for the value ticks,
// above it, right of it and below it for the time labels.
constexpr int kLeftInset = 20;
constexpr int kTopInset = 10;
constexpr int kRightInset = 10;
constexpr int kBottomInset = 20;
// A press that moves farther than this is a drag, not a click.
constexpr int kDragThreshold = 4;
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

// One label of the time axis: its text and where it is drawn. A label
// pushed against an edge of the control is aligned to that edge.
struct TimeLabel
{
    QString text;
    QRect rect;
    Qt::Alignment alignment = Qt::AlignHCenter;
};

// One tick of a series' value axis: a round value, where it lies and its
// text (as many decimals as the step needs).
struct ValueTick
{
    double value = 0;
    int y = 0;
    QString text;
};

// A visible series' value at the cursor's time.
struct CursorValue
{
    enum class State {
        Value,    // the record in effect at that time was linked
        NoLink,   // it was taken without link: a gap
        NoRecord, // the time lies before the first or after the last record
    };
    int series = 0;
    int measure = 0;
    State state = State::NoRecord;
    double value = 0; // engineering units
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
    // Room left of the plot area (value axes) and above it (their units);
    // never less than the insets above. The time window is kept.
    void setInsets(int left, int top);
    int leftInset() const { return m_leftInset; }
    int topInset() const { return m_topInset; }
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
    // One zoom step about the time under x: that time stays under x.
    void ZoomAbout(int x, bool in);
    // Moves the window by `seconds` (later when positive), its width kept,
    // never out of the day.
    void panBy(double seconds);
    // Seconds of the day per pixel of the time axis.
    double secondsPerPixel() const;
    // The live day grew from `lastBefore` to `lastNow` (times of its last
    // record): a window whose right edge was at the end scrolls with it.
    // True when the window moved.
    bool follow(uint32_t lastBefore, uint32_t lastNow);
    // 0, or -1 (nothing changed) for a time outside the day.
    int CenterOn(int hour, int minute, int second);

    // Labels of the time axis at divisions 0, 10, ..., 60: hours and
    // minutes for a window of an hour or more, otherwise hours, minutes and
    // seconds; the label at midnight carries the date when one is set.
    std::vector<TimeLabel> timeLabels(const CLanguage& language) const;
    // The day shown, for the date at midnight (none: no date).
    std::optional<DayDate> dayDate;
    // Round values of series k's scale, bottom to top, at most `maxTicks`
    // (at least 2). Empty for a series without a scale.
    std::vector<ValueTick> valueTicks(int k, int decimals, int maxTicks = 6) const;
    // Where the caption is drawn: at the top left, right of the value axes.
    QRect captionRect() const;
    // The time of day under the cursor (seconds, whole), not clamped.
    double cursorTime() const;
    // The time under the cursor, "HH:MM:SS", and where it is drawn.
    QString cursorTimeText() const;
    QRect cursorTimeRect() const;
    // The value read-out, in drawing order.
    std::vector<ReadoutLabel> cursorReadout() const;
    // The value of series k at height y (engineering units).
    float valueAt(int k, int y) const;
    // The value of each visible series with a measurement (`selections`)
    // at the cursor's time, series 1..5 in order.
    std::vector<CursorValue>
    cursorValues(const std::vector<_tagSTRUCT_DATA>& records,
                 const std::array<int, plot::kSeriesCount>& selections) const;
    // Where a read-out box of `size` goes: beside the vertical hair line on
    // the side with more room, away from the horizontal one, inside the
    // plot area.
    QRect readoutBoxRect(QSize size) const;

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
    // button alone is held, no other button or key. In zoom mode a left
    // press that moves drags the window instead of zooming in; the middle
    // button drags it in every mode.
    Action leftDown(QPoint p);
    Action mouseMove(QPoint p, bool leftOnly);
    Action middleDown(QPoint p);
    Action middleUp();
    Action middleMove(QPoint p);
    Action mouseLeave();
    Action leftUp(QPoint p);
    Action rightUp(QPoint p);
    // A wheel turn: `away` is rotation away from the user.
    Action wheel(QPoint p, bool away, bool ctrlOnly, bool noKeys);
    bool dragStarted() const { return m_dragStarted; }
    bool mouseInside() const { return m_mouseInside; }
    bool panning() const { return m_panning; }

private:
    void updateSecondsPerDivision();
    int anchorPercent();
    void startPan(QPoint p);
    Action panTo(QPoint p);

    QSize m_client;
    int m_leftInset = plot::kLeftInset;
    int m_topInset = plot::kTopInset;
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
    // A drag of the window: where it was pressed, the window's start then,
    // and whether it has moved far enough to be a drag.
    bool m_pressed = false;
    bool m_panning = false;
    QPoint m_pressPoint;
    double m_pressStart = 0;
};

// The read-out line of one series at the cursor: "name: 15.7 A", or "name:
// no link" / "name: no record".
QString cursorValueText(const CursorValue& value, const CLanguage& language);

// The record in effect at time of day `t`: the last one at or before it.
// Nothing before the first record or after the last. Records are taken in
// time order; a file that is not gives some record, never a wrong index.
std::optional<size_t> recordAt(const std::vector<_tagSTRUCT_DATA>& records, double t);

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
// (recordXs of the same view and records). With `from` > 0 only the lines
// of records from there on, going on from where record from - 1 left the
// line: what a day that grew adds to a layer already drawn.
SeriesLines buildSeriesLines(const PlotView& view, int k, int measure,
                             const std::vector<_tagSTRUCT_DATA>& records,
                             const std::vector<int>& xs, size_t from = 0);
// Time to x of every record, in file order.
std::vector<int> recordXs(const PlotView& view, const std::vector<_tagSTRUCT_DATA>& records);

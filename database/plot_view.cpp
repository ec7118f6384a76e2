/*
 * Maps a day's seconds and each series' stored integer values onto the client rectangle, and keeps
 * the visible time window inside kDayStart..kDayEnd. Every change to the window or the client size
 * ends in updateSecondsPerDivision, which all the pixel and time conversions read. Mouse and wheel
 * handlers change the window, cursor or selection box and return an Action telling the caller
 * whether to repaint or redraw. Axis labels, value ticks and readouts are derived from the public
 * seriesMax, seriesMin and seriesDivisor arrays. The free functions find the record in effect at a
 * time and build a series' line segments, folding all points in one pixel column into a single
 * vertical stroke.
 */
#include "database/plot_view.h"

#include "database/database_text.h"
#include "database/measure_format.h"
#include "foundation/language.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// "%.2d" pads to two digits with zeros: 9 and 5 give "09:05", followed by the suffix.
QString twoNumbers(int a, int b, const QString& suffix)
{
    return QString::asprintf("%.2d:%.2d", a, b) + suffix;
}

// Splits seconds into hours, minutes and seconds without wrapping. 43362 gives "12:02:42", and
// 86400 gives "24:00:00".
QString clockText(int64_t t)
{
    const int h = int(t / 3600);
    const int m = int((t - 3600 * int64_t(h)) / 60);
    const int s = int(t - 3600 * int64_t(h) - 60 * int64_t(m));
    return QString::asprintf("%.2d:%.2d:%.2d", h, m, s);
}

} // namespace

PlotView::PlotView(QSize client)
{
    setClientSize(client);
}

void PlotView::setClientSize(QSize client)
{
    m_client = client;
    // The axes area: at least 20 pixels left and below for ticks and time
    // labels, 10 above and to the right. Right and bottom are exclusive
    // edges.
    m_plotRight = client.width() - plot::kRightInset;
    m_plotBottom = client.height() - plot::kBottomInset;
    // QRect corners are inclusive, so the exclusive right and bottom edges are stepped back by one
    // pixel.
    m_plot = QRect(QPoint(m_leftInset, m_topInset), QPoint(m_plotRight - 1, m_plotBottom - 1));
    // A control too small for one pixel per division still divides safely.
    m_pixelsPerTimeDivision = std::max(1, (m_plotRight - m_leftInset) / plot::kTimeDivisions);
    m_pixelsPerValueDivision = std::max(1, (m_plotBottom - m_topInset) / plot::kValueDivisions);
    updateSecondsPerDivision();
}

void PlotView::setInsets(int left, int top)
{
    // Insets never shrink below the plot's minimum constants. The client size is applied again so
    // the plot rectangle and the pixels per division follow the new insets.
    m_leftInset = std::max(left, plot::kLeftInset);
    m_topInset = std::max(top, plot::kTopInset);
    setClientSize(m_client);
}

void PlotView::setView(double start, double end)
{
    // The end is clamped between start and the day's end, so a reversed pair gives an empty window
    // with span 0.
    start = std::clamp(start, double(plot::kDayStart), double(plot::kDayEnd));
    end = std::clamp(end, start, double(plot::kDayEnd));
    m_viewStart = start;
    m_viewEnd = end;
    updateSecondsPerDivision();
}

void PlotView::updateSecondsPerDivision()
{
    // Both ends are truncated to whole seconds before subtracting. A window from 100.7 to 400.2
    // gives a span of 300.
    const int span = int(m_viewEnd) - int(m_viewStart);
    m_secondsPerDivision = float(span) / float(plot::kTimeDivisions);
}

int PlotView::timeToX(uint32_t t) const
{
    // Times before the window start map to the left edge. Later times are not clamped and can land
    // beyond the axis end.
    const uint32_t s = uint32_t(m_viewStart);
    const uint32_t tt = std::max(t, s);
    // An empty window has zero seconds per division; the guard keeps the division below from
    // dividing by zero.
    if (m_secondsPerDivision <= 0.0f)
        return plotLeft();
    return plotLeft() +
           int(double(tt - s) / double(m_secondsPerDivision) * double(m_pixelsPerTimeDivision));
}

bool PlotView::hasSpan(int k) const
{
    // A series whose max plus |min| is zero has no span either. Max -5 with min 5 counts as flat.
    const int32_t max = seriesMax[size_t(k)], min = seriesMin[size_t(k)];
    if (max == 0 && min == 0)
        return false;
    return int64_t(max) + std::abs(int64_t(min)) != 0;
}

int PlotView::valueToY(int k, int32_t v) const
{
    // The operator may type maxima far beyond the recorded values: the
    // products are taken in 64 bits so they cannot overflow, and the result
    // is the 32-bit integer arithmetic's for every scale a day can produce.
    const int64_t h = int64_t(plot::kValueDivisions) * m_pixelsPerValueDivision;
    // Value v lands at bottom - h*(v + |min|)/d, taken as two truncating divisions. With h 100,
    // min -50, max 50 and v 0, y is bottom - 0 - 50, the middle of the height. The clamp keeps
    // painter coordinates bounded.
    const int64_t m = std::abs(int64_t(seriesMin[size_t(k)]));
    const int64_t d = int64_t(seriesMax[size_t(k)]) + m;
    if (d == 0)
        return m_plotBottom;
    const int64_t y = m_plotBottom - (h * v) / d - (h * m) / d;
    return int(std::clamp<int64_t>(y, -1000000, 1000000));
}

int PlotView::anchorPercent()
{
    cursorPoint.setX(std::clamp(cursorPoint.x(), plotLeft(), axisRight()));
    return ((cursorPoint.x() - plotLeft()) * 100) /
           (plot::kTimeDivisions * m_pixelsPerTimeDivision);
}

void PlotView::ZoomIn()
{
    // Removes span - span/kZoomFactor, taking p percent of it from the start and the rest from the
    // end, so the cursor keeps its share of the window. With a factor of 2, span 4000 and p 25,
    // the cut is 2000: start rises by 500 and end falls by 1500.
    const int p = anchorPercent();
    const double span = m_viewEnd - m_viewStart;
    if (span > plot::kMinZoomSpan) {
        const double cut = span - span / plot::kZoomFactor;
        m_viewEnd -= (100 - p) * cut / 100;
        m_viewStart += p * cut / 100;
    }
    updateSecondsPerDivision();
}

void PlotView::ZoomOut()
{
    const int p = anchorPercent();
    const double span = m_viewEnd - m_viewStart;
    // The growth is split around the anchor the same way, with each end clamped to the day.
    // Nothing happens once the window already spans the whole day.
    const double grow = span * plot::kZoomFactor - span;
    if (double(plot::kDayEnd - plot::kDayStart) > span) {
        m_viewEnd = std::min(m_viewEnd + (100 - p) * grow / 100, double(plot::kDayEnd));
        m_viewStart = std::max(m_viewStart - p * grow / 100, double(plot::kDayStart));
        // Anchored at the very edge that already touches the end of the day
        // (or its start), the window would never widen again: it grows on
        // its free side instead.
        if (m_viewEnd - m_viewStart <= span) {
            if (m_viewEnd >= plot::kDayEnd)
                m_viewStart = std::max(m_viewStart - grow, double(plot::kDayStart));
            else
                m_viewEnd = std::min(m_viewEnd + grow, double(plot::kDayEnd));
        }
    }
    updateSecondsPerDivision();
}

void PlotView::ShowWholeDay()
{
    m_viewStart = plot::kDayStart;
    m_viewEnd = plot::kDayEnd;
    updateSecondsPerDivision();
}

void PlotView::ZoomToRange(int x1, int x2)
{
    // The box edges are clipped to the axis and converted from pixels to seconds. The conversion
    // uses the current pixels and seconds per division relative to the window start.
    x1 = std::max(x1, plotLeft());
    x2 = std::min(x2, axisRight());
    const double ppd = m_pixelsPerTimeDivision, spd = m_secondsPerDivision;
    int64_t t1 = int64_t((x1 - plotLeft()) / ppd * spd + m_viewStart);
    t1 = std::max<int64_t>(t1, plot::kDayStart);
    int64_t t2 = int64_t((x2 - plotLeft()) / ppd * spd + m_viewStart);
    t2 = std::min<int64_t>(t2, plot::kDayEnd);
    // A box drawn from right to left past the axis end gives t2 < t1: the
    // window is then at least the minimum box around t1.
    if (t2 < t1)
        t2 = t1;
    if (t2 - t1 < int64_t(plot::kMinBoxSpan)) {
        // The window is widened by half the shortfall on each side. A side that would leave the
        // day is not moved, so near a day edge the window can stay shorter than kMinBoxSpan.
        const int64_t m = (int64_t(plot::kMinBoxSpan) - (t2 - t1)) / 2;
        if (t1 - m >= int64_t(plot::kDayStart))
            t1 -= m;
        if (t2 + m <= int64_t(plot::kDayEnd))
            t2 += m;
    }
    m_viewStart = double(t1);
    m_viewEnd = double(t2);
    updateSecondsPerDivision();
}

void PlotView::ScrollBack()
{
    if (m_viewStart > plot::kDayStart) {
        // The step is one division, or one second when the start is no more than three divisions
        // above zero. The min below stops the step at kDayStart.
        double step = (m_viewStart > 3.0 * m_secondsPerDivision) ? m_secondsPerDivision : 1.0;
        // A window zoomed to a fractional start would otherwise step past
        // the start of the day.
        step = std::min(step, m_viewStart - plot::kDayStart);
        m_viewStart -= step;
        m_viewEnd -= step;
    }
    updateSecondsPerDivision();
}

void PlotView::ScrollForward()
{
    if (m_viewEnd < plot::kDayEnd) {
        // The step is one division, or one second within three divisions of the day's end. The min
        // keeps the end from passing kDayEnd.
        double step = (m_viewEnd < plot::kDayEnd - 3.0 * m_secondsPerDivision)
                          ? double(m_secondsPerDivision)
                          : 1.0;
        step = std::min(step, plot::kDayEnd - m_viewEnd);
        m_viewStart += step;
        m_viewEnd += step;
    }
    updateSecondsPerDivision();
}

void PlotView::ZoomAbout(int x, bool in)
{
    // The time under x keeps the same share of the window. The span is divided by kZoomFactor (not
    // below kMinZoomSpan) or multiplied by it (capped at the whole day). With span 3600 and share
    // 0.5, zooming in with a factor of 2 gives span 1800 and a start 900 seconds before the
    // anchor.
    const double span = m_viewEnd - m_viewStart;
    const double width = double(plot::kTimeDivisions) * m_pixelsPerTimeDivision;
    const double share = std::clamp(double(x - plotLeft()) / width, 0.0, 1.0);
    const double anchor = m_viewStart + share * span;
    double next = span;
    if (in && span > plot::kMinZoomSpan)
        next = span / plot::kZoomFactor;
    else if (!in)
        next = std::min(span * plot::kZoomFactor, double(plot::kDayEnd - plot::kDayStart));
    double start = anchor - share * next;
    start = std::clamp(start, double(plot::kDayStart), double(plot::kDayEnd) - next);
    m_viewStart = start;
    m_viewEnd = start + next;
    updateSecondsPerDivision();
}

void PlotView::panBy(double seconds)
{
    const double span = m_viewEnd - m_viewStart;
    // The span is kept, and the start is clamped so the whole window stays in the day. A pan past
    // an edge stops at that edge.
    const double start =
        std::clamp(m_viewStart + seconds, double(plot::kDayStart), double(plot::kDayEnd) - span);
    m_viewStart = start;
    m_viewEnd = start + span;
    updateSecondsPerDivision();
}

double PlotView::secondsPerPixel() const
{
    return double(m_secondsPerDivision) / double(m_pixelsPerTimeDivision);
}

bool PlotView::follow(uint32_t lastBefore, uint32_t lastNow)
{
    // Only a window that shows the newest record follows the new ones; one
    // the operator moved back into the day stays where it is.
    if (m_viewEnd < double(lastBefore) || double(lastNow) <= m_viewEnd)
        return false;
    // Shifts the window so its end lands on the newest record, unless the day's end clamps it.
    // True tells the caller to redraw.
    panBy(double(lastNow) - m_viewEnd);
    return true;
}

int PlotView::CenterOn(int hour, int minute, int second)
{
    // A time outside the day returns -1 and leaves the view alone. Otherwise half the span goes on
    // each side, clamped at the day edges, which shortens the window there instead of sliding it.
    // The cursor goes to that time, at mid-height, in Cursor mode.
    const int64_t t = (int64_t(hour) * 60 + minute) * 60 + second;
    if (t > int64_t(plot::kDayEnd) || t < int64_t(plot::kDayStart))
        return -1;
    const double half = (m_viewEnd - m_viewStart) * 0.5;
    m_viewStart = std::max(double(t) - half, double(plot::kDayStart));
    m_viewEnd = std::min(double(t) + half, double(plot::kDayEnd));
    plotMode = PlotMode::Cursor;
    updateSecondsPerDivision();
    // An empty window would divide by zero, so one second per division is assumed.
    const double spd = m_secondsPerDivision > 0 ? m_secondsPerDivision : 1.0;
    cursorPoint =
        QPoint(int((double(t) - m_viewStart) * m_pixelsPerTimeDivision / spd) + plotLeft(),
               (m_plotBottom - plotTop()) / 2);
    return 0;
}

std::vector<TimeLabel> PlotView::timeLabels(const CLanguage& language) const
{
    std::vector<TimeLabel> labels;
    // Windows of an hour or more get hh:mm labels with the hours suffix; shorter ones get
    // hh:mm:ss.
    const bool hours = m_viewEnd - m_viewStart >= 3600.0;
    const QString suffix = language.text(plot::kTextHours);
    // One label every 10 divisions, from 0 through kTimeDivisions inclusive.
    for (int g = 0; g <= plot::kTimeDivisions; g += 10) {
        const int x = plotLeft() + g * m_pixelsPerTimeDivision;
        const float T =
            float(int(m_viewEnd) - int(m_viewStart)) * float(g) / 60.0f + float(int(m_viewStart));
        const int h = int(T / 3600.0f);
        const int m = int((T - 3600.0f * float(h)) / 60.0f);
        TimeLabel label;
        // Under an hour the seconds count, but the hour is never left out:
        // "11:59:42", not "59:42".
        label.text = hours ? twoNumbers(h, m, suffix) : clockText(int64_t(T));
        // When dayDate is set, the label at time 0 gets the date in front as dd.mm.yyyy.
        if (dayDate && T == 0.0f)
            label.text =
                QString::asprintf("%.2d.%.2d.%.4d ", dayDate->day, dayDate->month, dayDate->year) +
                label.text;
        // The width is estimated from a fixed character width. The rectangle is centred on the
        // grid line below the plot, then pushed back inside the client at either edge, with the
        // text aligned to that edge.
        const int half = int(label.text.size() / 2) * plot::kCharWidth;
        QRect r(QPoint(x - half, m_plotBottom + 2), QPoint(x + half - 1, m_client.height() - 1));
        if (r.left() < 0) {
            r.moveLeft(0);
            label.alignment = Qt::AlignLeft;
        }
        if (r.right() > m_client.width() - 1) {
            r.moveRight(m_client.width() - 1);
            label.alignment = Qt::AlignRight;
        }
        label.rect = r;
        labels.push_back(label);
    }
    return labels;
}

std::vector<ValueTick> PlotView::valueTicks(int k, int decimals, int maxTicks) const
{
    std::vector<ValueTick> ticks;
    // Out-of-range series and series without a span get no ticks.
    if (k < 0 || k >= plot::kSeriesCount || !hasSpan(k))
        return ticks;
    const double divisor = seriesDivisor[size_t(k)] != 0 ? seriesDivisor[size_t(k)] : 1;
    // The range runs from -|min| to max in display units. Min -500, max 1500 and divisor 10 give
    // -50 to 150.
    const double low = -std::abs(double(seriesMin[size_t(k)])) / divisor;
    const double high = double(seriesMax[size_t(k)]) / divisor;
    if (!(high > low))
        return ticks;
    maxTicks = std::max(2, maxTicks);
    // A round step (1, 2 or 5 times a power of ten) that gives at most
    // maxTicks ticks and is no finer than the values are stored.
    const double finest = std::pow(10.0, -decimals);
    double step = finest;
    // Tries 1, 2 and 5 times each power of ten, from the stored resolution upward, and takes the
    // first step whose tick count fits. For -50 to 150 with maxTicks 5 and decimals 1, steps 10
    // and 20 give 21 and 10 ticks, and step 50 gives 5: -50, 0, 50, 100, 150. The search stops
    // past 1e12.
    for (double power = finest;; power *= 10) {
        bool found = false;
        for (const double m : {1.0, 2.0, 5.0}) {
            step = m * power;
            if (std::floor(high / step) - std::ceil(low / step) + 1 <= maxTicks) {
                found = true;
                break;
            }
        }
        if (found || power > 1e12)
            break;
    }
    // These are the decimals the step needs: 0.05 needs 2 and 50 needs 0. The epsilon keeps 0.1 at
    // 1 decimal despite rounding in log10.
    const int stepDecimals = std::max(0, int(std::ceil(-std::log10(step) - 1e-9)));
    // The epsilons keep ticks that fall exactly on low or high from being lost to rounding.
    const int64_t first = int64_t(std::ceil(low / step - 1e-9));
    const int64_t last = int64_t(std::floor(high / step + 1e-9));
    for (int64_t i = first; i <= last; ++i) {
        ValueTick tick;
        tick.value = double(i) * step;
        // The tick sits where a recorded value of that size is drawn.
        const double raw = std::round(tick.value * divisor);
        // The scaled value is clamped into int32 range before the integer mapping.
        tick.y = valueToY(k, int32_t(std::clamp(raw, -2147483648.0, 2147483647.0)));
        // Never more decimals than the values are stored with.
        tick.text = measure_format::number(tick.value, std::min(stepDecimals, decimals));
        ticks.push_back(tick);
    }
    return ticks;
}

QRect PlotView::captionRect() const
{
    // The value axes take the room left of the plot area; the caption moves
    // right with them so the two never overlap.
    const int left = 5 + (m_leftInset - plot::kLeftInset);
    return QRect(left, 20, int(caption.size()) * plot::kCharWidth, 20);
}

double PlotView::cursorTime() const
{
    // This is the inverse of timeToX, truncated to whole seconds.
    return std::trunc((cursorPoint.x() - plotLeft()) / double(m_pixelsPerTimeDivision) *
                          double(m_secondsPerDivision) +
                      m_viewStart);
}

QString PlotView::cursorTimeText() const
{
    const double t = cursorTime();
    // A cursor outside the day shows the nearest day edge.
    if (t < 0)
        return QStringLiteral("00:00:00");
    if (t > plot::kDayEnd)
        return QStringLiteral("24:00:00");
    return clockText(int64_t(t));
}

QRect PlotView::cursorTimeRect() const
{
    const int width = int(cursorTimeText().size()) * plot::kCharWidth;
    const int x = cursorPoint.x();
    // The time text sits right of the cursor line, or left of it when it would pass the client's
    // right edge.
    if (x + 3 + width > m_client.width())
        return QRect(QPoint(x - 3 - width, 0), QPoint(x - 3 - 1, 20 - 1));
    return QRect(QPoint(x + 3, 0), QPoint(x + 3 + width - 1, 20 - 1));
}

float PlotView::valueAt(int k, int y) const
{
    const double max = seriesMax[size_t(k)];
    const double absMin = std::abs(double(seriesMin[size_t(k)]));
    const double divisor = seriesDivisor[size_t(k)] != 0 ? seriesDivisor[size_t(k)] : 1;
    // This inverts valueToY into display units. Pixels above the bottom become divisions, each
    // division is (max + |min|)/10 stored units, and the result is divided by the divisor and
    // shifted down by |min|.
    return float((m_plotBottom - y) / double(m_pixelsPerValueDivision) * (max + absMin) / 10.0 /
                     divisor -
                 absMin / divisor);
}

std::vector<CursorValue>
PlotView::cursorValues(const std::vector<_tagSTRUCT_DATA>& records,
                       const std::array<int, plot::kSeriesCount>& selections) const
{
    std::vector<CursorValue> values;
    // A single lookup serves all series. Hidden series and invalid measures get no entry. With no
    // record in effect, an entry keeps its value and state as constructed.
    const std::optional<size_t> at = recordAt(records, cursorTime());
    for (int k = 0; k < plot::kSeriesCount; ++k) {
        const int measure = selections[size_t(k)];
        if (!seriesVisible[size_t(k)] || measure < 0 || measure >= kMeasureCount)
            continue;
        CursorValue v;
        v.series = k;
        v.measure = measure;
        if (at) {
            const _tagSTRUCT_DATA& r = records[*at];
            // A record with link 0 still carries its value but is marked NoLink.
            v.state = r.link != 0 ? CursorValue::State::Value : CursorValue::State::NoLink;
            const int32_t divisor = seriesDivisor[size_t(k)] != 0 ? seriesDivisor[size_t(k)] : 1;
            v.value = double(r.values[size_t(measure)]) / double(divisor);
        }
        values.push_back(v);
    }
    return values;
}

QRect PlotView::readoutBoxRect(QSize size) const
{
    const QRect area = m_plot;
    const int gap = 8;
    const QPoint c = cursorPoint;
    // Beside the vertical line, on the side with more room.
    int left =
        (c.x() - area.left() > area.right() - c.x()) ? c.x() - gap - size.width() : c.x() + gap;
    // Away from the horizontal line and its labels: the upper part of the
    // plot when the line is in the lower half, else the lower part.
    int top = (c.y() > area.center().y()) ? area.top() + gap : area.bottom() - gap - size.height();
    // The clamps keep the box inside the plot area. When the box is wider or taller than the area,
    // the max keeps the bound at or above the lower one, so the box sits at the left or top.
    left = std::clamp(left, area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    top = std::clamp(top, area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    return QRect(QPoint(left, top), size);
}

std::vector<ReadoutLabel> PlotView::cursorReadout() const
{
    std::vector<ReadoutLabel> labels;
    const int cy = cursorPoint.y();
    // A cursor within 120 pixels of the top gets its labels stacked downward in series order;
    // otherwise they stack upward in reverse order. Labels are 20 pixels apart, and series with no
    // scale take no slot.
    const bool below = cy - 120 < 0;
    int offset = 20;
    for (int i = 0; i < plot::kSeriesCount; ++i) {
        const int k = below ? i : plot::kSeriesCount - 1 - i;
        if (seriesMax[size_t(k)] == 0 && seriesMin[size_t(k)] == 0)
            continue;
        const float value = valueAt(k, cy);
        ReadoutLabel label;
        label.series = k;
        // Two decimals below 1, including every negative value; one decimal otherwise.
        label.text = QString::asprintf(value < 1.0f ? "%.2f" : "%.1f", double(value));
        const int width = int(label.text.size()) * plot::kCharWidth;
        const int right = m_client.width() - 1;
        const int top = below ? cy + offset + 3 - 20 : cy - offset;
        // Labels are right-aligned to the client's right edge.
        label.rect = QRect(right - width, top, width, 20);
        labels.push_back(label);
        offset += 20;
    }
    return labels;
}

void PlotView::startPan(QPoint p)
{
    // Only the press point and the window start are stored. panTo starts moving only after the
    // drag passes the threshold.
    m_pressed = true;
    m_panning = false;
    m_pressPoint = p;
    m_pressStart = m_viewStart;
}

PlotView::Action PlotView::panTo(QPoint p)
{
    if (!m_pressed)
        return Action::None;
    const int dx = p.x() - m_pressPoint.x();
    // Once panning has begun, every move pans, even back inside the threshold.
    if (!m_panning && std::abs(dx) < plot::kDragThreshold)
        return Action::None;
    m_panning = true;
    // The time under the pointer stays under it: dragging to the right
    // shows earlier times.
    const double before = m_viewStart;
    // The offset is measured from the press, not from the previous move, so rounding never
    // accumulates. At 2 seconds per pixel, dx +100 puts the start 200 seconds before its value at
    // the press. A move clamped at a day edge returns None.
    panBy(m_pressStart - double(dx) * secondsPerPixel() - m_viewStart);
    return m_viewStart != before ? Action::Redraw : Action::None;
}

PlotView::Action PlotView::leftDown(QPoint p)
{
    // Cursor mode moves the cursor, BoxZoom resets the box drag, and Zoom starts a possible pan.
    if (plotMode == PlotMode::Cursor) {
        cursorPoint = p;
        return Action::Repaint;
    }
    if (plotMode == PlotMode::BoxZoom)
        m_dragStarted = false;
    if (plotMode == PlotMode::Zoom)
        startPan(p);
    return Action::None;
}

PlotView::Action PlotView::middleDown(QPoint p)
{
    startPan(p);
    return Action::None;
}

PlotView::Action PlotView::middleMove(QPoint p)
{
    // A middle-button drag pans in every mode.
    m_mouseInside = true;
    return panTo(p);
}

PlotView::Action PlotView::middleUp()
{
    m_pressed = false;
    m_panning = false;
    return Action::None;
}

PlotView::Action PlotView::mouseMove(QPoint p, bool leftOnly)
{
    m_mouseInside = true;
    // Only moves with the left button alone change anything.
    if (!leftOnly)
        return Action::None;
    if (plotMode == PlotMode::Zoom)
        return panTo(p);
    if (plotMode == PlotMode::Cursor) {
        cursorPoint = p;
        return Action::Repaint;
    }
    if (plotMode == PlotMode::BoxZoom) {
        // The first move after the press anchors the box. Later moves span it from the anchor,
        // normalised so left is at most right.
        if (!m_dragStarted) {
            m_dragStarted = true;
            m_dragAnchor = p;
        }
        selectionRect =
            QRect(QPoint(std::min(p.x(), m_dragAnchor.x()), std::min(p.y(), m_dragAnchor.y())),
                  QPoint(std::max(p.x(), m_dragAnchor.x()), std::max(p.y(), m_dragAnchor.y())));
        return Action::Repaint;
    }
    return Action::None;
}

PlotView::Action PlotView::mouseLeave()
{
    m_mouseInside = false;
    // Leaving the control cancels a box drag and clears the box.
    if (!m_dragStarted)
        return Action::None;
    m_dragStarted = false;
    selectionRect = QRect();
    return Action::Repaint;
}

PlotView::Action PlotView::leftUp(QPoint p)
{
    // Read before the flags are reset below.
    const bool dragged = m_panning;
    m_pressed = false;
    m_panning = false;
    if (plotMode == PlotMode::Zoom) {
        // A drag moved the window; only a click zooms in.
        if (dragged)
            return Action::None;
        cursorPoint = p;
        ZoomIn();
        return Action::Redraw;
    }
    // Only the box's horizontal extent is used; its height is ignored.
    if (plotMode == PlotMode::BoxZoom && m_dragStarted) {
        m_dragStarted = false;
        ZoomToRange(selectionRect.left(), selectionRect.right());
        selectionRect = QRect();
        return Action::Redraw;
    }
    return Action::None;
}

PlotView::Action PlotView::rightUp(QPoint p)
{
    // Right click zooms out about the click, and only in the two zoom modes.
    if (plotMode != PlotMode::Zoom && plotMode != PlotMode::BoxZoom)
        return Action::None;
    cursorPoint = p;
    ZoomOut();
    return Action::Redraw;
}

PlotView::Action PlotView::wheel(QPoint p, bool away, bool ctrlOnly, bool noKeys)
{
    // A plain wheel scrolls, with away moving back in time. Ctrl alone zooms, in when away. Other
    // key combinations do nothing.
    if (noKeys) {
        if (away)
            ScrollBack();
        else
            ScrollForward();
        return Action::Redraw;
    }
    if (ctrlOnly) {
        // The time under the pointer stays under it.
        cursorPoint = p;
        ZoomAbout(p.x(), away);
        return Action::Redraw;
    }
    return Action::None;
}

QString cursorValueText(const CursorValue& value, const CLanguage& language)
{
    // Gives "name: value unit", or the name followed by the no-link or no-record text. The unit
    // and its space are left out when the unit is empty.
    QString text = measure_format::nameOf(value.measure, language) + QStringLiteral(": ");
    switch (value.state) {
    case CursorValue::State::Value: {
        text += measure_format::number(value.value, measure_format::decimalsOf(value.measure));
        const QString unit = measure_format::unitOf(value.measure, language);
        if (!unit.isEmpty())
            text += u' ' + unit;
        break;
    }
    case CursorValue::State::NoLink:
        text += language.text(database_text::kNoLink);
        break;
    case CursorValue::State::NoRecord:
        text += language.text(database_text::kNoRecord);
        break;
    }
    return text;
}

std::optional<size_t> recordAt(const std::vector<_tagSTRUCT_DATA>& records, double t)
{
    if (records.empty())
        return std::nullopt;
    // Time of day in seconds from the record's fields. upper_bound below needs the records in this
    // time order.
    auto timeOf = [](const _tagSTRUCT_DATA& r) {
        return double(uint32_t(r.hour) * 3600u + uint32_t(r.minute) * 60u + r.second);
    };
    // Times before the first record or after the last have no record in effect.
    if (t < timeOf(records.front()) || t > timeOf(records.back()))
        return std::nullopt;
    // The first record later than t; the one before it is in effect.
    const auto later =
        std::upper_bound(records.begin(), records.end(), t,
                         [&](double time, const _tagSTRUCT_DATA& r) { return time < timeOf(r); });
    if (later == records.begin())
        return std::nullopt;
    return size_t(later - records.begin()) - 1;
}

// One x per record, in the same order, so several series can share one conversion pass.
std::vector<int> recordXs(const PlotView& view, const std::vector<_tagSTRUCT_DATA>& records)
{
    std::vector<int> xs;
    xs.reserve(records.size());
    for (const _tagSTRUCT_DATA& r : records)
        xs.push_back(view.timeToX(uint32_t(r.hour) * 3600u + uint32_t(r.minute) * 60u + r.second));
    return xs;
}

SeriesLines buildSeriesLines(const PlotView& view, int k, int measure,
                             const std::vector<_tagSTRUCT_DATA>& records)
{
    // Computes the x positions itself and builds from the first record.
    if (measure < 0 || measure >= kMeasureCount || records.empty())
        return {};
    return buildSeriesLines(view, k, measure, records, recordXs(view, records));
}

SeriesLines buildSeriesLines(const PlotView& view, int k, int measure,
                             const std::vector<_tagSTRUCT_DATA>& records,
                             const std::vector<int>& xs, size_t from)
{
    SeriesLines out;
    // The x positions must match the records one to one, and `from` must index a record.
    if (measure < 0 || measure >= kMeasureCount || records.empty() || xs.size() != records.size() ||
        from >= records.size())
        return out;
    // A series without a span yields no segments; its records only move the starting point.
    const bool drawable = view.hasSpan(k);
    // valueToY with its constant term taken once: the same integer result.
    const int64_t h = int64_t(plot::kValueDivisions) * view.pixelsPerValueDivision();
    const int64_t m = std::abs(int64_t(view.seriesMin[size_t(k)]));
    const int64_t d = int64_t(view.seriesMax[size_t(k)]) + m;
    // base is bottom - h*|min|/d, which is also valueToY's constant term.
    const int64_t base = d != 0 ? int64_t(view.plotBottom()) - (h * m) / d : 0;
    auto valueToY = [&](int32_t v) {
        if (d == 0)
            return view.plotBottom();
        const int64_t hv = h * v;
        // Most products fit 32 bits, whose division is the cheaper one.
        const int64_t q = (hv >= INT32_MIN && hv <= INT32_MAX && d <= INT32_MAX)
                              ? int64_t(int32_t(hv) / int32_t(d))
                              : hv / d;
        return int(std::clamp<int64_t>(base - q, -1000000, 1000000));
    };
    const int left = view.plotLeft(), right = view.plotRight(), bottom = view.plotBottom();

    // Each pixel column yields at most two segments. Records at x 150 with y 80, 60 and 90 give
    // entry to (150,80) plus (150,60)-(150,90), and the next column starts from (150,90).
    // naiveSegments counts the segments drawn without this folding.
    QPoint last(0, 0);
    // The pixel column being collected: the point the line enters it from,
    // its first, lowest, highest and last y.
    bool open = false;
    int colX = 0, firstY = 0, minY = 0, maxY = 0, lastY = 0;
    QPoint entry;
    auto flush = [&] {
        if (!open)
            return;
        out.lines.emplace_back(entry, QPoint(colX, firstY));
        if (minY != maxY)
            out.lines.emplace_back(QPoint(colX, minY), QPoint(colX, maxY));
        last = QPoint(colX, lastY);
        open = false;
    };

    if (from > 0) {
        // Where the line stood after record from - 1.
        const _tagSTRUCT_DATA& r = records[from - 1];
        // The first record and unlinked ones break the line, so the next segment starts at the
        // plot bottom at their x.
        const bool breaks = from - 1 == 0 || r.link == 0;
        last = QPoint(xs[from - 1],
                      breaks || !drawable ? bottom : valueToY(r.values[size_t(measure)]));
    }
    for (size_t i = from; i < records.size(); ++i) {
        const _tagSTRUCT_DATA& r = records[i];
        const int x = xs[i];
        // The open column is closed, and the line restarts at the bottom of the plot so the next
        // linked record rises from there.
        if (i == 0 || r.link == 0) {
            flush();
            last = QPoint(x, bottom);
            continue;
        }
        if (!drawable)
            continue;
        const int y = valueToY(r.values[size_t(measure)]);
        // Points not strictly between the left and right edges draw nothing. They only become the
        // point the next visible segment starts from, so lines entering from off-axis times keep
        // their slope.
        if (!(left < x && x < right)) {
            flush();
            last = QPoint(x, y);
            continue;
        }
        ++out.naiveSegments;
        if (open && x == colX) {
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            lastY = y;
            continue;
        }
        flush();
        open = true;
        entry = last;
        colX = x;
        firstY = minY = maxY = lastY = y;
    }
    flush();
    return out;
}

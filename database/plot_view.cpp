#include "database/plot_view.h"

#include "foundation/language.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

QString twoNumbers(int a, int b, const QString& suffix)
{
    return QString::asprintf("%.2d:%.2d", a, b) + suffix;
}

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
    // The axes area: 20 pixels left and below for ticks and time labels, 10
    // above and to the right. Right and bottom are exclusive edges.
    m_plotRight = client.width() - 10;
    m_plotBottom = client.height() - 20;
    m_plot = QRect(QPoint(20, 10), QPoint(m_plotRight - 1, m_plotBottom - 1));
    // A control too small for one pixel per division still divides safely.
    m_pixelsPerTimeDivision = std::max(1, (m_plotRight - 20) / plot::kTimeDivisions);
    m_pixelsPerValueDivision = std::max(1, (m_plotBottom - 10) / plot::kValueDivisions);
    updateSecondsPerDivision();
}

void PlotView::setView(double start, double end)
{
    start = std::clamp(start, double(plot::kDayStart), double(plot::kDayEnd));
    end = std::clamp(end, start, double(plot::kDayEnd));
    m_viewStart = start;
    m_viewEnd = end;
    updateSecondsPerDivision();
}

void PlotView::updateSecondsPerDivision()
{
    const int span = int(m_viewEnd) - int(m_viewStart);
    m_secondsPerDivision = float(span) / float(plot::kTimeDivisions);
}

int PlotView::timeToX(uint32_t t) const
{
    const uint32_t s = uint32_t(m_viewStart);
    const uint32_t tt = std::max(t, s);
    if (m_secondsPerDivision <= 0.0f)
        return plotLeft();
    return plotLeft() +
           int(double(tt - s) / double(m_secondsPerDivision) * double(m_pixelsPerTimeDivision));
}

bool PlotView::hasSpan(int k) const
{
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
        double step = (m_viewEnd < plot::kDayEnd - 3.0 * m_secondsPerDivision)
                          ? double(m_secondsPerDivision)
                          : 1.0;
        step = std::min(step, plot::kDayEnd - m_viewEnd);
        m_viewStart += step;
        m_viewEnd += step;
    }
    updateSecondsPerDivision();
}

int PlotView::CenterOn(int hour, int minute, int second)
{
    const int64_t t = (int64_t(hour) * 60 + minute) * 60 + second;
    if (t > int64_t(plot::kDayEnd) || t < int64_t(plot::kDayStart))
        return -1;
    const double half = (m_viewEnd - m_viewStart) * 0.5;
    m_viewStart = std::max(double(t) - half, double(plot::kDayStart));
    m_viewEnd = std::min(double(t) + half, double(plot::kDayEnd));
    plotMode = PlotMode::Cursor;
    updateSecondsPerDivision();
    const double spd = m_secondsPerDivision > 0 ? m_secondsPerDivision : 1.0;
    cursorPoint =
        QPoint(int((double(t) - m_viewStart) * m_pixelsPerTimeDivision / spd) + plotLeft(),
               (m_plotBottom - plotTop()) / 2);
    return 0;
}

std::vector<TimeLabel> PlotView::timeLabels(const CLanguage& language) const
{
    std::vector<TimeLabel> labels;
    const bool hours = m_viewEnd - m_viewStart >= 3600.0;
    const QString suffix = language.text(hours ? plot::kTextHours : plot::kTextMinutes);
    for (int g = 0; g <= plot::kTimeDivisions; g += 10) {
        const int x = plotLeft() + g * m_pixelsPerTimeDivision;
        const float T =
            float(int(m_viewEnd) - int(m_viewStart)) * float(g) / 60.0f + float(int(m_viewStart));
        const int h = int(T / 3600.0f);
        const int m = int((T - 3600.0f * float(h)) / 60.0f);
        const int s = int(T - 3600.0f * float(h) - 60.0f * float(m));
        TimeLabel label;
        label.text = hours ? twoNumbers(h, m, suffix) : twoNumbers(m, s, suffix);
        const int half = int(label.text.size() / 2) * plot::kCharWidth;
        QRect r(QPoint(x - half, m_plotBottom + 2), QPoint(x + half - 1, m_client.height() - 1));
        if (r.left() < 0)
            r.moveLeft(0);
        if (r.right() > m_client.width() - 1)
            r.moveRight(m_client.width() - 1);
        label.rect = r;
        labels.push_back(label);
    }
    return labels;
}

QString PlotView::cursorTimeText() const
{
    const double t = std::trunc((cursorPoint.x() - plotLeft()) / double(m_pixelsPerTimeDivision) *
                                    double(m_secondsPerDivision) +
                                m_viewStart);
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
    if (x + 3 + width > m_client.width())
        return QRect(QPoint(x - 3 - width, 0), QPoint(x - 3 - 1, 20 - 1));
    return QRect(QPoint(x + 3, 0), QPoint(x + 3 + width - 1, 20 - 1));
}

float PlotView::valueAt(int k, int y) const
{
    const double max = seriesMax[size_t(k)];
    const double absMin = std::abs(double(seriesMin[size_t(k)]));
    const double divisor = seriesDivisor[size_t(k)] != 0 ? seriesDivisor[size_t(k)] : 1;
    return float((m_plotBottom - y) / double(m_pixelsPerValueDivision) * (max + absMin) / 10.0 /
                     divisor -
                 absMin / divisor);
}

std::vector<ReadoutLabel> PlotView::cursorReadout() const
{
    std::vector<ReadoutLabel> labels;
    const int cy = cursorPoint.y();
    const bool below = cy - 120 < 0;
    int offset = 20;
    for (int i = 0; i < plot::kSeriesCount; ++i) {
        const int k = below ? i : plot::kSeriesCount - 1 - i;
        if (seriesMax[size_t(k)] == 0 && seriesMin[size_t(k)] == 0)
            continue;
        const float value = valueAt(k, cy);
        ReadoutLabel label;
        label.series = k;
        label.text = QString::asprintf(value < 1.0f ? "%.2f" : "%.1f", double(value));
        const int width = int(label.text.size()) * plot::kCharWidth;
        const int right = m_client.width() - 1;
        const int top = below ? cy + offset + 3 - 20 : cy - offset;
        label.rect = QRect(right - width, top, width, 20);
        labels.push_back(label);
        offset += 20;
    }
    return labels;
}

PlotView::Action PlotView::leftDown(QPoint p)
{
    if (plotMode == PlotMode::Cursor) {
        cursorPoint = p;
        return Action::Repaint;
    }
    if (plotMode == PlotMode::BoxZoom)
        m_dragStarted = false;
    return Action::None;
}

PlotView::Action PlotView::mouseMove(QPoint p, bool leftOnly)
{
    m_mouseInside = true;
    if (!leftOnly)
        return Action::None;
    if (plotMode == PlotMode::Cursor) {
        cursorPoint = p;
        return Action::Repaint;
    }
    if (plotMode == PlotMode::BoxZoom) {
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
    if (!m_dragStarted)
        return Action::None;
    m_dragStarted = false;
    selectionRect = QRect();
    return Action::Repaint;
}

PlotView::Action PlotView::leftUp(QPoint p)
{
    if (plotMode == PlotMode::Zoom) {
        cursorPoint = p;
        ZoomIn();
        return Action::Redraw;
    }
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
    if (plotMode != PlotMode::Zoom && plotMode != PlotMode::BoxZoom)
        return Action::None;
    cursorPoint = p;
    ZoomOut();
    return Action::Redraw;
}

PlotView::Action PlotView::wheel(QPoint p, bool away, bool ctrlOnly, bool noKeys)
{
    if (noKeys) {
        if (away)
            ScrollBack();
        else
            ScrollForward();
        return Action::Redraw;
    }
    if (ctrlOnly) {
        cursorPoint = p;
        if (away)
            ZoomIn();
        else
            ZoomOut();
        return Action::Redraw;
    }
    return Action::None;
}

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
    if (measure < 0 || measure >= kMeasureCount || records.empty())
        return {};
    return buildSeriesLines(view, k, measure, records, recordXs(view, records));
}

SeriesLines buildSeriesLines(const PlotView& view, int k, int measure,
                             const std::vector<_tagSTRUCT_DATA>& records,
                             const std::vector<int>& xs)
{
    SeriesLines out;
    if (measure < 0 || measure >= kMeasureCount || records.empty() || xs.size() != records.size())
        return out;
    const bool drawable = view.hasSpan(k);
    // valueToY with its constant term taken once: the same integer result.
    const int64_t h = int64_t(plot::kValueDivisions) * view.pixelsPerValueDivision();
    const int64_t m = std::abs(int64_t(view.seriesMin[size_t(k)]));
    const int64_t d = int64_t(view.seriesMax[size_t(k)]) + m;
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

    for (size_t i = 0; i < records.size(); ++i) {
        const _tagSTRUCT_DATA& r = records[i];
        const int x = xs[i];
        if (i == 0 || r.link == 0) {
            flush();
            last = QPoint(x, bottom);
            continue;
        }
        if (!drawable)
            continue;
        const int y = valueToY(r.values[size_t(measure)]);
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

/*
 * Draws a day's records as up to plot::kSeriesCount series over time, and turns mouse, wheel and
 * keys into PlotView steps. Drawing is cached in images: DrawBackground paints the axes, grid
 * ticks, time labels and each shown series' value axis into m_background; RedrawSeries paints each
 * series into its own transparent layer; compose lays the background, the visible layers and the
 * cursor or zoom overlays onto the widget. Input handlers pass positions to m_view and act on the
 * Action it returns: they redraw the images, only repaint, or do nothing. recordsAppended extends
 * the layers with new records while the view is unchanged since the last full drawing.
 */
#include "database/gui/plot_widget.h"

#include "database/measure_format.h"
#include "foundation/gui/window_colours.h"
#include "foundation/language.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace {

QColor color(uint32_t colorref)
{
    return window_colours::fromColorRef(colorref);
}

// The strip of a value axis: its labels, a gap, the ticks and the line.
constexpr int kTickLength = 4;
constexpr int kLabelGap = 2;
constexpr int kStripPadding = 4;
// One notch of a mouse wheel.
constexpr int kWheelNotch = 120;

} // namespace

CGraphMix::CGraphMix(const CLanguage& language, QWidget* parent)
    : QWidget(parent), m_language(language), m_view(QSize(200, 100))
{
    // Moves arrive without a button held, for the cursor mode's hair lines and read-out.
    setMouseTracking(true);
    // Tab reaches the plot too: its keys scroll and zoom.
    setFocusPolicy(Qt::StrongFocus);
    // compose covers the whole widget with the background image, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_view.seriesColor.fill(0);
    DrawBackground();
    RedrawSeries();
}

void CGraphMix::resizeEvent(QResizeEvent*)
{
    // Both images depend on the client size, so both are rebuilt.
    m_view.setClientSize(size());
    DrawBackground();
    RedrawSeries();
}

std::vector<CGraphMix::Axis> CGraphMix::layoutAxes()
{
    std::vector<Axis> axes;
    const QFontMetrics metrics(font());
    // About one tick per two lines of text, so the labels never touch.
    const int maxTicks =
        std::clamp((m_view.plotBottom() - m_view.plotTop()) / (2 * metrics.height()), 2, 8);
    int right = m_view.plotLeft() - plot::kLeftInset;
    for (int k = 0; k < plot::kSeriesCount; ++k) {
        const int measure = m_selections[size_t(k)];
        // Hidden series, series without a measure and series with no value span get no axis.
        if (!m_view.seriesVisible[size_t(k)] || measure < 0 || !m_view.hasSpan(k))
            continue;
        Axis axis;
        axis.series = k;
        axis.unit = measure_format::unitOf(measure, m_language);
        axis.ticks = m_view.valueTicks(k, measure_format::decimalsOf(measure), maxTicks);
        int widest = metrics.horizontalAdvance(axis.unit);
        for (const ValueTick& t : axis.ticks)
            widest = std::max(widest, metrics.horizontalAdvance(t.text) + kTickLength + kLabelGap);
        // Wide enough for the unit and for the widest label plus its tick and gap.
        axis.width = widest + kStripPadding;
        axes.push_back(axis);
    }
    // Series 1 next to the plot area, the others further left.
    int room = 0;
    for (const Axis& a : axes)
        room += a.width;
    // With axes, a line of text above the plot area holds their units.
    const int top = axes.empty() ? plot::kTopInset : metrics.height() + 2;
    if (m_view.leftInset() != plot::kLeftInset + room || m_view.topInset() != top) {
        m_view.setInsets(plot::kLeftInset + room, top);
        // The ticks lie elsewhere on a plot area of another height.
        for (Axis& a : axes) {
            const int measure = m_selections[size_t(a.series)];
            a.ticks = m_view.valueTicks(a.series, measure_format::decimalsOf(measure), maxTicks);
        }
    }
    right = m_view.plotLeft() - plot::kLeftInset;
    // Strips are stacked leftwards from the plot: with right 70 and widths 40 and 30, the first
    // axis spans 30 to 70 and the second 0 to 30.
    for (Axis& a : axes) {
        a.left = right - a.width;
        right = a.left;
    }
    return axes;
}

void CGraphMix::drawAxes(QPainter& p, const std::vector<Axis>& axes)
{
    const QFontMetrics metrics(font());
    const int top = m_view.plotTop(), bottom = m_view.plotBottom();
    for (const Axis& a : axes) {
        const QColor c = color(m_view.seriesColor[size_t(a.series)]);
        p.setPen(QPen(c, 1));
        // The axis line lies in the padding at the strip's right; ticks point left from it, and
        // labels end before the tick and gap.
        const int lineX = a.left + a.width - kStripPadding / 2;
        p.drawLine(lineX, top, lineX, bottom);
        // The unit is centred in the strip, above the plot area.
        p.drawText(QRect(a.left, 0, a.width, top), Qt::AlignCenter | Qt::TextSingleLine, a.unit);
        for (const ValueTick& t : a.ticks) {
            p.drawLine(lineX - kTickLength, t.y, lineX, t.y);
            const QRect label(a.left, t.y - metrics.height() / 2,
                              lineX - kTickLength - kLabelGap - a.left, metrics.height());
            p.drawText(label, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, t.text);
        }
    }
}

void CGraphMix::DrawBackground()
{
    // A control placed while its window is hidden gets no resize event yet.
    if (m_view.clientSize() != size())
        m_view.setClientSize(size());
    const QRect plotBefore = m_view.plotRect();
    const std::vector<Axis> axes = layoutAxes();
    const QSize client = m_view.clientSize();
    // Rebuilt from scratch at client size each time.
    m_background = QImage(client, QImage::Format_RGB32);
    m_background.fill(color(plot::kBackgroundColor));
    QPainter p(&m_background);
    p.setFont(font());
    const QPen solid(color(plot::kAxisColor), 1);
    QPen dashed(color(plot::kAxisColor), 1, Qt::DashLine);
    p.setPen(solid);
    const int left = m_view.plotLeft(), top = m_view.plotTop(), bottom = m_view.plotBottom();
    const int right = m_view.plotRight();
    p.drawLine(left, top, left, bottom);
    for (int a = 1; a <= plot::kValueDivisions; ++a) {
        const int y = bottom - a * m_view.pixelsPerValueDivision();
        // Divisions 5 and 10 get a 15-pixel tick and a dashed line across the plot; the others get
        // a 5-pixel tick.
        if (a == 5 || a == 10) {
            p.drawLine(left - 15, y, left, y);
            p.setPen(dashed);
            p.drawLine(left, y, right, y);
            p.setPen(solid);
        } else {
            p.drawLine(left - 5, y, left, y);
        }
    }
    p.drawLine(left, bottom, right, bottom);
    for (int g = 0; g <= plot::kTimeDivisions; ++g) {
        const int x = left + g * m_view.pixelsPerTimeDivision();
        // Every tenth time division gets a 10-pixel tick, the others a 5-pixel one.
        p.drawLine(x, bottom - (g % 10 == 0 ? 10 : 5), x, bottom);
    }
    for (const TimeLabel& label : m_view.timeLabels(m_language))
        p.drawText(label.rect, label.alignment | Qt::AlignTop | Qt::TextSingleLine, label.text);
    drawAxes(p, axes);
    p.end();
    // Lines drawn for another plot area would no longer match the axes.
    if (m_view.plotRect() != plotBefore)
        RedrawSeries();
}

void CGraphMix::RedrawSeries()
{
    // Counts summed over all series from buildSeriesLines.
    m_linesDrawn = 0;
    m_naiveSegments = 0;
    const QSize client = m_view.clientSize();
    std::vector<int> xs;
    // x positions are computed once and shared by all series.
    if (m_records && !m_records->empty())
        xs = recordXs(m_view, *m_records);
    for (int k = 0; k < plot::kSeriesCount; ++k) {
        QImage& layer = m_layers[size_t(k)];
        // A layer is reallocated only when the size changed, and it is cleared to transparent on
        // each redraw.
        if (layer.size() != client)
            layer = QImage(client, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        // Hidden series are drawn as well; compose decides what shows, so their layers are ready
        // when they are shown again.
        if (!m_records || m_records->empty() || m_selections[size_t(k)] < 0)
            continue;
        const SeriesLines lines =
            buildSeriesLines(m_view, k, m_selections[size_t(k)], *m_records, xs);
        m_linesDrawn += lines.lines.size();
        m_naiveSegments += lines.naiveSegments;
        if (lines.lines.empty())
            continue;
        QPainter p(&layer);
        // Square caps paint both ends of every line, so a column's line
        // covers exactly what its records' segments would.
        p.setPen(QPen(color(m_view.seriesColor[size_t(k)]), m_view.lineWidth, Qt::SolidLine,
                      Qt::SquareCap, Qt::MiterJoin));
        p.drawLines(lines.lines.data(), int(lines.lines.size()));
    }
    // The scale, time window and plot area these layers were drawn for; recordsAppended compares
    // them to decide whether it may only add lines.
    m_drawnMax = m_view.seriesMax;
    m_drawnMin = m_view.seriesMin;
    m_drawnStart = m_view.viewStart();
    m_drawnEnd = m_view.viewEnd();
    m_drawnPlot = m_view.plotRect();
    updateAccessibleText();
}

void CGraphMix::recordsAppended(size_t from)
{
    const bool same = m_drawnMax == m_view.seriesMax && m_drawnMin == m_view.seriesMin &&
                      m_drawnStart == m_view.viewStart() && m_drawnEnd == m_view.viewEnd() &&
                      m_drawnPlot == m_view.plotRect();
    // A full redraw follows any change of scale, window or plot area, or when every record is new
    // (from 0) or there is nothing new.
    if (!m_records || from == 0 || from >= m_records->size() || !same) {
        DrawBackground();
        RedrawSeries();
        update();
        return;
    }
    // Only the new records' x: the earlier ones are drawn already.
    std::vector<int> xs(m_records->size(), 0);
    // Starts one record early, so the segment from the last drawn record to the first new one is
    // drawn too; the other entries stay 0.
    for (size_t i = from - 1; i < m_records->size(); ++i) {
        const _tagSTRUCT_DATA& r = (*m_records)[i];
        // Time of day in seconds: 01:02:05 is 3725.
        xs[i] = m_view.timeToX(uint32_t(r.hour) * 3600u + uint32_t(r.minute) * 60u + r.second);
    }
    for (int k = 0; k < plot::kSeriesCount; ++k) {
        if (m_selections[size_t(k)] < 0)
            continue;
        const SeriesLines lines =
            buildSeriesLines(m_view, k, m_selections[size_t(k)], *m_records, xs, from);
        if (lines.lines.empty())
            continue;
        QPainter p(&m_layers[size_t(k)]);
        p.setPen(QPen(color(m_view.seriesColor[size_t(k)]), m_view.lineWidth, Qt::SolidLine,
                      Qt::SquareCap, Qt::MiterJoin));
        p.drawLines(lines.lines.data(), int(lines.lines.size()));
    }
    updateAccessibleText();
    update();
}

QStringList CGraphMix::readoutLines() const
{
    QStringList lines;
    // Empty outside cursor mode, without records, or when no series has a value at the cursor;
    // otherwise the time line and then one line per value.
    if (m_view.plotMode != PlotMode::Cursor || !m_records)
        return lines;
    const auto values = m_view.cursorValues(*m_records, m_selections);
    if (values.empty())
        return lines;
    lines << m_view.cursorTimeText();
    for (const CursorValue& v : values)
        lines << cursorValueText(v, m_language);
    return lines;
}

void CGraphMix::drawReadoutBox(QPainter& p)
{
    const QStringList lines = readoutLines();
    if (lines.isEmpty())
        return;
    const QFontMetrics metrics(font());
    const int pad = 4;
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const int lineHeight = metrics.height();
    // The box fits the widest line and all the lines, with a 4-pixel pad around them.
    const QSize size(width + 2 * pad, int(lines.size()) * lineHeight + 2 * pad);
    const QRect box = m_view.readoutBoxRect(size);
    p.setPen(QPen(color(plot::kCursorColor), 1));
    p.setBrush(QColor(255, 255, 255, 235));
    // One pixel less, so the outline stays inside the box's size.
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setBrush(Qt::NoBrush);
    const auto values = m_view.cursorValues(*m_records, m_selections);
    for (int i = 0; i < lines.size(); ++i) {
        p.setPen(i == 0 ? color(plot::kCursorColor)
                        : color(m_view.seriesColor[size_t(values[size_t(i - 1)].series)]));
        p.drawText(QRect(box.left() + pad, box.top() + pad + i * lineHeight, width, lineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, lines[i]);
    }
}

void CGraphMix::compose(QPainter& p)
{
    // Order matters: series over the background, overlays over the series.
    p.drawImage(0, 0, m_background);
    for (int k = 0; k < plot::kSeriesCount; ++k)
        if (m_view.seriesVisible[size_t(k)])
            p.drawImage(0, 0, m_layers[size_t(k)]);

    p.setFont(font());
    if (!m_view.caption.isEmpty()) {
        p.setPen(Qt::black);
        p.drawText(m_view.captionRect(), Qt::AlignCenter | Qt::TextSingleLine, m_view.caption);
    }
    switch (m_view.plotMode) {
    case PlotMode::Cursor: {
        const QColor blue = color(plot::kCursorColor);
        p.setPen(QPen(blue, 1));
        const QPoint c = m_view.cursorPoint;
        // The hair lines cross the whole widget, not only the plot area.
        p.drawLine(c.x(), 0, c.x(), height());
        p.drawLine(0, c.y(), width(), c.y());
        p.drawText(m_view.cursorTimeRect(), Qt::AlignCenter | Qt::TextSingleLine,
                   m_view.cursorTimeText());
        for (const ReadoutLabel& label : m_view.cursorReadout()) {
            p.setPen(color(m_view.seriesColor[size_t(label.series)]));
            p.drawText(label.rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                       label.text);
        }
        drawReadoutBox(p);
        break;
    }
    case PlotMode::BoxZoom:
        // A null selection rectangle draws nothing.
        if (!m_view.selectionRect.isNull()) {
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(m_view.selectionRect);
        }
        break;
    case PlotMode::Zoom:
        break;
    }
}

void CGraphMix::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    compose(p);
}

void CGraphMix::act(PlotView::Action action)
{
    switch (action) {
    case PlotView::Action::None:
        // Nothing changed: no repaint and no viewChanged.
        return;
    case PlotView::Action::Redraw:
        DrawBackground();
        RedrawSeries();
        break;
    case PlotView::Action::Repaint:
        // Only overlays moved: the cached images stay, and the accessible text follows the cursor.
        updateAccessibleText();
        break;
    }
    update();
    emit viewChanged();
}

void CGraphMix::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        act(m_view.leftDown(p));
    else if (event->button() == Qt::MiddleButton)
        act(m_view.middleDown(p));
}

void CGraphMix::mouseMoveEvent(QMouseEvent* event)
{
    // Hovering gives the plot the focus, so its keys work without a click.
    setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    if (event->buttons() & Qt::MiddleButton) {
        act(m_view.middleMove(p));
    } else {
        const bool leftOnly =
            event->buttons() == Qt::LeftButton && event->modifiers() == Qt::NoModifier;
        act(m_view.mouseMove(p, leftOnly));
    }
    updateCursorShape();
}

void CGraphMix::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        act(m_view.leftUp(p));
    else if (event->button() == Qt::RightButton)
        act(m_view.rightUp(p));
    else if (event->button() == Qt::MiddleButton)
        act(m_view.middleUp());
    updateCursorShape();
}

void CGraphMix::leaveEvent(QEvent*)
{
    act(m_view.mouseLeave());
    updateCursorShape();
}

void CGraphMix::wheelEvent(QWheelEvent* event)
{
    // Fine-grained wheels and touch pads send parts of a notch: they add up
    // to whole notches, each one step.
    m_wheelRest += event->angleDelta().y();
    const Qt::KeyboardModifiers keys = event->modifiers();
    // Three deltas of 40 from a touch pad add up to one step; 250 gives two steps and keeps 10.
    // Negative totals step the other way.
    while (std::abs(m_wheelRest) >= kWheelNotch) {
        const bool away = m_wheelRest > 0;
        m_wheelRest -= away ? kWheelNotch : -kWheelNotch;
        // Ctrl alone and no modifier at all are the two cases passed; other combinations pass
        // neither.
        act(m_view.wheel(event->position().toPoint(), away, keys == Qt::ControlModifier,
                         keys == Qt::NoModifier));
    }
    event->accept();
}

void CGraphMix::keyPressEvent(QKeyEvent* event)
{
    // The keyboard's way to the same steps as the buttons and the wheel.
    const int centre =
        m_view.plotLeft() + plot::kTimeDivisions * m_view.pixelsPerTimeDivision() / 2;
    switch (event->key()) {
    case Qt::Key_Left:
        m_view.ScrollBack();
        break;
    case Qt::Key_Right:
        m_view.ScrollForward();
        break;
    case Qt::Key_Plus:
    // Equal too: the unshifted key that carries + on many keyboards.
    case Qt::Key_Equal:
        // Zooms about the hair line in cursor mode, else about the centre.
        m_view.ZoomAbout(m_view.plotMode == PlotMode::Cursor ? m_view.cursorPoint.x() : centre,
                         true);
        break;
    case Qt::Key_Minus:
        m_view.ZoomAbout(m_view.plotMode == PlotMode::Cursor ? m_view.cursorPoint.x() : centre,
                         false);
        break;
    case Qt::Key_Home:
        m_view.ShowWholeDay();
        break;
    default:
        QWidget::keyPressEvent(event);
        // Other keys go to QWidget and cause no redraw.
        return;
    }
    // Every handled key redraws both images.
    act(PlotView::Action::Redraw);
}

void CGraphMix::updateCursorShape()
{
    const bool magnify = m_view.mouseInside() && m_view.plotMode != PlotMode::Cursor;
    if (m_view.panning())
        setCursor(Qt::ClosedHandCursor);
    else if (magnify && m_magnifier.shape() == Qt::BitmapCursor)
        setCursor(m_magnifier);
    else
        unsetCursor();
}

void CGraphMix::updateAccessibleText()
{
    // The plot is read through its caption and, in cursor mode, the read-out
    // at the hair line and each series' value at the cursor's time.
    QString text = m_view.caption;
    if (m_view.plotMode == PlotMode::Cursor) {
        text += QStringLiteral("; ") + m_view.cursorTimeText();
        for (const ReadoutLabel& label : m_view.cursorReadout())
            text += QStringLiteral("; %1: %2").arg(label.series + 1).arg(label.text);
        const QStringList box = readoutLines();
        // From 1: the box's first line is the time, already added.
        for (qsizetype i = 1; i < box.size(); ++i)
            text += QStringLiteral("; ") + box[i];
    }
    // Set only when the text differs.
    if (accessibleDescription() != text)
        setAccessibleDescription(text);
}

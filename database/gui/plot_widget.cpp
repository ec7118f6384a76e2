#include "database/gui/plot_widget.h"

#include "foundation/language.h"
#include "widgets/widget_painting.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

QColor color(uint32_t colorref)
{
    return widget_painting::fromColorRef(colorref);
}

} // namespace

CGraphMix::CGraphMix(const CLanguage& language, QWidget* parent)
    : QWidget(parent), m_language(language), m_view(QSize(200, 100))
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_view.seriesColor.fill(0);
    DrawBackground();
    RedrawSeries();
}

void CGraphMix::resizeEvent(QResizeEvent*)
{
    m_view.setClientSize(size());
    DrawBackground();
    RedrawSeries();
}

void CGraphMix::DrawBackground()
{
    // A control placed while its window is hidden gets no resize event yet.
    if (m_view.clientSize() != size())
        m_view.setClientSize(size());
    const QSize client = m_view.clientSize();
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
        p.drawLine(x, bottom - (g % 10 == 0 ? 10 : 5), x, bottom);
    }
    for (const TimeLabel& label : m_view.timeLabels(m_language))
        p.drawText(label.rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, label.text);
}

void CGraphMix::RedrawSeries()
{
    m_linesDrawn = 0;
    m_naiveSegments = 0;
    const QSize client = m_view.clientSize();
    std::vector<int> xs;
    if (m_records && !m_records->empty())
        xs = recordXs(m_view, *m_records);
    for (int k = 0; k < plot::kSeriesCount; ++k) {
        QImage& layer = m_layers[size_t(k)];
        if (layer.size() != client)
            layer = QImage(client, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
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
    updateAccessibleText();
}

void CGraphMix::compose(QPainter& p)
{
    p.drawImage(0, 0, m_background);
    for (int k = 0; k < plot::kSeriesCount; ++k)
        if (m_view.seriesVisible[size_t(k)])
            p.drawImage(0, 0, m_layers[size_t(k)]);

    p.setFont(font());
    if (!m_view.caption.isEmpty()) {
        p.setPen(Qt::black);
        const int width = int(m_view.caption.size()) * plot::kCharWidth;
        p.drawText(QRect(5, 20, width, 20), Qt::AlignCenter | Qt::TextSingleLine, m_view.caption);
    }
    switch (m_view.plotMode) {
    case PlotMode::Cursor: {
        const QColor blue = color(plot::kCursorColor);
        p.setPen(QPen(blue, 1));
        const QPoint c = m_view.cursorPoint;
        p.drawLine(c.x(), 0, c.x(), height());
        p.drawLine(0, c.y(), width(), c.y());
        p.drawText(m_view.cursorTimeRect(), Qt::AlignCenter | Qt::TextSingleLine,
                   m_view.cursorTimeText());
        for (const ReadoutLabel& label : m_view.cursorReadout()) {
            p.setPen(color(m_view.seriesColor[size_t(label.series)]));
            p.drawText(label.rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                       label.text);
        }
        break;
    }
    case PlotMode::BoxZoom:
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
        return;
    case PlotView::Action::Redraw:
        DrawBackground();
        RedrawSeries();
        break;
    case PlotView::Action::Repaint:
        updateAccessibleText();
        break;
    }
    update();
    emit viewChanged();
}

void CGraphMix::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        act(m_view.leftDown(event->position().toPoint()));
}

void CGraphMix::mouseMoveEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const bool leftOnly =
        event->buttons() == Qt::LeftButton && event->modifiers() == Qt::NoModifier;
    act(m_view.mouseMove(event->position().toPoint(), leftOnly));
    updateCursorShape();
}

void CGraphMix::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        act(m_view.leftUp(p));
    else if (event->button() == Qt::RightButton)
        act(m_view.rightUp(p));
}

void CGraphMix::leaveEvent(QEvent*)
{
    act(m_view.mouseLeave());
    updateCursorShape();
}

void CGraphMix::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    const Qt::KeyboardModifiers keys = event->modifiers();
    act(m_view.wheel(event->position().toPoint(), delta > 0, keys == Qt::ControlModifier,
                     keys == Qt::NoModifier));
    event->accept();
}

void CGraphMix::updateCursorShape()
{
    const bool magnify = m_view.mouseInside() && m_view.plotMode != PlotMode::Cursor;
    if (magnify && m_magnifier.shape() == Qt::BitmapCursor)
        setCursor(m_magnifier);
    else
        unsetCursor();
}

void CGraphMix::updateAccessibleText()
{
    // The plot is read through its caption and, in cursor mode, the read-out.
    QString text = m_view.caption;
    if (m_view.plotMode == PlotMode::Cursor) {
        text += QStringLiteral("; ") + m_view.cursorTimeText();
        for (const ReadoutLabel& label : m_view.cursorReadout())
            text += QStringLiteral("; %1: %2").arg(label.series + 1).arg(label.text);
    }
    if (accessibleDescription() != text)
        setAccessibleDescription(text);
}

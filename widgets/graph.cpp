/*
 * Shows a StripChart the size of the control, advanced by a TickTimer through tick, and draws the
 * 100 % and 66 % lines with their labels over it. Each entry point first calls ensureChartSize,
 * which replaces the chart with an empty one after a resize and reapplies the last heat given in
 * percent.
 */
#include "widgets/graph.h"

#include "foundation/gui/window_colours.h"

#include <QImage>
#include <QPainter>

CGraph::CGraph(QWidget* parent)
    : QWidget(parent), m_chart(std::make_unique<StripChart>(width(), height())),
      m_timer(StripChart::kTickMs, [this] { tick(); })
{
    // Every CGraph calls this; only the first call installs anything.
    accessibility::install();
}

CGraph::~CGraph() = default;

void CGraph::SetLevelRow(int row)
{
    ensureChartSize();
    // A row given directly drops the remembered percent, so a later resize does not bring back an
    // older heat.
    m_heatPercent.reset();
    m_chart->setLevelRow(row);
}

void CGraph::SetHeatPercent(int percent)
{
    ensureChartSize();
    m_heatPercent = percent;
    // The row depends on the chart height, which is why the size is checked first.
    m_chart->setLevelRow(StripChart::levelRowForPercent(m_chart->height(), percent));
}

void CGraph::SetRunning(bool on)
{
    if (on) {
        m_timer.start();
        return;
    }
    m_timer.stop();
    m_heatPercent.reset();
    ensureChartSize();
    m_chart->stop();
    update();
}

void CGraph::tick()
{
    ensureChartSize();
    m_chart->tick();
    update();
}

void CGraph::ensureChartSize()
{
    // The chart is as big as the control: a new size starts an empty chart,
    // still at the heat last given in percent.
    if (size() == QSize(m_chart->width(), m_chart->height()))
        return;
    m_chart = std::make_unique<StripChart>(width(), height());
    m_chart->stop();
    if (m_heatPercent)
        m_chart->setLevelRow(StripChart::levelRowForPercent(m_chart->height(), *m_heatPercent));
}

void CGraph::paintEvent(QPaintEvent*)
{
    ensureChartSize();
    const StripChart& c = *m_chart;
    // Each colorref is converted pixel by pixel into an RGB32 image, which is then drawn in one
    // call.
    QImage image(c.width(), c.height(), QImage::Format_RGB32);
    for (int y = 0; y < c.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uint32_t* src = c.row(y);
        for (int x = 0; x < c.width(); ++x)
            line[x] = window_colours::fromColorRef(src[x]).rgb();
    }
    QPainter p(this);
    p.drawImage(QPoint(0, 0), image);

    const QColor full = window_colours::fromColorRef(StripChart::kFullLineColour);
    const QColor line66 = window_colours::fromColorRef(StripChart::kLine66Colour);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.fillRect(QRect(0, StripChart::kFullRow, width(), 2), full);
    p.setPen(full);
    // The label box covers rows 15 to 29, so the text sits on top of the 100 % line.
    p.drawText(QRect(2, 15, 50, 15), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("100%"));
    p.fillRect(QRect(0, c.row66(), width(), 2), line66);
    p.setPen(line66);
    // This box ends at row66, so its text sits directly above the 66 % line.
    p.drawText(QRect(2, c.row66() - 15, 50, 15), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("66%"));
}

#pragma once
// CGraphMix: the day plot. Paints what PlotView computes: a background layer
// (axes, grid, time labels) redrawn only when the time window changes, one
// layer per series redrawn only by RedrawSeries, composed on paint with the
// cursor overlay or the box-zoom rubber band. Mouse and wheel go to the
// PlotView's rules; the owner hears about every change of the view.

#include "database/day_file.h"
#include "database/plot_view.h"

#include <QImage>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

class CLanguage;

class CGraphMix : public QWidget
{
    Q_OBJECT
public:
    using Records = std::shared_ptr<const std::vector<_tagSTRUCT_DATA>>;

    CGraphMix(const CLanguage& language, QWidget* parent = nullptr);

    PlotView& view() { return m_view; }
    const PlotView& view() const { return m_view; }

    // The records drawn and the measurement of each series (-1: none).
    void setRecords(Records records) { m_records = std::move(records); }
    const Records& records() const { return m_records; }
    void setSelections(const std::array<int, plot::kSeriesCount>& selections)
    {
        m_selections = selections;
    }

    void DrawBackground();
    void RedrawSeries();
    // Lines drawn by the last RedrawSeries over all series, and what a
    // record-by-record drawing would have drawn.
    uint64_t linesDrawn() const { return m_linesDrawn; }
    uint64_t naiveSegments() const { return m_naiveSegments; }

    // The composed picture of one paint, as the screen gets it.
    void compose(QPainter& painter);
    void setMagnifierCursor(const QCursor& cursor) { m_magnifier = cursor; }

signals:
    // The time window or the cursor changed by mouse or wheel.
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void act(PlotView::Action action);
    void updateCursorShape();
    void updateAccessibleText();

    const CLanguage& m_language;
    PlotView m_view;
    Records m_records;
    std::array<int, plot::kSeriesCount> m_selections{-1, -1, -1, -1, -1};
    QImage m_background;
    std::array<QImage, plot::kSeriesCount> m_layers;
    QCursor m_magnifier;
    uint64_t m_linesDrawn = 0;
    uint64_t m_naiveSegments = 0;
};

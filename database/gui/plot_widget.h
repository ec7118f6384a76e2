#pragma once
// CGraphMix: the day plot. Paints what PlotView computes: a background layer
// (axes, grid, time labels, a value axis with ticks and unit for each
// visible series) redrawn only when the time window or the axes change, one
// layer per series redrawn only by RedrawSeries (or extended by the records
// a growing day gained), composed on paint with the cursor overlay (the
// hair lines, their read-out and a box with each series' value at the
// cursor's time) or the box-zoom rubber band. Mouse, wheel and keys go to
// the PlotView's rules; the owner hears about every change of the view.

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

    // Redraws the background; when the value axes need other room than
    // before, the series layers too.
    void DrawBackground();
    void RedrawSeries();
    // The records gained the ones from `from` on (a day being recorded):
    // they are added to the layers, or everything is redrawn when the scale
    // or the window changed meanwhile.
    void recordsAppended(size_t from);
    // The read-out box's lines as the screen shows them: the cursor's time,
    // then one line per visible series; empty outside cursor mode.
    QStringList readoutLines() const;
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
    void keyPressEvent(QKeyEvent* event) override;

private:
    // One value axis left of the plot area.
    struct Axis
    {
        int series = 0;
        int left = 0;  // of its strip
        int width = 0; // of its strip
        QString unit;
        std::vector<ValueTick> ticks;
    };
    // The axes of the visible series with a scale, and the room they take.
    std::vector<Axis> layoutAxes();
    void drawAxes(QPainter& p, const std::vector<Axis>& axes);
    void drawReadoutBox(QPainter& p);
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
    // What the layers were drawn with, to tell whether an append may only
    // add to them.
    std::array<int32_t, plot::kSeriesCount> m_drawnMax{};
    std::array<int32_t, plot::kSeriesCount> m_drawnMin{};
    double m_drawnStart = -1;
    double m_drawnEnd = -1;
    QRect m_drawnPlot;
    // Wheel turns below one notch, kept until they make one.
    int m_wheelRest = 0;
};

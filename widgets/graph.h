#pragma once
// CGraph: the heat strip chart. Every 300 ms while running it scrolls one
// pixel to the left and draws the newest column from the level row down;
// the 100 % line lies at row 30 and the 66 % line at the row StripChart
// computes from the height. The picture itself is StripChart's; this widget
// adds the reference lines with their texts "100%" and "66%" and shows it.

#include "widgets/accessible_value.h"
#include "widgets/state/strip_chart.h"
#include "widgets/state/tick_timer.h"

#include <QWidget>
#include <memory>
#include <optional>

class CGraph : public QWidget, public AccessibleValue
{
    Q_OBJECT
public:
    explicit CGraph(QWidget* parent = nullptr);
    ~CGraph() override;

    // The top row of the columns drawn from now on; height() means none.
    void SetLevelRow(int row);
    // The same from the heat in percent of the device (100 % on the 100 %
    // line, 66 % on the 66 % line; negative values and values above 1000
    // count as 1000).
    void SetHeatPercent(int percent);
    // On: (re)starts the 300 ms timer. Off: stops it and empties the chart.
    void SetRunning(bool on);
    bool isRunning() const { return m_timer.isRunning(); }

    // The chart as it is now (sized like the control at the last call).
    const StripChart& chart() const { return *m_chart; }
    int row66() const { return StripChart::row66For(height()); }

    // One timer period; the timer calls it, tests call it directly.
    void tick();
    void setAutoTick(bool on) { m_timer.setAutomatic(on); }

    QSize sizeHint() const override { return {120, 100}; }

    // The chart has no words of its own: the heat value beside it has them.
    QString accessibleValue() const override { return {}; }
    QAccessible::Role accessibleRole() const override { return QAccessible::Chart; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ensureChartSize();

    std::unique_ptr<StripChart> m_chart;
    TickTimer m_timer;
    std::optional<int> m_heatPercent;
};

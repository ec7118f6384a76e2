#pragma once
// CXProgressCtrl: a horizontal bar with a shaded fill (66 % of the bar
// colour at the top and bottom edges, the full colour in the middle) inside
// a sunken edge. The fill runs from the left edge to value x width / maximum
// pixels; a value above the maximum is clipped at the right edge.

#include "widgets/accessible_value.h"

#include <QWidget>
#include <cstdint>

class CXProgressCtrl : public QWidget, public AccessibleValue
{
    Q_OBJECT
public:
    explicit CXProgressCtrl(QWidget* parent = nullptr);

    // Upper bound of the bar; a change redraws it.
    void SetRange(int maximum);
    // Position of the bar; the owner calls it when the value changed.
    void SetValue(int value);
    int maximum() const { return m_maximum; }
    int value() const { return m_value; }

    void SetBackgroundColor(uint32_t colorref);
    void SetBarColor(uint32_t colorref);

    // Width in pixels of the filled part now (0 for a maximum of 0 or less
    // and for values of 0 or less).
    int fillWidth() const { return fillWidth(m_value, m_maximum, width()); }
    static int fillWidth(int value, int maximum, int clientWidth);
    // The bar colour on row `row` of a bar `height` rows high.
    static uint32_t shade(uint32_t colorref, int row, int height);

    QSize sizeHint() const override { return {100, 14}; }

    // How full the bar is, as a percentage of its bound ("46 %").
    QString accessibleValue() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::ProgressBar; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_maximum = 100;
    int m_value = 0;
    uint32_t m_background;
    uint32_t m_bar;
};

#pragma once
// CColorRect: a colour swatch in a sunken edge; PickColor lets the operator
// change it.

#include <QWidget>
#include <cstdint>

class ColorChooser;

class CColorRect : public QWidget
{
    Q_OBJECT
public:
    explicit CColorRect(QWidget* parent = nullptr);

    uint32_t color() const { return m_color; }
    void SetColor(uint32_t colorref);

    // Opens `chooser` with the current colour. On OK stores the choice,
    // repaints and returns true; on Cancel returns false and keeps the colour.
    bool PickColor(ColorChooser& chooser);

    QSize sizeHint() const override { return {26, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint32_t m_color = 0;
};

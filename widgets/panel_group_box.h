#pragma once
// A group box of the panel: an etched frame with its title in the frame's
// top edge, drawn on exactly the background colour of the window, so the
// controls inside (which fill their own rectangles with the same colour)
// show no patches.

#include <QGroupBox>
#include <cstdint>

class PanelGroupBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit PanelGroupBox(const QString& title = {}, QWidget* parent = nullptr);

    // COLORREF values (0x00BBGGRR).
    void SetColors(uint32_t background, uint32_t text);
    uint32_t backgroundColor() const { return m_background; }

    // Where the frame line runs: the middle of the title's line.
    int frameTop() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint32_t m_background;
    uint32_t m_text;
};

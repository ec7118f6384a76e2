#pragma once
// The operator's colours on screen: the settings record keeps Windows colour
// values (0x00BBGGRR, see foundation/colorref.h); here they become QColor
// and the palette of a window.

#include <QColor>
#include <cstdint>

class QWidget;

namespace window_colours {

// COLORREF 0x00BBGGRR <-> QColor.
QColor fromColorRef(uint32_t colorref);
uint32_t toColorRef(const QColor& colour);

// `window` painted in the operator's colours: its background, the text of
// its labels and (when given) the text of its edits and lists. The
// background is filled, so the colour shows also under a style that would
// draw its own.
void paint(QWidget* window, uint32_t background, uint32_t text);
void paint(QWidget* window, uint32_t background, uint32_t text, uint32_t value);

} // namespace window_colours

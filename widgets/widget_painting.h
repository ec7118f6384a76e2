#pragma once
// Small painting helpers shared by the owner-drawn controls.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <cstdint>

class QPainter;

namespace widget_painting {

// The classic two-pixel sunken 3D edge inside `r` (dark top and left, light
// bottom and right).
void drawSunkenEdge(QPainter& p, const QRect& r);

// The bold sans face of the panel's own lettering.
QFont panelFont(int pixelSize, int weight = QFont::Bold);

// A compact bold face for short texts in tight places (marker labels, the
// words of lamps and buttons): a condensed sans where one is installed.
QFont compactFont(int pixelSize, int weight = QFont::Bold);

// `font` made smaller, down to `minPixelSize`, until `text` fits in `box`
// (every line of it). Returns `font` unchanged when it fits already.
QFont fittedFont(QFont font, const QString& text, const QSize& box, int minPixelSize = 7);

// Lettering for `box` at about `pixelSize`: the panel face when the text
// fits at no less than four fifths of that size, otherwise the compact face,
// made smaller if even that does not fit.
QFont letteringFont(const QString& text, const QSize& box, int pixelSize, int minPixelSize = 6);

// Washes what was painted in `r` out towards `background`, the look of a
// stale value: still readable, plainly not live.
void washOut(QPainter& p, const QRect& r, const QColor& background);

} // namespace widget_painting

#pragma once
// What the settings and search windows share: the placement of their
// controls and the line breaks of their template texts.

#include <QWidget>
#include <span>

namespace tool_window {

// Where a control of a window's template sits, in dialog units.
struct Place
{
    int id, x, y, width, height;
};
// The place of control `id` in `places`; every control a window builds is in
// its table (a missing one is a programming error, asserted).
const Place& placeOf(std::span<const Place> places, int id);

// A template text with "\r\n" line breaks as Qt shows them.
QString plain(QString text);

} // namespace tool_window

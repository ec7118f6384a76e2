#pragma once
// What the settings and search windows share: the dialog font (the one the
// main window's dialog units come from) and painting a window in the
// operator's colours.

#include <QFont>
#include <QWidget>
#include <cstdint>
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

// Background and label text of `window`, text of its edits and lists.
void applyColours(QWidget* window, uint32_t background, uint32_t text, uint32_t value);

// A template text with "\r\n" line breaks as Qt shows them.
QString plain(QString text);

} // namespace tool_window

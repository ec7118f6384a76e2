#pragma once
// Where the controls of the main window sit, in dialog units (dialog_units.h).
// The window is 567 x 386 units; the motor-protection panel fills the part
// from x = 311 and its controls are placed relative to the panel. Pictures,
// lamps and picture buttons have a size of their own in pixels; for them the
// table gives the position only (width and height 0).

#include <span>

namespace main_window_layout {

constexpr int kWideWidthDu = 567;
constexpr int kHeightDu = 386;
constexpr int kRelayPanelLeftDu = 311;

enum class Area { Window, RelayPanel };

struct Place
{
    int id;
    Area area;
    int x, y, width, height;
};

// The broker's row, when the session publishes, lengthens the communication
// group by this much; the commands below it and the window move down by as
// much.
constexpr int kBrokerRowDu = 16;
constexpr int kCommandsTopDu = 350;

// The button of the about box (the window has no system menu here).
constexpr Place kAboutButton{0, Area::Window, 284, 350, 26, 34};

std::span<const Place> places();
// The place of control `id`; nullptr for a control the table does not know.
const Place* find(int id);

} // namespace main_window_layout

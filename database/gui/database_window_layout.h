#pragma once
// Where the controls of the database window sit, in dialog units
// (dialog_units.h). The window is 594 x 430 units; the controls keep their
// design size and the window scrolls when it is smaller. Frames, separator
// lines and the icon belong to no control: they have a table of their own.

#include "widgets/dialog_units.h"

#include <QRect>
#include <span>

class QWidget;

namespace database_window_layout {

constexpr int kWidthDu = 594;
constexpr int kHeightDu = 430;

struct Place
{
    int id;
    int x, y, width, height;
};

// What is drawn around the controls.
struct Decoration
{
    enum class Kind { PlotFrame, Frame, Separator, Icon };
    Kind kind;
    int x, y, width, height;
};

std::span<const Place> places();
// The place of control `id`; nullptr for a control the table does not know.
const Place* find(int id);
std::span<const Decoration> decorations();

// Puts controls of the window's content at their places.
class Placer
{
public:
    Placer(QWidget* content, DialogUnits units) : m_content(content), m_units(units) {}

    QWidget* content() const { return m_content; }
    const DialogUnits& units() const { return m_units; }
    // The control's rectangle in pixels; empty for an unknown id.
    QRect rect(int id) const;
    // Names `widget` after `id` and gives it its place. Returns it.
    template <class W> W* put(W* widget, int id) const
    {
        place(widget, id);
        return widget;
    }

private:
    void place(QWidget* widget, int id) const;

    QWidget* m_content;
    DialogUnits m_units;
};

} // namespace database_window_layout

/*
 * Shows the colour dialog over m_parent; the invalid colour it returns on Cancel becomes nullopt.
 */
#include "widgets/dialog_color_chooser.h"

#include "foundation/gui/window_colours.h"

#include <QColorDialog>

std::optional<uint32_t> DialogColorChooser::chooseColor(uint32_t initial)
{
    const QColor chosen = QColorDialog::getColor(window_colours::fromColorRef(initial), m_parent);
    if (!chosen.isValid())
        return std::nullopt;
    return window_colours::toColorRef(chosen);
}

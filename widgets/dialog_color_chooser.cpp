#include "widgets/dialog_color_chooser.h"

#include "widgets/widget_painting.h"

#include <QColorDialog>

std::optional<uint32_t> DialogColorChooser::chooseColor(uint32_t initial)
{
    const QColor chosen = QColorDialog::getColor(widget_painting::fromColorRef(initial), m_parent);
    if (!chosen.isValid())
        return std::nullopt;
    return widget_painting::toColorRef(chosen);
}

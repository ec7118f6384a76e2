/*
 * Paints a colour swatch: the stored colorref, filled through window_colours, inside a sunken
 * edge. PickColor offers the current colour to a ColorChooser and stores the result only when one
 * comes back.
 */
#include "widgets/color_rect.h"

#include "foundation/gui/window_colours.h"
#include "widgets/state/color_chooser.h"
#include "widgets/widget_painting.h"

#include <QPainter>

CColorRect::CColorRect(QWidget* parent) : QWidget(parent) {}

void CColorRect::SetColor(uint32_t colorref)
{
    m_color = colorref;
    update();
}

bool CColorRect::PickColor(ColorChooser& chooser)
{
    const std::optional<uint32_t> chosen = chooser.chooseColor(m_color);
    if (!chosen)
        return false;
    SetColor(*chosen);
    return true;
}

void CColorRect::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), window_colours::fromColorRef(m_color));
    widget_painting::drawSunkenEdge(p, rect());
}

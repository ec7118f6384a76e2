#include "tools/gui/tool_window_style.h"

#include "widgets/widget_painting.h"

#include <QPalette>

namespace tool_window {

const Place& placeOf(std::span<const Place> places, int id)
{
    for (const Place& p : places)
        if (p.id == id)
            return p;
    Q_ASSERT(false);
    return places.front();
}

void applyColours(QWidget* window, uint32_t background, uint32_t text, uint32_t value)
{
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, widget_painting::fromColorRef(background));
    pal.setColor(QPalette::WindowText, widget_painting::fromColorRef(text));
    pal.setColor(QPalette::Text, widget_painting::fromColorRef(value));
    window->setPalette(pal);
    window->setAutoFillBackground(true);
}

QString plain(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace tool_window

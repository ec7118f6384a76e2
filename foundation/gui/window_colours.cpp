/*
 * Converts the settings' COLORREF values to QColor and back, and sets them into a widget's palette
 * with its background filled so the colours show under any style.
 */
#include "foundation/gui/window_colours.h"

#include "foundation/colorref.h"

#include <QPalette>
#include <QWidget>

namespace window_colours {

QColor fromColorRef(uint32_t c)
{
    return QColor(colorref::red(c), colorref::green(c), colorref::blue(c));
}

uint32_t toColorRef(const QColor& colour)
{
    return colorref::rgb(colour.red(), colour.green(), colour.blue());
}

void paint(QWidget* window, uint32_t background, uint32_t text)
{
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, fromColorRef(background));
    pal.setColor(QPalette::WindowText, fromColorRef(text));
    window->setPalette(pal);
    window->setAutoFillBackground(true);
}

void paint(QWidget* window, uint32_t background, uint32_t text, uint32_t value)
{
    QPalette pal = window->palette();
    pal.setColor(QPalette::Text, fromColorRef(value));
    window->setPalette(pal);
    // The value colour goes into the palette first; the three-argument paint then re-reads that
    // palette, so the Text colour is kept next to the background and label colours.
    paint(window, background, text);
}

} // namespace window_colours

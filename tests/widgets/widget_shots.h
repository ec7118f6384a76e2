#pragma once
// What the widget tests share: a widget's picture, and looking at pixels.

#include "foundation/colorref.h"
#include "widgets/picture_catalog.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <memory>

namespace widget_shots {

inline QImage shot(QWidget& w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QRgb rgbOf(uint32_t colorref)
{
    return qRgb(colorref::red(colorref), colorref::green(colorref), colorref::blue(colorref));
}

// The picture `id` as a lamp paints it over `background`.
inline QImage pictureOn(int id, QSize size, QColor background)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(background);
    QPainter p(&img);
    p.drawPixmap(0, 0, pictures::icon(id, size, 1.0));
    return img;
}

// A parent with a plain background, so a transparent widget paints onto it.
inline std::unique_ptr<QWidget> plainParent(QColor colour = QColor(134, 148, 168))
{
    auto parent = std::make_unique<QWidget>();
    QPalette pal = parent->palette();
    pal.setColor(QPalette::Window, colour);
    parent->setPalette(pal);
    parent->setAutoFillBackground(true);
    return parent;
}

// The bounding box of the pixels that differ from `background`.
inline QRect inkBox(const QImage& img, QRgb background)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

inline int countColour(const QImage& img, QRgb colour, QRect area = {})
{
    if (area.isNull())
        area = img.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += img.pixel(x, y) == colour;
    return n;
}

} // namespace widget_shots

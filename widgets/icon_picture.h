#pragma once
// One picture of a widget, by icon number and size (picture_catalog.h),
// rendered for the widget's screen and rendered anew when the widget moves
// to a screen of another pixel density.

#include <QPixmap>
#include <QSize>

class IconPicture
{
public:
    // An id of 0 leaves the picture empty.
    void load(int id, QSize size, qreal devicePixelRatio);
    void clear() { *this = IconPicture{}; }

    int id() const { return m_id; }
    QSize size() const { return m_size; }
    bool isEmpty() const { return m_pixmap.isNull(); }
    // The picture for a screen of `devicePixelRatio`.
    const QPixmap& pixmap(qreal devicePixelRatio);

private:
    int m_id = 0;
    QSize m_size;
    QPixmap m_pixmap;
};

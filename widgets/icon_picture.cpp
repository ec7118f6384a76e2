/*
 * Keeps an icon's id and size so pixmap can render it again through pictures::icon whenever the
 * requested pixel ratio differs from the cached one; id 0 leaves it cleared.
 */
#include "widgets/icon_picture.h"

#include "widgets/picture_catalog.h"

void IconPicture::load(int id, QSize size, qreal devicePixelRatio)
{
    clear();
    if (id == 0)
        return;
    m_id = id;
    m_size = size;
    m_pixmap = pictures::icon(id, size, devicePixelRatio);
}

const QPixmap& IconPicture::pixmap(qreal devicePixelRatio)
{
    if (m_id != 0 && !m_pixmap.isNull() && m_pixmap.devicePixelRatio() != devicePixelRatio)
        m_pixmap = pictures::icon(m_id, m_size, devicePixelRatio);
    return m_pixmap;
}

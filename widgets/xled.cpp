#include "widgets/xled.h"

#include "widgets/picture_catalog.h"

#include <QPainter>

CXLed::CXLed(QWidget* parent) : QWidget(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &CXLed::tick);
    m_timer.start(LedBlinker::kTickMs);
}

void CXLed::load(Picture& picture, int id, int width, int height)
{
    picture = Picture{};
    if (id == 0)
        return;
    picture.id = id;
    picture.size = QSize(width, height);
    picture.pixmap = pictures::icon(id, picture.size, devicePixelRatioF());
}

void CXLed::ensureResolution(Picture& picture)
{
    if (picture.id != 0 && !picture.pixmap.isNull() &&
        picture.pixmap.devicePixelRatio() != devicePixelRatioF())
        picture.pixmap = pictures::icon(picture.id, picture.size, devicePixelRatioF());
}

void CXLed::SetIcons(int idA, int widthA, int heightA, int idB, int widthB, int heightB)
{
    m_a = Picture{};
    m_b = Picture{};
    if (idA != 0) {
        load(m_a, idA, widthA, heightA);
        if (idB != 0) {
            load(m_b, idB, widthB, heightB);
            m_blinker.setState(LedBlinker::Off);
        }
    }
    updateGeometry();
    update();
}

void CXLed::SetState(int state)
{
    if (m_blinker.setState(state))
        update();
}

void CXLed::tick()
{
    if (m_blinker.tick())
        update();
}

void CXLed::setAutoTick(bool on)
{
    if (on)
        m_timer.start(LedBlinker::kTickMs);
    else
        m_timer.stop();
}

QSize CXLed::sizeHint() const
{
    return m_a.size.isValid() ? m_a.size.expandedTo(m_b.size) : QSize(20, 20);
}

void CXLed::paintEvent(QPaintEvent*)
{
    Picture& shown = (m_blinker.picture() == LedBlinker::Picture::A) ? m_a : m_b;
    ensureResolution(shown);
    if (shown.pixmap.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, shown.pixmap);
}

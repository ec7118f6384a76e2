/*
 * Paints a push button as a background fill plus one of two IconPictures, with a dotted frame
 * while it has focus. m_hover is kept by the enter, leave, move and press handlers; pictureOrigin
 * turns the disabled, pressed and hover states into the picture's position, with pressed taken
 * from QAbstractButton's isDown.
 */
#include "widgets/icon_button.h"

#include "foundation/gui/window_colours.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

CIconButton::CIconButton(QWidget* parent)
    : QAbstractButton(parent),
      m_background(window_colours::toColorRef(palette().color(QPalette::Button)))
{
    // Mouse tracking delivers move events with no button held, so hover follows the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
}

void CIconButton::SetIcons(int idNormal, int widthNormal, int heightNormal, int idDisabled,
                           int widthDisabled, int heightDisabled)
{
    m_normal.load(idNormal, QSize(widthNormal, heightNormal), devicePixelRatioF());
    m_disabled.load(idDisabled, QSize(widthDisabled, heightDisabled), devicePixelRatioF());
    // The size hint depends on the normal picture, so layouts must ask again.
    updateGeometry();
    update();
}

void CIconButton::SetBackgroundColor(uint32_t colorref)
{
    m_background = colorref;
    update();
}

QPoint CIconButton::pictureOrigin(QSize client, QSize picture, bool disabled, bool pressed,
                                  bool hover)
{
    // Integer division truncates towards zero, also for pictures larger than
    // the button.
    const int w = client.width(), h = client.height();
    const int pw = picture.width(), ph = picture.height();
    if (disabled)
        return {(w - pw) / 2, (h - ph) / 2};
    if (pressed)
        return {(w - pw + 2) / 2, (h - ph + 2) / 2};
    if (hover)
        return {(w - pw - 2) / 2, (h - ph - 2) / 2};
    return {(w - pw) / 2, (h - ph) / 2};
}

QSize CIconButton::sizeHint() const
{
    // Two pixels around the normal picture on each side; without one, 64x26.
    return m_normal.size().isValid() ? m_normal.size() + QSize(4, 4) : QSize(64, 26);
}

void CIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), window_colours::fromColorRef(m_background));
    const bool disabled = !isEnabled();
    IconPicture& picture = disabled ? m_disabled : m_normal;
    const QPixmap& pixmap = picture.pixmap(devicePixelRatioF());
    if (!pixmap.isNull()) {
        // Pressed beats hover, and a disabled button is neither.
        const bool pressed = !disabled && isDown();
        const bool hover = !disabled && !pressed && m_hover;
        p.drawPixmap(pictureOrigin(size(), picture.size(), disabled, pressed, hover), pixmap);
    }
    if (hasFocus()) {
        QPen pen(QColor(0, 0, 0, 140), 1, Qt::DotLine);
        p.setPen(pen);
        // Shrinking by one keeps the right and bottom of the one-pixel pen inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CIconButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CIconButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CIconButton::mouseMoveEvent(QMouseEvent* event)
{
    // With the button held the picture shows pressed, not hovering.
    const bool hover =
        !(event->buttons() & Qt::LeftButton) && rect().contains(event->position().toPoint());
    if (hover != m_hover) {
        m_hover = hover;
        update();
    }
    QAbstractButton::mouseMoveEvent(event);
}

void CIconButton::mousePressEvent(QMouseEvent* event)
{
    // A press clears hover so the picture moves straight to the pressed position; mouseMoveEvent
    // keeps it off while the left button stays held.
    if (event->button() == Qt::LeftButton && m_hover) {
        m_hover = false;
        update();
    }
    QAbstractButton::mousePressEvent(event);
}

/*
 * Draws the database window's record, pause, stop and navigation button pictures, its window icon
 * and its zoom cursor with QPainter, and registers each under its id in the picture catalog. The
 * button painters draw in a fixed 24 by 24 box and ignore the size they are given. Each enabled
 * and disabled pair shares one drawing routine and differs only in colour. registerPictures
 * registers everything once, and windowIcon and zoomCursor call it first so that their lookups
 * find the pictures.
 */
#include "database/gui/data_pictures.h"

#include "widgets/picture_catalog.h"

#include <QPainter>
#include <QPainterPath>

namespace data_pictures {
namespace {

// The size every button picture is registered at; the painters' fixed coordinates assume this 24
// by 24 box.
constexpr QSize kButtonSize(24, 24);

// Disabled play, pause and stop all use these greys, so only the enabled form carries the button's
// own colour.
const QColor kGreyFill(0xb8, 0xbc, 0xc0);
const QColor kGreyLine(0x8a, 0x8e, 0x92);

// A right-pointing triangle from (6,3) to (20,12) to (6,21), nearly the full 24-pixel height.
void play(QPainter& p, bool enabled)
{
    QPainterPath path;
    path.moveTo(6, 3);
    path.lineTo(20, 12);
    path.lineTo(6, 21);
    path.closeSubpath();
    p.setPen(QPen(enabled ? QColor(0x1b, 0x6e, 0x20) : kGreyLine, 1.2));
    p.setBrush(enabled ? QColor(0x3c, 0xb0, 0x44) : kGreyFill);
    p.drawPath(path);
}

void pause(QPainter& p, bool enabled)
{
    p.setPen(QPen(enabled ? QColor(0x1d, 0x3f, 0x8a) : kGreyLine, 1.2));
    p.setBrush(enabled ? QColor(0x3f, 0x72, 0xd6) : kGreyFill);
    p.drawRoundedRect(QRectF(5, 4, 5, 16), 1, 1);
    p.drawRoundedRect(QRectF(14, 4, 5, 16), 1, 1);
}

void stop(QPainter& p, bool enabled)
{
    p.setPen(QPen(enabled ? QColor(0x7a, 0x14, 0x14) : kGreyLine, 1.2));
    p.setBrush(enabled ? QColor(0xd8, 0x33, 0x2a) : kGreyFill);
    p.drawRoundedRect(QRectF(5, 5, 14, 14), 1.5, 1.5);
}

// The handle is drawn before the translucent lens so the lens covers its start; it runs diagonally
// from centre + 0.72·radius to centre + 1.44·radius, e.g. radius 6.5 at (10,10) gives
// (14.68,14.68) to (19.36,19.36).
void magnifier(QPainter& p, QPointF centre, double radius)
{
    p.setPen(QPen(QColor(0x5a, 0x3c, 0x1e), 3.2, Qt::SolidLine, Qt::RoundCap));
    const QPointF d(radius * 0.72, radius * 0.72);
    p.drawLine(centre + d, centre + d * 2.0);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.6));
    p.setBrush(QColor(0xd8, 0xf0, 0xff, 200));
    p.drawEllipse(centre, radius, radius);
}

void paintPlay(QPainter& p, QSizeF)
{
    play(p, true);
}
void paintPlayDisabled(QPainter& p, QSizeF)
{
    play(p, false);
}
void paintPause(QPainter& p, QSizeF)
{
    pause(p, true);
}
void paintPauseDisabled(QPainter& p, QSizeF)
{
    pause(p, false);
}
void paintStop(QPainter& p, QSizeF)
{
    stop(p, true);
}
void paintStopDisabled(QPainter& p, QSizeF)
{
    stop(p, false);
}

void paintZoom(QPainter& p, QSizeF)
{
    magnifier(p, QPointF(10, 10), 6.5);
}

void paintBoxZoom(QPainter& p, QSizeF)
{
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // A dashed selection frame with the magnifier over its lower-right corner and a plus sign
    // centred on the lens at (13,12).
    p.drawRect(QRectF(1.5, 1.5, 15, 12));
    magnifier(p, QPointF(13, 12), 5);
    p.setPen(QPen(QColor(0x10, 0x60, 0x10), 1.6));
    p.drawLine(QPointF(10.5, 12), QPointF(15.5, 12));
    p.drawLine(QPointF(13, 9.5), QPointF(13, 14.5));
}

void paintWholeDay(QPainter& p, QSizeF)
{
    // A page with a folded corner and lines of text.
    QPainterPath page;
    page.moveTo(3, 1.5);
    page.lineTo(14, 1.5);
    page.lineTo(18, 5.5);
    page.lineTo(18, 21);
    page.lineTo(3, 21);
    page.closeSubpath();
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
    // Text lines at y = 6, 9, 12, 15 and 18.
    for (double y = 6; y < 19; y += 3)
        p.drawLine(QPointF(5, y), QPointF(15, y));
    magnifier(p, QPointF(13, 13), 5);
}

// The path is a left-pointing arrow; for forward, translating by 24 and scaling x by -1 mirrors it
// about x = 12, inside the same 24-pixel box.
void arrow(QPainter& p, bool left)
{
    QPainterPath path;
    path.moveTo(2, 12);
    path.lineTo(11, 3);
    path.lineTo(11, 8);
    path.lineTo(21, 8);
    path.lineTo(21, 16);
    path.lineTo(11, 16);
    path.lineTo(11, 21);
    path.closeSubpath();
    if (!left) {
        p.translate(24, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(QColor(0x15, 0x6b, 0x1f), 1.2));
    p.setBrush(QColor(0x3e, 0xbf, 0x4c));
    p.drawPath(path);
}

void paintBack(QPainter& p, QSizeF)
{
    arrow(p, true);
}
void paintForward(QPainter& p, QSizeF)
{
    arrow(p, false);
}

void paintCursor(QPainter& p, QSizeF)
{
    p.setPen(QPen(QColor(0x10, 0x30, 0xc0), 1.4));
    p.drawLine(QPointF(9, 1), QPointF(9, 18));
    p.drawLine(QPointF(1, 9), QPointF(18, 9));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(9, 9), 4, 4);
    // The small i of "information".
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x10, 0x30, 0xc0));
    p.drawEllipse(QPointF(19.5, 14.5), 1.2, 1.2);
    p.drawRect(QRectF(18.6, 16.6, 1.8, 6));
}

// Unlike the button painters, this one scales with the size given, since windowIcon requests it at
// five sizes; the body is inset 16% at the sides and 12% at top and bottom, and cap is the height
// of each disc's ellipse.
void paintWindowIcon(QPainter& p, QSizeF s)
{
    // A grey database cylinder: three stacked discs.
    const double w = s.width(), h = s.height();
    const QRectF body(w * 0.16, h * 0.12, w * 0.68, h * 0.76);
    const double cap = h * 0.16;
    QLinearGradient g(body.topLeft(), body.topRight());
    g.setColorAt(0, QColor(0x8c, 0x90, 0x96));
    g.setColorAt(0.45, QColor(0xd6, 0xd9, 0xdc));
    g.setColorAt(1, QColor(0x6e, 0x72, 0x78));
    p.setPen(QPen(QColor(0x4a, 0x4d, 0x52), w / 32));
    p.setBrush(g);
    QPainterPath side;
    side.moveTo(body.left(), body.top() + cap / 2);
    side.lineTo(body.left(), body.bottom() - cap / 2);
    // Closes the bottom with the lower half of an ellipse; QPainterPath::arcTo takes degrees,
    // while drawArc below takes sixteenths of a degree, hence 180 * 16.
    side.arcTo(QRectF(body.left(), body.bottom() - cap, body.width(), cap), 180, 180);
    side.lineTo(body.right(), body.top() + cap / 2);
    side.closeSubpath();
    p.drawPath(side);
    p.setBrush(Qt::NoBrush);
    // Two band arcs at one and two thirds of the body height, lower halves only, so the cylinder
    // reads as three stacked discs.
    for (int i = 1; i < 3; ++i) {
        const double y = body.top() + body.height() * i / 3.0;
        p.drawArc(QRectF(body.left(), y - cap / 2, body.width(), cap), 180 * 16, 180 * 16);
    }
    p.setBrush(QColor(0xe4, 0xe6, 0xe8));
    // The filled top cap is drawn last so that it covers the side path's upper edge.
    p.drawEllipse(QRectF(body.left(), body.top(), body.width(), cap));
}

void paintZoomCursor(QPainter& p, QSizeF)
{
    // Hot spot at the lens centre (10, 10).
    p.setPen(QPen(Qt::white, 4.5, Qt::SolidLine, Qt::RoundCap));
    // Each stroke is drawn twice, wide white then narrower black, so the cursor stays visible on
    // both dark and light backgrounds.
    p.drawLine(QPointF(15, 15), QPointF(22, 22));
    p.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15, 15), QPointF(22, 22));
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
}

} // namespace

void registerPictures()
{
    // A function-local static initialiser runs exactly once, and thread-safely under C++11, so
    // repeated calls never register the pictures twice.
    static const bool once = [] {
        using pictures::registerPicture;
        registerPicture(kRecord, kButtonSize, paintPlay);
        registerPicture(kRecordDisabled, kButtonSize, paintPlayDisabled);
        registerPicture(kPause, kButtonSize, paintPause);
        registerPicture(kPauseDisabled, kButtonSize, paintPauseDisabled);
        registerPicture(kStop, kButtonSize, paintStop);
        registerPicture(kStopDisabled, kButtonSize, paintStopDisabled);
        registerPicture(kZoom, kButtonSize, paintZoom);
        registerPicture(kBoxZoom, kButtonSize, paintBoxZoom);
        registerPicture(kWholeDay, kButtonSize, paintWholeDay);
        registerPicture(kBack, kButtonSize, paintBack);
        registerPicture(kForward, kButtonSize, paintForward);
        registerPicture(kCursor, kButtonSize, paintCursor);
        registerPicture(kWindowIcon, QSize(32, 32), paintWindowIcon);
        registerPicture(kZoomCursor, QSize(32, 32), paintZoomCursor);
        return true;
    }();
    (void)once;
}

QIcon windowIcon()
{
    registerPictures();
    QIcon icon;
    // Several pixmap sizes let QIcon pick the closest one wherever it is shown, instead of scaling
    // one image.
    for (const int size : {16, 24, 32, 48, 64})
        icon.addPixmap(pictures::icon(kWindowIcon, QSize(size, size)));
    return icon;
}

QCursor zoomCursor()
{
    registerPictures();
    // The hot spot (10,10) is the lens centre in paintZoomCursor, so a click lands where the lens
    // points.
    return QCursor(pictures::icon(kZoomCursor, QSize(32, 32)), 10, 10);
}

} // namespace data_pictures

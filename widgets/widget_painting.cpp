/*
 * Painting helpers for the owner-drawn controls: a two-ring sunken frame, two bold faces with
 * fallback family lists, a loop that shrinks a font one pixel at a time until a text fits, a
 * chooser between the two faces, and a translucent veil for stale values. fittedFont does the
 * measuring for letteringFont and for the marker texts of the tank.
 */
#include "widgets/widget_painting.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace widget_painting {

void drawSunkenEdge(QPainter& p, const QRect& r)
{
    // Two one-pixel rings need at least 4 pixels in each direction; anything smaller is left
    // unpainted.
    if (r.width() < 4 || r.height() < 4)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor outerDark(160, 160, 160), outerLight(255, 255, 255);
    const QColor innerDark(105, 105, 105), innerLight(227, 227, 227);
    // The dark top row and left column stop one pixel short, so the light bottom and right edges
    // own the corners.
    auto frame = [&](const QRect& f, const QColor& dark, const QColor& light) {
        p.fillRect(QRect(f.left(), f.top(), f.width() - 1, 1), dark);
        p.fillRect(QRect(f.left(), f.top(), 1, f.height() - 1), dark);
        p.fillRect(QRect(f.left(), f.bottom(), f.width(), 1), light);
        p.fillRect(QRect(f.right(), f.top(), 1, f.height()), light);
    };
    frame(r, outerDark, outerLight);
    frame(r.adjusted(1, 1, -1, -1), innerDark, innerLight);
    p.restore();
}

QFont panelFont(int pixelSize, int weight)
{
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Arial"),
                   QStringLiteral("Liberation Sans")});
    // Pixel size is kept at 1 or more, so a zero or negative request still gives a usable font.
    f.setPixelSize(std::max(pixelSize, 1));
    f.setWeight(QFont::Weight(weight));
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QFont compactFont(int pixelSize, int weight)
{
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial Narrow"),
                   QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Arial"),
                   QStringLiteral("DejaVu Sans")});
    f.setPixelSize(std::max(pixelSize, 1));
    f.setWeight(QFont::Weight(weight));
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QFont fittedFont(QFont font, const QString& text, const QSize& box, int minPixelSize)
{
    // A font set in points reports a pixel size of -1; the metrics height turns it into pixels so
    // the loop can count down.
    if (font.pixelSize() <= 0) {
        const QFontMetrics fm(font);
        font.setPixelSize(fm.height());
    }
    // The loop stops when the text fits or the size reaches minPixelSize, fitting or not; a font
    // already at or below the minimum comes back unchanged.
    for (;;) {
        const QFontMetrics fm(font);
        const QRect need =
            fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text);
        if ((need.width() <= box.width() && need.height() <= box.height()) ||
            font.pixelSize() <= minPixelSize)
            return font;
        font.setPixelSize(font.pixelSize() - 1);
    }
}

QFont letteringFont(const QString& text, const QSize& box, int pixelSize, int minPixelSize)
{
    // The panel face down to four fifths of the size asked for, then the
    // compact face: a long word stays as tall as its neighbours.
    const int widestFloor = std::max(minPixelSize, pixelSize * 4 / 5);
    const QFont wide = fittedFont(panelFont(pixelSize), text, box, widestFloor);
    const QFontMetrics fm(wide);
    // fittedFont may stop at the floor without fitting, so the fit is checked again before the
    // panel face is kept.
    if (fm.horizontalAdvance(text) <= box.width() && fm.height() <= box.height())
        return wide;
    return fittedFont(compactFont(pixelSize), text, box, minPixelSize);
}

void washOut(QPainter& p, const QRect& r, const QColor& background)
{
    QColor veil = background;
    // Alpha 170 of 255 mixes about two thirds of the background over what was painted.
    veil.setAlpha(170);
    p.fillRect(r, veil);
}

} // namespace widget_painting

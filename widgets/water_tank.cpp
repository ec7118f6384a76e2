/*
 * Paints the pumping-station tank from what WaterTankState answers: each timer tick advances the
 * state and asks for a repaint, and the setters forward to the state and repaint. paintEvent
 * renders the whole scene into an off-screen RGB32 image at the device pixel ratio, copies it to
 * the widget and washes it out when stale. paintScene layers the water columns up to the wavy
 * surface, the tank picture over them, the XOR-filled scale bars with their outlines and ticks,
 * and last the markers with their fitted white text. The marker setters also notify accessibility,
 * because the accessible value lists the texts of the shown markers.
 */
#include "widgets/water_tank.h"

#include "foundation/colorref.h"
#include "foundation/gui/window_colours.h"
#include "widgets/picture_catalog.h"
#include "widgets/state/marker_state.h"
#include "widgets/widget_painting.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace {

constexpr uint32_t kWaterColour = colorref::rgb(72, 167, 245);
// The scale bars are the background colour XORed with these components, drawn
// in XOR mode: where the bar lies on the background it comes out as this
// colour, where it lies on water it takes a contrasting tint, so the bar reads
// as a level gauge.
constexpr uint32_t kBarXor = colorref::rgb(242, 255, 44);

// Indexed by mode (0 single, 1 double); LoadPictures fills m_pictures in this order and paintScene
// picks m_pictures[mode].
const int kPictureIds[2] = {pictures::kTankSingle, pictures::kTankDouble};

// Rounds to the nearest device pixel, halves away from zero: at dpr 1.5 a logical 3 is 4.5 and
// becomes 5.
int toDevice(int v, qreal dpr)
{
    return int(std::lround(v * dpr));
}

// XORs the pixels of the logical rectangle `box` with `colour`, leaving out
// the corner pixels (the rounded corners of the bar).
void xorBox(QImage& image, const WaterTankState::Box& box, uint32_t colour, qreal dpr)
{
    // qRgb sets alpha to 0xFF; masking it off makes the XOR change colour only and leaves the
    // image's opaque alpha as it is.
    const QRgb x =
        qRgb(colorref::red(colour), colorref::green(colour), colorref::blue(colour)) & 0x00FFFFFF;
    const int left = toDevice(box.left, dpr), right = toDevice(box.right, dpr);
    const int top = toDevice(box.top, dpr), bottom = toDevice(box.bottom, dpr);
    // At least one device pixel, so the corners left out grow with the ratio: at dpr 2 each corner
    // is a 2 x 2 square.
    const int corner = std::max(1, toDevice(1, dpr));
    // Rows and columns are clipped to the image, so a bar lying partly outside it writes nothing
    // out of range.
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const bool edgeRow = (y < top + corner) || (y >= bottom - corner);
        for (int px = std::max(left, 0); px < std::min(right, image.width()); ++px) {
            const bool edgeColumn = (px < left + corner) || (px >= right - corner);
            // A pixel is left out only when it is in both an edge row and an edge column, which
            // gives the corner squares; the rest of the edges are XORed.
            if (edgeRow && edgeColumn)
                continue;
            // A second XOR would undo the first; each bar is XORed once per paint on an image that
            // paintScene has just refilled.
            line[px] ^= x;
        }
    }
}

} // namespace

// The timer is created stopped here and runs only after StartAnimation; each period it calls
// tick().
CWaterTank::CWaterTank(const CLanguage& language, QWidget* parent)
    : QWidget(parent), m_state(language), m_background(colorref::rgb(134, 148, 168)),
      m_timer(WaterTankState::kTickMs, [this] { tick(); })
{
    // paintEvent copies an image the size of the whole widget, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    accessibility::install();
}

// Texts of all markers that are not hidden, in marker order, joined by "; ": two shown markers
// with texts A and B give "A; B", and none shown gives an empty string.
QString CWaterTank::accessibleValue() const
{
    QStringList shown;
    for (const _WATER_MARKER& marker : m_state.markers()) {
        if (marker.state != int32_t(MarkerState::Hidden))
            shown << marker.text;
    }
    return shown.join(QStringLiteral("; "));
}

// Both pictures load or neither is kept. An m_picturesDpr of 0 marks "none kept", and paintEvent
// then does not try again.
int CWaterTank::LoadPictures()
{
    const QSize size(WaterTankState::kPictureWidth, WaterTankState::kPictureHeight);
    const qreal dpr = devicePixelRatioF();
    std::array<QPixmap, 2> loaded;
    for (size_t i = 0; i < loaded.size(); ++i)
        loaded[i] = pictures::icon(kPictureIds[i], size, dpr);
    if (loaded[0].isNull() || loaded[1].isNull()) {
        m_pictures = {};
        m_picturesDpr = 0;
        update();
        return 0;
    }
    m_pictures = loaded;
    m_picturesDpr = dpr;
    update();
    return 1;
}

// Only the targets change here; the levels on screen move through tick(), one percent per period.
void CWaterTank::SetLevels(int level1, int level2)
{
    m_state.setLevels(level1, level2);
}

// The state layer refuses only an index outside the markers, so a valid index repaints and
// notifies even when the state is unchanged.
int CWaterTank::SetMarkerState(int index, int state)
{
    if (!m_state.setMarkerState(index, state))
        return 0;
    update();
    accessibility::valueChanged(this);
    return 1;
}

int CWaterTank::SetMarkerText(int index, const QString& text)
{
    if (!m_state.setMarkerText(index, text))
        return 0;
    update();
    accessibility::valueChanged(this);
    return 1;
}

void CWaterTank::SetMode(int mode)
{
    m_state.setMode(mode);
    update();
}

void CWaterTank::SetBackgroundColor(uint32_t colorref)
{
    m_background = colorref;
    update();
}

// Reset comes before the timer starts, so the first tick moves from empty levels with every marker
// hidden.
void CWaterTank::StartAnimation()
{
    m_state.reset();
    update();
    m_timer.start();
}

void CWaterTank::StopAnimation()
{
    // The timer stops first; the scene is then left reset and still.
    m_timer.stop();
    m_state.reset();
    update();
}

void CWaterTank::tick()
{
    m_state.tick();
    update();
}

void CWaterTank::paintEvent(QPaintEvent*)
{
    const qreal dpr = devicePixelRatioF();
    // Pictures are reloaded only when some were kept at another pixel ratio, as when the window
    // moves to another screen.
    if (m_picturesDpr != 0 && m_picturesDpr != dpr)
        LoadPictures();
    // Drawn off screen first: the XOR of the scale bars needs the finished
    // pixels below it.
    QImage image(size() * dpr, QImage::Format_RGB32);
    // With the ratio set, QPainter on the image works in logical coordinates, while xorBox
    // addresses device pixels through toDevice.
    image.setDevicePixelRatio(dpr);
    paintScene(image, dpr);
    QPainter p(this);
    p.drawImage(QPoint(0, 0), image);
    // The veil covers the whole widget, the area around the 200 x 220 scene included.
    if (isStale())
        widget_painting::washOut(p, rect(), window_colours::fromColorRef(m_background));
}

void CWaterTank::paintScene(QImage& image, qreal dpr)
{
    using Box = WaterTankState::Box;
    const QColor background = window_colours::fromColorRef(m_background);
    // The fill also gives the part of the widget outside the scene its background colour.
    image.fill(background);
    const int mode = m_state.mode();
    {
        // This painter lives in this block only: it is finished before xorBox writes scan lines
        // directly.
        QPainter p(&image);
        // Water, column by column up to the wavy surface.
        const QColor water = window_colours::fromColorRef(kWaterColour);
        for (const auto& r : WaterTankState::reservoirs(mode)) {
            const std::vector<int> tops = m_state.surface(r);
            for (int x = r.firstColumn; x <= r.lastColumn; ++x) {
                // Water starts one row below the surface row and runs down to r.bottom inclusive.
                // With a surface at 150 and bottom 200 the rectangle covers rows 151..200; a
                // surface at or below the bottom draws nothing. The index relies on surface()
                // returning one entry per column.
                const int top = tops[size_t(x - r.firstColumn)] + 1;
                if (top <= r.bottom)
                    p.fillRect(QRect(x, top, 1, r.bottom - top + 1), water);
            }
        }
        // The tank picture over the water; its water areas are transparent.
        const QPixmap& picture = m_pictures[size_t(mode)];
        if (!picture.isNull())
            p.drawPixmap(QPoint(0, 0), picture);
    }
    // Scale bars: XOR fill first, on the finished pixels.
    const uint32_t barXor = m_background ^ kBarXor;
    for (const auto& s : WaterTankState::scales(mode))
        xorBox(image, s.bar, barXor, dpr);

    QPainter p(&image);
    for (const auto& s : WaterTankState::scales(mode)) {
        const Box& b = s.bar;
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        // Half-pixel offsets put the 1-pixel pen on pixel centres, so the outline covers the bar's
        // first and last columns and rows exactly.
        p.drawRect(QRectF(b.left + 0.5, b.top + 0.5, b.right - b.left - 1, b.bottom - b.top - 1));
        // Ticks run upward every 5 rows from the bar's last row, inset 2 pixels on each side. A
        // bar from top 20 to bottom 40 gets ticks on rows 39, 34, 29 and 24.
        for (int y = b.bottom - 1; y > b.top; y -= 5)
            p.fillRect(QRect(b.left + 2, y, b.right - b.left - 4, 1), Qt::black);
    }

    // Markers.
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int h = WaterTankState::kMarkerHeight;
    // One size for all markers: the largest that fits the widest reading.
    const QFont markerFont = widget_painting::fittedFont(
        widget_painting::compactFont(13), QStringLiteral("НХ: >500 k"), QSize(60 - 5 - 4, h), 8);
    for (const auto& s : WaterTankState::scales(mode)) {
        const Box& a = s.labels;
        for (int index : s.markers) {
            if (index < 0)
                continue;
            // An empty answer means the marker is not drawn: hidden, or a state outside 1..6.
            const std::optional<uint32_t> fill = m_state.markerFill(index);
            if (!fill)
                continue;
            const _WATER_MARKER& m = m_state.markers()[size_t(index)];
            const int y = WaterTankState::markerTop(m.level, a);
            // With h = 15, the integer h / 2 is 7, so the tip sits on the pixel centre of row y +
            // 7, the marker's middle row.
            const qreal top = y + 0.5, bottom = y + h - 0.5, mid = y + h / 2 + 0.5;
            const qreal left = a.left + 0.5, right = a.right - 0.5;
            QPolygonF shape;
            // The tip is a 5-pixel point at one end of the label, facing the bar; pointsLeft puts
            // it on the left edge, otherwise it is on the right.
            if (s.pointsLeft)
                shape << QPointF(left, mid) << QPointF(left + 5, top) << QPointF(right, top)
                      << QPointF(right, bottom) << QPointF(left + 5, bottom);
            else
                shape << QPointF(left, top) << QPointF(right - 5, top) << QPointF(right, mid)
                      << QPointF(right - 5, bottom) << QPointF(left, bottom);
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(window_colours::fromColorRef(*fill));
            p.drawPolygon(shape);
            // Bold 13 px like the other markers; smaller only for a text
            // longer than any the poll cycle writes.
            const QRect body = s.pointsLeft ? QRect(a.left + 5, y, a.right - a.left - 5, h)
                                            : QRect(a.left, y, a.right - a.left - 5, h);
            // The text gets the body without the tip, less 4 pixels of width, and the full marker
            // height.
            const QSize room(body.width() - 4, h);
            p.setFont(widget_painting::fittedFont(markerFont, m.text, room, 7));
            p.setPen(Qt::white);
            p.drawText(body, Qt::AlignCenter, m.text);
        }
    }
}

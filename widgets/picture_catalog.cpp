/*
 * Serves pictures by resource number from three sources: lamp and button word tables painted with
 * gradient palettes, SVG resources rendered through QSvgRenderer, and painters registered at run
 * time. icon() tries SVG icons first, then registered pictures that are not lamps or buttons, then
 * lamps and buttons. Each of these is drawn through paintPicture into a transparent image scaled
 * by the device pixel ratio. bitmap() renders the SVG bitmaps at their own size.
 */
#include "widgets/picture_catalog.h"

#include "widgets/widget_painting.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <cmath>
#include <map>
#include <span>

namespace pictures {
namespace {

// Words are part of the pictures, like the lettering on a panel lamp.
enum class Scheme { Red, Amber, Blue, Green, Slate };

// One lamp or button; the flag picks the lit or unlit palette for a lamp and the enabled or
// disabled palette for a button.
struct WordPicture
{
    int id;
    const char16_t* word;
    Scheme scheme;
    bool lit; // lamps: lit; buttons: enabled
};

constexpr WordPicture kLamps[] = {
    {kFaultOffEn, u"FAULT", Scheme::Red, false},
    {kFaultOffRu, u"АВАРИЯ", Scheme::Red, false},
    {kFaultOnEn, u"FAULT", Scheme::Red, true},
    {kFaultOnRu, u"АВАРИЯ", Scheme::Red, true},
    {kAutoRestartOffEn, u"AR", Scheme::Amber, false},
    {kAutoRestartOffRu, u"АПВ", Scheme::Amber, false},
    {kAutoRestartOnEn, u"AR", Scheme::Amber, true},
    {kAutoRestartOnRu, u"АПВ", Scheme::Amber, true},
    {kHysteresisOffEn, u"HYST.", Scheme::Blue, false},
    {kHysteresisOffRu, u"ГИСТ.", Scheme::Blue, false},
    {kHysteresisOnEn, u"HYST.", Scheme::Blue, true},
    {kHysteresisOnRu, u"ГИСТ.", Scheme::Blue, true},
    {kLockedOffEn, u"LOCKED", Scheme::Red, false},
    {kLockedOffRu, u"ЗАБЛОКИРОВАН", Scheme::Red, false},
    {kLockedOnEn, u"LOCKED", Scheme::Red, true},
    {kLockedOnRu, u"ЗАБЛОКИРОВАН", Scheme::Red, true},
};

constexpr WordPicture kButtons[] = {
    {kButtonOffEn, u"OFF", Scheme::Red, true},
    {kButtonOffEnDisabled, u"OFF", Scheme::Red, false},
    {kButtonOffRu, u"ВЫКЛ", Scheme::Red, true},
    {kButtonOffRuDisabled, u"ВЫКЛ", Scheme::Red, false},
    {kButtonAutoEn, u"AUTO", Scheme::Green, true},
    {kButtonAutoEnDisabled, u"AUTO", Scheme::Green, false},
    {kButtonAutoRu, u"АВТО", Scheme::Green, true},
    {kButtonAutoRuDisabled, u"АВТО", Scheme::Green, false},
    {kButtonResetEn, u"RESET ERROR", Scheme::Slate, true},
    {kButtonResetEnDisabled, u"RESET ERROR", Scheme::Slate, false},
    {kButtonResetRu, u"СБРОС АВАРИЙ", Scheme::Slate, true},
    {kButtonResetRuDisabled, u"СБРОС АВАРИЙ", Scheme::Slate, false},
};

// For icons the size is only what designSize reports, since icon() renders at the caller's size;
// for bitmaps it is the size they are rendered at.
struct SvgPicture
{
    int id;
    const char* path;
    QSize size;
};

constexpr SvgPicture kSvgIcons[] = {
    {kWindowIcon, ":/widgets/window_icon.svg", {64, 64}},
    {kBeacon, ":/widgets/beacon.svg", {48, 48}},
    {kPump, ":/widgets/pump.svg", {48, 48}},
    {kLampOff, ":/widgets/lamp_round_off.svg", {20, 20}},
    {kLampOn, ":/widgets/lamp_round_on.svg", {20, 20}},
    {kActivityNoAnswer, ":/widgets/activity_no_answer.svg", {60, 40}},
    {kActivityDisconnected, ":/widgets/activity_disconnected.svg", {60, 40}},
    {kActivityExchanging, ":/widgets/activity_exchanging.svg", {60, 40}},
    {kClock, ":/widgets/clock.svg", {24, 24}},
    {kAlarmRow, ":/widgets/alarm_row.svg", {16, 16}},
    {kAboutEmblem, ":/widgets/window_icon.svg", {48, 48}},
    {kTankSingle, ":/widgets/tank_single.svg", {200, 220}},
    {kTankDouble, ":/widgets/tank_double.svg", {200, 220}},
};

constexpr SvgPicture kSvgBitmaps[] = {
    {kListBackground, ":/widgets/list_background.svg", {64, 64}},
    {kAboutBanner, ":/widgets/about_banner.svg", {120, 220}},
};

template <size_t N> const WordPicture* findWord(const WordPicture (&table)[N], int id)
{
    for (const auto& w : table)
        if (w.id == id)
            return &w;
    return nullptr;
}

template <size_t N> const SvgPicture* findSvg(const SvgPicture (&table)[N], int id)
{
    for (const auto& s : table)
        if (s.id == id)
            return &s;
    return nullptr;
}

struct Palette
{
    QColor top, bottom, text;
};

// Top and bottom are the gradient's ends and text is the letter colour. Slate has one look whether
// lit or not: it, and any value outside the switch, reach the final return.
Palette lampPalette(Scheme scheme, bool lit)
{
    switch (scheme) {
    case Scheme::Red:
        return lit ? Palette{QColor(0xff7a6e), QColor(0xd42a20), Qt::white}
                   : Palette{QColor(0x6e4a48), QColor(0x45292a), QColor(0xc39d9a)};
    case Scheme::Amber:
        return lit ? Palette{QColor(0xffe27e), QColor(0xf2a200), QColor(0x2b1d00)}
                   : Palette{QColor(0x6b6143), QColor(0x423a22), QColor(0xc2b384)};
    case Scheme::Blue:
        return lit ? Palette{QColor(0x8fd6ff), QColor(0x1580d0), Qt::white}
                   : Palette{QColor(0x465d6f), QColor(0x283743), QColor(0x9db3c3)};
    case Scheme::Green:
        return lit ? Palette{QColor(0x8cf08a), QColor(0x1d9a2c), Qt::white}
                   : Palette{QColor(0x46634a), QColor(0x27382a), QColor(0x9dbb9f)};
    case Scheme::Slate:
        break;
    }
    return {QColor(0x8da0b3), QColor(0x3d5064), Qt::white};
}

// Every disabled button shares one grey palette whatever its scheme; enabled Slate, like any
// scheme other than Red and Green, takes the default.
Palette buttonPalette(Scheme scheme, bool enabled)
{
    if (!enabled)
        return {QColor(0xd0d5da), QColor(0xa9b0b7), QColor(0x858d95)};
    switch (scheme) {
    case Scheme::Red:
        return {QColor(0xf0675c), QColor(0xae241c), Qt::white};
    case Scheme::Green:
        return {QColor(0x52c468), QColor(0x1b7a30), Qt::white};
    default:
        return {QColor(0x7f95ab), QColor(0x3a5068), Qt::white};
    }
}

// `scale`: letter height in parts of the face height.
void drawWord(QPainter& p, const QRectF& face, const QString& word, const QColor& colour,
              qreal scale, bool shadow, bool engraved)
{
    // The font comes from widget_painting::letteringFont with a box 4 pixels narrower than the
    // face and a pixel size of at least 7; a lamp 20 high has a face 17 high, so 17 × 0.68 = 11.56
    // rounds to 12.
    const QSize box(int(face.width()) - 4, int(face.height()));
    QFont font = widget_painting::letteringFont(
        word, box, std::max(7, int(std::lround(face.height() * scale))));
    p.setFont(font);
    // Shadow and engraving are offset copies drawn before the main word so that it covers them: a
    // dark one a pixel lower, a light one a pixel down and to the right.
    if (shadow) {
        p.setPen(QColor(0, 0, 0, 110));
        p.drawText(face.translated(0, 1), Qt::AlignCenter, word);
    }
    if (engraved) {
        p.setPen(QColor(255, 255, 255, 170));
        p.drawText(face.translated(1, 1), Qt::AlignCenter, word);
    }
    p.setPen(colour);
    p.drawText(face, Qt::AlignCenter, word);
}

void paintLamp(QPainter& p, QSizeF size, const WordPicture& w)
{
    const Palette pal = lampPalette(w.scheme, w.lit);
    const QRectF outer(0, 0, size.width(), size.height());
    // A lamp 20 high gets min(4, 4.4) = 4; the face inside uses one less so its curve follows the
    // bezel.
    const qreal radius = std::min(4.0, size.height() * 0.22);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1c2127));
    p.drawRoundedRect(outer, radius, radius);
    const QRectF face = outer.adjusted(1.5, 1.5, -1.5, -1.5);
    QLinearGradient g(face.topLeft(), face.bottomLeft());
    g.setColorAt(0, pal.top);
    g.setColorAt(1, pal.bottom);
    p.setBrush(g);
    p.drawRoundedRect(face, radius - 1, radius - 1);
    // Glass reflection over the upper half.
    QLinearGradient gloss(face.topLeft(), QPointF(face.left(), face.center().y()));
    gloss.setColorAt(0, QColor(255, 255, 255, w.lit ? 120 : 45));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(gloss);
    p.drawRoundedRect(
        QRectF(face.left() + 1, face.top() + 0.5, face.width() - 2, face.height() / 2), radius - 1,
        radius - 1);
    // Lightness above 200 holds only for the white text of lit Red, Blue, Green and Slate; the
    // unlit text colours and the dark lit Amber text stay below it, so the shadow goes only under
    // white lit letters.
    const bool whiteText = pal.text.lightness() > 200;
    drawWord(p, face, QString::fromUtf16(w.word), pal.text, 0.68, w.lit && whiteText, false);
}

void paintButton(QPainter& p, QSizeF size, const WordPicture& w)
{
    const Palette pal = buttonPalette(w.scheme, w.lit);
    // Half-pixel offsets put the 1-pixel outline on pixel centres, so the antialiased edge covers
    // one pixel rather than two.
    const QRectF outer(0.5, 0.5, size.width() - 1, size.height() - 1);
    const qreal radius = std::min(5.0, size.height() * 0.2);
    QLinearGradient g(outer.topLeft(), outer.bottomLeft());
    g.setColorAt(0, pal.top);
    g.setColorAt(1, pal.bottom);
    p.setBrush(g);
    p.setPen(QPen(w.lit ? QColor(0x1e2630) : QColor(0x7d868f), 1));
    p.drawRoundedRect(outer, radius, radius);
    // Bevel: a light line under the top edge.
    p.setPen(QPen(QColor(255, 255, 255, w.lit ? 110 : 150), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(outer.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    // Inset 3 at the sides and 1 at top and bottom: a button 26 high has a 25-high outline and a
    // face 23 high, so the letters ask for 23 × 0.6 = 13.8, rounded to 14 pixels.
    const QRectF face = outer.adjusted(3, 1, -3, -1);
    // Smaller than on the lamps: the words of all buttons keep one size.
    drawWord(p, face, QString::fromUtf16(w.word), pal.text, 0.6, w.lit, !w.lit);
}

// A transparent picture of `size` logical pixels for a screen of `dpr`,
// drawn by `draw`.
template <typename Draw> QPixmap paintPicture(QSize size, qreal dpr, Draw draw)
{
    // Pixels are size × dpr, so 20 × 20 at 1.5 gives 30 × 30; setting the ratio on the image keeps
    // the painter in logical units, which the draw functions work in.
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(dpr);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    draw(p);
    p.end();
    return QPixmap::fromImage(image);
}

QPixmap renderSvg(const char* path, QSize size, qreal dpr)
{
    // The path names a Qt resource; a drawing that does not load gives a null pixmap without
    // painting.
    QSvgRenderer renderer{QString::fromLatin1(path)};
    if (!renderer.isValid())
        return {};
    return paintPicture(size, dpr, [&](QPainter& p) {
        // Keep the drawing's proportions, centred in the size asked for.
        const QSizeF fit = QSizeF(renderer.defaultSize()).scaled(QSizeF(size), Qt::KeepAspectRatio);
        const QPointF origin((size.width() - fit.width()) / 2, (size.height() - fit.height()) / 2);
        renderer.render(&p, QRectF(origin, fit));
    });
}

struct RegisteredPicture
{
    QSize size;
    PicturePainter paint;
};

// A function-local static is built on first use, so registrations do not depend on the order of
// static initialisation.
std::map<int, RegisteredPicture>& registered()
{
    static std::map<int, RegisteredPicture> pictures;
    return pictures;
}

const RegisteredPicture* findRegistered(int id)
{
    const auto it = registered().find(id);
    return it == registered().end() ? nullptr : &it->second;
}

} // namespace

void registerPicture(int id, QSize designSize, PicturePainter paint)
{
    // A null painter or an empty design size is ignored; emplace leaves an existing entry
    // untouched, so the first registration of a number wins.
    if (paint && !designSize.isEmpty())
        registered().emplace(id, RegisteredPicture{designSize, paint});
}

bool hasIcon(int id)
{
    // Bitmap numbers are not icons here; only bitmap() answers them.
    return findWord(kLamps, id) || findWord(kButtons, id) || findSvg(kSvgIcons, id) ||
           findRegistered(id);
}

QSize designSize(int id)
{
    // The sizes of the lamp windows of the main window.
    if (findWord(kLamps, id)) {
        // By number range: the LOCKED lamps (193 and up) are 100 wide, the FAULT lamps (up to 149)
        // are 128, and the AR and hysteresis lamps between them are 48.
        const int width = (id >= kLockedOffEn) ? 100 : (id <= kFaultOnRu ? 128 : 48);
        return {width, 20};
    }
    if (findWord(kButtons, id))
        return (id >= kButtonResetEn) ? QSize(128, 26) : QSize(64, 26);
    if (const SvgPicture* s = findSvg(kSvgIcons, id))
        return s->size;
    if (const RegisteredPicture* r = findRegistered(id))
        return r->size;
    return {};
}

QPixmap icon(int id, QSize size, qreal dpr)
{
    // An empty size or a non-positive ratio would leave no image to paint into.
    if (size.isEmpty() || dpr <= 0)
        return {};
    if (const SvgPicture* s = findSvg(kSvgIcons, id))
        return renderSvg(s->path, size, dpr);
    // SVG icons have already returned, so a registered picture is used only when its number is
    // neither an SVG icon, a lamp nor a button.
    if (const RegisteredPicture* r =
            findWord(kLamps, id) || findWord(kButtons, id) ? nullptr : findRegistered(id)) {
        return paintPicture(size, dpr, [&](QPainter& p) {
            // The design is stretched to the size asked for, not kept in proportion: a 100 × 50
            // design drawn at 200 × 50 scales by 2 and 1.
            p.scale(size.width() / double(r->size.width()),
                    size.height() / double(r->size.height()));
            r->paint(p, QSizeF(r->size));
        });
    }
    const WordPicture* lamp = findWord(kLamps, id);
    const WordPicture* button = lamp ? nullptr : findWord(kButtons, id);
    if (!lamp && !button)
        return {};
    // Lamps and buttons are drawn straight at the requested size and stretch to fill it.
    return paintPicture(size, dpr, [&](QPainter& p) {
        if (lamp)
            paintLamp(p, QSizeF(size), *lamp);
        else
            paintButton(p, QSizeF(size), *button);
    });
}

QPixmap bitmap(int id, qreal dpr)
{
    if (const SvgPicture* s = findSvg(kSvgBitmaps, id))
        return renderSvg(s->path, s->size, dpr);
    return {};
}

QIcon windowIcon()
{
    QIcon result;
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        result.addPixmap(icon(kWindowIcon, QSize(side, side), 1.0));
    return result;
}

LampPictures lampPictures(Lamp lamp, Language language)
{
    // By lamp, then Russian and English.
    static constexpr LampPictures kSets[][2] = {
        {{kFaultOnRu, kFaultOffRu}, {kFaultOnEn, kFaultOffEn}},
        {{kAutoRestartOnRu, kAutoRestartOffRu}, {kAutoRestartOnEn, kAutoRestartOffEn}},
        {{kHysteresisOnRu, kHysteresisOffRu}, {kHysteresisOnEn, kHysteresisOffEn}},
        {{kLockedOnRu, kLockedOffRu}, {kLockedOnEn, kLockedOffEn}},
        {{kLampOn, kLampOff}, {kLampOn, kLampOff}},
    };
    // Lamp and language are used as plain indices, so rows follow the order of the Lamp enum and
    // columns the order of Language; Plain uses the same round lamps in both languages.
    return kSets[size_t(lamp)][size_t(language)];
}

QString pictureWord(int id)
{
    for (std::span<const WordPicture> table :
         {std::span<const WordPicture>(kLamps), std::span<const WordPicture>(kButtons)}) {
        for (const WordPicture& p : table) {
            if (p.id == id)
                return QString::fromUtf16(p.word);
        }
    }
    return {};
}

ButtonPictures buttonPictures(Button button, Language language)
{
    static constexpr ButtonPictures kSets[][2] = {
        {{kButtonAutoRu, kButtonAutoRuDisabled}, {kButtonAutoEn, kButtonAutoEnDisabled}},
        {{kButtonOffRu, kButtonOffRuDisabled}, {kButtonOffEn, kButtonOffEnDisabled}},
        {{kButtonResetRu, kButtonResetRuDisabled}, {kButtonResetEn, kButtonResetEnDisabled}},
    };
    return kSets[size_t(button)][size_t(language)];
}

} // namespace pictures

#pragma once
// The program's pictures by resource number, as the windows ask for them:
// lamps (with their words in both languages), picture buttons with their
// disabled looks, pump, alarm beacon, clock, the three link-activity
// pictures, the tank outlines, the window icon, the alarm-row icon, the
// tiled background of the alarm list and the pictures of the about box.
//
// Pictures are vector drawings, rendered on request at the size asked for
// and for the screen's device pixel ratio, so they stay sharp at any scale.
// Transparent where nothing is drawn: owners paint their background first.

#include "foundation/language.h"

#include <QIcon>
#include <QPixmap>
#include <QSize>

class QPainter;

namespace pictures {

enum Icon : int {
    kWindowIcon = 128,
    kBeacon = 132,
    kPump = 133,
    kButtonOffEn = 134,
    kButtonOffEnDisabled = 135,
    kButtonOffRu = 136,
    kButtonOffRuDisabled = 137,
    kButtonAutoEn = 138,
    kButtonAutoEnDisabled = 139,
    kButtonAutoRu = 140,
    kButtonAutoRuDisabled = 141,
    kLampOff = 144,
    kLampOn = 145,
    kFaultOffEn = 146,
    kFaultOffRu = 147,
    kFaultOnEn = 148,
    kFaultOnRu = 149,
    kAutoRestartOffEn = 150,
    kAutoRestartOffRu = 151,
    kAutoRestartOnEn = 152,
    kAutoRestartOnRu = 153,
    kHysteresisOffEn = 154,
    kHysteresisOffRu = 155,
    kHysteresisOnEn = 156,
    kHysteresisOnRu = 157,
    kButtonResetEn = 158,
    kButtonResetEnDisabled = 159,
    kButtonResetRu = 160,
    kButtonResetRuDisabled = 161,
    kActivityNoAnswer = 162,
    kActivityDisconnected = 163,
    kActivityExchanging = 164,
    kClock = 165,
    kAlarmRow = 184,
    kAboutEmblem = 190,
    kTankSingle = 191,
    kTankDouble = 192,
    kLockedOffEn = 193,
    kLockedOffRu = 194,
    kLockedOnEn = 195,
    kLockedOnRu = 196,
};

enum Bitmap : int {
    kListBackground = 185,
    kAboutBanner = 188,
};

// Pictures a feature draws itself, by icon number: `paint` draws into a
// painter scaled so that the design size fills it. Registered once, before
// the first window asks for them; numbers of the catalogue are not replaced.
using PicturePainter = void (*)(QPainter& painter, QSizeF designSize);
void registerPicture(int id, QSize designSize, PicturePainter paint);

// True for an icon number this program has a picture for.
bool hasIcon(int id);
// The size the picture was designed for (the lamps and buttons stretch to
// any size; the others keep their proportions inside the size asked for).
QSize designSize(int id);
// Icon `id` at `size` logical pixels for a screen of `devicePixelRatio`;
// a null pixmap for an unknown number or an empty size.
QPixmap icon(int id, QSize size, qreal devicePixelRatio = 1.0);
// Bitmap `id` at its own size; null for an unknown number.
QPixmap bitmap(int id, qreal devicePixelRatio = 1.0);
// The window icon at the usual sizes.
QIcon windowIcon();

// The two pictures of each lamp of the main window in a language.
enum class Lamp { Fault, AutoRestart, Hysteresis, Locked, Plain };
struct LampPictures
{
    int on;
    int off;
};
LampPictures lampPictures(Lamp lamp, Language language);

// The two pictures of each picture button of the main window.
enum class Button { Auto, Off, ResetError };
struct ButtonPictures
{
    int normal;
    int disabled;
};
ButtonPictures buttonPictures(Button button, Language language);

// The word a picture shows ("AUTO", "FAULT" ...), empty for a picture without
// one: what a screen reader says for a picture button or a lamp.
QString pictureWord(int id);

} // namespace pictures

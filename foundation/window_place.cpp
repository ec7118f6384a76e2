/*
 * Turns a window's rectangle into 16 bytes for the profile and back, and fits a saved rectangle
 * onto the screens there are now. load reads the bytes and decodes them; save encodes and writes
 * them. decode refuses anything malformed, so a damaged profile entry just gives no place.
 */
#include "foundation/window_place.h"

#include <QtEndian>
#include <algorithm>

namespace window_place {

namespace {
constexpr int kNumbers = 4;
// Four signed 32-bit numbers, 16 bytes in all.
constexpr int kBytes = kNumbers * 4;
} // namespace

QByteArray encode(const QRect& place)
{
    QByteArray bytes(kBytes, '\0');
    const qint32 numbers[kNumbers] = {place.x(), place.y(), place.width(), place.height()};
    for (int i = 0; i < kNumbers; ++i)
        qToLittleEndian<qint32>(numbers[i], bytes.data() + 4 * i);
    return bytes;
}

std::optional<QRect> decode(const QByteArray& bytes)
{
    if (bytes.size() != kBytes)
        return std::nullopt;
    qint32 n[kNumbers];
    for (int i = 0; i < kNumbers; ++i)
        n[i] = qFromLittleEndian<qint32>(bytes.constData() + 4 * i);
    // A width or height of zero or less is refused rather than restored as an invisible window.
    if (n[2] <= 0 || n[3] <= 0)
        return std::nullopt;
    return QRect(n[0], n[1], n[2], n[3]);
}

std::optional<QRect> placeOnScreens(const QRect& saved, const QList<QRect>& screens)
{
    // The part an operator takes hold of: the top of the window.
    const QRect grasp(saved.topLeft(), QSize(std::min(saved.width(), kGraspWidth), kGraspHeight));
    const QRect* home = nullptr;
    int best = 0;
    // The home screen is the one holding the largest area of the grasp; on a tie the first screen
    // listed keeps it.
    for (const QRect& screen : screens) {
        const QRect common = screen.intersected(grasp);
        const int area = common.isEmpty() ? 0 : common.width() * common.height();
        if (area > best) {
            best = area;
            home = &screen;
        }
    }
    // Less than half of the grasp on any screen: the window would be lost.
    if (!home || best * 2 < grasp.width() * grasp.height())
        return std::nullopt;
    QRect placed = saved;
    // Shrinking first keeps the clamp's upper bound at or above its lower one. For example, with
    // home 0..1919 and width 800, a left of 2000 clamps to 1120.
    placed.setWidth(std::min(saved.width(), home->width()));
    placed.setHeight(std::min(saved.height(), home->height()));
    placed.moveLeft(std::clamp(placed.left(), home->left(), home->right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), home->top(), home->bottom() - placed.height() + 1));
    return placed;
}

std::optional<QRect> load(ProfileStore& profile, const QString& window)
{
    const auto bytes = profile.readBinary(QString::fromUtf16(kProfileSection), window);
    // A missing entry and undecodable bytes both give nothing.
    return bytes ? decode(*bytes) : std::nullopt;
}

bool save(ProfileStore& profile, const QString& window, const QRect& place)
{
    return profile.writeBinary(QString::fromUtf16(kProfileSection), window, encode(place));
}

} // namespace window_place

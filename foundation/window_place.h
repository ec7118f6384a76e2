#pragma once
// Where the main window, the parameter editor and the database window were
// last: kept in a profile section of our own, so the next start puts them
// back, and checked against the screens there are now (a monitor that was
// unplugged must not take a window with it).

#include "foundation/profile_store.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <optional>

namespace window_place {

inline constexpr char16_t kProfileSection[] = u"windows";
inline constexpr char16_t kMainWindow[] = u"main";
inline constexpr char16_t kParameterEditor[] = u"editor";
inline constexpr char16_t kDatabaseWindow[] = u"database";

// How much of a window must lie on a screen for it to count as there: the
// title bar's height and the width an operator can take hold of.
constexpr int kGraspWidth = 120;
constexpr int kGraspHeight = 24;

// A window's place as stored: x, y, width, height, four signed 32-bit
// numbers, least significant byte first.
QByteArray encode(const QRect& place);
// Nothing for anything but 16 bytes or a place without a positive size.
std::optional<QRect> decode(const QByteArray& bytes);

// Where a window last at `saved` goes among screens whose available areas
// are `screens`: on the screen that holds its top-left part, moved inside
// that screen where it pokes out past an edge (and shrunk where it is
// larger); nothing when no screen holds a part large enough to grasp.
std::optional<QRect> placeOnScreens(const QRect& saved, const QList<QRect>& screens);

std::optional<QRect> load(ProfileStore& profile, const QString& window);
bool save(ProfileStore& profile, const QString& window, const QRect& place);

} // namespace window_place

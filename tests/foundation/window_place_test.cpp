// A window goes back where it was, as long as a screen is there to hold it.

#include "foundation/window_place.h"

#include <gtest/gtest.h>

namespace {

// The laptop's available area, 1366 by 738 from the origin; the second monitor starts where it
// ends, at x 1366.
const QRect kLaptop(0, 0, 1366, 738); // available area, a panel below
const QRect kRightMonitor(1366, 0, 1920, 1050);

// One case: a label, the saved rectangle, the screens present, and the expected placement, where
// nullopt means the saved place is not used.
struct Row
{
    const char* what;
    QRect saved;
    QList<QRect> screens;
    std::optional<QRect> placed;
};

} // namespace

TEST(WindowPlace, GoesBackOntoAScreenThatExists)
{
    // Worked case for "poking out": 1000 + 600 = 1600 exceeds 1366, so x becomes 1366 − 600 = 766;
    // 600 + 400 = 1000 exceeds 738, so y becomes 738 − 400 = 338. A window on a missing monitor or
    // with its top above the screen is refused rather than moved.
    const Row rows[] = {
        {"inside the screen: where it was",
         QRect(100, 80, 600, 400),
         {kLaptop},
         QRect(100, 80, 600, 400)},
        {"on the second monitor",
         QRect(1500, 100, 800, 600),
         {kLaptop, kRightMonitor},
         QRect(1500, 100, 800, 600)},
        {"the second monitor is gone", QRect(1500, 100, 800, 600), {kLaptop}, std::nullopt},
        {"poking out right and below: moved in",
         QRect(1000, 600, 600, 400),
         {kLaptop},
         QRect(766, 338, 600, 400)},
        {"larger than the screen: shrunk to it",
         QRect(10, 10, 2000, 1000),
         {kLaptop},
         QRect(0, 0, 1366, 738)},
        {"title bar above the screen", QRect(100, -200, 600, 400), {kLaptop}, std::nullopt},
        {"no screens at all", QRect(100, 80, 600, 400), {}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(window_place::placeOnScreens(row.saved, row.screens), row.placed);
    }
}

TEST(WindowPlace, StoredBytesRoundTripAndHandEditsAreRefused)
{
    // A negative x checks that signed coordinates survive the round trip.
    const QRect place(-40, 1200, 567, 386);
    EXPECT_EQ(window_place::decode(window_place::encode(place)), place);
    EXPECT_EQ(window_place::encode(place).size(), 16);
    // Only the 16-byte length is accepted; 15 or 17 bytes decode to nothing whatever their
    // content.
    EXPECT_FALSE(window_place::decode(QByteArray(15, '\0')));
    EXPECT_FALSE(window_place::decode(QByteArray(17, '\1')));
    // No size: nothing to restore.
    EXPECT_FALSE(window_place::decode(window_place::encode(QRect(10, 10, 0, 300))));
}

#pragma once
// The pictures of the database window: the record, pause and stop buttons
// with their greyed looks, the plot's navigation buttons, the window icon (a
// grey database cylinder) and the magnifier cursor. Drawn in code and
// registered with the picture catalogue under the numbers below.

#include <QCursor>
#include <QIcon>

namespace data_pictures {

enum Icon : int {
    kWindowIcon = 167,
    kRecord = 3001,
    kRecordDisabled = 3002,
    kPause = 3003,
    kPauseDisabled = 3004,
    kStop = 3005,
    kStopDisabled = 3006,
    kZoom = 3007,       // magnifier
    kBoxZoom = 3008,    // magnifier with a dashed frame and a plus
    kWholeDay = 3009,   // magnifier over a page
    kBack = 3010,       // green arrow to the left
    kForward = 3011,    // green arrow to the right
    kCursor = 3012,     // cross-hair with a small i
    kZoomCursor = 3013, // the magnifier cursor
};

// Registers every picture once; later calls do nothing.
void registerPictures();

QIcon windowIcon();
// The magnifier cursor, hot spot (10, 10).
QCursor zoomCursor();

} // namespace data_pictures
